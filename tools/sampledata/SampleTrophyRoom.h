// The trophy den's room: its entity file (the light, the spring camera "Camera" the den steers, and the
// room's props) and the models of the room and of the trophies. The props stand where the den's stops put
// the trophies: a table for the first four, shelves on the walls for the others.
#pragma once

#include "SampleModels.h"

#include <string>

constexpr const char* kSampleTrophyRoomFile = "Maps\\TrophyRoom\\TrophyRoom.ini";
// The first-place trophies of the tracks 1 to 18, then the second- and third-place ones.
constexpr int kSampleFirstPlaceTrophies = 18;

// The room's and the trophies' models.
int SampleTrophyModelCount();
const SampleModelSpec& SampleTrophyModelAt(int i);

// The room's entity file.
std::string SampleTrophyRoomText();

// The sample rider: a Cal3D set of boxes on a six-bone skeleton with the head bone "headx", thirteen
// animations numbered as the mower and the profile screens ask for them, and one material whose map is a
// white texture the jerseys replace. Written as Cal3D's XML files beside "Rider.ini".
#pragma once

#include <string>

constexpr int kSampleRiderAnimations = 13;
constexpr int kSampleRiderVertices = 12 * 24;
constexpr const char* kSampleRiderFolder = "Models\\Rider\\";
constexpr const char* kSampleRiderTexture = "RiderJersey.dds";

// folder is the host folder, with its trailing '/'. 0, or -1 with the reason in *error.
int SampleRiderWrite(const std::string& folder, std::string* error);

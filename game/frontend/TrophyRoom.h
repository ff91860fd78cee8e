// The trophy den's room: its stops (the overview and one place per track), the trophy a track's bits earn
// and the caption shown at a stop. The screen that shows it is MenuTrophy.
#pragma once

#include "Vec3.h"

#include <cstddef>
#include <cstdint>

class Profile;
class TrackList;

constexpr const char* kTrophyRoomFile = "Maps\\TrophyRoom\\TrophyRoom.ini";
constexpr const char* kTrophyCameraName = "Camera";
constexpr const char* kTrophyGroupName = "First";
constexpr const char* kTrophyClass = "StaticObject";
constexpr const char* kTrophyFirstModel = "Models\\TrophyRoom\\Trophy1st%03i.MD3";
constexpr const char* kTrophySecondModel = "Models\\TrophyRoom\\SecondPlace01.MD3";
constexpr const char* kTrophyThirdModel = "Models\\TrophyRoom\\ThirdPlace01.MD3";

// Stop 0 is the overview; stops 1 to 18 stand for the tracks of uuid 1 to 18.
constexpr int kTrophyStopCount = 19;
constexpr int kTrophyFirstStop = 1;
constexpr float kTrophyFov = 0.959915f;
constexpr float kTrophyZoomFov = 0.436325f;
// The camera looks this far above the trophy's foot.
constexpr float kTrophyLookLift = 0.3f;
constexpr int kTrophyCaptionSize = 160;

struct TrophyStop
{
    Vec3 camera;
    // Where the camera looks and where the stop's trophy stands.
    Vec3 lookAt;
    float yaw;
};

const TrophyStop& TrophyStopAt(int stop);
// Up: the stop before, from the first back round to the last.
int TrophyStopBefore(int stop);
// Down: the stop after, from the last round to the first.
int TrophyStopAfter(int stop);

// The trophy bits the profile holds for a track uuid; 0 for a uuid outside the profile's records.
uint8_t TrophyBitsOf(const Profile* profile, int uuid);
// The model the bits earn: the track's own first-place trophy, else the second's or the third's. 0, or -1
// (out emptied) when the bits hold no place.
int TrophyModelName(uint8_t bits, int stop, char* out, size_t size);
// "First Place!", "Second Place!", "Third Place" by the best bit; "" for none.
const char16_t* TrophyPlaceText(uint8_t bits);
// The caption of stop k: the name of the track at list position k - 1, a line break and its place; empty
// for the overview and for a stop the list has no track for.
void TrophyCaption(const TrackList* tracks, const Profile* profile, int stop, char16_t* out, size_t size);

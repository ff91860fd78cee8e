// The race's bookkeeping records: one slot per racer, the game modes, the reward constants, and the rules
// that turn a finish into brags, records and season progress.
#pragma once

#include <cstdint>

class Obj3Base;
class Profile;
class TrackInfo;
class TrackList;

enum GameMode
{
    GM_POINTS = 0,
    GM_PRACTICE = 1,
    GM_FREE = 2,
    GM_MULTI = 3,
};

constexpr int kRacerSlots = 12;
// The start waypoints of a track.
constexpr int kRaceGridSlots = 8;
constexpr int kRacePointsRacers = 6;
constexpr int kRacePracticeGrid = 6;
constexpr int kRaceMaxLaps = 20;
constexpr float kRaceNoTime = 999999.0f;

constexpr int kRacePointsFirst = 1500;
constexpr int kRacePointsSecond = 1000;
constexpr int kRacePointsThird = 500;
constexpr int kRaceFinishBonus = 150;
constexpr int kRaceSeasonStep = 500;
constexpr int kRaceBragsFirst = 14;
constexpr int kRaceBragsSecond = 10;
constexpr int kRaceBragsThird = 8;
constexpr int kRaceBragsOther = 2;
constexpr int kRaceBragsPractice = 1;
constexpr int kRacePracticesPerTrack = 3;

struct RacerSlot
{
    // Every field but the grid slot back to its value before a race.
    void Reset();

    Obj3Base* entity = nullptr;
    int32_t gridSlot = 0;
    float raceTime = kRaceNoTime;
    float bestLap = 0;
    int32_t position = 0;
    int32_t place = -1;
    int32_t lap = 0;
    uint8_t finished = 0;
    int32_t localPlayer = -1;
    // The racer's progress key; 64 bits since the key passes 2^31 after twenty laps.
    int64_t weight = 0;
    int32_t brags = 0;
    uint8_t fastestLap = 0;
    uint8_t newRecord = 0;
    uint8_t resultFlag = 0;
};

// Slot 0 keeps grid slot g (held to 0 .. kRaceGridSlots - 1); slots 1 .. count - 1 get 0, 1, 2, ... skipping
// it. count is held to 0 .. kRacerSlots.
void RaceAssignGrid(RacerSlot* slots, int count, int g);
// order[0 .. count - 1] = the slots by weight, highest first; equal weights keep slot order.
void RaceSortOrder(const RacerSlot* slots, int count, int* order);
// Brags by mode and finishing place.
int RaceBrags(int mode, int place);
// Books the race of slot (the main player's) into profile; slots[0 .. count - 1] are every racer, for the
// fastest-lap flag, and lapsSoFar[0 .. count - 1] (may be NULL) the best laps the racers still out have
// driven so far, 0 for none. track is the current track, list the season's tracks.
void RaceBookResults(Profile* profile, RacerSlot* slots, int count, int mode, const TrackInfo* track,
                     const TrackList* list, const float* lapsSoFar = nullptr);
// nextRace 0, practicesLeft 3, season points and points at track 0.
void RaceStartNewSeason(Profile* profile);
// nextRace -1, final points = season points, best = max(best, season points).
void RaceEndSeason(Profile* profile);
// The next track of a random pick over count tracks that never repeats last; -1 when there are none.
int RacePickMusic(int count, int last, int random);

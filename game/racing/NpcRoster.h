// The computer racers from the section "NPCs" of "MowerData.ini", in ascending order of brags, and the pick
// of distinct racers for a race around the player's brags.
#pragma once

#include <cstdint>

constexpr int kNpcNameSize = 24;
constexpr int kNpcRosterMax = 1000;
constexpr float kNpcDefaultAggro = 1.0f;
// A race draws from a window of at most this many entries.
constexpr int kNpcPickWindow = 20;
// How far past the first entry above the player's brags the window reaches.
constexpr int kNpcPickAhead = 10;

struct NpcRacer
{
    char16_t mName[kNpcNameSize];
    // Indices into the catalogues and the jersey list, as read; lookups turn bad ones into none.
    int32_t mChassis;
    int32_t mJersey;
    int32_t mEngine;
    int32_t mTires;
    int32_t mSprocket;
    int32_t mBrake;
    int32_t mStarter;
    // The brags level the racer belongs to.
    int32_t mBrags;
    // Driving skill.
    float mAggro;
    // Taken in the current race.
    uint8_t mUsed;
};

class NpcRoster
{
  public:
    NpcRoster();
    ~NpcRoster();
    NpcRoster(const NpcRoster&) = delete;
    NpcRoster& operator=(const NpcRoster&) = delete;

    // Frees the old entries, then reads "numItems" racers (at most kNpcRosterMax, the rest logged), all
    // free. 0, or -1 (roster empty) without the file, the section or a positive count.
    int Load(const char* path);
    void Clear();
    void ClearUsed();

    // A free racer from the window around the first entry with more brags than brags, marked used; NULL
    // when the roster is empty or the window is taken.
    NpcRacer* PickForRace(int brags);
    // Any free racer, marked used; NULL when all are taken.
    NpcRacer* PickRandom();
    // The first entry with more brags than brags; the last entry when there is none.
    int FindFirstAbove(int brags) const;

    // NULL out of range.
    NpcRacer* GetItem(int index) const;
    int Count() const { return mCount; }

    int32_t mCount;
    NpcRacer* mRacers;
};

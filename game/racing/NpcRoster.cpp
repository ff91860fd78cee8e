/*
 * Loads the computer racers from a data file and hands out unused ones. The picks mark an entry
 * through mUsed and pass over marked ones, so ClearUsed has to run before the same racers can be
 * drawn again. Load keeps the order of the file, and FindFirstAbove, and with it PickForRace,
 * relies on that order being ascending in brags. Returned pointers lead into the roster's own
 * array and are invalid after the next Load or Clear.
 */
#include "NpcRoster.h"

#include "MowerDataCount.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlText.h"
#include "Utf16Text.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace
{
constexpr const char* kSection = "NPCs";
constexpr int kKeySize = 32;

void ReadInt(int32_t* out, int index, const char* field)
{
    char key[kKeySize];
    // Index 7 with "jersey" gives "07.jersey", and index 123 gives "123.jersey".
    snprintf(key, sizeof(key), "%02i.%s", index, field);
    SlTextGetInt(out, key, 0);
}

void ReadRacer(NpcRacer* racer, int index)
{
    char key[kKeySize];
    char name[kNpcNameSize];
    snprintf(key, sizeof(key), "%02i.name", index);
    SlTextGetString(name, key, "", sizeof(name));
    Utf16FromData(racer->mName, kNpcNameSize, name);
    ReadInt(&racer->mJersey, index, "jersey");
    ReadInt(&racer->mChassis, index, "chassis");
    ReadInt(&racer->mEngine, index, "engine");
    ReadInt(&racer->mTires, index, "tires");
    ReadInt(&racer->mSprocket, index, "sprocket");
    ReadInt(&racer->mBrake, index, "brake");
    ReadInt(&racer->mStarter, index, "starter");
    snprintf(key, sizeof(key), "%02i.aggro", index);
    SlTextGetFloat(&racer->mAggro, key, kNpcDefaultAggro);
    if (!std::isfinite(racer->mAggro))
        racer->mAggro = kNpcDefaultAggro;
    ReadInt(&racer->mBrags, index, "brags");
    racer->mUsed = 0;
}
} // namespace

NpcRoster::NpcRoster() : mCount(0), mRacers(nullptr) {}

NpcRoster::~NpcRoster()
{
    Clear();
}

void NpcRoster::Clear()
{
    delete[] mRacers;
    mRacers = nullptr;
    mCount = 0;
}

int NpcRoster::Load(const char* path)
{
    Clear();
    int loaded = SlTextLoad(path);
    if (loaded < 0)
        return -1;
    int count = MowerDataCount(kSection, "numItems", kNpcRosterMax, "NpcRoster", "racers");
    mRacers = count > 0 ? new (std::nothrow) NpcRacer[count] : nullptr;
    if (mRacers)
    {
        mCount = count;
        for (int i = 0; i < count; ++i)
            ReadRacer(&mRacers[i], i);
    }
    // Only a load that returned 0 is undone here; after a positive result the text stays loaded.
    if (loaded == 0)
        SlTextUnload();
    return mRacers ? 0 : -1;
}

void NpcRoster::ClearUsed()
{
    for (int i = 0; i < mCount; ++i)
        mRacers[i].mUsed = 0;
}

int NpcRoster::FindFirstAbove(int brags) const
{
    for (int i = 0; i < mCount; ++i)
    {
        if (mRacers[i].mBrags > brags)
            return i;
    }
    // This is -1 for an empty roster, a case PickForRace rules out before it calls.
    return mCount - 1;
}

NpcRacer* NpcRoster::PickForRace(int brags)
{
    if (mCount <= 0)
        return nullptr;
    int last = mCount - 1;
    int index = FindFirstAbove(brags);
    // With 100 racers, index 50 gives the window 41 to 60, index 3 is widened to 0 to 19, and
    // index 95 is moved down to 80 to 99. A roster of 12 is a single window, 0 to 11.
    int hi = index + kNpcPickAhead;
    if (last < hi)
        hi = last;
    else if (index < kNpcPickAhead - 1)
        hi = last < kNpcPickWindow - 1 ? last : kNpcPickWindow - 1;
    int lo = hi - (kNpcPickWindow - 1) > 0 ? hi - (kNpcPickWindow - 1) : 0;
    // A window of one entry has no range to draw from.
    int at = lo < hi ? SlRandIntRange(lo, hi) : lo;
    // Steps on from the drawn entry and wraps after hi, so the whole window is tried; a shorter
    // window is merely gone round again.
    for (int probe = 0; probe < kNpcPickWindow; ++probe)
    {
        if (!mRacers[at].mUsed)
        {
            mRacers[at].mUsed = 1;
            return &mRacers[at];
        }
        at = at + 1 > hi ? lo : at + 1;
    }
    return nullptr;
}

NpcRacer* NpcRoster::PickRandom()
{
    if (mCount <= 0)
        return nullptr;
    int start = SlRandInt(mCount);
    for (int step = 0; step < mCount; ++step)
    {
        // The wrap makes the loop test each racer exactly once, whatever the start.
        NpcRacer* racer = &mRacers[(start + step) % mCount];
        if (!racer->mUsed)
        {
            racer->mUsed = 1;
            return racer;
        }
    }
    return nullptr;
}

NpcRacer* NpcRoster::GetItem(int index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return &mRacers[index];
}

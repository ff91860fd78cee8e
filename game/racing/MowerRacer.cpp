/*
 * Gives a mower its racer: name, parts, jersey and driving settings, taken either from a player's
 * profile or from a computer racer picked from the roster. Both paths look the parts up in
 * MowerData and store the resulting items on the mower. Profile choices are first held to the
 * catalogue's range, while roster indices go to the lookups as they are.
 */
#include "Buggy1.h"
#include "MowerData.h"
#include "NpcRoster.h"
#include "Profile.h"
#include "SlLog.h"

#include <algorithm>

namespace
{
// A profile's choice held to the catalogue's items; a catalogue that is not loaded has none.
int ChosenIndex(const Profile* profile, PartKind kind)
{
    int counts[PART_KIND_COUNT];
    MowerData::PartCounts(counts);
    // std::clamp needs its upper bound not below its lower one, so an empty kind must leave here.
    // With 5 items a choice of 9 becomes 4.
    if (counts[kind] <= 0)
        return 0;
    return std::clamp(profile->mChosen[kind], 0, counts[kind] - 1);
}

void CopyName(char16_t* out, const char16_t* name, int inSize)
{
    int i = 0;
    // Stops one short of the buffer to leave room for the terminator; inSize bounds a source that
    // has none.
    for (; i < kMowerRacerNameSize - 1 && i < inSize && name[i]; ++i)
        out[i] = name[i];
    out[i] = 0;
}
} // namespace

void Buggy1::SetupLocalRacer(Profile* profile)
{
    mLocal = 1;
    // Without a profile only mLocal changes; the name, parts and drive settings stay as they were.
    if (!profile)
        return;
    CopyName(mRacerName, profile->mName, kProfileNameSize);
    mChassisItem = MowerData::Chassis(ChosenIndex(profile, PART_CHASSIS));
    mEngineItem = MowerData::Engine(ChosenIndex(profile, PART_ENGINE));
    mTireItem = MowerData::Tire(ChosenIndex(profile, PART_TIRES));
    mBrakeItem = MowerData::Brake(ChosenIndex(profile, PART_BRAKE));
    mSprocketItem = MowerData::Sprocket(ChosenIndex(profile, PART_SPROCKET));
    mStarterItem = MowerData::Starter(ChosenIndex(profile, PART_STARTER));
    // ChosenIndex gives 0 for an empty list, so the count is checked here to get -1 for no jersey.
    mJersey = MowerData::Jerseys().Count() > 0 ? ChosenIndex(profile, PART_JERSEY) : -1;
    mDrive.mAutomatic = profile->mAutomatic ? 1 : 0;
    mDrive.mRearBrakeLock = profile->mRearBrakeLock ? 1 : 0;
    mDrive.mLeanA = profile->mLeanFront;
    mDrive.mLeanB = profile->mLeanSide;
}

int Buggy1::SetupComputerRacer(int brags)
{
    mLocal = 0;
    NpcRacer* npc = MowerData::Roster().PickForRace(brags);
    // On failure the mower is already marked as not local, but its name and parts are untouched.
    if (!npc)
    {
        SlLog(SL_LOG_GENERAL, "Buggy1: no free computer racer in the roster, built-in parts\n");
        return -1;
    }
    CopyName(mRacerName, npc->mName, kNpcNameSize);
    mChassisItem = MowerData::Chassis(npc->mChassis);
    mEngineItem = MowerData::Engine(npc->mEngine);
    mTireItem = MowerData::Tire(npc->mTires);
    mBrakeItem = MowerData::Brake(npc->mBrake);
    mSprocketItem = MowerData::Sprocket(npc->mSprocket);
    mStarterItem = MowerData::Starter(npc->mStarter);
    mJersey = MowerData::Jerseys().GetItem(npc->mJersey) ? npc->mJersey : -1;
    mAggro = npc->mAggro;
    return 0;
}

/*
 * Checks how a mower is fitted out before a race, either from a player's profile or from the
 * roster of computer racers. The fixture loads a small set of part catalogues and a roster before
 * each test and frees them afterwards, and the expected parts are pointers into that data. The
 * mowers are plain local objects, set up without an entity or a physics world. Taken roster
 * entries are shared state: they stay taken after the mower that used them is gone, until
 * ClearUsed is called.
 */
#include "Buggy1.h"
#include "MowerData.h"
#include "PartsTestSupport.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MowerRacerTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(MowerData::Load(partstest::MowerData().c_str(), nullptr), 0); }
    void TearDown() override { MowerData::Free(); }
};

TEST_F(MowerRacerTest, APlayersChoicesOutsideTheCataloguesAreHeldToThem)
{
    Profile profile;
    profile.SetDefaults();
    profile.SetName(u"A player with a long name!");
    // A mix of negative numbers, numbers past the end and ordinary ones. Whatever is stored in the
    // profile, the part fitted must be one the catalogue has.
    const int chosen[PART_KIND_COUNT] = {7, -3, 1, 0, 99, 0, 40};
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        profile.mChosen[kind] = chosen[kind];
    profile.mAutomatic = 0;
    profile.mRearBrakeLock = 0;
    profile.mLeanFront = 0.2f;
    profile.mLeanSide = 0.7f;
    Buggy1 mower;
    mower.SetupLocalRacer(&profile);
    EXPECT_EQ(mower.mLocal, 1);
    EXPECT_EQ(mower.mChassisItem, MowerData::Chassis(1));
    EXPECT_EQ(mower.mEngineItem, MowerData::Engine(0));
    EXPECT_EQ(mower.mTireItem, MowerData::Tire(0));
    EXPECT_EQ(mower.mSprocketItem, MowerData::Sprocket(kPartKindItemMax - 1));
    EXPECT_EQ(mower.mBrakeItem, MowerData::Brake(0));
    EXPECT_EQ(mower.mJersey, 2);
    EXPECT_EQ(mower.mDrive.mAutomatic, 0);
    EXPECT_EQ(mower.mDrive.mRearBrakeLock, 0);
    EXPECT_FLOAT_EQ(mower.mDrive.mLeanA, 0.2f);
    EXPECT_FLOAT_EQ(mower.mDrive.mLeanB, 0.7f);
    // The name is cut to one less than the buffer's size, which leaves room for the terminating
    // zero.
    EXPECT_EQ(std::u16string(mower.mRacerName),
              std::u16string(profile.mName).substr(0, kMowerRacerNameSize - 1));
}

TEST_F(MowerRacerTest, ComputerRacersComeFromTheRosterUntilItIsTaken)
{
    std::u16string names;
    for (int i = 0; i < MowerData::Roster().Count(); ++i)
    {
        Buggy1 mower;
        ASSERT_EQ(mower.SetupComputerRacer(0), 0) << i;
        EXPECT_EQ(mower.mLocal, 0);
        // A roster index past the catalogue is no part: the mower takes the built-in one.
        std::u16string name = mower.mRacerName;
        if (name == u"Ada")
            EXPECT_EQ(mower.mChassisItem, MowerData::Chassis(1));
        if (name == u"Cy")
            EXPECT_EQ(mower.mChassisItem, nullptr);
        // Ada brings her own value from the roster; the other two get the default.
        EXPECT_FLOAT_EQ(mower.mAggro, name == u"Ada" ? 0.8f : kNpcDefaultAggro);
        names += name;
        names += u",";
    }
    // The racers may come in any order, so the total length is compared: 4 + 3 + 3 = 10 characters
    // with the commas.
    EXPECT_EQ(names.size(), std::u16string(u"Ada,Bo,Cy,").size());
    Buggy1 extra;
    // All three entries are taken, so the fourth request returns -1; once the marks are cleared
    // the same mower can be set up.
    EXPECT_EQ(extra.SetupComputerRacer(0), -1);
    MowerData::Roster().ClearUsed();
    EXPECT_EQ(extra.SetupComputerRacer(0), 0);
}
} // namespace

/*
 * Checks loading a roster of computer racers and drawing opponents from it. A race draw takes
 * racers from a window of at most 20 around the player's brags, and a drawn racer stays used until
 * ClearUsed. Rosters are mostly written as text into the shared text cache under a file name, from
 * which Load then reads them.
 */
#include "NpcRoster.h"
#include "PartsTestSupport.h"
#include "RacingTestSupport.h"

#include "SlRand.h"
#include "SlText.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

// A roster of count racers with brags 0, step, 2 step, ... cached in the text reader under name.
std::string CacheRoster(int count, int step)
{
    std::string text = "[NPCs]\nnumItems=" + std::to_string(count) + "\n";
    char line[64];
    for (int i = 0; i < count; ++i)
    {
        snprintf(line, sizeof(line), "%02i.name=Racer %i\n%02i.brags=%i\n", i, i, i, i * step);
        text += line;
    }
    const char* name = "Roster.ini";
    EXPECT_EQ(SlTextLoadBuffer(name, text.data(), (int)text.size()), 0);
    return name;
}

class NpcRosterTest : public racingtest::LogTest
{
  protected:
    void TearDown() override
    {
        // The cached texts outlive the roster that read them, so they are dropped after each test.
        SlTextUnload();
        racingtest::LogTest::TearDown();
    }
};

TEST_F(NpcRosterTest, LoadsEntriesWithDefaults)
{
    NpcRoster roster;
    ASSERT_EQ(roster.Load(partstest::MowerData().c_str()), 0);
    ASSERT_EQ(roster.Count(), 3);
    const NpcRacer* ada = roster.GetItem(0);
    EXPECT_EQ(std::u16string(ada->mName), u"Ada");
    EXPECT_EQ(ada->mJersey, 2);
    EXPECT_EQ(ada->mChassis, 1);
    EXPECT_EQ(ada->mEngine, 1);
    EXPECT_EQ(ada->mSprocket, 1);
    EXPECT_FLOAT_EQ(ada->mAggro, 0.8f);
    EXPECT_FLOAT_EQ(roster.GetItem(1)->mAggro, 1.0f);
    EXPECT_EQ(roster.GetItem(1)->mChassis, 0);
    EXPECT_EQ(roster.GetItem(2)->mChassis, 99) << "indices are taken as read";
    EXPECT_EQ(roster.GetItem(3), nullptr);
    EXPECT_EQ(roster.GetItem(-1), nullptr);

    // A failed load also empties the roster, so the three racers read before are gone and both
    // ways of picking return null.
    EXPECT_EQ(roster.Load(partstest::MissingMowerData().c_str()), -1);
    EXPECT_EQ(roster.Count(), 0);
    EXPECT_EQ(roster.PickForRace(0), nullptr);
    EXPECT_EQ(roster.PickRandom(), nullptr);
}

TEST_F(NpcRosterTest, FirstAboveSkipsEqualBrags)
{
    NpcRoster roster;
    ASSERT_EQ(roster.Load(CacheRoster(30, 10).c_str()), 0);
    EXPECT_EQ(roster.FindFirstAbove(95), 10);
    // The comparison is strict: brags of 100 skip racer 10, who has the same, and give 11. When
    // nobody is above, as with 290, the last index is returned.
    EXPECT_EQ(roster.FindFirstAbove(100), 11);
    EXPECT_EQ(roster.FindFirstAbove(-1), 0);
    EXPECT_EQ(roster.FindFirstAbove(290), 29);
}

TEST_F(NpcRosterTest, PicksDistinctRacersFromTheWindowOverManySeeds)
{
    // For brags of 95 the first racer above is 10, and the window runs from 9 below to 10 above,
    // so 1 to 20. At either end it is shifted to keep its 20 places, and a shorter roster is used
    // whole.
    struct
    {
        int count;
        int brags;
        int lo;
        int hi;
    } cases[] = {
        {30, 95, 1, 20}, {30, -1, 0, 19}, {30, 1000, 10, 29}, {12, 95, 0, 11}, {5, 0, 0, 4}, {1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        for (unsigned seed = 1; seed <= 40; ++seed)
        {
            SlRandSetSeed(seed);
            NpcRoster roster;
            ASSERT_EQ(roster.Load(CacheRoster(c.count, 10).c_str()), 0);
            std::set<int> picked;
            // Picking goes on until null, so the count afterwards proves that the whole window was
            // handed out.
            while (NpcRacer* racer = roster.PickForRace(c.brags))
            {
                // The index comes from pointer subtraction, which relies on the racers lying in
                // one contiguous array.
                int index = (int)(racer - roster.GetItem(0));
                ASSERT_GE(index, c.lo) << c.count << " racers, brags " << c.brags << ", seed " << seed;
                ASSERT_LE(index, c.hi) << c.count << " racers, brags " << c.brags << ", seed " << seed;
                ASSERT_TRUE(picked.insert(index).second) << "picked twice: " << index;
                ASSERT_LE((int)picked.size(), c.hi - c.lo + 1);
            }
            EXPECT_EQ((int)picked.size(), c.hi - c.lo + 1) << c.count << " racers, brags " << c.brags;
            roster.ClearUsed();
            EXPECT_NE(roster.PickForRace(c.brags), nullptr) << "free again after the race";
        }
    }
}

TEST_F(NpcRosterTest, PickRandomTakesEveryRacerOnce)
{
    NpcRoster roster;
    ASSERT_EQ(roster.Load(CacheRoster(7, 1).c_str()), 0);
    std::set<NpcRacer*> picked;
    for (int i = 0; i < 7; ++i)
    {
        NpcRacer* racer = roster.PickRandom();
        ASSERT_NE(racer, nullptr);
        EXPECT_TRUE(picked.insert(racer).second);
    }
    EXPECT_EQ(roster.PickRandom(), nullptr);
    // Both ways of picking share the same used marks.
    EXPECT_EQ(roster.PickForRace(0), nullptr);
}

TEST_F(NpcRosterTest, HugeCountIsCapped)
{
    const char text[] = "[NPCs]\nnumItems=2000000000\n00.name=Only\n";
    ASSERT_EQ(SlTextLoadBuffer("Huge.ini", text, sizeof(text) - 1), 0);
    NpcRoster roster;
    ASSERT_EQ(roster.Load("Huge.ini"), 0);
    // The count in the text is cut to the limit and the load still succeeds, although only one
    // racer is described.
    EXPECT_EQ(roster.Count(), kNpcRosterMax);
    EXPECT_NE(LogText().find("NpcRoster: numItems is 2000000000, only the first 1000 racers are kept"),
              std::string::npos);
}

} // namespace

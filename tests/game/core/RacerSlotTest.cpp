/*
 * Checks the bookkeeping around a race: what a booked race writes into the profile, how racers are
 * put on the grid and ranked, and which music is picked. The booking tests share a fixture with a
 * two-track list, a profile and racer slots. They set the profile and slots by hand, call
 * RaceBookResults and read back both, since the call writes to the slot as well. Records and
 * trophies are indexed by a track's uuid, while the next race is a position in the list.
 */
#include "RacerSlot.h"

#include "Profile.h"
#include "SlText.h"
#include "TestFiles.h"
#include "TrackList.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
// Two tracks: uuid 5 at list position 0, uuid 9 at position 1 and last of the season.
class RaceResultsTest : public ::testing::Test
{
  protected:
    // The process id in the file name keeps test processes running side by side from deleting each
    // other's list.
    void SetUp() override
    {
        mPath = ::testing::TempDir() + "raceresults" + std::to_string(getpid()) + ".ini";
        testfiles::WriteFile(mPath, "[TrackList]\nnumTracks=2\n[Track000]\nuuid=5\npointsLaps=3\n"
                                    "[Track001]\nuuid=9\nlastInSeason=1\n");
        ASSERT_EQ(mList.Load(mPath.c_str()), 0);
        SlTextUnload();
        mProfile.SetDefaults();
        slots[0].finished = 1;
        slots[0].bestLap = 30;
        slots[0].raceTime = 95;
    }
    void TearDown() override { unlink(mPath.c_str()); }

    std::string mPath;
    TrackList mList;
    Profile mProfile;
    RacerSlot slots[kRacerSlots];
};

struct ResultCase
{
    int mode;
    int place;
    int trackPoints;
    int nextRace;
    int brags;
    int seasonPoints;
    uint8_t trophy;
    int nextRaceAfter;
    int practicesAfter;
    int trackPointsAfter;
};

// Places 0 to 2 finish the track at once, worth 1650, 1150 and 650 season points. From place 3 on
// the track points decide: 350 + 150 = 500 stays on the track, while 400 + 150 = 550 moves on and
// clears them. Moving on also refills the practices to three, and a practice uses one up.
TEST_F(RaceResultsTest, PlacesGiveBragsPointsTrophiesAndTheSeasonStep)
{
    const ResultCase cases[] = {
        {GM_POINTS, 0, 0, 0, 14, 1650, kProfileTrophyFirst, 1, 3, 0},
        {GM_POINTS, 1, 0, 0, 10, 1150, kProfileTrophySecond, 1, 3, 0},
        {GM_POINTS, 2, 0, 0, 8, 650, kProfileTrophyThird, 1, 3, 0},
        {GM_POINTS, 3, 0, 0, 2, 150, 0, 0, 2, 150},
        {GM_POINTS, 3, 350, 0, 2, 150, 0, 0, 2, 500},
        {GM_POINTS, 5, 400, 0, 2, 150, 0, 1, 3, 0},
        {GM_POINTS, 0, 0, 1, 14, 1650, kProfileTrophyFirst, kProfileSeasonOver, 3, 0},
        // A next race past the list ends the season instead of pointing further.
        {GM_POINTS, 0, 0, 7, 14, 1650, kProfileTrophyFirst, kProfileSeasonOver, 3, 0},
        {GM_PRACTICE, 0, 0, 0, 1, 0, 0, 0, 1, 0},
        {GM_FREE, 0, 0, 0, 0, 0, 0, 0, 2, 0},
        {GM_MULTI, 0, 0, 0, 0, 0, 0, 0, 2, 0},
    };
    for (const ResultCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " place " << c.place << " points "
                                        << c.trackPoints << " next " << c.nextRace);
        mProfile.SetDefaults();
        mProfile.mPracticesLeft = 2;
        mProfile.mTrackPoints = c.trackPoints;
        mProfile.mNextRace = c.nextRace;
        mProfile.mBragsTotal = 100;
        mProfile.mBragsLeft = 7;
        slots[0].place = c.place;
        // Position 7 has no track in this list, so that row is booked on the track at position 0.
        const TrackInfo* track = mList.Find(c.nextRace < 2 ? c.nextRace : 0);
        RaceBookResults(&mProfile, slots, 1, c.mode, track, &mList);
        EXPECT_EQ(slots[0].brags, c.brags);
        EXPECT_EQ(mProfile.mBragsTotal, 100 + c.brags);
        EXPECT_EQ(mProfile.mBragsLeft, 7 + c.brags);
        EXPECT_EQ(mProfile.mSeasonPoints, c.seasonPoints);
        EXPECT_EQ(mProfile.mTrophies[track->uuid], c.trophy);
        EXPECT_EQ(mProfile.mNextRace, c.nextRaceAfter);
        EXPECT_EQ(mProfile.mPracticesLeft, c.practicesAfter);
        EXPECT_EQ(mProfile.mTrackPoints, c.trackPointsAfter);
        EXPECT_TRUE(mProfile.IsDirty());
        if (c.nextRaceAfter == kProfileSeasonOver)
            EXPECT_EQ(mProfile.mFinalPoints, c.seasonPoints);
    }
}

// newRecord follows the lap alone: in the second booking 31 does not beat 30, so the flag returns
// to 0 although the race record falls from 95 to 90. Points and free races write the same lap
// record, and a multi race leaves it at 20 despite a lap of 10.
TEST_F(RaceResultsTest, RecordsAreKeptPerModeAndOnlyWhenBeaten)
{
    const TrackInfo* track = mList.Find(0);
    RaceBookResults(&mProfile, slots, 1, GM_POINTS, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 30);
    EXPECT_FLOAT_EQ(mProfile.mBestRace[5], 95);
    EXPECT_EQ(slots[0].newRecord, 1);
    EXPECT_EQ(mProfile.mTrackOpen[5], 1);

    slots[0].bestLap = 31;
    slots[0].raceTime = 90;
    RaceBookResults(&mProfile, slots, 1, GM_POINTS, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 30);
    EXPECT_FLOAT_EQ(mProfile.mBestRace[5], 90);
    EXPECT_EQ(slots[0].newRecord, 0);

    slots[0].bestLap = 20;
    RaceBookResults(&mProfile, slots, 1, GM_FREE, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 20);
    EXPECT_FLOAT_EQ(mProfile.mBestRace[5], 90);

    slots[0].bestLap = 10;
    RaceBookResults(&mProfile, slots, 1, GM_MULTI, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 20);
}

// A fresh RacerSlot has no lap, and its empty times must not win as the lowest ones: 40 and 130
// stay, and a record of 0 stays 0.
TEST_F(RaceResultsTest, ARacerBookedBeforeItsFirstLapKeepsTheRecords)
{
    const TrackInfo* track = mList.Find(0);
    mProfile.mBestLap[5] = 40;
    mProfile.mBestRace[5] = 130;
    slots[0] = RacerSlot();
    RaceBookResults(&mProfile, slots, 1, GM_POINTS, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 40);
    EXPECT_FLOAT_EQ(mProfile.mBestRace[5], 130);
    EXPECT_EQ(slots[0].newRecord, 0);
    mProfile.mBestLap[5] = 0;
    RaceBookResults(&mProfile, slots, 1, GM_FREE, track, &mList);
    EXPECT_FLOAT_EQ(mProfile.mBestLap[5], 0);
}

// The fastest lap of the race so far: finished racers with their booked laps, racers still out with the laps
// they have driven, a racer without a lap with none; slot 0 holds 30 and has finished.
TEST_F(RaceResultsTest, FastestLapIsTheRaceSoFarAmongAllRacers)
{
    struct Case
    {
        float own, finishedLap, outBooked, outSoFar;
        int fastest;
    } cases[] = {
        {30, 32, 0, 33, 1}, // slower everywhere
        {30, 32, 0, 0, 1},  // a racer still out without a lap
        {30, 29, 0, 33, 0}, // a finisher was faster
        {30, 32, 0, 28, 0}, // a racer still out has driven a faster lap
        {30, 30, 0, 30, 1}, // a tie keeps the mark
        {0, 32, 0, 33, 0},  // booked before its first lap: no fastest lap
    };
    const TrackInfo* track = mList.Find(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.finishedLap << " " << c.outSoFar);
        slots[0].bestLap = c.own;
        slots[1].finished = 1;
        slots[1].bestLap = c.finishedLap;
        slots[2].finished = 0;
        slots[2].bestLap = c.outBooked;
        // Slot 1 gets a lap so far five seconds slower than its booked one, because for a finisher
        // the booked lap must count. In the third row 29 is booked and 34 stands here; using 34
        // would wrongly leave the mark with slot 0's 30.
        const float soFar[3] = {c.own, c.finishedLap + 5, c.outSoFar};
        RaceBookResults(&mProfile, slots, 3, GM_FREE, track, &mList, soFar);
        EXPECT_EQ(slots[0].fastestLap, c.fastest);
    }
    // Without the laps so far, only the booked laps count.
    slots[0].bestLap = 30;
    // Slot 1 still holds the finished 32 of the last row, and the 0 here is no lap, so 30 is the
    // fastest.
    slots[2].bestLap = 0;
    RaceBookResults(&mProfile, slots, 3, GM_FREE, track, &mList);
    EXPECT_EQ(slots[0].fastestLap, 1);
}

// Ending a season copies its points into mFinalPoints and lifts the best from 3000 to 4000. A new
// season clears the running points and refills the practices but keeps that best.
TEST_F(RaceResultsTest, SeasonsStartAndEnd)
{
    mProfile.mSeasonPoints = 4000;
    mProfile.mBestSeasonPoints = 3000;
    RaceEndSeason(&mProfile);
    EXPECT_EQ(mProfile.mNextRace, kProfileSeasonOver);
    EXPECT_EQ(mProfile.mFinalPoints, 4000);
    EXPECT_EQ(mProfile.mBestSeasonPoints, 4000);
    mProfile.mTrackPoints = 300;
    mProfile.mPracticesLeft = 0;
    RaceStartNewSeason(&mProfile);
    EXPECT_EQ(mProfile.mNextRace, 0);
    EXPECT_EQ(mProfile.mPracticesLeft, 3);
    EXPECT_EQ(mProfile.mSeasonPoints, 0);
    EXPECT_EQ(mProfile.mTrackPoints, 0);
    EXPECT_EQ(mProfile.mBestSeasonPoints, 4000);
}

// g is first brought into 0 to 7, so 99 becomes 7 and -3 becomes 0. The others take the free grid
// slots in rising order: with g at 4, slots 1 to 5 get 0, 1, 2, 3 and 5. g may lie past the racer
// count, as 6 does for a single racer.
TEST(RaceGrid, SlotZeroKeepsItsGridSlotAndTheOthersFillAroundIt)
{
    struct Case
    {
        int count;
        int g;
        std::vector<int> grid;
    };
    const Case cases[] = {
        {6, 4, {4, 0, 1, 2, 3, 5}}, {3, 0, {0, 1, 2}}, {1, 6, {6}}, {4, 99, {7, 0, 1, 2}}, {2, -3, {0, 1}},
    };
    for (const Case& c : cases)
    {
        RacerSlot slots[kRacerSlots];
        RaceAssignGrid(slots, c.count, c.g);
        std::vector<int> grid;
        for (int i = 0; i < c.count; ++i)
            grid.push_back(slots[i].gridSlot);
        EXPECT_EQ(grid, c.grid) << "count " << c.count << " g " << c.g;
    }
}

TEST(RaceOrder, HighestWeightLeadsAndEqualWeightsKeepSlotOrder)
{
    RacerSlot slots[kRacerSlots];
    const int64_t weights[] = {5, 9, 9, 1, 9};
    for (int i = 0; i < 5; ++i)
        slots[i].weight = weights[i];
    // Starting reversed shows that ties go by slot number: a sort that merely kept the order
    // passed in would put the three nines as 4, 2, 1.
    int order[kRacerSlots] = {4, 3, 2, 1, 0};
    RaceSortOrder(slots, 5, order);
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{1, 2, 4, 0, 3}));
}

// With one entry the pick has to repeat it, so a pick that differs from the last is required only
// from two entries on.
TEST(RaceBragsAndMusic, PicksNeverRepeatAndEmptyListsPickNothing)
{
    EXPECT_EQ(RacePickMusic(0, -1, 0), -1);
    EXPECT_EQ(RacePickMusic(1, -1, 0), 0);
    EXPECT_EQ(RacePickMusic(1, 0, 0), 0);
    for (int count = 2; count <= 4; ++count)
        for (int last = 0; last < count; ++last)
            for (int r = 0; r < count; ++r)
            {
                int n = RacePickMusic(count, last, r);
                EXPECT_NE(n, last);
                EXPECT_GE(n, 0);
                EXPECT_LT(n, count);
            }
    EXPECT_EQ(RaceBrags(GM_POINTS, -1), kRaceBragsOther);
    EXPECT_EQ(RaceBrags(GM_PRACTICE, 4), kRaceBragsPractice);
}
} // namespace

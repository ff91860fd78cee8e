/*
 * Runs a whole points race of six racers on the loop course and checks the countdown, the driving,
 * the places and what the player's profile gains. The fixture builds the world, the test sets up
 * the race and spawns the racers, and RunRace steps it to a log that is read beside the game's own
 * racer slots.
 */
#include "LoopRaceWorld.h"
#include "Profile.h"
#include "RaceExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using racerun::RaceLog;
using racerun::RaceProbe;

constexpr float kFrame = 1.0f / 60.0f;
// In simulated seconds; a race still running by then fails the test.
constexpr float kRaceLimit = 600;

// A race of the game on the generated loop course, with the sample data set's part catalogues.
class LoopRaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* failed = "";
        ASSERT_EQ(mWorld.Build(TB_SAMPLE_SOURCES "/MowerData.ini", ::testing::TempDir(), &failed), 0)
            << failed;
        game = mWorld.game;
    }

    // Also runs when Build stopped halfway, which Destroy allows for by checking the game and the
    // track list name first.
    void TearDown() override { mWorld.Destroy(); }

    racerun::LoopRaceWorld mWorld;
    Game* game = nullptr;
};

TEST_F(LoopRaceTest, SixRacersLapTheCourseInProgressOrderAndThePlayerIsBooked)
{
    Profile* profile = game->mProfiles[0];
    // Known starting values, so the totals after the race come from this race alone.
    profile->mNextRace = 0;
    profile->mPracticesLeft = 3;
    profile->mBragsTotal = 0;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    game->SpawnRacers();
    ASSERT_EQ(racerun::MowerOf(game, 0)->mGate, 4);

    RaceLog log = racerun::RunRace(game, kRaceLimit, kFrame);

    racerun::ExpectCountdown(log, kFrame);
    ASSERT_TRUE(log.allFinished) << "after " << log.simulated << " s";
    std::vector<int> places;
    for (int i = 0; i < 6; ++i)
    {
        const racerun::RacerLog& r = log.racers[i];
        EXPECT_TRUE(r.finite) << i;
        EXPECT_LE(r.respawns, 2) << i;
        EXPECT_LT(r.worstOffTrack, kMowerOffTrackLimit) << i;
        EXPECT_TRUE(r.ledWhenFinished) << i;
        places.push_back(game->mRacers[i].place);
    }
    std::sort(places.begin(), places.end());
    // Sorted, the places must be 0 to 5, so no two racers share one.
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(racerun::MowerOf(game, 0)->mIsAI, 1);

    const RacerSlot& player = game->mRacers[0];
    EXPECT_EQ(game->mRaceOver, 1);
    EXPECT_EQ(profile->mBragsTotal, RaceBrags(GM_POINTS, player.place));
    const int placePoints[] = {kRacePointsFirst, kRacePointsSecond, kRacePointsThird};
    int points = kRaceFinishBonus + (player.place < 3 ? placePoints[player.place] : 0);
    EXPECT_EQ(profile->mSeasonPoints, points);
    // Index 3 is the loop's uuid in the track list, not its position there, which is 0.
    EXPECT_FLOAT_EQ(profile->mBestLap[3], player.bestLap);
    EXPECT_FLOAT_EQ(profile->mBestRace[3], player.raceTime);
    EXPECT_GT(player.raceTime, 3 * player.bestLap * 0.9f);
    EXPECT_EQ(profile->mNextRace, points > kRaceSeasonStep ? 1 : 0);
}
} // namespace

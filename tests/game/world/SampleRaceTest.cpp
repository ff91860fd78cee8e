#include "Game.h"
#include "GameLibraries.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceExpect.h"
#include "RaceRun.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "SurfaceTable.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using racerun::RaceLog;
using racerun::RaceProbe;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRaceLimit = 900;

// The game on the sample data set: the program folder's "Data" is the build's tree. The game keeps its
// saves and log in the program folder, so the tests of this program take turns.
class SampleRaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(mLock.Acquire(), 0);
        mFolder = mLock.Folder();
        mLock.StartClean();
        std::string data = mFolder + "Data";
        unlink(data.c_str());
        ASSERT_EQ(symlink(TB_BUILT_DATA, data.c_str()), 0) << data;
        SlLogSetMask(0);
        GameInstallLibraries();
        game = Game::Get();
        ASSERT_EQ(game->Init(0, nullptr, nullptr, nullptr), 0);
        game->LoadGameData();
        ASSERT_EQ(RaceProbe::Register(nullptr), 0);
    }

    void TearDown() override
    {
        game->mProfiles[0]->SetDefaults(); // a default profile is not saved
        game->Shutdown();
        EXPECT_EQ(SurfaceTable::References(), 0) << "the game and the mower class give the table back";
        EXPECT_EQ(SurfaceTable::Instance(), nullptr);
        Game::Release();
        GameRemoveLibraries();
        testfiles::RemoveAll(mFolder + "Saves");
        unlink((mFolder + "Data").c_str());
        mLock.Release();
    }

    Game* game = nullptr;
    std::string mFolder;
    ProgramFolderLock mLock;
};

// Loading the game data reads "Surfaces.ini"; the mower class holds the table once more while it is set up.
TEST_F(SampleRaceTest, TheSurfaceTableComesFromTheSurfacesFile)
{
    for (const char* name : {"Grass", "Dirt", "Tarmac", "HayBale", "Metal"})
        EXPECT_NE(SurfaceTable::FindSurface(name), nullptr) << name;
    EXPECT_EQ(SurfaceTable::FindSurface("Lava"), nullptr);
    EXPECT_EQ(SurfaceTable::References(), 2);
    EXPECT_FLOAT_EQ(SurfaceTable::FindSurface("Grass")->mu1, 1.2f);
}

TEST_F(SampleRaceTest, SixRacersFinishAPointsRaceOnTheFirstTrackAndThePlayerIsBooked)
{
    Profile* profile = game->mProfiles[0];
    profile->mNextRace = 0;
    profile->mPracticesLeft = 3;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    ASSERT_EQ(game->mNumRacers, 6);
    game->BuildTrackWorld();
    game->SpawnRacers();
    ASSERT_NE(EntCreate("RaceProbe", game->mWorldNode, 0, nullptr, nullptr), nullptr);
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(racerun::MowerOf(game, i), nullptr) << i;

    RaceLog log = racerun::RunRace(game, kRaceLimit, kFrame);

    racerun::ExpectCountdown(log, kFrame);
    EXPECT_TRUE(log.allFinished) << "after " << log.simulated << " s";
    for (int i = 0; i < 6; ++i)
    {
        const racerun::RacerLog& r = log.racers[i];
        EXPECT_TRUE(r.finite) << i;
        EXPECT_LE(r.respawns, 3) << i;
        EXPECT_TRUE(r.ledWhenFinished) << i;
        EXPECT_EQ(game->mRacers[i].lap, game->mNumLaps + 1) << i;
    }
    const RacerSlot& player = game->mRacers[0];
    ASSERT_EQ(game->mRaceOver, 1);
    EXPECT_EQ(profile->mBragsTotal, RaceBrags(GM_POINTS, player.place));
    const int placePoints[] = {kRacePointsFirst, kRacePointsSecond, kRacePointsThird};
    int points = kRaceFinishBonus + (player.place < 3 ? placePoints[player.place] : 0);
    EXPECT_EQ(profile->mSeasonPoints, points);
    EXPECT_GT(profile->mBestLap[game->mTrack->uuid], 0);
    EXPECT_FLOAT_EQ(profile->mBestRace[game->mTrack->uuid], player.raceTime);
    EXPECT_EQ(profile->mNextRace, points > kRaceSeasonStep ? 1 : 0);
}
} // namespace

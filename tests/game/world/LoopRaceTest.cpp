#include "../racing/LoopCourse.h"
#include "CullNode2d.h"
#include "EntClass.h"
#include "EntNull.h"
#include "Game.h"
#include "MowerData.h"
#include "Particles.h"
#include "PhysWorld.h"
#include "Profile.h"
#include "RaceRacer.h"
#include "RaceRun.h"
#include "RacingPhysics.h"
#include "SlLog.h"
#include "SlText.h"
#include "SwitchNode.h"
#include "TestFiles.h"
#include "WorldPhysics.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
using racerun::RaceLog;
using racerun::RaceProbe;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRaceLimit = 600;

// A race of the game on the generated loop course, without a window or a data folder: the game's tree is
// made here and the part catalogues are the sample data set's.
class LoopRaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        WorldSetPhysics(RacingPhysics());
        GameSetRacing(RacingGameData());
        ASSERT_EQ(EntClassListCreate(), 0);
        for (EntClassProc proc :
             {EntNull::Proc, SwitchNode::Proc, CullNode2d::Proc, Particles::Proc, TrackZone::Proc,
              Waypoint::Proc, racingtest::PlaneTerrain::Proc, Buggy1::Proc, Race::Proc, RaceProbe::Proc})
            ASSERT_EQ(EntCreateClass(proc, nullptr, 0), 0);
        game = Game::Get();
        mTracks = ::testing::TempDir() + "looprace" + std::to_string(getpid()) + ".ini";
        testfiles::WriteFile(mTracks, "[TrackList]\nnumTracks=2\n[Track000]\nuuid=3\npointsLaps=3\n"
                                      "[Track001]\nuuid=4\nlastInSeason=1\n");
        ASSERT_EQ(game->mTracks.Load(mTracks.c_str()), 0);
        SlTextUnload();
        ASSERT_EQ(MowerData::Load(TB_SAMPLE_SOURCES "/MowerData.ini", nullptr), 0);
        game->mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        game->mWorldNode = EntCreate("EntNull", game->mRoot, 0, nullptr, nullptr);
        ASSERT_EQ(game->mWorld.BuildSkeleton(game->mWorldNode), 0);
        racingtest::LoopCourseInfo info;
        racingtest::LoopCourseBuild(game->mWorld.mMiddle, &info);
        mGround = racingtest::LoopCourseGround(PhysWorld::Instance());
        game->mWorld.Unpause();
        game->mWorld.Enable();
        ASSERT_NE(EntCreate("RaceProbe", game->mWorldNode, 0, nullptr, nullptr), nullptr);
    }

    void TearDown() override
    {
        game->mWorld.Unload();
        EntFreeNode(game->mRoot);
        game->mRoot = game->mWorldNode = nullptr;
        delete mGround;
        Game::Release();
        MowerData::Free();
        EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        GameSetRacing(nullptr);
        WorldSetPhysics(nullptr);
        unlink(mTracks.c_str());
    }

    Game* game = nullptr;
    PhysObject* mGround = nullptr;
    std::string mTracks;
};

TEST_F(LoopRaceTest, SixRacersLapTheCourseInProgressOrderAndThePlayerIsBooked)
{
    Profile* profile = game->mProfiles[0];
    profile->mNextRace = 0;
    profile->mPracticesLeft = 3;
    profile->mBragsTotal = 0;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    game->SpawnRacers();
    ASSERT_EQ(racerun::MowerOf(game, 0)->mGate, 4);

    RaceLog log = racerun::RunRace(game, kRaceLimit, kFrame);

    std::vector<int> kinds;
    for (const auto& e : log.events)
        if (e.first >= GE_COUNTDOWN_1 && e.first <= GE_COUNTDOWN_GO)
        {
            kinds.push_back(e.first);
            float due = 2.0f + (e.first - GE_COUNTDOWN_1);
            EXPECT_GT(e.second, due);
            EXPECT_LE(e.second, due + kFrame * 1.5f);
        }
    EXPECT_EQ(kinds, (std::vector<int>{GE_COUNTDOWN_1, GE_COUNTDOWN_2, GE_COUNTDOWN_GO}));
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
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(racerun::MowerOf(game, 0)->mIsAI, 1);

    const RacerSlot& player = game->mRacers[0];
    EXPECT_EQ(game->mRaceOver, 1);
    EXPECT_EQ(profile->mBragsTotal, RaceBrags(GM_POINTS, player.place));
    const int placePoints[] = {kRacePointsFirst, kRacePointsSecond, kRacePointsThird};
    int points = kRaceFinishBonus + (player.place < 3 ? placePoints[player.place] : 0);
    EXPECT_EQ(profile->mSeasonPoints, points);
    EXPECT_FLOAT_EQ(profile->mBestLap[3], player.bestLap);
    EXPECT_FLOAT_EQ(profile->mBestRace[3], player.raceTime);
    EXPECT_GT(player.raceTime, 3 * player.bestLap * 0.9f);
    EXPECT_EQ(profile->mNextRace, points > kRaceSeasonStep ? 1 : 0);
}
} // namespace

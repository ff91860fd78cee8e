/*
 * Runs whole races on the real Game object with fake racers whose laps, times and progress the
 * tests set by hand. A set-up call picks mode, track, lap count and grid; Spawn builds the world
 * and the racers; StartRace begins the race. CheckRacerLaps then books each finish and ends the
 * race, and UpdateRacerOrder sorts the field. Game is one shared instance that keeps its files in
 * the program folder, so each test holds the folder lock from SetUp to TearDown.
 */
#include "Game.h"

#include "Ent.h"
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceRacer.h"
#include "SlController.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "SlText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A racer whose laps and progress the test sets; it records what the race asks of it.
class FakeRacer : public EntClassOf<FakeRacer, Ent3Base>, public RaceRacer
{
  public:
    // SpawnRacers creates its racers by class name, so registering under this one makes it build
    // fakes that the tests can steer.
    static constexpr char kClassName[] = "Buggy1";

    int RaceLaps() override { return laps; }
    float RaceBestLap() override { return bestLap; }
    float RaceTotalTime() override { return raceTime; }
    const char16_t* RaceName() override { return u"Fake"; }
    int64_t GetProgressKey() override { return key; }
    void SetRacePosition(int p) override { position = p; }
    void SetPad(int p) override { pad = p; }
    void SetGate(int g) override { gate = g; }
    void SetupLocalRacer(Profile* p) override { profile = p; }
    int SetupComputerRacer(int b) override
    {
        brags = b;
        return 0;
    }
    void SetController(int c) override { controller = c; }
    int Start() override
    {
        ++starts;
        return 1;
    }
    int GameEvent(int kind, int) override
    {
        events.push_back(kind);
        return 1;
    }

    int laps = 0;
    float bestLap = 0;
    float raceTime = 0;
    int64_t key = 0;
    // These start values show whether the race ever called the setter. The controller starts at -2
    // because -1 is what a racer receives when control is taken from it.
    int position = -1;
    int pad = -1;
    int gate = -1;
    int brags = -1;
    int controller = -2;
    int starts = 0;
    Profile* profile = nullptr;
    std::vector<int> events;
};

// The game's saves and log live in the program folder, which the test processes of this program share.
class GameRaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The lock comes first, since the steps after it clear and fill a folder that other test
        // processes use as well.
        ASSERT_EQ(mLock.Acquire(), 0);
        mFolder = mLock.Folder();
        mLock.StartClean();
        mkdir((mFolder + "Saves").c_str(), 0755);
        SlLogSetMask(0);
        // The process id keeps test processes that run side by side from writing the same track
        // file.
        mTracks = ::testing::TempDir() + "gamerace" + std::to_string(getpid()) + ".ini";
        testfiles::WriteFile(mTracks, "[TrackList]\nnumTracks=2\n[Track000]\nuuid=0\npointsLaps=4\n"
                                      "[Track001]\nuuid=1\npointsLaps=2\nlastInSeason=1\n");
        game = Game::Get();
        ASSERT_EQ(game->Init(0, nullptr, nullptr, nullptr), 0);
        // Init has to come before this, so that the two tracks written above are the list the
        // tests work with.
        ASSERT_EQ(game->mTracks.Load(mTracks.c_str()), 0);
        SlTextUnload();
        ASSERT_EQ(FakeRacer::Register(nullptr), 0);
        game->mProfiles[0]->SetDefaults();
    }

    void TearDown() override
    {
        game->mProfiles[0]->SetDefaults(); // nothing of the test is saved
        game->Shutdown();
        Game::Release();
        unlink(mTracks.c_str());
        remove((mFolder + "Saves/Config.ini").c_str());
        // The in-use flags of the controllers are not part of Game, so releasing it does not clear
        // them for the next test.
        SlControllerSetAllInUse(0);
        // Released last, after the files are gone, so that the next holder does not meet this
        // test's leftovers.
        mLock.Release();
    }

    // Gives null for a slot without an entity, so tests may call it freely only for slots they
    // have spawned.
    FakeRacer* Racer(int i) const { return dynamic_cast<FakeRacer*>(game->mRacers[i].entity); }

    void Spawn(int racers, int grid)
    {
        // Without a world SpawnRacers creates nothing. The grid slot applies to racer 0, the main
        // player, and the others are placed around it.
        game->BuildTrackWorld();
        game->mNumRacers = racers;
        game->mRacers[0].gridSlot = grid;
        game->SpawnRacers();
    }

    Game* game = nullptr;
    std::string mFolder;
    std::string mTracks;
    ProgramFolderLock mLock;
};

TEST_F(GameRaceTest, ModeSetUpsChooseTrackRacersLapsAndGrid)
{
    Profile* p = game->mProfiles[0];
    // The position counts from 0, so 1 picks the second track of the list, whose points race has 2
    // laps.
    p->mNextRace = 1;
    p->mPracticesLeft = 3;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    EXPECT_EQ(game->mTrack->uuid, 1);
    EXPECT_EQ(game->mGameMode, GM_POINTS);
    EXPECT_EQ(game->mNumRacers, 6);
    EXPECT_EQ(game->mNumLaps, 2);
    EXPECT_EQ(game->mRacers[0].gridSlot, 4);
    EXPECT_EQ(game->mNumCurLocalPlayers, 1);

    game->mDeveloper = 1;
    // Together with the developer flag this replaces the track's 2 laps by 1. Both stay set for
    // the practice race that follows.
    game->forceOneLap = 1;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    EXPECT_EQ(game->mNumLaps, 1);

    ASSERT_EQ(game->SetupPracticeRace(), 0);
    EXPECT_EQ(game->mNumRacers, 1);
    EXPECT_EQ(game->mNumLaps, 1);
    EXPECT_EQ(game->mRacers[0].gridSlot, 6);

    // Options straight from a profile file are held to what the race can hold.
    p->mRacers = 50;
    p->mLaps = -2;
    p->mGridPosition = 30;
    // The 50 racers come down to the number of slots, the -2 laps go up to 1, and grid position 30
    // becomes the last grid slot.
    ASSERT_EQ(game->SetupFreeRace(0), 0);
    EXPECT_EQ(game->mTrack->uuid, 0);
    EXPECT_EQ(game->mNumRacers, kRacerSlots);
    EXPECT_EQ(game->mNumLaps, 1);
    EXPECT_EQ(game->mRacers[0].gridSlot, kRaceGridSlots - 1);

    game->mNumCurLocalPlayers = 2;
    // An index of -1 still sets up a race. Unlike the other modes, this one keeps the number of
    // local players that was set before.
    ASSERT_EQ(game->SetupMultiRace(-1), 0);
    EXPECT_EQ(game->mGameMode, GM_MULTI);
    EXPECT_EQ(game->mNumCurLocalPlayers, 2);
    EXPECT_EQ(game->mTrack->uuid, 0);
}

TEST_F(GameRaceTest, SeasonOverOrAPositionPastTheListSetsUpNoRace)
{
    Profile* p = game->mProfiles[0];
    // Puts the game on track 1 first, so that the loop can show that a refused set-up leaves the
    // current track alone.
    game->SetupFreeRace(1);
    // With two tracks the valid positions are 0 and 1, so 2 is the first one past the end.
    for (int next : {kProfileSeasonOver, 2, 99})
    {
        p->mNextRace = next;
        EXPECT_EQ(game->SetupPointsRace(), -1) << next;
        EXPECT_EQ(game->SetupPracticeRace(), -1) << next;
        EXPECT_EQ(game->mTrack->uuid, 1);
    }
    EXPECT_EQ(game->SetupFreeRace(5), -1);
}

TEST_F(GameRaceTest, SpawnedRacersGetTheGridTheirSetUpAndThePad)
{
    game->mProfiles[0]->mBragsTotal = 77;
    Spawn(6, 4);
    std::vector<int> gates;
    for (int i = 0; i < 6; ++i)
    {
        FakeRacer* r = Racer(i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->mNode->parent, game->mWorld.mFirst);
        EXPECT_EQ(r->starts, 1);
        gates.push_back(r->gate);
        EXPECT_EQ(game->mRacers[i].localPlayer, i == 0 ? 0 : -1);
        EXPECT_EQ(r->brags, i == 0 ? -1 : 77);
    }
    // The player has slot 4 as asked, and the computer racers fill the free slots in order: 0, 1,
    // 2, 3 and then 5.
    EXPECT_EQ(gates, (std::vector<int>{4, 0, 1, 2, 3, 5}));
    EXPECT_EQ(Racer(0)->profile, game->mProfiles[0]);
    EXPECT_EQ(game->mRacers[6].entity, nullptr);
    EXPECT_EQ(Racer(0)->pad, 0);
    EXPECT_EQ(SlControllerIsInUse(0), 1);
}

TEST_F(GameRaceTest, FinishesAreBookedInOrderAndTheLocalFinishEndsTheRace)
{
    Spawn(4, 1);
    game->mGameMode = GM_POINTS;
    game->mNumLaps = 2;
    // The track id is the index used below for the trophy and the best lap in the profile.
    game->mTrack->uuid = 0;
    game->StartRace();
    EXPECT_EQ(Racer(0)->controller, 0);
    // A higher key is further ahead. Racers 1 and 2 tie at 500 and stay in slot order, which gives
    // 1, 2, 0, 3, and a racer's position is its index in that list.
    const int64_t keys[] = {300, 500, 500, 100};
    for (int i = 0; i < 4; ++i)
        Racer(i)->key = keys[i];
    game->UpdateRacerOrder();
    EXPECT_EQ(std::vector<int>(game->mOrder, game->mOrder + 4), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(Racer(0)->position, 2);
    EXPECT_EQ(Racer(1)->position, 0);

    // The race has 2 laps, so a count of 3 means that the second one is complete.
    Racer(2)->laps = 3;
    Racer(2)->bestLap = 20;
    Racer(2)->raceTime = 50;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRacers[2].finished, 1);
    EXPECT_EQ(game->mRacers[2].place, 0);
    EXPECT_FLOAT_EQ(game->mRacers[2].raceTime, 50);
    EXPECT_EQ(Racer(3)->events, (std::vector<int>{GE_RACER_FINISHED}));
    // A second check must not book the same finish again, or the next racer home would be given
    // too low a place.
    game->CheckRacerLaps();
    EXPECT_EQ(game->mNextPlace, 1);
    // A finished racer keeps its last weight.
    Racer(2)->key = 0;
    game->UpdateRacerOrder();
    EXPECT_EQ(game->mOrder[0], 1);
    EXPECT_EQ(game->mOrder[1], 2);
    EXPECT_EQ(game->mRaceOver, 0);

    Racer(0)->laps = 3;
    Racer(0)->bestLap = 25;
    Racer(0)->raceTime = 60;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRacers[0].place, 1);
    EXPECT_EQ(Racer(0)->controller, -1);
    // Racers 1 and 3 are still driving, but the only local player is home, and that is enough to
    // end the race.
    EXPECT_EQ(game->mRaceOver, 1);
    Profile* p = game->mProfiles[0];
    EXPECT_EQ(p->mBragsTotal, 10);
    EXPECT_EQ(p->mSeasonPoints, 1150);
    EXPECT_EQ(p->mTrophies[0], kProfileTrophySecond);
    EXPECT_FLOAT_EQ(p->mBestLap[0], 25);
    // Booking a points race also moves the season on to the next track in the list.
    EXPECT_EQ(p->mNextRace, 1);
    EXPECT_EQ(SlControllerIsInUse(0), 0);
}

// The player who finishes first with the fastest lap of the race so far is shown it, though the computer
// racers behind are still out; one of them with a faster lap driven takes it away.
TEST_F(GameRaceTest, TheFastestLapCountsTheLapsOfRacersStillOut)
{
    for (float outLap : {0.0f, 24.0f, 18.0f})
    {
        SCOPED_TRACE(outLap);
        Spawn(3, 0);
        game->mGameMode = GM_FREE;
        game->mNumLaps = 2;
        game->StartRace();
        Racer(1)->bestLap = outLap;
        Racer(2)->bestLap = 0; // no lap completed yet
        Racer(0)->laps = 3;
        Racer(0)->bestLap = 20;
        game->CheckRacerLaps();
        ASSERT_EQ(game->mRaceOver, 1);
        // The player's lap is 20. A best lap of 0 means none driven and is ignored, 24 is slower,
        // and only 18 takes the fastest lap away.
        EXPECT_EQ(game->mRacers[0].fastestLap, outLap == 18.0f ? 0 : 1);
        EXPECT_EQ(game->mRacers[1].finished, 0);
    }
}

TEST_F(GameRaceTest, ARacerFinishesOnlyAfterItsLastLap)
{
    Spawn(2, 0);
    game->mNumLaps = 3;
    game->StartRace();
    // Three of three laps means the last one is still being driven; only the count of 4 finishes
    // the race.
    Racer(1)->laps = 3;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRacers[1].finished, 0);
    EXPECT_EQ(game->mRacers[1].lap, 3);
    Racer(1)->laps = 4;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRacers[1].finished, 1);
}

TEST_F(GameRaceTest, SplitScreenPadsGoInPadOrderAndTheLastPlayerEndsTheRace)
{
    // Pads 1 and 2 have the latest input and go to the two players in pad order; pad 3, with the
    // oldest, goes to nobody.
    SlControllerGet(2)->lastEventTime = 500;
    SlControllerGet(1)->lastEventTime = 900;
    SlControllerGet(3)->lastEventTime = 100;
    game->mNumCurLocalPlayers = 2;
    game->mProfiles[1]->SetDefaults();
    game->mGameMode = GM_MULTI;
    Spawn(4, 0);
    // The times are kept outside Game, so they are put back to 0 or they could affect the pads of
    // a later test.
    for (int pad = 1; pad <= 3; ++pad)
        SlControllerGet(pad)->lastEventTime = 0;
    EXPECT_EQ(Racer(0)->pad, 1);
    EXPECT_EQ(Racer(1)->pad, 2);
    EXPECT_EQ(Racer(1)->profile, game->mProfiles[1]);
    EXPECT_EQ(game->mRacers[1].localPlayer, 1);
    EXPECT_EQ(Racer(2)->pad, -1);
    game->mNumLaps = 1;
    game->StartRace();
    EXPECT_EQ(game->mWorld.mNumViewports, 2);
    Racer(0)->laps = 2;
    Racer(0)->bestLap = 30;
    // With two local players the first finish leaves the race running, and the second one ends it.
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRaceOver, 0);
    Racer(1)->laps = 2;
    Racer(1)->bestLap = 20;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRaceOver, 1);
    // Only the main player's profile and slot are booked; a split-screen race books no records.
    EXPECT_FLOAT_EQ(game->mProfiles[0]->mBestLap[0], 0);
    EXPECT_FLOAT_EQ(game->mProfiles[1]->mBestLap[0], 0);
    EXPECT_EQ(game->mProfiles[1]->IsDirty(), 0);
}

TEST_F(GameRaceTest, WithFewerRacersThanPlayersTheRaceEndsWithTheLastOneRacing)
{
    game->mNumCurLocalPlayers = 2;
    game->mGameMode = GM_FREE;
    Spawn(1, 0);
    // Two players are set but only one racer exists. Counting players instead of racers would wait
    // for a finish that can never come.
    EXPECT_EQ(game->LocalRacerCount(), 1);
    game->mNumLaps = 1;
    game->StartRace();
    Racer(0)->laps = 2;
    game->CheckRacerLaps();
    EXPECT_EQ(game->mRaceOver, 1);
}

TEST_F(GameRaceTest, WithoutAWorldNoRacersAreSpawned)
{
    // The fixture's Spawn is avoided here because it would build the world first.
    game->mNumRacers = 3;
    game->SpawnRacers();
    for (const RacerSlot& slot : game->mRacers)
        EXPECT_EQ(slot.entity, nullptr);
}

TEST_F(GameRaceTest, RandomMusicComesFromTheListAndNeverRepeats)
{
    // With no music list loaded the name stays empty.
    game->PlayRandomMusic();
    EXPECT_STREQ(game->mRaceMusic, "");
    std::string ini = mTracks + ".music";
    testfiles::WriteFile(ini, "[Music]\nnumTracks=2\nfile.00=A.mp3\nfile.01=B.mp3\n");
    ASSERT_EQ(game->mMusicList.Load(ini.c_str()), 0);
    std::string last;
    // With two songs, never repeating means strict alternation, so a plain random pick would
    // almost surely fail within 20 rounds.
    for (int i = 0; i < 20; ++i)
    {
        game->PlayRandomMusic();
        std::string now = game->mRaceMusic;
        EXPECT_TRUE(now == "Music\\A.mp3" || now == "Music\\B.mp3") << now;
        EXPECT_NE(now, last);
        last = now;
    }
    unlink(ini.c_str());
}
} // namespace

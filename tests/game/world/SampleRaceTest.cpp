#include "CullNode2d.h"
#include "EntSearch.h"
#include "FlashEffect.h"
#include "FlySwarm.h"
#include "Game.h"
#include "GameLibraries.h"
#include "MusicPlayer.h"
#include "ParticlePool.h"
#include "ParticleSpray.h"
#include "PhyTest.h"
#include "PhysObject.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceExpect.h"
#include "RaceRun.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "SoundSample.h"
#include "SoundSystem.h"
#include "SurfaceTable.h"
#include "TestFiles.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using racerun::RaceLog;
using racerun::RaceProbe;

constexpr float kFrame = 1.0f / 60.0f;

// The amplitude of the hz component of the left channel over [from, to) seconds.
double ToneAmplitude(const wave::Capture& c, double hz, double from, double to)
{
    size_t a = (size_t)std::max(0.0, from * c.rate),
           b = std::min(c.Frames(), (size_t)std::max(0.0, to * c.rate));
    double w = 2.0 * 3.14159265358979 * hz / c.rate, s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i)
    {
        double s = c.At(i, 0) + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return b > a ? 2.0 * std::sqrt(std::max(power, 0.0)) / (double)(b - a) : 0.0;
}

// The start of the first 0.1-second window from `from` on where hz is louder than level; -1 when none.
double Onset(const wave::Capture& c, double hz, double level, double from)
{
    for (double t = std::max(from, 0.0); t + 0.1 < (double)c.Frames() / c.rate; t += 0.01)
        if (ToneAmplitude(c, hz, t, t + 0.1) > level)
            return t;
    return -1;
}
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
        // The game's sound goes to a file the tests can read back.
        wave::Use();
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
        // A finisher drives on while the others finish.
        EXPECT_GE(game->mRacers[i].lap, game->mNumLaps + 1)
            << i << ": finished at " << r.finishedAt << " s of " << log.simulated << " s, " << r.respawns
            << " respawns";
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

TEST_F(SampleRaceTest, TheRunningGameBeepsTheCountdownAndPlaysTheRaceMusic)
{
    Profile* profile = game->mProfiles[0];
    profile->mNextRace = 0;
    profile->mPracticesLeft = 3;
    ASSERT_EQ(game->SetupPointsRace(), 0);
    game->BuildTrackWorld();
    game->SpawnRacers();
    ASSERT_TRUE(SndIsOn());
    game->StartRace();
    // The game's own frames, paced by its timer, for the countdown and the first seconds of music.
    wave::WaitFor(
        [&]
        {
            game->Update(0);
            wave::Run(0.005);
            return false;
        },
        6.5);
    ASSERT_NE(game->mRaceMusic[0], 0);
    EXPECT_TRUE(MusicIsPlaying());
    EXPECT_NE(std::string(MusicCurrentName()).find(game->mRaceMusic), std::string::npos)
        << MusicCurrentName();
    SndShutdown();
    wave::Capture c = wave::Read();
    ASSERT_GT(c.Frames(), 0u);
    // Two low beeps a second apart, the high one a second later, then the music: every race tune holds
    // its fifth (A3 + 7 semitones).
    double first = Onset(c, 220, 0.05, 0);
    ASSERT_GE(first, 0) << "no 220 Hz beep";
    EXPECT_LT(ToneAmplitude(c, 220, first + 0.6, first + 0.8), 0.02) << "the first beep goes on";
    double second = Onset(c, 220, 0.05, first + 0.6);
    EXPECT_NEAR(second - first, 1.0, 0.1);
    double high = Onset(c, 440, 0.05, second + 0.5);
    EXPECT_NEAR(high - second, 1.0, 0.1);
    double fifth = 0;
    for (double t = high + 0.3; t < high + 2.3; t += 0.05)
        fifth = std::max(fifth, ToneAmplitude(c, 329.6, t, t + 0.1));
    EXPECT_GT(fifth, 0.02) << "no race music";
    EXPECT_LT(ToneAmplitude(c, 329.6, first - 0.6, first - 0.1), 0.01);
}

TEST_F(SampleRaceTest, TheGameLoadsItsSoundsAndSetsTheListenerAndVolumes)
{
    ASSERT_TRUE(SndIsOn());
    for (int i = 0; i < GAME_MENU_SOUNDS; ++i)
        EXPECT_NE(game->MenuSound(i), nullptr) << i;
    // The press and release sounds are loaded twice: one sample each, held twice.
    EXPECT_EQ(game->MenuSound(GAME_SOUND_PRESS), game->MenuSound(GAME_SOUND_MENU_PRESS));
    EXPECT_EQ(game->MenuSound(GAME_SOUND_PRESS)->refCount, 2);
    EXPECT_EQ(game->mNumPrecacheSounds, 5);
    EXPECT_EQ(game->MenuSound(GAME_MENU_SOUNDS), nullptr);

    Profile* p = game->mProfiles[0];
    p->mEngineVolume = 0.25f;
    p->mEffectsVolume = 0.5f;
    p->mMenuVolume = 0.75f;
    p->mMusicVolume = 0.4f;
    game->ApplyProfileSettings();
    EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_ENGINE), 0.25f);
    EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_EFFECTS), 0.5f);
    EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_MENU), 0.75f);
    EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_AMBIENT), 1.0f);

    // The listener follows the first viewport's camera while the world runs, and waits far away otherwise.
    game->BuildTrackWorld();
    ASSERT_TRUE(game->mWorld.mEnabled);
    game->mWorld.mListenerPos = {12, 3, 40};
    game->Update(0);
    EXPECT_FLOAT_EQ(SndGetListenerPosition()->z, 40.0f);
    game->mWorld.Disable();
    game->Update(0);
    EXPECT_FLOAT_EQ(SndGetListenerPosition()->x, -1000.0f);
}
template <typename T> T* Named(Game* game, const char* name)
{
    Ent* e = EntFindName(game->mWorldNode, name);
    return e ? dynamic_cast<T*>(static_cast<Obj3Base*>(e->object)) : nullptr;
}

// The entities of both sample tracks that move by themselves are updated: the smoke sprays, the start flashes
// light up, the flies buzz about and a kicked cone is drawn where its body has gone. None of them sits under
// a static culling cell, which passes no update down.
TEST_F(SampleRaceTest, TheSampleTracksEffectsAndLooseConesAreUpdated)
{
    for (int track = 0; track < 2; ++track)
    {
        SCOPED_TRACE(track);
        ASSERT_EQ(game->SetupFreeRace(track), 0);
        game->BuildTrackWorld();
        for (const char* name : {"Smoke", "StartFlashes", "Flies", "LooseCone00", "LooseCone01"})
        {
            Ent* e = EntFindName(game->mWorldNode, name);
            ASSERT_NE(e, nullptr) << name;
            for (Ent* p = e->parent; p; p = p->parent)
                EXPECT_EQ(dynamic_cast<CullNode2d*>(static_cast<Obj3Base*>(p->object)), nullptr) << name;
        }
        auto* smoke = Named<ParticleSpray>(game, "Smoke");
        auto* flashes = Named<FlashEffect>(game, "StartFlashes");
        auto* flies = Named<FlySwarm>(game, "Flies");
        auto* cone = Named<PhyTest>(game, "LooseCone00");
        ASSERT_TRUE(smoke && flashes && flies && cone);
        ASSERT_TRUE(smoke->mPool && flies->mFlies && cone->mObject);
        const Vec3 fly = flies->mFlies[0].pos;
        for (int i = 0; i < 60; ++i)
            game->mWorld.Update(i * 16, kFrame);
        EXPECT_GT(smoke->mPool->ActiveCount(), 5);
        EXPECT_GT(flashes->LiveCount(), 0);
        const Vec3 now = flies->mFlies[0].pos;
        EXPECT_GT(std::fabs(now.x - fly.x) + std::fabs(now.y - fly.y) + std::fabs(now.z - fly.z), 0.01f);

        Vec3 from;
        cone->mObject->GetPosition(&from);
        const Vec3 drawnFrom = {cone->mRotation.m[3][0], cone->mRotation.m[3][1], cone->mRotation.m[3][2]};
        cone->mObject->Enable();
        cone->mObject->SetLinearVelXYZ(4, 2, 0);
        for (int i = 0; i < 60; ++i)
            game->mWorld.Update(i * 16, kFrame);
        Vec3 to;
        cone->mObject->GetPosition(&to);
        const Vec3 drawn = {cone->mRotation.m[3][0], cone->mRotation.m[3][1], cone->mRotation.m[3][2]};
        EXPECT_GT(std::fabs(to.x - from.x), 0.5f) << "the kick moves the body";
        // The drawing keeps to the body, whatever it turned.
        EXPECT_NEAR(drawn.x - drawnFrom.x, to.x - from.x, 0.5f + Vec3Length(&cone->mCentre) * 2);
        EXPECT_NEAR(drawn.z - drawnFrom.z, to.z - from.z, 0.5f + Vec3Length(&cone->mCentre) * 2);
        game->UnloadWorld();
    }
}
} // namespace

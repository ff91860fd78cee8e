// The track-loading page in a started game, on a fake clock: when it builds the track, when it hands over
// to the race intro, what it says about the coming race, and that a track that cannot be built never traps
// the player.
#include "FrontEndFixture.h"

#include "Game.h"
#include "GameMenus.h"
#include "MenuLoadingWorld.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"
#include "TestFiles.h"
#include "Utf16Text.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Stands in for the screen that follows loading: the tests only need its class name to show up as
// the current screen.
class RaceIntroStandIn : public TestScreenOf<RaceIntroStandIn>
{
  public:
    static constexpr char kClassName[] = "MenuRaceIntro";
};

class QuickTrackStandIn : public TestScreenOf<QuickTrackStandIn>
{
  public:
    static constexpr char kClassName[] = "MenuQuickTrack";
};

// A track file of a single EntNull entity, so that building the track succeeds with next to
// nothing in it.
constexpr const char* kProbeFile = "LoadingWorldProbe.ini";

class LoadingWorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The lock comes first because every path below is made from its folder.
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        SlLogSetMask(0);
        GameInstallFrontEnd();
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, nullptr, nullptr), 0);
        FrontEndRegisterScreens(mGame->mDataPath.Path());
        RaceIntroStandIn::Register("");
        QuickTrackStandIn::Register("");
        mkdir((mLock.Folder() + "Data").c_str(), 0755);
        mProbe = mLock.Folder() + "Data/" + kProbeFile;
        testfiles::WriteFile(mProbe, "[Entities]\nProbe EntNull\n");
        TrackInfo* track = mGame->mTrack;
        Utf16Copy(track->name, u"Back Yard", kTrackNameSize);
        strncpy(track->file0, kProbeFile, sizeof(track->file0) - 1);
        // The uuid is also the track's slot in the profile's best laps: the summary test writes
        // mBestLap[7] to match.
        track->uuid = 7;
        track->pointsLaps = 3;
        mGame->mGameMode = GM_FREE;
        mProfile = mGame->mProfiles[0];
        mProfile->SetDefaults();
    }

    // Undoes SetUp from the inside out: world, game, front end, then the probe file while the
    // folder is still held by the lock.
    void TearDown() override
    {
        mProfile->SetDefaults();
        mProfile->CopyTo(mProfile);
        mGame->UnloadWorld();
        mGame->Shutdown();
        Game::Release();
        GameRemoveFrontEnd();
        unlink(mProbe.c_str());
        mLock.Release();
    }

    // Answers null when another screen, or none, is current, so callers assert on it before
    // reading the page.
    MenuLoadingWorld* Open()
    {
        mGame->SetMenu("MenuLoadingWorld");
        return dynamic_cast<MenuLoadingWorld*>(MenuManager::Instance()->mCurrent);
    }

    // One update of 0.1 s sent to the menu tree alone, so time passes only as far as a test asks.
    void Tick()
    {
        EntSendTreeUntil(mGame->mMenuRoot, EntMsg::Update, 0, EntArgFromFloat(0.1f), EntArgFromInt(0));
    }

    // Reads the first child under the menu root, and gives "" when there is none because the name
    // buffer starts zeroed.
    std::string Current() const
    {
        Ent* e = mGame->mMenuRoot->firstChild;
        char name[kEntClassNameSize] = {};
        if (e)
            e->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
        return name;
    }

    ProgramFolderLock mLock;
    Game* mGame = nullptr;
    Profile* mProfile = nullptr;
    std::string mProbe;
};

TEST_F(LoadingWorldTest, TheTrackIsBuiltOnTheSecondUpdateAndTheIntroOpensOnTheFifth)
{
    ASSERT_NE(Open(), nullptr);
    Tick();
    EXPECT_EQ(mGame->mWorld.mLoadFlag, 0) << "nothing built on the first update";
    Tick();
    EXPECT_EQ(mGame->mWorld.mLoadFlag, 1) << "the track built on the second";
    Tick();
    Tick();
    EXPECT_EQ(Current(), "MenuLoadingWorld") << "the flag set at once still waits for the fifth update";
    Tick();
    EXPECT_EQ(Current(), "MenuRaceIntro");
}

// Clears the flag by hand once the second update has built the track. 200 more updates, 20 s of
// game time, must not end the page; after that the fifth-update minimum is long past, so a single
// update with the flag set is enough.
TEST_F(LoadingWorldTest, ItWaitsForTheTracksLoadFlag)
{
    ASSERT_NE(Open(), nullptr);
    Tick();
    Tick();
    mGame->mWorld.mLoadFlag = 0;
    for (int i = 0; i < 200; ++i)
        Tick();
    EXPECT_EQ(Current(), "MenuLoadingWorld");
    mGame->mWorld.mLoadFlag = 1;
    Tick();
    EXPECT_EQ(Current(), "MenuRaceIntro");
}

// The failure shows on the second update, the one that builds. SetUp chose GM_FREE, whose mode
// menu is MenuQuickTrack.
TEST_F(LoadingWorldTest, ATrackThatCannotBeBuiltReturnsToTheModeMenu)
{
    strncpy(mGame->mTrack->file0, "NoSuchTrackFile.ini", sizeof(mGame->mTrack->file0) - 1);
    ASSERT_NE(Open(), nullptr);
    Tick();
    Tick();
    EXPECT_EQ(Current(), "MenuQuickTrack");
}

TEST_F(LoadingWorldTest, TheSummaryByGameMode)
{
    mProfile->mLaps = 5;
    mProfile->mRacers = 4;
    mProfile->mGridPosition = 2;
    mProfile->mSeasonPoints = 1200;
    mProfile->mTrackPoints = 100;
    mProfile->mPracticesLeft = 2;
    struct Case
    {
        int mode;
        float bestLap;
        const char16_t* summary;
    };
    // The grid position is stored from zero, so 2 reads as 3. A best lap of 0 means none and gives
    // dashes, while 65.5 s is 1 minute and 5.5 s, "1:05.50". Points mode takes its laps from the
    // track's pointsLaps (3), not from the profile's mLaps (5).
    const Case cases[] = {
        {GM_FREE, 0.0f, u"Back Yard\n\nLaps: 5\nRacers: 4\nGrid Position: 3\n\nBest Lap: -:--.--"},
        {GM_FREE, 65.5f, u"Back Yard\n\nLaps: 5\nRacers: 4\nGrid Position: 3\n\nBest Lap: 1:05.50"},
        {GM_POINTS, 0.0f,
         u"Back Yard\n\nLaps:3\n\nPoints:1200\nPoints to "
         u"Progress:400\n\nFirst:1500points\nSecond:1000points\n"
         u"Third:500points\nFinish:150points"},
        {GM_PRACTICE, 0.0f, u"Back Yard\n\n2 Practices Left"},
        {GM_MULTI, 0.0f, u"Back Yard\n\nMultiplayer"},
    };
    for (const Case& c : cases)
    {
        // Mode and best lap must be set before Open: the summary is read straight after it, with
        // no update in between.
        mGame->mGameMode = c.mode;
        mProfile->mBestLap[7] = c.bestLap;
        MenuLoadingWorld* screen = Open();
        ASSERT_NE(screen, nullptr);
        std::u16string got(screen->mSummary);
        // Narrowing each unit to char is only for the failure message and reads properly for plain
        // ASCII texts like these.
        EXPECT_TRUE(got == c.summary) << "mode " << c.mode << ": " << std::string(got.begin(), got.end());
    }
}
} // namespace

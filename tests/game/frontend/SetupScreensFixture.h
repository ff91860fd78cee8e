// The race and mower set-up screens over a Game without a window: two fake fonts, a track list written to
// a temporary file, stand-ins for the screens the set-up leads to, and the events the controls post fed
// back through the menu manager.
#pragma once

#include "FrontEndFixture.h"
#include "Game.h"
#include "MenuSound.h"
#include "Profile.h"
#include "SlController.h"
#include "SlLog.h"
#include "TestFiles.h"

#include <string>
#include <unistd.h>

#define SETUP_STAND_IN(Type, name)                                                                           \
    class Type : public TestScreenOf<Type>                                                                   \
    {                                                                                                        \
      public:                                                                                                \
        static constexpr char kClassName[] = name;                                                           \
    }

SETUP_STAND_IN(SaveProfileStandIn, "MenuSaveProfile");
SETUP_STAND_IN(MultiConfigStandIn, "MenuMultiConfig");
SETUP_STAND_IN(SeasonOverStandIn, "MenuSeasonOver");
SETUP_STAND_IN(StatsStandIn, "MenuStats");
SETUP_STAND_IN(TrophyStandIn, "MenuTrophy");
SETUP_STAND_IN(MultiplayerStandIn, "MenuMultiplayer");
SETUP_STAND_IN(LoadingWorldStandIn, "MenuLoadingWorld");

class SetupScreensTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        SlLogSetMask(0);
        // The stand-ins take their names before the front end registers its own screens.
        SaveProfileStandIn::Register("");
        MultiConfigStandIn::Register("");
        SeasonOverStandIn::Register("");
        StatsStandIn::Register("");
        TrophyStandIn::Register("");
        MultiplayerStandIn::Register("");
        LoadingWorldStandIn::Register("");
        FrontEndRegisterScreens("");
        mGame = Game::Get();
        mGame->mFontMenu = &mFont14.font;
        mGame->mFontLarge = &mFont22.font;
        mGame->mGameMode = GM_FREE;
        mGame->mNumCurLocalPlayers = 1;
        mGame->mSetupPlayer = 0;
        mGame->mDeveloper = 0;
        for (Profile* p : mGame->mProfiles)
            p->SetDefaults();
        mProfile = mGame->mProfiles[0];
        mProfile->CopyTo(mProfile);
        mTrackFile = ::testing::TempDir() + "setupscreens" + std::to_string(getpid()) + ".ini";
        WriteTracks(3);
        SlControllerGet(0)->bits = 0;
        MenuResetSoundRequests();
    }

    void TearDown() override
    {
        FrontEndTest::TearDown();
        SlControllerGet(0)->bits = 0;
        mGame->mFontMenu = nullptr;
        mGame->mFontLarge = nullptr;
        mGame->mTracks.Free();
        mGame->mNumCurLocalPlayers = 0;
        for (Profile* p : mGame->mProfiles)
        {
            p->SetDefaults();
            p->CopyTo(p);
        }
        Game::Release();
        unlink(mTrackFile.c_str());
    }

    // count tracks with uuids 0, 1, 2, ... named "Track 0", "Track 1", ...
    void WriteTracks(int count)
    {
        std::string text = "[TrackList]\nnumTracks=" + std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i)
        {
            char section[16];
            snprintf(section, sizeof(section), "[Track%03d]\n", i);
            text += section;
            text += "uuid=" + std::to_string(i) + "\nname=Track " + std::to_string(i) + "\ndescrip=About " +
                    std::to_string(i) + "\nfile0=Maps\\T" + std::to_string(i) + ".ini\n";
        }
        testfiles::WriteFile(mTrackFile, text);
        ASSERT_EQ(mGame->mTracks.Load(mTrackFile.c_str()), 0);
    }

    // Feeds what the controls posted back through the manager until nothing is left.
    void Pump()
    {
        for (int round = 0; round < 8; ++round)
        {
            std::vector<Posted> posted = DrainEvents();
            if (posted.empty())
                return;
            for (const Posted& p : posted)
                Offer(p.type, p.a, p.b);
        }
    }

    template <class T> T* Open(const char* name)
    {
        mManager->SetMenu(name);
        Pump();
        return dynamic_cast<T*>(mManager->mCurrent);
    }

    // Accept pressed and released on the focused control, as the keyboard's Enter does.
    void Accept()
    {
        Offer(SL_MENUSELECT);
        Offer(SL_MENUSELECTUP);
        Pump();
    }

    std::string Current() const
    {
        std::vector<std::string> s = Screens();
        return s.empty() ? "" : s.front();
    }

    FakeFont mFont14;
    FakeFont mFont22;
    Game* mGame = nullptr;
    Profile* mProfile = nullptr;
    std::string mTrackFile;
};

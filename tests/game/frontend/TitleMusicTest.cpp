// The title screen starts the menu music, and the main menu keeps the same tune going, heard through the
// sound stand-in's wave-file back end.
#include "FrontEndFixture.h"

#include "Game.h"
#include "GameMenus.h"
#include "MusicPlayer.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"
#include "SoundSystem.h"
#include "TestFiles.h"
#include "WaveCapture.h"

#include <string>
#include <unistd.h>

// Starts the game with its front end and the program's data linked into the locked folder, opens
// the title, lets the sound run, then switches to the main menu and compares the tune's name
// before and after. The recorded sound is read once the game has shut down.
TEST(TitleMusicTest, TheTitlePlaysTheMenuMusicAndTheMainMenuKeepsIt)
{
    ProgramFolderLock lock;
    ASSERT_EQ(lock.Acquire(), 0);
    lock.StartClean();
    std::string data = lock.Folder() + "Data";
    // symlink fails on a name that exists, so a leftover link goes first.
    unlink(data.c_str());
    ASSERT_EQ(symlink(TB_PROGRAM_DATA, data.c_str()), 0) << data;
    SlLogSetMask(0);
    wave::Use();
    GameInstallFrontEnd();
    Game* game = Game::Get();
    ASSERT_EQ(game->Init(0, nullptr, nullptr, nullptr), 0);
    FrontEndRegisterScreens(game->mDataPath.Path());
    ASSERT_TRUE(SndIsOn());

    ASSERT_EQ(game->SetMenu("MenuSplashStart"), 0);
    // The predicate always returns false, so nothing ends this wait early and it serves as a pump
    // that alternates game updates with slices of sound.
    wave::WaitFor(
        [&]
        {
            game->Update(0);
            wave::Run(0.005);
            return false;
        },
        1.0);
    ASSERT_TRUE(MusicIsPlaying());
    std::string tune = MusicCurrentName();
    EXPECT_NE(tune.find("Ravenswood.mp3"), std::string::npos) << tune;
    ASSERT_EQ(game->SetMenu("MenuMain"), 0);
    game->Update(0);
    EXPECT_EQ(std::string(MusicCurrentName()), tune) << "the same tune goes on";

    game->mProfiles[0]->SetDefaults();
    game->Shutdown();
    Game::Release();
    GameRemoveFrontEnd();
    wave::Capture c = wave::Read();
    ASSERT_GT(c.Frames(), 0u);
    EXPECT_GT(c.Rms(0.3, 1.0), 0.01) << "the music is heard";
    testfiles::RemoveAll(lock.Folder() + "Saves");
    unlink(data.c_str());
    lock.Release();
}

// The developer's view of a sample track: with "developer" set the track's "Observer" is placed at the
// configured position, flown through the keys the start-up script binds once it is viewport 0's player,
// draws the frame from where it flew, and its place is kept in the configuration at shutdown.
#include "D3dReadBack.h"
#include "DInput.h"
#include "EntClass.h"
#include "Game.h"
#include "GameDevice.h"
#include "GameLibraries.h"
#include "Observer2.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlTime.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Follows one position through a whole run of the game: from the written Config.ini into the
// observer's mPos, along its flight, and back into Config.ini. Time comes from this counter, which
// RunFrames moves on before each Update, so the flight does not depend on the speed of the
// machine. The file has to be written before Init and is read again after Shutdown.
uint64_t gFakeMs;
uint64_t FakeClock()
{
    return gFakeMs;
}

void RunFrames(Game* game, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        // At 16 ms a frame, 60 frames are 0.96 seconds of game time.
        gFakeMs += 16;
        game->Update(0);
    }
}

TEST(DeveloperView, TheTracksObserverFliesWithTheBoundKeysAndKeepsItsPlace)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    ProgramFolderLock lock;
    ASSERT_EQ(lock.Acquire(), 0);
    const std::string folder = lock.Folder();
    lock.StartClean();
    ASSERT_EQ(symlink(TB_BUILT_DATA, (folder + "Data").c_str()), 0);
    mkdir((folder + "Saves").c_str(), 0755);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // Init runs.
    std::ofstream(folder + "Saves/Config.ini")
        << "[Kx Config]\ndeveloper=1\nobserver.x=300\nobserver.y=60\nobserver.z=310\n";
    SlLogSetMask(0);
    gFakeMs = 1000;
    SlTimeSetSource(FakeClock);
    HWND hwnd = gamedevice::Open();
    ASSERT_NE(D3dScreen.device, nullptr);
    GameInstallLibraries();
    Game* game = Game::Get();
    ASSERT_EQ(game->Init(0, nullptr, hwnd, nullptr), 0);
    game->LoadGameData();
    ASSERT_EQ(game->SetupFreeRace(0), 0);
    game->BuildTrackWorld();

    Ent* node = game->mWorld.mObserver;
    ASSERT_NE(node, nullptr) << "the sample track has its observer";
    // The dynamic cast gives null for an object of another class, where a static cast would let it
    // pass.
    Observer2* observer = dynamic_cast<Observer2*>(static_cast<Obj3Base*>(node->object));
    ASSERT_NE(observer, nullptr) << "an Observer2";
    EXPECT_FLOAT_EQ(observer->mPos.x, 300.0f);
    EXPECT_FLOAT_EQ(observer->mPos.y, 60.0f);
    EXPECT_FLOAT_EQ(observer->mPos.z, 310.0f);

    ASSERT_EQ(game->mWorld.SetPlayerEntity(0, node), 0);
    // One key-down event holds the key for the 60 frames, until the key-up is posted.
    SlEventPost(SL_KEYDOWN, DIK_UP, 0);
    RunFrames(game, 60);
    EXPECT_GT(observer->mPos.z, 315.0f) << "the up arrow flies it forward";
    EXPECT_NEAR(observer->mPos.x, 300.0f, 0.01f);
    SlEventPost(SL_KEYUP, DIK_UP, 0);
    // The observer gets 0.96 seconds to slow down before its place is noted; ten more frames may
    // then move it by no more than 0.05.
    RunFrames(game, 60);
    float stopped = observer->mPos.z;
    RunFrames(game, 10);
    EXPECT_NEAR(observer->mPos.z, stopped, 0.05f) << "released, it comes to rest";
    EXPECT_EQ(game->Render(), 0) << "viewport 0 looks through the observer";

    game->mProfiles[0]->SetDefaults(); // a default profile is not saved
    game->Shutdown();
    Game::Release();
    GameRemoveLibraries();
    gamedevice::Close(hwnd);
    // The fake clock stands still from here on, so it must not stay the time source for other
    // tests in this process.
    SlTimeSetSource(nullptr);
    std::ifstream in(folder + "Saves/Config.ini");
    std::string line;
    // Stays 0 when the line is missing, which is far from the place flown to.
    float savedZ = 0;
    // The key with its equals sign is 11 characters long, so the number starts at index 11.
    while (std::getline(in, line))
        if (line.rfind("observer.z=", 0) == 0)
            savedZ = std::stof(line.substr(11));
    EXPECT_NEAR(savedZ, stopped, 0.01f) << "where it flew to is kept";
    lock.StartClean();
    lock.Release();
}
} // namespace

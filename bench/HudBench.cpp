// Frames a second of the sample race on the first track with the head-up display and the mowers'
// presentation, at 1024 x 768 with one and with four viewports, and the ratio to the same frames with
// both off (no display, no riders). A plain program that prints its figures; run it under xvfb-run for
// Mesa's software renderer.
#include "Buggy1.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "Profile.h"
#include "SlLog.h"
#include "Win32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kW = 1024;
constexpr int kH = 768;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 30;
constexpr int kFrames = 150;
constexpr uint32_t kAllPanels = kHudSpeedometer | kHudRacerList | kHudLapTimes | kHudLapInfo;

class BenchApp : public GameApplication
{
  public:
    // The single-instance check runs before Init: a game another test or program runs meanwhile must
    // not stop this one.
    BenchApp() { mAllowMultipleInstances = 1; }
    int Init() override
    {
        int r = GameApplication::Init();
        mWindowed = 1;
        mWinWidth = kW;
        mWinHeight = kH;
        return r;
    }
};

float gClock = 0;

void Frame(Game* game)
{
    gClock += kFrame;
    game->mWorld.Update((int)(gClock * 1000), kFrame);
    EntPurge(game->mRoot);
    D3dBeginScene();
    D3dSetViewportRel(0, 0, 1, 1);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    game->mWorld.Render();
    D3dEndScene();
    D3dPresent();
}

double FramesPerSecond(Game* game, int presentation)
{
    game->mWorld.drawHud = presentation;
    Buggy1::RiderSwitch() = presentation;
    for (int i = 0; i < kWarmFrames; ++i)
        Frame(game);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        Frame(game);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s > 0 ? kFrames / s : 0;
}

int BuildRace(Game* game, int players)
{
    game->mNumCurLocalPlayers = players;
    int r = 0;
    if (players == 1)
    {
        game->mProfiles[0]->mNextRace = 0;
        r = game->SetupPointsRace();
    }
    else
        r = game->SetupMultiRace(0);
    if (r != 0)
        return -1;
    for (int i = 0; i < players; ++i)
        for (uint32_t& mask : game->mProfiles[i]->mHudMask)
            mask = kAllPanels;
    game->BuildTrackWorld();
    game->SpawnRacers();
    game->StartRace();
    return 0;
}
} // namespace

int main()
{
    if (!Win32HasDisplay())
    {
        fprintf(stderr, "bench_hud: no display (run under xvfb-run)\n");
        return 1;
    }
    // A message box would wait for a person; the bench runs unattended.
    setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return 1;
    std::string folder = exe;
    folder = folder.substr(0, folder.rfind('/') + 1);
    std::string data = folder + "Data";
    unlink(data.c_str());
    // The start-up dialog would wait for a person too.
    mkdir((folder + "Saves").c_str(), 0755);
    std::ofstream(folder + "Saves/Config.ini") << "[Kx Config]\nrunHwConfig=0\n";
    if (symlink(TB_BUILT_DATA, data.c_str()) != 0)
    {
        fprintf(stderr, "bench_hud: cannot link the sample data %s\n", TB_BUILT_DATA);
        return 1;
    }
    SlLogSetMask(0);
    int result = 0;
    for (int players : {1, 4})
    {
        GameInstallLibraries();
        BenchApp app;
        if (app.Create() != 0 || !app.mGame)
        {
            fprintf(stderr, "bench_hud: the program could not start\n");
            return 1;
        }
        Game* game = app.mGame;
        game->LoadGameData();
        if (BuildRace(game, players) != 0)
        {
            fprintf(stderr, "bench_hud: the race for %d players could not be set up\n", players);
            result = 1;
        }
        else
        {
            double with = FramesPerSecond(game, 1);
            double without = FramesPerSecond(game, 0);
            printf("%d viewport%s at %d x %d: %.1f frames/s with the display and presentation, %.1f without, "
                   "ratio %.2f%s\n",
                   players, players > 1 ? "s" : "", kW, kH, with, without, without > 0 ? with / without : 0,
                   players == 1 ? " (aim: at least 60 frames/s)" : "");
        }
        for (int i = 0; i < players; ++i)
            game->mProfiles[i]->SetDefaults();
        DestroyWindow(app.mHwnd);
        app.Run();
        app.Exit();
        GameRemoveLibraries();
        gClock = 0;
    }
    return result;
}

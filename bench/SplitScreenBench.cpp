// Frames a second and physics steps a second of a race in the game's own frame loop: the program's window
// messages, Game::Update (the pad poll, the input drain, the timer, the world with its fixed steps, the
// menus, the sound and the rumble) and Game::Render on the real device, with the real clock. The race runs
// on the first sample track with one, two and four viewports (every local mower handed to the computer
// driver as the developer key does, so that all of them move while their players' pads are read), each with 0
// to 3 SDL virtual pads attached; the main menu is measured with and without pads too. A plain program that
// prints its figures; run it under xvfb-run for Mesa's software renderer, on a RelWithDebInfo or Release
// build. "bench_splitscreen V P" measures only the race with V viewports and P pads (for a profiler).
#include "Buggy1.h"
#include "FrontEndLibrary.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "MenuManager.h"
#include "Profile.h"
#include "RacerSlot.h"
#include "SlLog.h"
#include "Win32.h"
#include "WorldPhysics.h"
#include "XInput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kMaxPads = 3;
constexpr int kFirstTrack = 0;
// The game's own frames-a-second counter gathers half a second at a time; so do the figures here.
constexpr double kWindowSeconds = 0.5;
constexpr double kWarmSeconds = 1.0;
constexpr double kMeasureSeconds = 4.0;
constexpr int kMenuTurns = 4;
constexpr int kRaceTurns = 2;
// Long enough that the countdown is over before the first measurement.
constexpr double kRaceLeadSeconds = 5.0;

using Clock = std::chrono::steady_clock;

class BenchApp : public GameApplication
{
  public:
    // A game another program runs meanwhile must not stop this one.
    BenchApp() { mAllowMultipleInstances = 1; }
};

// The world's physics with its fixed steps counted.
const WorldPhysics* gRealPhysics;
WorldPhysics gCountedPhysics;
long gSteps;

void CountedStep(float seconds)
{
    ++gSteps;
    gRealPhysics->step(seconds);
}

void CountPhysicsSteps()
{
    gRealPhysics = WorldGetPhysics();
    if (!gRealPhysics)
        return;
    gCountedPhysics = *gRealPhysics;
    gCountedPhysics.step = CountedStep;
    WorldSetPhysics(&gCountedPhysics);
}

// One turn of the program's loop, as Application::Run takes it.
void Frame(BenchApp& app)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    app.Update();
    app.Render();
}

void RunFor(BenchApp& app, double seconds)
{
    Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < until)
        Frame(app);
}

struct Figures
{
    double medianFps = 0;
    double minFps = 0;
    double stepsPerSecond = 0;
    double minStepsPerSecond = 0;
    // Processor time of the game's thread a frame: the renderer's own threads and a loaded machine's
    // waits do not count in it.
    double threadMsPerFrame = 0;
};

double ThreadSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Half-second windows of frames and steps, gathered over one or more runs.
struct Samples
{
    std::vector<double> fps;
    std::vector<double> steps;
    long totalSteps = 0;
    double seconds = 0;
    double threadSeconds = 0;
    int frames = 0;
};

void Collect(BenchApp& app, double seconds, Samples* out)
{
    Clock::time_point start = Clock::now(), windowStart = start;
    long firstSteps = gSteps, windowSteps = gSteps;
    int frames = 0;
    double cpuStart = ThreadSeconds();
    for (;;)
    {
        Frame(app);
        ++frames;
        ++out->frames;
        Clock::time_point now = Clock::now();
        double s = std::chrono::duration<double>(now - windowStart).count();
        if (s < kWindowSeconds)
            continue;
        out->fps.push_back(frames / s);
        out->steps.push_back((gSteps - windowSteps) / s);
        frames = 0;
        windowStart = now;
        windowSteps = gSteps;
        if (std::chrono::duration<double>(now - start).count() >= seconds)
            break;
    }
    out->totalSteps += gSteps - firstSteps;
    out->seconds += std::chrono::duration<double>(Clock::now() - start).count();
    out->threadSeconds += ThreadSeconds() - cpuStart;
}

// The median and the slowest window.
Figures Summarise(const Samples& s)
{
    Figures f;
    if (s.fps.empty())
        return f;
    f.medianFps = Median(s.fps);
    f.minFps = *std::min_element(s.fps.begin(), s.fps.end());
    f.stepsPerSecond = s.totalSteps / s.seconds;
    f.minStepsPerSecond = *std::min_element(s.steps.begin(), s.steps.end());
    f.threadMsPerFrame = s.threadSeconds * 1000.0 / s.frames;
    return f;
}

// Plugs in pads until n are attached.
int AttachPads(std::vector<int>* pads, int n)
{
    while ((int)pads->size() < n)
    {
        int handle = XInputTestAttachPad("Bench Pad");
        if (handle < 0)
            return -1;
        pads->push_back(handle);
    }
    return 0;
}

void DetachPads(std::vector<int>* pads)
{
    for (int handle : *pads)
        XInputTestDetachPad(handle);
    pads->clear();
}

int StartRace(Game* game, int players)
{
    game->mNumCurLocalPlayers = players;
    int r = players == 1 ? game->SetupFreeRace(kFirstTrack) : game->SetupMultiRace(kFirstTrack);
    if (r != 0)
        return -1;
    game->BuildTrackWorld();
    game->SpawnRacers();
    game->StartRace();
    // As the developer key hands them over: each stays its player's, with its camera, display and pad.
    for (const RacerSlot& slot : game->mRacers)
    {
        Buggy1* mower = slot.localPlayer >= 0 && slot.entity ? Buggy1::FromNode(slot.entity->mNode) : nullptr;
        if (mower)
        {
            mower->mIsAI = 1;
            mower->AiReset();
        }
    }
    MenuManager* menus = MenuManager::Instance();
    if (!menus || !menus->SetMenu("MenuGameRunning"))
        return -1;
    return 0;
}

void PrintRace(int viewports, int pads, int racers, const Figures& f)
{
    printf("race, %d viewport%s, %d pad%s, %d racers: %.1f frames/s median, %.1f min; physics %.0f steps/s, "
           "%.0f min; game thread %.1f ms/frame%s\n",
           viewports, viewports > 1 ? "s" : " ", pads, pads == 1 ? " " : "s", racers, f.medianFps, f.minFps,
           f.stepsPerSecond, f.minStepsPerSecond, f.threadMsPerFrame,
           viewports == 4 && pads == kMaxPads ? " (aim: at least 40 frames/s median, 180 steps/s)" : "");
    fflush(stdout);
}

// A loaded machine's speed drifts: the menu without and with pads take turns, so that both see the same.
int MeasureMenus(BenchApp& app, std::vector<int>* pads)
{
    MenuManager* menus = MenuManager::Instance();
    if (!menus || !menus->SetMenu("MenuMain"))
        return -1;
    Samples withoutPads, withPads;
    for (int turn = 0; turn < kMenuTurns; ++turn)
    {
        DetachPads(pads);
        RunFor(app, kWarmSeconds);
        Collect(app, kMeasureSeconds / kMenuTurns, &withoutPads);
        if (AttachPads(pads, kMaxPads) != 0)
            return -1;
        RunFor(app, kWarmSeconds);
        Collect(app, kMeasureSeconds / kMenuTurns, &withPads);
    }
    DetachPads(pads);
    Figures without = Summarise(withoutPads), with = Summarise(withPads);
    printf("main menu, 0 pads: %.1f frames/s median, %.1f min; game thread %.2f ms/frame\n",
           without.medianFps, without.minFps, without.threadMsPerFrame);
    printf("main menu, %d pads: %.1f frames/s median, %.1f min; game thread %.2f ms/frame; %.2f of the menu "
           "without pads (aim: at least 0.90)\n",
           kMaxPads, with.medianFps, with.minFps, with.threadMsPerFrame,
           without.medianFps > 0 ? with.medianFps / without.medianFps : 0);
    fflush(stdout);
    return 0;
}

// Pads firstPads to lastPads, measured in turns like the menus.
int MeasureRaces(BenchApp& app, int viewports, int firstPads, int lastPads, std::vector<int>* pads)
{
    Game* game = app.mGame;
    if (StartRace(game, viewports) != 0)
        return -1;
    RunFor(app, kRaceLeadSeconds);
    Samples samples[kMaxPads + 1];
    for (int turn = 0; turn < kRaceTurns; ++turn)
        for (int n = firstPads; n <= lastPads; ++n)
        {
            DetachPads(pads);
            if (AttachPads(pads, n) != 0)
                return -1;
            RunFor(app, kWarmSeconds);
            Collect(app, kMeasureSeconds / kRaceTurns, &samples[n]);
        }
    for (int n = firstPads; n <= lastPads; ++n)
        PrintRace(viewports, n, game->mNumRacers, Summarise(samples[n]));
    DetachPads(pads);
    game->UnloadWorld();
    return 0;
}

// The program folder's "Data" is the build's sample tree; the start-up dialog would wait for a person.
int PrepareProgramFolder()
{
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return -1;
    std::string folder = exe;
    folder = folder.substr(0, folder.rfind('/') + 1);
    std::string data = folder + "Data";
    unlink(data.c_str());
    mkdir((folder + "Saves").c_str(), 0755);
    std::ofstream(folder + "Saves/Config.ini")
        << "[Kx Config]\nrunHwConfig=0\nwindowed=1\nwinWidth=" << kW << "\nwinHeight=" << kH << "\n";
    return symlink(TB_BUILT_DATA, data.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    int only = argc == 3;
    int onlyViewports = only ? atoi(argv[1]) : 0;
    int onlyPads = only ? atoi(argv[2]) : 0;
    if (argc != 1 && (!only || onlyViewports < 1 || onlyViewports > 4 || onlyPads < 0 || onlyPads > kMaxPads))
    {
        fprintf(stderr, "usage: bench_splitscreen [viewports 1-4 pads 0-%d]\n", kMaxPads);
        return 1;
    }
    if (!Win32HasDisplay())
    {
        fprintf(stderr, "bench_splitscreen: no display (run under xvfb-run)\n");
        return 1;
    }
    // A message box would wait for a person; the bench runs unattended.
    setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
    if (PrepareProgramFolder() != 0)
    {
        fprintf(stderr, "bench_splitscreen: cannot link the sample data %s\n", TB_BUILT_DATA);
        return 1;
    }
    SlLogSetMask(0);
    GameInstallLibraries();
    GameInstallFrontEnd();
    CountPhysicsSteps();
    int result = 0;
    {
        BenchApp app;
        if (app.Create() != 0 || !app.mGame)
        {
            fprintf(stderr, "bench_splitscreen: the program could not start\n");
            return 1;
        }
        printf("window %d x %d\n", kW, kH);
        Game* game = app.mGame;
        game->LoadGameData();
        std::vector<int> pads;
        if (!only && MeasureMenus(app, &pads) != 0)
        {
            fprintf(stderr, "bench_splitscreen: the main menu could not be measured\n");
            result = 1;
        }
        std::vector<int> counts = only ? std::vector<int>{onlyViewports} : std::vector<int>{1, 2, 4};
        for (int viewports : counts)
        {
            int first = only ? onlyPads : 0, last = only ? onlyPads : kMaxPads;
            if (result == 0 && MeasureRaces(app, viewports, first, last, &pads) != 0)
            {
                fprintf(stderr, "bench_splitscreen: the race with %d viewports could not be run\n",
                        viewports);
                result = 1;
            }
        }
        DetachPads(&pads);
        // Default profiles are not saved.
        for (Profile* p : game->mProfiles)
            if (p)
                p->SetDefaults();
        DestroyWindow(app.mHwnd);
        app.Run();
        app.Exit();
    }
    GameRemoveFrontEnd();
    GameRemoveLibraries();
    return result;
}

// A whole race headless on the first sample track: the game on the program folder's sample data tree, eight
// mowers (the grid's size) driven by the computer driver (the player's handed to it after the start) over
// the track's height field, stepped by the world manager at 60 frames a second with the 1/180 s physics
// step. Prints the simulated race time, the wall-clock time and their ratio for each run, and the median.
#include "Game.h"
#include "GameLibraries.h"
#include "Profile.h"
#include "RaceRun.h"
#include "RacerSlot.h"
#include "SlLog.h"
#include "SlSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRaceLimit = 900;
constexpr int kRuns = 3;
constexpr int kFirstTrack = 0;

// Seconds of race per second of wall clock, or a negative value when the race could not be set up.
double RunOnce(double* simulated, double* wall, bool* finished)
{
    SlLogSetMask(0);
    GameInstallLibraries();
    Game* game = Game::Get();
    double ratio = -1;
    if (game->Init(0, nullptr, nullptr, nullptr) == 0)
    {
        game->LoadGameData();
        game->mProfiles[0]->mRacers = kRaceGridSlots;
        if (game->SetupFreeRace(kFirstTrack) == 0)
        {
            game->BuildTrackWorld();
            game->SpawnRacers();
            auto start = std::chrono::steady_clock::now();
            racerun::RaceLog log = racerun::RunRace(game, kRaceLimit, kFrame);
            *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            *simulated = log.simulated;
            *finished = log.allFinished;
            ratio = *wall > 0 ? log.simulated / *wall : 0;
        }
        game->mProfiles[0]->SetDefaults(); // a default profile is not saved
    }
    game->Shutdown();
    Game::Release();
    GameRemoveLibraries();
    return ratio;
}

// The game reads its data from the program folder: "Data" there is the build's sample tree.
int LinkSampleData()
{
    std::string data = std::string(SlProgramFolder()) + "Data";
    unlink(data.c_str());
    return symlink(TB_BUILT_DATA, data.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    SlInit(nullptr, nullptr);
    (void)argc;
    (void)argv;
    if (LinkSampleData() != 0)
    {
        fprintf(stderr, "bench_race: cannot link the sample data %s into the program folder\n",
                TB_BUILT_DATA);
        return 1;
    }
    double best = 0;
    std::vector<double> ratios;
    for (int i = 0; i < kRuns; ++i)
    {
        double simulated = 0, wall = 0;
        bool finished = false;
        double ratio = RunOnce(&simulated, &wall, &finished);
        if (ratio < 0)
        {
            fprintf(stderr, "bench_race: the race on the first sample track could not be set up\n");
            return 1;
        }
        printf("run %d: %d racers, %.1f s of race in %.2f s (%s), %.1f x real time\n", i + 1, kRaceGridSlots,
               simulated, wall, finished ? "all finished" : "not all finished", ratio);
        best = ratio > best ? ratio : best;
        ratios.push_back(ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("median: %.1f x real time (aim: at least 40), best %.1f\n", ratios[ratios.size() / 2], best);
    return 0;
}

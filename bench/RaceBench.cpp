// A whole race headless: six mowers driven by the computer driver (the player's handed to it after the
// start) on the generated loop course, three laps, stepped by the world manager at 60 frames a second
// with the 1/180 s physics step. Prints the simulated race time, the wall-clock time and their ratio.
#include "LoopRaceWorld.h"
#include "Profile.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRaceLimit = 600;
constexpr int kRuns = 3;

// Seconds of race per second of wall clock, or a negative value when the race could not be built.
double RunOnce(const std::string& mowerData, double* simulated, bool* finished)
{
    racerun::LoopRaceWorld world;
    const char* failed = "";
    if (world.Build(mowerData, "/tmp/", &failed) != 0)
    {
        fprintf(stderr, "bench_race: cannot build the race: %s\n", failed);
        world.Destroy();
        return -1;
    }
    Game* game = world.game;
    game->mProfiles[0]->mNextRace = 0;
    game->SetupPointsRace();
    game->SpawnRacers();
    auto start = std::chrono::steady_clock::now();
    racerun::RaceLog log = racerun::RunRace(game, kRaceLimit, kFrame);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    world.Destroy();
    *simulated = log.simulated;
    *finished = log.allFinished;
    return wall > 0 ? log.simulated / wall : 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::string mowerData = argc > 1 ? argv[1] : TB_SAMPLE_SOURCES "/MowerData.ini";
    double best = 0;
    for (int i = 0; i < kRuns; ++i)
    {
        double simulated = 0;
        bool finished = false;
        double ratio = RunOnce(mowerData, &simulated, &finished);
        if (ratio < 0)
            return 1;
        printf("run %d: %.1f s of race (%s), %.1f x real time\n", i + 1, simulated,
               finished ? "all finished" : "not all finished", ratio);
        best = ratio > best ? ratio : best;
    }
    printf("best: %.1f x real time (aim: at least 30)\n", best);
    return 0;
}

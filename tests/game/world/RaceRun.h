// Runs a race of the game headless: the game's world stepped frame by frame after StartRace, with the
// local player's mower handed to the computer driver, until every racer has finished or a time limit
// passes. It records the countdown events with their race times, each racer's worst off-track time and
// respawns, and whether each finisher was leading the racers still out when it finished. Free of the test
// framework, so the race benchmark runs the same race.
#pragma once

#include "Buggy1.h"
#include "Ent.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "Game.h"
#include "Race.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace racerun
{
// Records the game events that reach it with the race clock of the run.
class RaceProbe : public EntClassOf<RaceProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "RaceProbe";
    int GameEvent(int kind, int) override
    {
        if (sClock)
            sEvents.emplace_back(kind, *sClock);
        return 1;
    }
    static inline const float* sClock = nullptr;
    static inline std::vector<std::pair<int, float>> sEvents;
};

struct RacerLog
{
    float worstOffTrack = 0;
    int respawns = 0;
    // Race time when the slot was seen finished, -1 while not.
    float finishedAt = -1;
    // It was the leader of the racers not yet finished in the frame before it finished.
    bool ledWhenFinished = false;
    bool finite = true;
};

struct RaceLog
{
    float simulated = 0;
    int frames = 0;
    bool allFinished = false;
    std::vector<RacerLog> racers;
    std::vector<std::pair<int, float>> events;
};

inline Buggy1* MowerOf(Game* game, int i)
{
    Obj3Base* e = game->mRacers[i].entity;
    return e ? Buggy1::FromNode(e->mNode) : nullptr;
}

// Each unfinished slot's rank among the unfinished by race position (0 = leading them).
inline std::vector<int> RanksOfUnfinished(Game* game)
{
    std::vector<int> rank(game->mNumRacers, -1);
    for (int i = 0; i < game->mNumRacers; ++i)
    {
        const RacerSlot& s = game->mRacers[i];
        if (s.finished)
            continue;
        rank[i] = 0;
        for (int j = 0; j < game->mNumRacers; ++j)
            rank[i] += !game->mRacers[j].finished && game->mRacers[j].position < s.position;
    }
    return rank;
}

// Racers finishing in the same frame were the leading ones of those still out.
inline void WatchRacers(Game* game, float time, const std::vector<int>& rankBefore, RaceLog* log)
{
    int finishing = 0;
    for (int i = 0; i < game->mNumRacers; ++i)
        finishing += game->mRacers[i].finished && log->racers[i].finishedAt < 0;
    for (int i = 0; i < game->mNumRacers; ++i)
    {
        RacerLog& r = log->racers[i];
        Buggy1* m = MowerOf(game, i);
        if (!m)
            continue;
        r.worstOffTrack = std::max(r.worstOffTrack, m->mOffTrackTime);
        r.respawns = m->mRespawns;
        r.finite = r.finite && std::isfinite(m->mPos.x) && std::isfinite(m->mPos.z);
        if (game->mRacers[i].finished && r.finishedAt < 0)
        {
            r.finishedAt = time;
            r.ledWhenFinished = rankBefore[i] >= 0 && rankBefore[i] < finishing;
        }
    }
}

// Starts the race and runs it; the player's mower drives itself from the start.
inline RaceLog RunRace(Game* game, float limitSeconds, float frame = 1.0f / 60.0f)
{
    RaceLog log;
    log.racers.resize(game->mNumRacers);
    RaceProbe::sEvents.clear();
    RaceProbe::sClock = &log.simulated;
    game->StartRace();
    game->mWorld.DetachPlayer(0);
    while (log.simulated < limitSeconds)
    {
        std::vector<int> ranks = RanksOfUnfinished(game);
        log.simulated += frame;
        ++log.frames;
        game->mWorld.Update(static_cast<int>(log.simulated * 1000), frame);
        EntPurge(game->mRoot);
        WatchRacers(game, log.simulated, ranks, &log);
        if (std::all_of(log.racers.begin(), log.racers.end(),
                        [](const RacerLog& r) { return r.finishedAt >= 0; }))
        {
            log.allFinished = true;
            break;
        }
    }
    RaceProbe::sClock = nullptr;
    log.events = RaceProbe::sEvents;
    return log;
}
} // namespace racerun

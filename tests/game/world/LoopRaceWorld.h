// The game set up for a race on the generated loop course without a window or a data folder: the entity
// classes registered, the game's tree made here, the course and its ground plane built, a two-track season
// list, the sample data set's part catalogues and a RaceProbe under the world. Free of the test framework's
// fixtures, so the race benchmark builds the same world.
#pragma once

#include "../racing/LoopCourse.h"
#include "CullNode2d.h"
#include "EntClass.h"
#include "EntNull.h"
#include "Game.h"
#include "MowerData.h"
#include "Particles.h"
#include "PhysWorld.h"
#include "RaceRacer.h"
#include "RaceRun.h"
#include "RacingPhysics.h"
#include "SlLog.h"
#include "SlText.h"
#include "SwitchNode.h"
#include "WorldPhysics.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace racerun
{
// The season's list: the loop is track uuid 3 with three laps in a points race.
constexpr const char* kLoopTrackList = "[TrackList]\nnumTracks=2\n[Track000]\nuuid=3\npointsLaps=3\n"
                                       "[Track001]\nuuid=4\nlastInSeason=1\n";

struct LoopRaceWorld
{
    // 0, or -1 with the step that failed in *failed.
    int Build(const std::string& mowerData, const std::string& scratch, const char** failed)
    {
        SlLogSetMask(0);
        WorldSetPhysics(RacingPhysics());
        GameSetRacing(RacingGameData());
        *failed = "class registry";
        if (EntClassListCreate() != 0)
            return -1;
        for (EntClassProc proc :
             {EntNull::Proc, SwitchNode::Proc, CullNode2d::Proc, Particles::Proc, TrackZone::Proc,
              Waypoint::Proc, racingtest::PlaneTerrain::Proc, Buggy1::Proc, Race::Proc, RaceProbe::Proc})
            if (EntCreateClass(proc, nullptr, 0) != 0)
                return -1;
        game = Game::Get();
        mTrackList = scratch + "looprace" + std::to_string(getpid()) + ".ini";
        std::ofstream(mTrackList) << kLoopTrackList;
        *failed = "track list";
        if (game->mTracks.Load(mTrackList.c_str()) != 0)
            return -1;
        SlTextUnload();
        *failed = "mower data";
        if (MowerData::Load(mowerData.c_str(), nullptr) != 0)
            return -1;
        game->mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        game->mWorldNode = EntCreate("EntNull", game->mRoot, 0, nullptr, nullptr);
        *failed = "world skeleton";
        if (game->mWorld.BuildSkeleton(game->mWorldNode) != 0)
            return -1;
        racingtest::LoopCourseInfo info;
        racingtest::LoopCourseBuild(game->mWorld.mMiddle, &info);
        mGround = racingtest::LoopCourseGround(PhysWorld::Instance());
        game->mWorld.Unpause();
        game->mWorld.Enable();
        *failed = "probe";
        return EntCreate("RaceProbe", game->mWorldNode, 0, nullptr, nullptr) ? 0 : -1;
    }

    void Destroy()
    {
        if (game)
        {
            game->mWorld.Unload();
            EntFreeNode(game->mRoot);
            game->mRoot = game->mWorldNode = nullptr;
        }
        delete mGround;
        mGround = nullptr;
        if (game)
            Game::Release();
        game = nullptr;
        MowerData::Free();
        EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        GameSetRacing(nullptr);
        WorldSetPhysics(nullptr);
        if (!mTrackList.empty())
            unlink(mTrackList.c_str());
    }

    Game* game = nullptr;
    PhysObject* mGround = nullptr;
    std::string mTrackList;
};
} // namespace racerun

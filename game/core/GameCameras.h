// The world's camera classes as the game core reaches them: the developer cameras made with the root
// entities, the trackside director of a race and the waypoint cameras of the scripts. The world library
// sets them at start-up.
#pragma once

#include "Ent.h"

struct GameCameras
{
    // Registers the classes the root entities need before the game data is loaded.
    void (*registerStartupClasses)(const char* dataFolder);
    // The director e follows target and, when followClass is not NULL, cuts between the entities of that
    // class. 0, or -1 when e is no director.
    int (*directorSetTarget)(Ent* e, Ent* target, const char* followClass);
    // 0, or -1 when e is no waypoint camera.
    int (*setWaypoint)(Ent* e, const char* waypoint);
    int (*pause)(Ent* e);
};

// NULL leaves the cameras out.
void GameSetCameras(const GameCameras* cameras);
const GameCameras* GameGetCameras();

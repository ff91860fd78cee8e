/*
 * Keeps one borrowed pointer to the scenery entry points, null for none.
 */
#include "GameScenery.h"

namespace
{
const GameScenery* gScenery = nullptr;
}

void GameSetScenery(const GameScenery* scenery)
{
    gScenery = scenery;
}

const GameScenery* GameGetScenery()
{
    return gScenery;
}

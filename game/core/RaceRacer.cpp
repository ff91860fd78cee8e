/*
 * Holds one shared GameRacing pointer, which is stored without copying the struct.
 */
#include "RaceRacer.h"

namespace
{
const GameRacing* gRacing = nullptr;
}

void GameSetRacing(const GameRacing* racing)
{
    gRacing = racing;
}

const GameRacing* GameGetRacing()
{
    return gRacing;
}

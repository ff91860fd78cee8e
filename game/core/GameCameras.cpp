/*
 * Keeps the pointer to the camera table without copying it, so the table must outlive its use.
 */
#include "GameCameras.h"

namespace
{
const GameCameras* gCameras = nullptr;
}

void GameSetCameras(const GameCameras* cameras)
{
    gCameras = cameras;
}

const GameCameras* GameGetCameras()
{
    return gCameras;
}

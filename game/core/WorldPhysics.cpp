/*
 * Stores only the pointer, so the caller's struct must outlive its use.
 */
#include "WorldPhysics.h"

namespace
{
const WorldPhysics* gPhysics;
} // namespace

void WorldSetPhysics(const WorldPhysics* physics)
{
    gPhysics = physics;
}

const WorldPhysics* WorldGetPhysics()
{
    return gPhysics;
}

/*
 * Exposes the shared physics world as a table of plain functions. It counts the references taken
 * through the table, and stepping or reading counts without a world does nothing or gives zeros.
 */
#include "RacingPhysics.h"

#include "PhysWorld.h"
#include "WorldPhysics.h"

namespace
{
PhysWorld* gWorld;
int gHeld;

void Acquire(float gx, float gy, float gz)
{
    gWorld = PhysWorld::Acquire();
    ++gHeld;
    // Gravity belongs to the shared world, so the latest caller's value applies to every holder.
    if (gWorld)
        gWorld->SetGravity(gx, gy, gz);
}

void Release()
{
    // Extra releases stop here, so they cannot drop a reference held elsewhere.
    if (gHeld <= 0)
        return;
    if (--gHeld == 0)
        gWorld = nullptr;
    PhysWorld::Release();
}

void Collide()
{
    if (gWorld)
        gWorld->Collide();
}

void Step(float seconds)
{
    if (gWorld)
        gWorld->Step(seconds);
}

void PairCounts(int* friction, int* bounce)
{
    *friction = gWorld ? gWorld->mFrictionPairs : 0;
    *bounce = gWorld ? gWorld->mBouncePairs : 0;
}

void TestCounts(int* candidates, int* tests)
{
    *candidates = gWorld ? gWorld->mCandidates : 0;
    *tests = gWorld ? gWorld->mClsnTests : 0;
}

const WorldPhysics kPhysics = {Acquire, Release, Collide, Step, PairCounts, TestCounts};
} // namespace

const WorldPhysics* RacingPhysics()
{
    return &kPhysics;
}

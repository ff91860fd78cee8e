// The physics the world manager steps. The physics layer lives above the game core, so the program
// hands its entry points to the core at start-up; with none the world runs without physics.
#pragma once

struct WorldPhysics
{
    // Takes one reference on the physics world and sets its gravity.
    void (*acquire)(float gravityX, float gravityY, float gravityZ);
    void (*release)();
    // The collision pass before each fixed step, and the step itself (which empties the contacts).
    void (*collide)();
    void (*step)(float stepSeconds);
    // The pairs of the last collision pass that got friction contacts (wheels) and bounce contacts.
    void (*pairCounts)(int* friction, int* bounce);
    // The pairs of the last collision pass that the collision space proposed, and those tested for contacts.
    void (*testCounts)(int* candidates, int* tests);
};

// Set before the Game is created; NULL removes the physics.
void WorldSetPhysics(const WorldPhysics* physics);
const WorldPhysics* WorldGetPhysics();

// The physics world's entry points in the form the world manager steps them.
#pragma once

struct WorldPhysics;

const WorldPhysics* RacingPhysics();

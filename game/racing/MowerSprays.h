// The mower's dust and dirt clods: "ParticleSpray" children made by class name and set up through their
// property table, so that the mower needs nothing of the spray's own code. Without the class the mower
// races without them.
#pragma once

#include "Vec3.h"

#include <cstdint>

struct Ent;

enum MowerSprayKind
{
    MOWER_SPRAY_SMOKE = 0,
    MOWER_SPRAY_LEFT_CLODS = 1,
    MOWER_SPRAY_RIGHT_CLODS = 2,
    MOWER_SPRAY_COUNT = 3,
};

constexpr const char* kMowerSprayClass = "ParticleSpray";
constexpr float kMowerSmokeDrop = 0.5f;
constexpr Vec3 kMowerSmokePoint = {0, -0.5f, 0.95f};
constexpr Vec3 kMowerLeftClodPoint = {-0.45f, -0.6f, -0.95f};
constexpr Vec3 kMowerRightClodPoint = {0.45f, -0.6f, -0.95f};
constexpr float kMowerSmokeRate = 15.0f;
constexpr float kMowerSmokeSpin = 0.025f;

// The spray of kind under parent at pos, set up and started; NULL when the class is missing (logged once).
Ent* MowerSprayCreate(Ent* parent, int kind, const Vec3& pos, uint32_t dustColour);
// 0, or -1 when the spray has no such key.
int MowerSpraySet(Ent* spray, const char* key, float value);
void MowerSprayPlace(Ent* spray, const Vec3& pos);
float MowerSprayGet(Ent* spray, const char* key);

// What the clods of one rear wheel do for its slip.
struct MowerClodSettings
{
    float rate, speedMin, speedMax;
};
MowerClodSettings MowerClodsForSlip(float slip);
// The smoke's rate for the rear-right wheel's body-frame spin about x.
float MowerSmokeRateForSpin(float spinX);

// The rules behind what a mower sounds and feels like and how its rider leans, kept apart from the
// entity so that each reads as one table.
#pragma once

#include "Vec3.h"

// The engine loop: volume and playback-rate factor from the throttle's value.
constexpr float kMowerEngineVolumeBase = 0.5f;
constexpr float kMowerEngineVolumeGain = 0.4f;
constexpr float kMowerEngineRateBase = 0.6f;
constexpr float kMowerEngineRateGain = 1.2f;
constexpr Vec3 kMowerEnginePoint = {0, -0.4f, 0.5f};
constexpr float kMowerLandingVolume = 0.4f;
constexpr float kMowerImpactVolume = 1.0f;
constexpr float kMowerImpactLimitZ = 150.0f;
constexpr float kMowerImpactLimitX = 120.0f;
constexpr float kMowerImpactCooldown = 0.75f;

// Rider cycles and actions of the rider set.
enum MowerRiderAnim
{
    RIDER_CYCLE_UPRIGHT = 0,
    RIDER_CYCLE_LEAN_RIGHT = 1,
    RIDER_CYCLE_LEAN_LEFT = 2,
    RIDER_CYCLE_LEAN_BACK = 3,
    RIDER_CYCLE_LEAN_FORWARD = 4,
    RIDER_ACTION_HIT_BACK = 5,
    RIDER_ACTION_HIT_FRONT = 6,
    RIDER_CYCLE_WAVE = 12,
};
constexpr float kMowerLeanDeadZone = 0.01f;
constexpr float kMowerWaveWeight = 5.0f;
constexpr float kMowerWaveDelay = 0.5f;

struct MowerEngineTone
{
    float volume, rate;
};
MowerEngineTone MowerEngineToneFor(float throttle);

struct MowerRumbleInput
{
    int vibrationOn;
    int racing;
    int engineRunning;
    float speed; // m/s
    float throttle;
};
// 1 with the two motor levels to send this frame, 0 when nothing is sent.
int MowerRumbleFor(const MowerRumbleInput& in, float* low, float* high);

// One cycle's weight; a cycle with a negative or zero weight gets none.
struct MowerLeanWeights
{
    int sideCycle;
    float side;
    float upright;
    int foreCycle;
    float fore;
};
MowerLeanWeights MowerLeanFor(float sideLean, float foreLean);

// 1 when the decelerations between two body-frame velocities dt apart are an impact; never for dt <= 0.
int MowerImpactTest(const Vec3& previous, const Vec3& now, float dt, Vec3* decel);

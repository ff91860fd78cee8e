// The mower's control values (throttle, brake, steering and the rider's two lean axes), each a smoothed
// follower of a target that the pad or the computer driver sets, and the pad's shaping curves.
#pragma once

#include "SpringSmoother.h"

#include <cstdint>

class Profile;
struct SlController;

constexpr float kControlThrottleTime = 0.2f;
constexpr float kControlBrakeTime = 0.05f;
constexpr float kControlSteerTime = 0.1f;
constexpr float kControlLeanTime = 0.25f;

// Stick steering: below the dead zone a soft curve up to the edge value, beyond it a square rise to 1.
constexpr float kSteerDeadZone = 0.25f;
constexpr float kSteerEdgeValue = 0.004f;
// Triggers and control values count as pressed above this.
constexpr float kControlThreshold = 0.01f;

// The rider leans into a turn by the steering times k, with k rising from 0 to 1 over these speeds.
constexpr float kLeanSpeedMin = 6.0f;
constexpr float kLeanSpeedMax = 16.0f;
constexpr float kLeanSpeedScale = 0.1f;

constexpr int kCameraRigModes = 3;
constexpr int kHudModes = 3;
// With the "developer" variable set, mode 3 is the developer readout.
constexpr int kHudModesDeveloper = 4;

// The camera look offsets the pad's face buttons ask for.
constexpr int kLookOffsetNone = 0;
constexpr int kLookOffsetA = 2;
constexpr int kLookOffsetB = 3;
constexpr int kLookOffsetX = 4;

// What one frame of a player's pad asks of the mower besides driving; the mower carries it out.
struct MowerPadActions
{
    int32_t stepRigMode;
    int32_t respawn;
    int32_t stepHudMode;
    // lookOffset is the last offset asked for when setLookOffset is 1.
    int32_t setLookOffset;
    int32_t lookOffset;
};

class MowerControls
{
  public:
    MowerControls() { Reset(); }
    // Smooth times as the mower starts, every value and target 0.
    void Reset();

    // Stick x (-1..1) to a steering target of the same sign.
    static float SteerResponse(float a);
    // The lean factor k for a speed in m/s.
    static float LeanSpeedFactor(float speed);

    // The lean targets from the raw lean inputs and the steering, then every smoother by dt.
    void Shape(float dt, float speed);

    // Negative values accelerate.
    SpringSmoother mThrottle;
    SpringSmoother mBrake;
    SpringSmoother mSteer;
    SpringSmoother mLeanSide;
    SpringSmoother mLeanFwd;
    float mLeanInputX;
    float mLeanInputY;
};

// 0, 1, 2 and round again.
int MowerNextRigMode(int mode);
// 0, 1, 2 (and 3 with developer set) and round again.
int MowerNextHudMode(int mode, int developer);
// A mode change of controller 0 is remembered in the profile, which is marked dirty when it changed.
void MowerStoreCameraMode(Profile* profile, int controller, int mode);

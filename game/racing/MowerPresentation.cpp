/*
 * Turns a mower's driving state into engine loop settings, rumble levels, rider lean weights and
 * an impact verdict. The functions keep no state and do not call one another. Each works from its
 * arguments and the tuning constants, then returns a struct or fills the caller's pointers.
 */
#include "MowerPresentation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRumbleSpeedFloor = 25.0f;
constexpr float kRumbleSpeedTop = 50.0f;
constexpr float kRumbleSpeedSlope = 0.04f;
constexpr float kRumbleLowGain = 0.1f;
constexpr float kRumbleHighBase = 0.01f;
constexpr float kRumbleHighGain = 0.19f;
constexpr float kRumbleGridLow = 0.9f;
constexpr float kRumbleGridHigh = 0.2f;
// The speed term: nothing up to 25 m/s, then 0.04 for each m/s of the whole speed up to 50 m/s, and 1 above.
float RumbleSpeedTerm(float speed)
{
    if (!(speed > kRumbleSpeedFloor))
        return 0.0f;
    return speed <= kRumbleSpeedTop ? speed * kRumbleSpeedSlope : 1.0f;
}
} // namespace

MowerEngineTone MowerEngineToneFor(float throttle)
{
    // The throttle's sign is dropped, so -1 and 1 both give volume 0.9 and rate 1.8.
    float t = std::fabs(throttle);
    return {t * kMowerEngineVolumeGain + kMowerEngineVolumeBase,
            t * kMowerEngineRateGain + kMowerEngineRateBase};
}

int MowerRumbleFor(const MowerRumbleInput& in, float* low, float* high)
{
    if (!in.vibrationOn)
    {
        *low = *high = 0;
        return 1;
    }
    if (in.engineRunning)
    {
        *low = RumbleSpeedTerm(in.speed) * kRumbleLowGain;
        *high = std::fabs(in.throttle) * kRumbleHighGain + kRumbleHighBase;
        return 1;
    }
    if (in.racing)
    {
        *low = kRumbleGridLow;
        *high = kRumbleGridHigh;
        return 1;
    }
    // low and high stay unwritten here, so a caller must look at the result before using them.
    return 0;
}

// Weights stay zero or above: a lean inside the dead zone leaves the upright cycle in full.
MowerLeanWeights MowerLeanFor(float l, float fore)
{
    MowerLeanWeights w = {};
    if (l > kMowerLeanDeadZone)
    {
        w.sideCycle = RIDER_CYCLE_LEAN_RIGHT;
        w.side = l;
        w.upright = 1 - l;
    }
    else
    {
        w.sideCycle = RIDER_CYCLE_LEAN_LEFT;
        w.side = std::max(-l, 0.0f);
        w.upright = l + 1;
    }
    // The fore lean counts double: 0.2 gives the back cycle a weight of 0.4. It takes nothing from
    // upright.
    const float f2 = 2 * fore;
    if (f2 > kMowerLeanDeadZone)
    {
        w.foreCycle = RIDER_CYCLE_LEAN_BACK;
        w.fore = f2;
    }
    else
    {
        w.foreCycle = RIDER_CYCLE_LEAN_FORWARD;
        w.fore = std::max(-f2, 0.0f);
    }
    // A side lean of 1.5 would leave upright at -0.5.
    w.upright = std::max(w.upright, 0.0f);
    return w;
}

int MowerImpactTest(const Vec3& previous, const Vec3& now, float dt, Vec3* decel)
{
    *decel = {0, 0, 0};
    // Written this way round, the test also turns away a NaN dt.
    if (!(dt > 0))
        return 0;
    *decel = {(previous.x - now.x) / dt, (previous.y - now.y) / dt, (previous.z - now.z) / dt};
    // Slowing from 10 to 7 along z with dt 0.016 gives 187.5, an impact. The y part is reported
    // but not tested.
    return std::fabs(decel->z) > kMowerImpactLimitZ || std::fabs(decel->x) > kMowerImpactLimitX;
}

/*
 * Moves values toward targets with a velocity carried from one call to the next. Each call first
 * decides from the smooth time and the step whether to hold, snap or damp; damping computes its
 * factors once and applies them to each component. The caller keeps the velocity, one per smoothed
 * value, and must pass the same one back each time.
 */
#include "Smoothing.h"

#include "Vec3.h"

#include <cmath>

namespace
{
enum class StepKind
{
    Hold,
    Snap,
    Damp
};

struct Damping
{
    double omega;
    double k;
    double dt;
};

// omega = 2 / T is infinite at T = 0 and inf * 0 would then turn value and velocity into NaN for good,
// and a negative x can zero the polynomial below.
StepKind Classify(float smoothTime, float dt)
{
    // The smooth time is judged before the step, so a smooth time of 0 snaps even when dt is 0.
    // The negated tests catch NaN.
    if (!(smoothTime > 0.0f) || std::isinf(dt))
        return StepKind::Snap;
    if (!(dt > 0.0f))
        return StepKind::Hold;
    return StepKind::Damp;
}

Damping MakeDamping(float smoothTime, float dt)
{
    double omega = 2.0 / smoothTime;
    double x = omega * dt;
    // The polynomial stands in for exp(x): x = 1 gives 1 / 2.715 = 0.368, close to exp(-1).
    return {omega, 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x), dt};
}

float DampComponent(const Damping& d, float current, float target, float* velocity)
{
    double change = static_cast<double>(current) - target;
    // Both results need the old velocity, so temp is taken before it is overwritten. From 10
    // toward 0 at rest, with smooth time 1 and dt 0.5, omega is 2, temp is 10, the velocity
    // becomes -7.37 and the value 7.37.
    double temp = (*velocity + d.omega * change) * d.dt;
    *velocity = static_cast<float>((*velocity - d.omega * temp) * d.k);
    return static_cast<float>(target + (change + temp) * d.k);
}
} // namespace

float SmoothScalar(float current, float target, float* velocity, float smoothTime, float dt)
{
    switch (Classify(smoothTime, dt))
    {
    case StepKind::Hold:
        return current;
    case StepKind::Snap:
        *velocity = 0.0f;
        return target;
    case StepKind::Damp:
        break;
    }
    return DampComponent(MakeDamping(smoothTime, dt), current, target, velocity);
}

void SmoothVec3(Vec3* value, float tx, float ty, float tz, Vec3* velocity, float smoothTime, float dt)
{
    switch (Classify(smoothTime, dt))
    {
    case StepKind::Hold:
        return;
    case StepKind::Snap:
        Vec3Set(value, tx, ty, tz);
        Vec3Set(velocity, 0.0f, 0.0f, 0.0f);
        return;
    case StepKind::Damp:
        break;
    }
    Damping d = MakeDamping(smoothTime, dt);
    value->x = DampComponent(d, value->x, tx, &velocity->x);
    value->y = DampComponent(d, value->y, ty, &velocity->y);
    value->z = DampComponent(d, value->z, tz, &velocity->z);
}

void PointPairSmoother::SmoothPointPair(float dt)
{
    if (!velocities)
        return;
    SmoothVec3(&currentA, targetA.x, targetA.y, targetA.z, &velocities[0], smoothTime, dt);
    SmoothVec3(&currentB, targetB.x, targetB.y, targetB.z, &velocities[1], smoothTime, dt);
}

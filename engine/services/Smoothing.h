// The critically damped smoothing step: a closed-form approximation of exponential decay toward a
// target, shared by the smoothers, the springs and the free routines below.
#pragma once

#include "Vec3.h"

// A smooth time of zero or less (or NaN) snaps to the target and stops; so does an infinite step.
// A step of zero, less or NaN leaves value and velocity as they are.
float SmoothScalar(float current, float target, float* velocity, float smoothTime, float dt);
// Each of x, y and z independently, with one smooth time.
void SmoothVec3(Vec3* value, float tx, float ty, float tz, Vec3* velocity, float smoothTime, float dt);

// Two points that follow their own targets with one smooth time; the two velocities live with the owner.
struct PointPairSmoother
{
    Vec3 targetA = {0, 0, 0};
    Vec3 targetB = {0, 0, 0};
    // velocities[0] for A, velocities[1] for B; nothing moves while it is NULL.
    Vec3* velocities = nullptr;
    Vec3 currentA = {0, 0, 0};
    Vec3 currentB = {0, 0, 0};
    float smoothTime = 1.0f;

    // SmoothVec3 of A and of B toward their targets.
    void SmoothPointPair(float dt);
};

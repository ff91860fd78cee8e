// The critically damped smoothing step: a closed-form approximation of exponential decay toward a
// target, shared by the smoothers, the springs and the free routines below.
#pragma once

struct Vec3;

// A smooth time of zero or less (or NaN) snaps to the target and stops; so does an infinite step.
// A step of zero, less or NaN leaves value and velocity as they are.
float SmoothScalar(float current, float target, float* velocity, float smoothTime, float dt);
// Each of x, y and z independently, with one smooth time.
void SmoothVec3(Vec3* value, float tx, float ty, float tz, Vec3* velocity, float smoothTime, float dt);

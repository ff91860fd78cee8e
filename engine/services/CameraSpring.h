// A point pulled toward its target by a spring with damping, stepped with semi-implicit Euler: the chase
// and slewer springs of the camera. With damping 2 x sqrt(stiffness) it is critically damped.
#pragma once

#include "Vec3.h"

struct CameraSpring
{
    Vec3 mVelocity = {0.0f, 0.0f, 0.0f};
    Vec3 mPosition = {0.0f, 0.0f, 0.0f};
    Vec3 mTarget = {0.0f, 0.0f, 0.0f};
    float mStiffness = 1.0f;
    float mDamping = 2.0f;

    void SetTarget(const Vec3* target) { mTarget = *target; }
    void SetPosition(const Vec3* position) { mPosition = *position; }
    void ZeroVelocity() { mVelocity = {0.0f, 0.0f, 0.0f}; }
    // Damping = 2 x sqrt(stiffness); a negative stiffness counts as 0.
    void SetCriticalDamping();
    // A step that is not positive and finite leaves the spring as it is.
    void Step(float dt);
};

/*
 * Moves a damped spring toward its target, one time step per call.
 */
#include "CameraSpring.h"

#include <cmath>

void CameraSpring::SetCriticalDamping()
{
    mDamping = 2.0f * std::sqrt(mStiffness > 0.0f ? mStiffness : 0.0f);
}

void CameraSpring::Step(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    // The loop walks x, y and z as an array, so Vec3 must keep them adjacent and in that order.
    float* v = &mVelocity.x;
    float* p = &mPosition.x;
    const float* t = &mTarget.x;
    for (int i = 0; i < 3; ++i)
    {
        v[i] += dt * (-mStiffness * (p[i] - t[i]) - mDamping * v[i]);
        p[i] += dt * v[i];
    }
}

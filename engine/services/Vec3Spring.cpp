/*
 * Each update advances the value and its velocity through SmoothVec3.
 */
#include "Vec3Spring.h"

#include "Smoothing.h"

void Vec3Spring::Update(float dt)
{
    SmoothVec3(&mValue, mTarget.x, mTarget.y, mTarget.z, &mVelocity, mSmoothTime, dt);
}

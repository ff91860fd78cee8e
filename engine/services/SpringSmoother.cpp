/*
 * Carries the velocity from one SmoothScalar step to the next; Reset clears it.
 */
#include "SpringSmoother.h"

#include "Smoothing.h"

void SpringSmoother::Reset(float v)
{
    ValueSmoother::Reset(v);
    mVelocity = 0.0f;
}

void SpringSmoother::Update(float dt)
{
    mValue = SmoothScalar(mValue, mTarget, &mVelocity, mSmoothTime, dt);
}

/*
 * Counts a timer down to pick random goals and smooths the value toward the latest one, using the
 * same period for both.
 */
#include "CameraShake.h"

#include "SlRand.h"
#include "Smoothing.h"

#include <cmath>

void CameraShakeChannel::Update(float step)
{
    const float period = mPeriod * mPeriodScale;
    mTimer -= step;
    if (mTimer <= 0)
    {
        // Adding keeps the overshoot: -0.02 with period 1 becomes 0.98.
        mTimer += period;
        const float reach = std::fabs(mMagnitude * mMagnitudeScale);
        mGoal = SlRandFloatRange(-reach, reach);
    }
    mValue = SmoothScalar(mValue, mGoal, &mVelocity, period, step);
}

void CameraShakeChannel::SetFrequency(float hertz)
{
    mPeriod = hertz > 0 ? 1.0f / hertz : INFINITY;
}

void CameraShakeChannel::Reset()
{
    mValue = 0;
    mVelocity = 0;
    mTimer = 0;
}

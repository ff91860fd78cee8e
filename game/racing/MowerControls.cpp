/*
 * Turns raw pad input into smoothed control values and steps the camera and display modes. Reset
 * sets the smooth times and clears everything; after that, targets are set from outside and Shape
 * moves the values towards them once a frame.
 */
#include "MowerControls.h"

#include "Profile.h"

#include <cmath>

void MowerControls::Reset()
{
    mThrottle.SetSmoothTime(kControlThrottleTime);
    mBrake.SetSmoothTime(kControlBrakeTime);
    mSteer.SetSmoothTime(kControlSteerTime);
    mLeanSide.SetSmoothTime(kControlLeanTime);
    mLeanFwd.SetSmoothTime(kControlLeanTime);
    mThrottle.Reset(0);
    mBrake.Reset(0);
    mSteer.Reset(0);
    mLeanSide.Reset(0);
    mLeanFwd.Reset(0);
    mLeanInputX = 0;
    mLeanInputY = 0;
}

float MowerControls::SteerResponse(float a)
{
    // An input that is not a number would otherwise stay in the smoother.
    if (!std::isfinite(a))
        return 0;
    float size = std::fabs(a);
    if (size < kSteerDeadZone)
    {
        // r times its size squares the curve but keeps the sign: 0.125 gives r = 0.5 and 0.004 x
        // 0.25 = 0.001.
        float r = a / kSteerDeadZone;
        return kSteerEdgeValue * r * std::fabs(r);
    }
    if (size > 1)
        size = 1;
    // Both curves meet at the edge value. An input of 0.625 gives t = 0.5 and 0.004 + 0.996 x 0.25
    // = 0.253.
    float t = (size - kSteerDeadZone) / (1 - kSteerDeadZone);
    float value = kSteerEdgeValue + (1 - kSteerEdgeValue) * t * t;
    return a < 0 ? -value : value;
}

float MowerControls::LeanSpeedFactor(float speed)
{
    if (!(speed > kLeanSpeedMin))
        return 0;
    if (speed >= kLeanSpeedMax)
        return 1;
    // At 11 m/s this is 5 x 0.1 = 0.5.
    return (speed - kLeanSpeedMin) * kLeanSpeedScale;
}

void MowerControls::Shape(float dt, float speed)
{
    // The steering value is still last frame's, as mSteer is updated below.
    float side = mLeanInputX + LeanSpeedFactor(speed) * mSteer.GetValue();
    mLeanSide.SetTarget(std::fmax(-1.0f, std::fmin(1.0f, side)));
    mLeanFwd.SetTarget(mLeanInputY);
    mThrottle.Update(dt);
    mBrake.Update(dt);
    mSteer.Update(dt);
    mLeanSide.Update(dt);
    mLeanFwd.Update(dt);
}

int MowerNextRigMode(int mode)
{
    int next = mode + 1;
    return next >= kCameraRigModes || next < 0 ? 0 : next;
}

int MowerNextHudMode(int mode, int developer)
{
    int next = mode + 1;
    int count = developer ? kHudModesDeveloper : kHudModes;
    return next >= count || next < 0 ? 0 : next;
}

void MowerStoreCameraMode(Profile* profile, int controller, int mode)
{
    if (!profile || controller != 0 || profile->mCameraMode == mode)
        return;
    profile->mCameraMode = mode;
    profile->MarkDirty();
}

// One axis of the camera shake: a value that chases a random goal within its magnitude, picking a new goal
// every period.
#pragma once

constexpr int kCameraShakeAxes = 3;
enum CameraShakeAxis
{
    CAMERA_SHAKE_YAW = 0,
    CAMERA_SHAKE_PITCH = 1,
    CAMERA_SHAKE_BANK = 2,
};

class CameraShakeChannel
{
  public:
    void Update(float step);
    void SetMagnitude(float radians) { mMagnitude = radians; }
    // Period = 1 / frequency. A frequency of 0 or less is an endless period: no new goal is picked.
    void SetFrequency(float hertz);
    void Reset();

    float mValue = 0;
    float mVelocity = 0;
    float mMagnitude = 0.1f;
    float mMagnitudeScale = 1.0f;
    float mTimer = 0;
    float mPeriod = 1.0f;
    float mPeriodScale = 1.0f;
    float mGoal = 0;
};

// A point that follows its target critically damped, each axis on its own with one smooth time.
#pragma once

#include "Vec3.h"

class Vec3Spring
{
  public:
    Vec3Spring() = default;
    virtual void Update(float dt);
    virtual ~Vec3Spring() = default;

    const Vec3* GetValue() const { return &mValue; }
    const Vec3* GetTarget() const { return &mTarget; }
    const Vec3* GetVelocity() const { return &mVelocity; }
    float GetSmoothTime() const { return mSmoothTime; }
    void SetValue(const Vec3* value) { mValue = *value; }
    void SetTarget(const Vec3* target) { mTarget = *target; }
    void SetVelocity(const Vec3* velocity) { mVelocity = *velocity; }
    // Zero or less snaps to the target on the next update.
    void SetSmoothTime(float seconds) { mSmoothTime = seconds; }

  private:
    Vec3 mTarget = {0.0f, 0.0f, 0.0f};
    Vec3 mValue = {0.0f, 0.0f, 0.0f};
    Vec3 mVelocity = {0.0f, 0.0f, 0.0f};
    float mSmoothTime = 1.0f;
};

// A number that follows its target critically damped: it settles in about the smooth time and, from
// rest, never passes the target.
#pragma once

#include "ValueSmoother.h"

class SpringSmoother : public ValueSmoother
{
  public:
    SpringSmoother() = default;
    // Target and value to v, at rest.
    void Reset(float v) override;
    void Update(float dt) override;

    float GetVelocity() const { return mVelocity; }
    float GetSmoothTime() const { return mSmoothTime; }
    // Zero or less snaps to the target on the next update.
    void SetSmoothTime(float seconds) { mSmoothTime = seconds; }

  private:
    float mVelocity = 0.0f;
    float mSmoothTime = 1.0f;
};

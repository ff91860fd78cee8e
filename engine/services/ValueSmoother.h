// A number that follows a target over time; how it follows is the derived class's.
#pragma once

class ValueSmoother
{
  public:
    ValueSmoother() = default;
    virtual void Reset(float v);
    virtual void Update(float dt) = 0;
    virtual ~ValueSmoother() = default;

    float GetValue() const { return mValue; }
    float GetTarget() const { return mTarget; }
    void SetTarget(float target) { mTarget = target; }

  protected:
    float mTarget = 0.0f;
    float mValue = 0.0f;
};

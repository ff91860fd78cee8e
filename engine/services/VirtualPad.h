// The keyboard as a game pad: arrow and letter keys become smoothed sticks, triggers and buttons in one pad
// slot. An empty slot gets the whole state; a slot that a real pad fills gets the keyboard's share added, so
// that keyboard and pad work together.
#pragma once

#include "SlController.h"
#include "SpringSmoother.h"

#include <cstdint>

struct SlInputEvent;

constexpr float kVirtualPadSteerTime = 0.1f;
constexpr float kVirtualPadThrottleTime = 0.2f;
constexpr float kVirtualPadBrakeTime = 0.05f;
constexpr float kVirtualPadRightStickTime = 0.1f;

class VirtualPad
{
  public:
    VirtualPad();
    // Values, smoothers and flags as constructed; the bound slot stays bound.
    void Reset();
    // Pads outside 0..3 leave the virtual pad writing nothing.
    void BindPad(int pad);
    // Key events set or clear their key's flag; every event then rewrites the slot. The event is not
    // changed, so the keys still reach the later consumers.
    void OnInputEvent(const SlInputEvent* e);
    void Update(float dt);
    void SetFlags(uint32_t bits) { mFlags |= bits; }
    void ClearFlags(uint32_t bits) { mFlags &= ~bits; }

    uint32_t GetFlags() const { return mFlags; }
    const SlController* GetTarget() const { return mTarget; }
    float GetSteer() const { return mSteer.GetValue(); }
    float GetThrottle() const { return mThrottle.GetValue(); }
    float GetBrake() const { return mBrake.GetValue(); }
    float GetRightX() const { return mRightX.GetValue(); }
    float GetRightY() const { return mRightY.GetValue(); }

  private:
    void SetTargets();
    void Rebuild();
    void AddOnto(SlController* c) const;
    void WriteOver(SlController* c) const;
    void GiveBackSlot();

    SlController* mTarget;
    SpringSmoother mSteer;
    SpringSmoother mThrottle;
    SpringSmoother mBrake;
    SpringSmoother mRightX;
    SpringSmoother mRightY;
    uint32_t mFlags;
    uint32_t mPreviousFlags;
    // The slot's values as the poll left them, and as this pad last wrote them. Values that no longer match
    // the last write were polled again, so the keyboard's share is added to the new state once, never on
    // top of itself.
    SlController mPolled;
    SlController mWritten;
    int mWrote;
};

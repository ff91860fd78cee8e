// The mower's gear state: reverse, neutral and two forward gears, with a short pause while a shift is made.
#pragma once

#include <cstdint>

enum GearboxGear
{
    GEAR_SHIFTING = -2,
    GEAR_REVERSE = -1,
    GEAR_NEUTRAL = 0,
    GEAR_FIRST = 1,
    GEAR_SECOND = 2,
};

constexpr float kGearboxShiftTime = 0.1f;

class Gearbox
{
  public:
    // Starts in neutral.
    Gearbox() { Reset(); }

    // 1, or 0 (nothing changes) when the target is already second gear.
    int ShiftUp();
    // 1, or 0 (nothing changes) when the target is already reverse.
    int ShiftDown();
    // The shift ends once its timer has run below 0.
    void Update(float dt);
    void Reset();
    // current = target = gear, no shift running.
    void SetGear(int gear);

    // GEAR_SHIFTING while a shift is in progress.
    int32_t mCurrent;
    int32_t mTarget;
    float mShiftTime;
    float mTimer;

  private:
    void BeginShift(int target);
};

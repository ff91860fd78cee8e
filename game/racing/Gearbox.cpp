/*
 * Moves the target gear at once, while the current gear reads as shifting until Update has run the
 * timer down.
 */
#include "Gearbox.h"

int Gearbox::ShiftUp()
{
    if (mTarget >= GEAR_SECOND)
        return 0;
    BeginShift(mTarget + 1);
    return 1;
}

int Gearbox::ShiftDown()
{
    if (mTarget <= GEAR_REVERSE)
        return 0;
    BeginShift(mTarget - 1);
    return 1;
}

void Gearbox::BeginShift(int target)
{
    mTarget = target;
    // Shifting again mid-shift restarts the full wait, so two quick ups from neutral reach second
    // after a single pause.
    mTimer = mShiftTime;
    mCurrent = GEAR_SHIFTING;
}

void Gearbox::Update(float dt)
{
    if (mCurrent == mTarget)
        return;
    mTimer -= dt;
    if (mTimer < 0)
        mCurrent = mTarget;
}

void Gearbox::Reset()
{
    mCurrent = GEAR_NEUTRAL;
    mTarget = GEAR_NEUTRAL;
    mShiftTime = kGearboxShiftTime;
    mTimer = 0;
}

void Gearbox::SetGear(int gear)
{
    if (gear < GEAR_REVERSE)
        gear = GEAR_REVERSE;
    if (gear > GEAR_SECOND)
        gear = GEAR_SECOND;
    mCurrent = gear;
    mTarget = gear;
    mTimer = 0;
}

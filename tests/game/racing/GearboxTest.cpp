/*
 * Drives a Gearbox by hand through shift calls and time steps and reads its public fields. A
 * granted shift returns 1, moves mTarget and puts mCurrent at GEAR_SHIFTING; Update then runs
 * mTimer down, and once it is below zero mCurrent takes the target. Reset and SetGear end a shift
 * in progress without that wait.
 */
#include "Gearbox.h"

#include <gtest/gtest.h>

TEST(GearboxTest, ShiftsStepOneGearWithinReverseAndSecond)
{
    Gearbox g;
    EXPECT_EQ(g.mCurrent, GEAR_NEUTRAL);
    EXPECT_EQ(g.mTarget, GEAR_NEUTRAL);
    EXPECT_EQ(g.ShiftUp(), 1);
    EXPECT_EQ(g.mTarget, GEAR_FIRST);
    EXPECT_EQ(g.ShiftUp(), 1);
    EXPECT_EQ(g.mTarget, GEAR_SECOND);
    EXPECT_EQ(g.ShiftUp(), 0);
    EXPECT_EQ(g.mTarget, GEAR_SECOND);

    g.Reset();
    EXPECT_EQ(g.ShiftDown(), 1);
    EXPECT_EQ(g.mTarget, GEAR_REVERSE);
    // One long step ends the pause, so a new pause started by the refused shift below would show
    // in mCurrent.
    g.Update(1.0f);
    EXPECT_EQ(g.mCurrent, GEAR_REVERSE);
    EXPECT_EQ(g.ShiftDown(), 0);
    EXPECT_EQ(g.mCurrent, GEAR_REVERSE) << "a refused shift does not start a pause";
}

TEST(GearboxTest, TheGearReadsShiftingUntilTheTimerRunsBelowZero)
{
    Gearbox g;
    ASSERT_EQ(g.ShiftUp(), 1);
    EXPECT_EQ(g.mCurrent, GEAR_SHIFTING);
    EXPECT_FLOAT_EQ(g.mTimer, kGearboxShiftTime);
    g.Update(0.05f);
    EXPECT_EQ(g.mCurrent, GEAR_SHIFTING);
    g.Update(0.05f);
    EXPECT_EQ(g.mCurrent, GEAR_SHIFTING) << "a timer of exactly 0 is not below 0";
    g.Update(0.001f);
    EXPECT_EQ(g.mCurrent, GEAR_FIRST);
    float timer = g.mTimer;
    g.Update(1.0f);
    EXPECT_EQ(g.mTimer, timer) << "no shift, no timer";

    // A second shift during the pause moves the target on and restarts the pause.
    g.ShiftUp();
    g.Update(0.06f);
    g.ShiftDown();
    EXPECT_EQ(g.mTarget, GEAR_FIRST);
    // 0.06 + 0.06 is more than one pause of 0.1, so still shifting here proves the restart; the
    // next 0.05 makes 0.11 since the second shift.
    g.Update(0.06f);
    EXPECT_EQ(g.mCurrent, GEAR_SHIFTING);
    g.Update(0.05f);
    EXPECT_EQ(g.mCurrent, GEAR_FIRST);
}

TEST(GearboxTest, ResetAndSetGearEndAnyShift)
{
    Gearbox g;
    g.mShiftTime = 0.5f;
    g.ShiftUp();
    g.Reset();
    EXPECT_EQ(g.mCurrent, GEAR_NEUTRAL);
    EXPECT_EQ(g.mTarget, GEAR_NEUTRAL);
    EXPECT_FLOAT_EQ(g.mShiftTime, kGearboxShiftTime);
    EXPECT_EQ(g.mTimer, 0.0f);

    g.ShiftUp();
    g.SetGear(GEAR_FIRST);
    EXPECT_EQ(g.mCurrent, GEAR_FIRST);
    EXPECT_EQ(g.mTarget, GEAR_FIRST);
    g.SetGear(7);
    EXPECT_EQ(g.mCurrent, GEAR_SECOND);
    g.SetGear(GEAR_SHIFTING);
    EXPECT_EQ(g.mCurrent, GEAR_REVERSE) << "only real gears are set";
}

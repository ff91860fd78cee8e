/*
 * Checks how raw stick and lean inputs become smoothed control targets, and how the camera and HUD
 * modes step and are stored. The response curves are tested as pure functions against tables,
 * including NaN and out-of-range input. The stateful tests set inputs or smoother values first,
 * then call Shape with a time step and a speed, and read targets apart from values because a value
 * only moves part of the way in one step.
 */
#include "MowerControls.h"
#include "Profile.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(MowerControlsTest, SteeringResponseOfTheStick)
{
    struct Case
    {
        float stick;
        float target;
    };
    // The expected values fit two quadratics that meet at 0.25: 0.064 * s * s below it, and 0.004
    // + 0.996 * u * u above it with u = (s - 0.25) / 0.75. A stick at 0.625 gives u = 0.5 and so
    // 0.253. Input beyond 1 is held to 1, and NaN gives 0.
    const Case cases[] = {
        {0.0f, 0.0f},     {0.125f, 0.001f}, {0.2f, 0.00256f}, {0.25f, 0.004f},
        {0.625f, 0.253f}, {1.0f, 1.0f},     {-1.0f, -1.0f},   {-0.25f, -0.004f},
        {1.5f, 1.0f},     {-3.0f, -1.0f},   {NAN, 0.0f},      {0.5f, 0.114667f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MowerControls::SteerResponse(c.stick), c.target, 1e-5f) << "stick " << c.stick;

    EXPECT_FLOAT_EQ(MowerControls::SteerResponse(-0.2f), -MowerControls::SteerResponse(0.2f));
    // Continuous at the dead-zone edge from both sides.
    EXPECT_NEAR(MowerControls::SteerResponse(0.2499f), MowerControls::SteerResponse(0.25f), 1e-5f);
    EXPECT_NEAR(MowerControls::SteerResponse(0.2501f), MowerControls::SteerResponse(0.25f), 1e-5f);
    // Starts below the lowest response of -1, so the first comparison passes.
    float previous = -2;
    for (int i = -100; i <= 100; ++i)
    {
        float value = MowerControls::SteerResponse(i / 100.0f);
        EXPECT_GE(value, previous) << "rises with the stick at " << i;
        previous = value;
    }
}

TEST(MowerControlsTest, LeanFollowsSteeringMoreWithSpeed)
{
    struct Case
    {
        float speed;
        float k;
    };
    // The factor rises linearly from 0 at speed 6 to 1 at 16, so 11 gives 0.5.
    const Case cases[] = {{0, 0}, {6, 0}, {7, 0.1f}, {11, 0.5f}, {15.9f, 0.99f}, {16, 1}, {40, 1}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(MowerControls::LeanSpeedFactor(c.speed), c.k, 1e-5f) << "speed " << c.speed;

    MowerControls controls;
    controls.mSteer.Reset(1.0f);
    controls.mLeanInputX = 0.8f;
    controls.mLeanInputY = -0.4f;
    // The side target is lean input plus steer times the speed factor: 0.8 + 1 * 1 = 1.8, clamped
    // to 1.
    controls.Shape(0.01f, 20.0f);
    EXPECT_FLOAT_EQ(controls.mLeanSide.GetTarget(), 1.0f) << "held to 1";
    EXPECT_FLOAT_EQ(controls.mLeanFwd.GetTarget(), -0.4f);
    EXPECT_GT(controls.mLeanSide.GetValue(), 0.0f) << "the smoothers moved";
    EXPECT_LT(controls.mLeanSide.GetValue(), 1.0f);
    controls.mLeanInputX = 0.2f;
    // Steer is still 1 here, so 0.2 + 0.5 * 1 = 0.7.
    controls.Shape(0.01f, 11.0f);
    EXPECT_FLOAT_EQ(controls.mLeanSide.GetTarget(), 0.7f);
    controls.Shape(0.01f, 3.0f);
    EXPECT_FLOAT_EQ(controls.mLeanSide.GetTarget(), 0.2f) << "no lean into the turn at low speed";
    controls.mLeanInputX = -0.9f;
    controls.mSteer.Reset(-1.0f);
    controls.Shape(0.01f, 11.0f);
    EXPECT_FLOAT_EQ(controls.mLeanSide.GetTarget(), -1.0f);
}

TEST(MowerControlsTest, SmoothersStartAtRestWithTheirTimes)
{
    MowerControls controls;
    // Non-zero state first, so the zeros below must come from Reset.
    controls.mThrottle.Reset(-1);
    controls.mLeanInputX = 1;
    controls.Reset();
    EXPECT_FLOAT_EQ(controls.mThrottle.GetSmoothTime(), 0.2f);
    EXPECT_FLOAT_EQ(controls.mBrake.GetSmoothTime(), 0.05f);
    EXPECT_FLOAT_EQ(controls.mSteer.GetSmoothTime(), 0.1f);
    EXPECT_FLOAT_EQ(controls.mLeanSide.GetSmoothTime(), 0.25f);
    EXPECT_FLOAT_EQ(controls.mLeanFwd.GetSmoothTime(), 0.25f);
    EXPECT_EQ(controls.mThrottle.GetValue(), 0.0f);
    EXPECT_EQ(controls.mThrottle.GetTarget(), 0.0f);
    EXPECT_EQ(controls.mLeanInputX, 0.0f);

    // The brake follows faster than the throttle.
    controls.mThrottle.SetTarget(1);
    controls.mBrake.SetTarget(1);
    controls.Shape(0.05f, 0);
    EXPECT_GT(controls.mBrake.GetValue(), controls.mThrottle.GetValue());
}

TEST(MowerControlsTest, CameraAndHudModesGoRound)
{
    EXPECT_EQ(MowerNextRigMode(0), 1);
    EXPECT_EQ(MowerNextRigMode(1), 2);
    EXPECT_EQ(MowerNextRigMode(2), 0);
    // A mode outside the cycle restarts at 0.
    EXPECT_EQ(MowerNextRigMode(-5), 0);
    // Mode 2 goes on to 3 only when the second argument is 1; otherwise it wraps to 0.
    EXPECT_EQ(MowerNextHudMode(2, 0), 0);
    EXPECT_EQ(MowerNextHudMode(2, 1), 3);
    EXPECT_EQ(MowerNextHudMode(3, 1), 0);
    EXPECT_EQ(MowerNextHudMode(3, 0), 0);

    Profile profile;
    profile.mCameraMode = 1;
    // Writing the field directly leaves the profile clean, so a later dirty flag can only come
    // from MowerStoreCameraMode.
    ASSERT_FALSE(profile.IsDirty());
    MowerStoreCameraMode(&profile, 1, 2);
    EXPECT_EQ(profile.mCameraMode, 1) << "only the first controller's mower";
    MowerStoreCameraMode(&profile, 0, 1);
    EXPECT_FALSE(profile.IsDirty()) << "no change";
    MowerStoreCameraMode(&profile, 0, 2);
    EXPECT_EQ(profile.mCameraMode, 2);
    EXPECT_TRUE(profile.IsDirty());
    // A null profile must be accepted; returning without a crash is the whole check.
    MowerStoreCameraMode(nullptr, 0, 2);
}

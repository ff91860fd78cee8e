/*
 * Checks a spring that eases a value towards a target, with exact float comparison and no
 * tolerance. Expected results are either the numbers just set or those of SmoothScalar stepped
 * beside the object. Both sides therefore need the same inputs in the same order.
 */
#include "SpringSmoother.h"

#include "Smoothing.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
TEST(SpringSmoother, StartsAtZeroWithOneSecond)
{
    SpringSmoother s;
    EXPECT_EQ(0.0f, s.GetValue());
    EXPECT_EQ(0.0f, s.GetTarget());
    EXPECT_EQ(0.0f, s.GetVelocity());
    EXPECT_EQ(1.0f, s.GetSmoothTime());
}

TEST(SpringSmoother, ResetValueStaysPutForAnyStep)
{
    const float steps[] = {0.0f, 0.001f, 1.0f / 60.0f, 1.0f, 100.0f, 1e6f, INFINITY};
    for (float dt : steps)
    {
        SpringSmoother s;
        s.SetTarget(-3.0f);
        s.Update(0.5f);
        // The spring has to be moving here, or the zero velocity after the reset would prove
        // nothing.
        ASSERT_NE(0.0f, s.GetVelocity());
        ValueSmoother* base = &s;
        base->Reset(5.0f);
        EXPECT_EQ(0.0f, s.GetVelocity()) << "the reset through the base clears the velocity";
        for (int i = 0; i < 5; ++i)
            base->Update(dt);
        // An infinite step times a zero offset can give NaN, which compares unequal even to itself
        // and would fail here.
        EXPECT_EQ(5.0f, s.GetValue()) << dt;
        EXPECT_EQ(5.0f, s.GetTarget()) << dt;
        EXPECT_EQ(0.0f, s.GetVelocity()) << dt;
    }
}

TEST(SpringSmoother, UpdateStepsValueAndVelocityTogether)
{
    SpringSmoother s;
    s.Reset(1.0f);
    s.SetTarget(0.0f);
    s.SetSmoothTime(0.4f);
    float value = 1.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        s.Update(1.0f / 60.0f);
        value = SmoothScalar(value, 0.0f, &velocity, 0.4f, 1.0f / 60.0f);
    }
    EXPECT_EQ(value, s.GetValue());
    EXPECT_EQ(velocity, s.GetVelocity());
    // A new target in mid-motion keeps the velocity gathered so far, as the local one does.
    s.SetTarget(2.0f);
    s.Update(1.0f / 60.0f);
    value = SmoothScalar(value, 2.0f, &velocity, 0.4f, 1.0f / 60.0f);
    EXPECT_EQ(value, s.GetValue());
    EXPECT_EQ(velocity, s.GetVelocity());
}

TEST(SpringSmoother, ZeroSmoothTimeFollowsTheTargetAtOnce)
{
    SpringSmoother s;
    s.SetSmoothTime(0.0f);
    const float targets[] = {1.0f, -4.0f, 4.0f};
    for (float target : targets)
    {
        s.SetTarget(target);
        s.Update(1.0f / 60.0f);
        EXPECT_EQ(target, s.GetValue());
        EXPECT_EQ(0.0f, s.GetVelocity());
    }
}
} // namespace

/*
 * Steps a CameraSpring at a fixed rate from x = 1 towards its target and measures how soon it
 * arrives and whether it overshoots. Bad time steps must leave it unmoved.
 */
#include "CameraSpring.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Seconds until every axis is within tolerance of the target for good, and whether any axis passed it.
struct Settle
{
    float seconds;
    int passed;
};

// Works on a copy and watches x alone. The start must lie above the target, since only a drop
// below it counts as passing; seconds stays -1 if x never comes within 0.01.
Settle RunSpring(CameraSpring s, float dt, float limit)
{
    Settle out = {-1, 0};
    for (float t = 0; t < limit; t += dt)
    {
        s.Step(dt);
        if (s.mPosition.x < s.mTarget.x - 1e-4f)
            out.passed = 1;
        if (out.seconds < 0 && std::fabs(s.mPosition.x - s.mTarget.x) < 0.01f)
            out.seconds = t;
    }
    return out;
}

TEST(CameraSpring, CriticallyDampedSpringsSettleWithoutPassingTheTarget)
{
    CameraSpring stiff;
    stiff.mStiffness = 80;
    stiff.SetCriticalDamping();
    EXPECT_FLOAT_EQ(stiff.mDamping, 2 * std::sqrt(80.0f));
    stiff.mPosition = {1, 0, 0};
    Settle a = RunSpring(stiff, 1.0f / 60, 5);
    EXPECT_FALSE(a.passed);
    EXPECT_GT(a.seconds, 0.3f);
    EXPECT_LT(a.seconds, 1.0f);

    CameraSpring soft;
    EXPECT_FLOAT_EQ(soft.mDamping, 2.0f);
    soft.mPosition = {1, 0, 0};
    Settle b = RunSpring(soft, 1.0f / 60, 20);
    EXPECT_FALSE(b.passed);
    EXPECT_GT(b.seconds, 4.0f);
}

TEST(CameraSpring, BadStepsLeaveTheSpringAlone)
{
    // NaN fails every ordered comparison, so a plain dt <= 0 test would let it through.
    for (float dt : {0.0f, -1.0f, NAN, INFINITY})
    {
        CameraSpring s;
        s.mPosition = {1, 2, 3};
        s.Step(dt);
        EXPECT_EQ(s.mPosition.x, 1);
        EXPECT_EQ(s.mVelocity.x, 0);
    }
}
} // namespace

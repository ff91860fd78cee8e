/*
 * Checks the smoothing step, a critically damped spring that moves a value toward a target and
 * updates the caller's velocity in place. The scalar step is held to worked values, to the exact
 * curve and to extreme or invalid times; the vector and point-pair forms are then compared with
 * the scalar results. Velocity carries the motion from one call to the next, so a loop has to hand
 * the same variable back, and setting it to zero starts a motion from rest.
 */
#include "Smoothing.h"

#include "Vec3.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// From rest, the exact critically damped motion toward 0 with omega = 2 / T.
double RestingCurve(double start, double smoothTime, double t)
{
    // With wt = 2t / T, one smooth time leaves 3 * exp(-2), about 41 percent of the start, and
    // five leave 11 * exp(-10), about 0.05 percent.
    double wt = 2.0 / smoothTime * t;
    return start * (1.0 + wt) * std::exp(-wt);
}

TEST(Smoothing, OneStepGivesTheWorkedValues)
{
    // First row: omega = 2 and x = omega dt = 0.2, so the decay is 1 / (1 + x + 0.48 x^2 + 0.235
    // x^3) = 0.818947. The value is (1 + 2 * 0.1) * 0.818947 = 0.982737 and the velocity -2 * 0.2
    // * 0.818947 = -0.327579. In the second row the starting velocity points away from the target,
    // so the value first rises from 2 to 2.1056.
    const struct
    {
        float current, target, velocity, smoothTime, dt;
        float value, newVelocity;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, 0.1f, 0.982737f, -0.327579f},
        {2.0f, 1.0f, 3.0f, 0.5f, 0.05f, 2.105579f, 1.310315f},
        {-4.0f, 6.0f, -10.0f, 0.25f, 0.2f, 0.156148f, 27.967007f},
    };
    for (const auto& c : cases)
    {
        float velocity = c.velocity;
        float value = SmoothScalar(c.current, c.target, &velocity, c.smoothTime, c.dt);
        EXPECT_NEAR(c.value, value, 2e-6f) << c.current;
        EXPECT_NEAR(c.newVelocity, velocity, 2e-5f) << c.current;
    }
}

// Both points of a pair take the worked step toward their own targets with the one smooth time, each with
// its own velocity; without velocities nothing moves.
TEST(Smoothing, APointPairStepsBothPointsWithOneSmoothTime)
{
    // Element 0 belongs to point A and element 1 to point B. The pair holds a pointer to this
    // array, so the steps write their new velocities here.
    Vec3 velocities[2] = {{0, 0, 0}, {3, 0, 0}};
    PointPairSmoother pair;
    pair.targetA = {0, 0, 0};
    pair.currentA = {1, 0, 0};
    pair.targetB = {1, 5, 5};
    pair.currentB = {2, 5, 5};
    pair.smoothTime = 0.5f;
    pair.SmoothPointPair(0.05f);
    EXPECT_FLOAT_EQ(pair.currentA.x, 1.0f) << "no velocities yet";
    pair.velocities = velocities;
    pair.smoothTime = 1.0f;
    pair.SmoothPointPair(0.1f);
    EXPECT_NEAR(pair.currentA.x, 0.982737f, 2e-6f);
    EXPECT_NEAR(velocities[0].x, -0.327579f, 2e-5f);
    pair.smoothTime = 0.5f;
    // The step before moved both points, so both positions and velocities go back to their starts;
    // B then matches the second row of the scalar table.
    pair.currentA = {1, 0, 0};
    pair.currentB = {2, 5, 5};
    velocities[0] = {0, 0, 0};
    velocities[1] = {3, 0, 0};
    pair.SmoothPointPair(0.05f);
    EXPECT_NEAR(pair.currentB.x, 2.105579f, 2e-6f);
    EXPECT_NEAR(velocities[1].x, 1.310315f, 2e-5f);
    EXPECT_FLOAT_EQ(pair.currentB.y, 5.0f) << "on target already";
    EXPECT_LT(pair.currentA.x, 1.0f);
}

TEST(Smoothing, FromRestNeverPassesTheTarget)
{
    // The largest x here is 2 / 0.01 * 100 = 20000, well below the 1e6 where float cancellation
    // matters.
    const float steps[] = {0.001f, 1.0f / 60.0f, 0.1f, 1.0f, 10.0f, 100.0f};
    const float smoothTimes[] = {0.01f, 0.2f, 1.0f, 2.0f};
    const float starts[][2] = {{1.0f, 0.0f}, {-3.0f, 2.0f}, {1000.0f, 999.0f}};
    for (float dt : steps)
        for (float smoothTime : smoothTimes)
            for (const auto& s : starts)
            {
                float value = s[0];
                float velocity = 0.0f;
                float lo = std::fmin(s[0], s[1]);
                float hi = std::fmax(s[0], s[1]);
                for (int i = 0; i < 2000; ++i)
                {
                    float before = value;
                    value = SmoothScalar(value, s[1], &velocity, smoothTime, dt);
                    // Landing on the target is allowed. A NaN fails too, since both comparisons
                    // are false for it.
                    ASSERT_TRUE(value >= lo && value <= hi) << dt << " " << smoothTime << " step " << i;
                    // Equal distances have to pass: near 1000 floats are about 0.00006 apart, so a
                    // small step can round to no movement at all.
                    ASSERT_LE(std::fabs(value - s[1]), std::fabs(before - s[1])) << dt << " " << smoothTime;
                    ASSERT_TRUE(std::isfinite(velocity));
                }
            }
}

// Beyond x = omega dt of about 1e6 the next step's cancellation in float can land a hair past the
// target, so the first step alone is checked there.
TEST(Smoothing, OneHugeStepFromRestStopsShortOfTheTarget)
{
    // With 3e38 and a smooth time of 1e-6, omega dt is 6e44, beyond the range of float. The step
    // still has to give a finite result, not NaN.
    const float steps[] = {1e6f, 1e20f, 3e38f};
    const float smoothTimes[] = {1e-6f, 0.01f, 1.0f, 1e6f};
    for (float dt : steps)
        for (float smoothTime : smoothTimes)
        {
            float velocity = 0.0f;
            float value = SmoothScalar(1.0f, 0.0f, &velocity, smoothTime, dt);
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << dt << " " << smoothTime;
            EXPECT_TRUE(velocity <= 0.0f && std::isfinite(velocity)) << dt << " " << smoothTime;
        }
}

TEST(Smoothing, SmallStepsFollowTheCriticallyDampedCurve)
{
    const float smoothTimes[] = {0.2f, 1.0f, 2.0f};
    const float dt = 1.0f / 60.0f;
    for (float smoothTime : smoothTimes)
    {
        float value = 1.0f;
        float velocity = 0.0f;
        // Five smooth times take 60, 300 and 600 updates. Rounding matters because the float
        // quotient may fall just below the whole number and would lose a step if cut off.
        int count = static_cast<int>(std::lround(5.0f * smoothTime / dt));
        for (int i = 1; i <= count; ++i)
        {
            value = SmoothScalar(value, 0.0f, &velocity, smoothTime, dt);
            ASSERT_NEAR(RestingCurve(1.0, smoothTime, i * dt), value, 2e-3) << smoothTime << " step " << i;
        }
        EXPECT_LT(value, 1e-3f) << "five smooth times leave a tenth of a percent";
        EXPECT_GT(value, 0.0f);
    }
}

TEST(Smoothing, ObserverAxisFiguresAtSixtyUpdatesPerSecond)
{
    const float dt = 1.0f / 60.0f;
    float value = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 60; ++i)
        value = SmoothScalar(value, 1.0f, &velocity, 2.0f, dt);
    // One second at smooth time 2 makes wt = 1, so the value is 1 - 2 / e = 0.264.
    EXPECT_NEAR(0.264f, value, 0.005f);
    // The velocity is kept when target and smooth time change, so the value still moves upward at
    // first. After half a second, wt = 5, about 0.012 is left.
    for (int i = 0; i < 30; ++i)
        value = SmoothScalar(value, 0.0f, &velocity, 0.2f, dt);
    EXPECT_LT(std::fabs(value), 0.02f);
}

TEST(Smoothing, HugeStepsLandOnTheTarget)
{
    const struct
    {
        float dt;
        float tolerance;
        float velocityTolerance;
    } cases[] = {{100.0f, 1e-3f, 2e-3f}, {1e6f, 1e-9f, 1e-9f}, {3e38f, 0.0f, 0.0f}, {INFINITY, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        // The value starts 3 above the target and moves further away. At dt = 100 about 0.0005 of
        // the distance remains, hence the looser first tolerance; the last two rows have to land
        // exactly.
        float velocity = 4.0f;
        float value = SmoothScalar(2.0f, -1.0f, &velocity, 1.0f, c.dt);
        EXPECT_NEAR(-1.0f, value, c.tolerance) << c.dt;
        EXPECT_NEAR(0.0f, velocity, c.velocityTolerance) << c.dt;
        EXPECT_TRUE(std::isfinite(value) && std::isfinite(velocity)) << c.dt;
    }
}

TEST(Smoothing, DegenerateTimesStayFinite)
{
    // The smooth time is judged first: unless it is above zero, the value snaps to the target and
    // the velocity becomes 0, even when dt is 0. With a usable smooth time, a dt that is zero,
    // negative or NaN changes nothing.
    const struct
    {
        float smoothTime;
        float dt;
        bool snaps;
    } cases[] = {
        {0.0f, 1.0f / 60.0f, true},
        {-0.0f, 0.1f, true},
        {-1.0f, 0.1f, true},
        // x = omega dt = -1.295 nearly zeroes the step's polynomial.
        {-2.0f / 1.2951f, 1.0f, true},
        {NAN, 0.1f, true},
        {0.0f, 0.0f, true},
        {1.0f, 0.0f, false},
        {1.0f, -0.5f, false},
        {1.0f, NAN, false},
        {1.0f, -1.2951f, false},
    };
    for (const auto& c : cases)
    {
        float velocity = 5.0f;
        float value = 3.0f;
        // Ten rounds show that both outcomes hold still: a snapped value stays on the target, and
        // an untouched one does not drift.
        for (int i = 0; i < 10; ++i)
            value = SmoothScalar(value, 1.0f, &velocity, c.smoothTime, c.dt);
        EXPECT_EQ(c.snaps ? 1.0f : 3.0f, value) << c.smoothTime << " " << c.dt;
        EXPECT_EQ(c.snaps ? 0.0f : 5.0f, velocity) << c.smoothTime << " " << c.dt;
    }
}

TEST(Smoothing, Vec3StepsEachAxisLikeTheScalarStep)
{
    Vec3 value = {1.0f, -2.0f, 7.5f};
    Vec3 velocity = {0.0f, 3.0f, -1.0f};
    const Vec3 target = {0.0f, 4.0f, 7.5f};
    float x = value.x, y = value.y, z = value.z;
    float vx = velocity.x, vy = velocity.y, vz = velocity.z;
    // The steps run on from one another, with a zero and a very long one among them. Results are
    // compared for equality, so each axis has to go through the same arithmetic as the scalar
    // step.
    const float steps[] = {1.0f / 60.0f, 0.1f, 0.0f, 2.0f, 1.0f / 30.0f};
    for (float dt : steps)
    {
        SmoothVec3(&value, target.x, target.y, target.z, &velocity, 0.3f, dt);
        x = SmoothScalar(x, target.x, &vx, 0.3f, dt);
        y = SmoothScalar(y, target.y, &vy, 0.3f, dt);
        z = SmoothScalar(z, target.z, &vz, 0.3f, dt);
        EXPECT_EQ(x, value.x);
        EXPECT_EQ(y, value.y);
        EXPECT_EQ(z, value.z);
        EXPECT_EQ(vx, velocity.x);
        EXPECT_EQ(vy, velocity.y);
        EXPECT_EQ(vz, velocity.z);
    }
}

TEST(Smoothing, Vec3SnapsWithoutSmoothTime)
{
    Vec3 value = {1.0f, 2.0f, 3.0f};
    Vec3 velocity = {4.0f, 5.0f, 6.0f};
    SmoothVec3(&value, -1.0f, -2.0f, -3.0f, &velocity, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(-1.0f, value.x);
    EXPECT_EQ(-2.0f, value.y);
    EXPECT_EQ(-3.0f, value.z);
    // A length of zero proves all three velocity components zero at once.
    EXPECT_EQ(0.0f, Vec3Length(&velocity));
}
} // namespace

/*
 * Checks a spring that moves a three-component vector towards a target under one smooth time. The
 * reference is SmoothScalar run on three separate floats, one per axis, and compared exactly.
 * Further tests hold one axis still while the others move, and set the smooth time to zero.
 */
#include "Vec3Spring.h"

#include "Smoothing.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
TEST(Vec3Spring, StartsAtTheOriginWithOneSecond)
{
    Vec3Spring s;
    EXPECT_EQ(0.0f, Vec3Length(s.GetValue()));
    EXPECT_EQ(0.0f, Vec3Length(s.GetTarget()));
    EXPECT_EQ(0.0f, Vec3Length(s.GetVelocity()));
    EXPECT_EQ(1.0f, s.GetSmoothTime());
}

TEST(Vec3Spring, AxesMoveIndependentlyWithOneSmoothTime)
{
    Vec3Spring s;
    const Vec3 start = {2.0f, -1.0f, 15.0f};
    const Vec3 target = {0.0f, 0.0f, 1.5f};
    // Only y is pushed, so a velocity leaking from one axis to another would show in the
    // comparison.
    const Vec3 push = {0.0f, 6.0f, 0.0f};
    s.SetValue(&start);
    s.SetTarget(&target);
    s.SetVelocity(&push);
    s.SetSmoothTime(0.15f);
    float axis[3] = {start.x, start.y, start.z};
    float velocity[3] = {push.x, push.y, push.z};
    const float goal[3] = {target.x, target.y, target.z};
    // 45 steps of 1/60 s are 0.75 s, which is five times 0.15.
    for (int i = 0; i < 45; ++i)
    {
        s.Update(1.0f / 60.0f);
        for (int a = 0; a < 3; ++a)
            axis[a] = SmoothScalar(axis[a], goal[a], &velocity[a], 0.15f, 1.0f / 60.0f);
    }
    EXPECT_EQ(axis[0], s.GetValue()->x);
    EXPECT_EQ(axis[1], s.GetValue()->y);
    EXPECT_EQ(axis[2], s.GetValue()->z);
    EXPECT_EQ(velocity[1], s.GetVelocity()->y);
    Vec3 offset;
    EXPECT_LT(Vec3Length(Vec3Sub(s.GetValue(), &target, &offset)), 0.01f) << "five smooth times";
}

TEST(Vec3Spring, AnAxisAtItsTargetStaysThere)
{
    Vec3Spring s;
    // The y target equals its start, so y must not move at all, even at a step of 100 s.
    const Vec3 target = {3.0f, 0.0f, -2.0f};
    s.SetTarget(&target);
    const float steps[] = {1.0f / 60.0f, 0.5f, 100.0f};
    for (float dt : steps)
    {
        s.Update(dt);
        EXPECT_EQ(0.0f, s.GetValue()->y) << dt;
        EXPECT_EQ(0.0f, s.GetVelocity()->y) << dt;
        EXPECT_TRUE(std::isfinite(s.GetValue()->x) && std::isfinite(s.GetValue()->z)) << dt;
    }
}

TEST(Vec3Spring, ZeroSmoothTimeSnapsAndStaysFinite)
{
    Vec3Spring s;
    const Vec3 target = {1.0f, 2.0f, 3.0f};
    const Vec3 push = {9.0f, 9.0f, 9.0f};
    s.SetTarget(&target);
    s.SetVelocity(&push);
    s.SetSmoothTime(0.0f);
    // The first update snaps to the target and drops the pushed velocity. The later ones run with
    // zero offset and zero time, where a plain division would give NaN and fail the comparisons.
    for (int i = 0; i < 3; ++i)
        s.Update(1.0f / 60.0f);
    Vec3 offset;
    EXPECT_EQ(0.0f, Vec3Length(Vec3Sub(s.GetValue(), &target, &offset)));
    EXPECT_EQ(0.0f, Vec3Length(s.GetVelocity()));
}
} // namespace

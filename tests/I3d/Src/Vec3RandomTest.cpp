/*
 * Checks the random direction functions by statistics over many draws. A fixed seed before each
 * loop makes a run repeatable, so the loose bounds cannot fail by chance from one run to the next.
 */
#include "Vec3Random.h"
#include "I3dMath.h"
#include "SlRand.h"

#include <gtest/gtest.h>

TEST(Vec3Random, UnitVectorsAreUnitAndSpread)
{
    SlRandSetSeed(1234);
    Vec3 sum = {0, 0, 0};
    int positiveY = 0;
    const int count = 2000;
    for (int i = 0; i < count; i++)
    {
        Vec3 v;
        Vec3RandomUnit(&v);
        EXPECT_NEAR(Vec3Length(&v), 1.0f, 1e-4f);
        Vec3Add(&sum, &v, &sum);
        positiveY += v.y > 0.0f;
    }
    // Directions spread evenly cancel out, so their mean is short; a bias to one side would
    // lengthen it.
    EXPECT_LT(Vec3Length(&sum) / count, 0.1f);
    EXPECT_GT(positiveY, count / 3);
    EXPECT_LT(positiveY, 2 * count / 3);
}

TEST(Vec3Random, ConeStaysNearAxis)
{
    SlRandSetSeed(99);
    const Vec3 axis = {0, 1, 0};
    const float angle = 0.2f;
    float widest = 0.0f;
    for (int i = 0; i < 500; i++)
    {
        Vec3 v;
        Vec3RandomInCone(&v, &axis, angle);
        EXPECT_NEAR(Vec3Length(&v), 1.0f, 2e-3f);
        const float off = I3dAcos(Vec3Dot(&v, &axis) / Vec3Length(&v));
        widest = off > widest ? off : widest;
    }
    EXPECT_LE(widest, angle + 0.01f);
    // Without this lower bound, a function that returned the axis itself would pass.
    EXPECT_GT(widest, angle * 0.5f);
}

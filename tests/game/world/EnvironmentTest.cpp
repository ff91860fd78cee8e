// The environment's wind gusts and fog choice, and the rain layers' texture motion.
#include "Environment.h"
#include "LocalRain.h"
#include "SlRand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks calculations of the weather code on plain values, without a device or an entity tree: the
// random walk of the wind, the choice of fog, and the texture matrices and segment counts of the
// rain. The seeds are fixed so that the wind takes the same course on each run.
TEST(EnvironmentTest, AStillWindRisesToItsFloorAndWandersAsFarAsItCan)
{
    SlRandSetSeed(7);
    float mag = 0.0f, dir = 0.0f, record[kEnvironmentWindFloats] = {};
    Environment::GustStep(&mag, &dir, record);
    EXPECT_GE(mag, 1.1920929e-7f);
    EXPECT_LE(mag, 0.1f);
    EXPECT_LE(std::fabs(dir), 3.1416f);
    EXPECT_FLOAT_EQ(record[3], -1.0f);
    EXPECT_FLOAT_EQ(record[1], 0.0f);
}

TEST(EnvironmentTest, GustsStayInsideTheirBoundsOverManySteps)
{
    SlRandSetSeed(12345);
    float mag = 0.5f, dir = 1.0f, record[kEnvironmentWindFloats] = {};
    for (int i = 0; i < 100000; ++i)
    {
        float before = dir;
        Environment::GustStep(&mag, &dir, record);
        ASSERT_GE(mag, 1.1920929e-7f) << i;
        ASSERT_LE(mag, 1.0f) << i;
        // The turn allowed in one step shrinks as the wind grows: 0.0087 / 0.5 = 0.0174 radians at
        // half strength, but a full pi below a strength of about 0.0028. The floor on mag keeps
        // the divisor above zero.
        float spread = std::fmin(3.14159265f, 0.0087f / mag);
        ASSERT_LE(std::fabs(dir - before), spread * 1.0001f + 1e-5f) << i; // dir grows: float rounding
        // The horizontal parts of the wind are elements 0 and 2; their length is 5 times the
        // strength.
        float speed = std::hypot(record[0], record[2]);
        ASSERT_NEAR(speed, 5.0f * mag, 1e-4f) << i;
    }
}

TEST(EnvironmentTest, TheUnderwaterFogIsUsedBelowItsElevation)
{
    Environment env;
    env.mUwFogElv = 5.0f;
    EXPECT_EQ(env.UnderwaterFog(3.0f), 1);
    EXPECT_EQ(env.UnderwaterFog(5.0f), 0);
    EXPECT_EQ(env.UnderwaterFog(8.0f), 0);
}

TEST(EnvironmentTest, RainLayersTileFinerAndScrollSlower)
{
    struct Case
    {
        int layer;
        float tile, scrollAfterOneSecond;
    };
    // rate 1 for one second: scroll -1, so layer 0 moves one repeat, the finer ones half and a quarter.
    const Case cases[] = {{0, 5.0f, -1.0f}, {1, 10.0f, -0.5f}, {2, 20.0f, -0.25f}};
    for (const Case& c : cases)
    {
        Mat4 m;
        // Layer n multiplies the tiling by 2 to the n and divides the scroll by the same: layer 2
        // gives 5 * 4 = 20 and -1 / 4 = -0.25.
        LocalRain::LayerMatrix(c.layer, 5.0f, -1.0f, &m);
        EXPECT_FLOAT_EQ(m.m[0][0], c.tile) << c.layer;
        EXPECT_FLOAT_EQ(m.m[1][1], c.tile) << c.layer;
        EXPECT_FLOAT_EQ(m.m[2][1], c.scrollAfterOneSecond) << c.layer;
        EXPECT_FLOAT_EQ(m.m[2][0], 0.0f) << c.layer;
    }
}

TEST(EnvironmentTest, RainSegmentCountsFromAFileAreHeldToBuildableSizes)
{
    // Zero and negative counts are raised to 8, 100000 is cut to 32, and 12 inside the range is
    // kept.
    const int cases[][2] = {{0, 8}, {-5, 8}, {12, 12}, {32, 32}, {100000, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(LocalRain::LonSegs(c[0]), c[1]) << c[0];
}
} // namespace

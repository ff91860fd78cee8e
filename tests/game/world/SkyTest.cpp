// The sky dome's colours and underwater rebuilds, and the cloud layers' mesh sizes and texture motion.
#include "CloudDome.h"
#include "SkyDome.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kHorizon = 0xFF000000;
constexpr uint32_t kSky = 0xFF0080FF;

// Ring 1 takes a quarter of the sky colour: green 128 / 4 = 32 (0x20) and blue 255 / 4 = 63.75,
// rounded to 0x40. Ring 7 would weigh 7/4 and is held at 1.
TEST(SkyTest, RingColoursBlendFromTheHorizonToTheSkyUpToAQuarterTurn)
{
    struct Case
    {
        int ring;
        uint32_t colour;
    };
    // Ring i lies at i x pi/16; the blend weight is that x 4/pi = i/4.
    const Case cases[] = {{0, 0xFF000000}, {1, 0xFF002040}, {2, 0xFF004080},
                          {3, 0xFF0060BF}, {4, 0xFF0080FF}, {7, 0xFF0080FF}};
    for (const Case& c : cases)
        EXPECT_EQ(SkyDome::RingColor(c.ring, kHorizon, kSky), c.colour) << c.ring;
}

// Halfway, each channel is the rounded mean of both colours: red 127.5 gives 0x80 and green (255 +
// 128) / 2 = 191.5 gives 0xC0. The far point is about 1.41 away, past the unit distance, and keeps
// the ring colour.
TEST(SkyTest, TheSunHighlightFadesToTheRingColourOverAUnitDistance)
{
    Vec3 sun = {0, 1, 0};
    Vec3 atSun = {0, 1, 0}, half = {0, 0.5f, 0}, far = {1, 0, 0};
    EXPECT_EQ(SkyDome::SunBlend(&atSun, &sun, 0xFFFFFFFF, kSky), 0xFFFFFFFFu);
    EXPECT_EQ(SkyDome::SunBlend(&half, &sun, 0xFFFFFFFF, kSky), 0xFF80C0FFu);
    EXPECT_EQ(SkyDome::SunBlend(&far, &sun, 0xFFFFFFFF, kSky), kSky);
}

TEST(SkyTest, TheDomeRebuildsOnceEachTimeTheCameraCrossesTheWaterLevel)
{
    SkyDome dome;
    dome.OnCreate(nullptr);
    dome.mWaterElv = 5.0f;
    // Three heights in a row on each side of the level at 5 show that moving without crossing it
    // rebuilds nothing.
    const float heights[] = {10, 9, 8, 4, 3, 2, 6, 7, 8};
    for (float y : heights)
    {
        Vec3 p = {0, y, 0};
        dome.SetPos(&p);
    }
    // The first position decides the side (1), then down (2) and up again (3).
    EXPECT_EQ(dome.Rebuilds(), 3);
    EXPECT_EQ(dome.mUnderwater, 0);
}

TEST(SkyTest, CloudSegmentCountsFromAFileAreHeldToBuildableSizes)
{
    struct Case
    {
        int lat, lon, heldLat, heldLon;
    };
    const Case cases[] = {{0, 0, 4, 8}, {-3, 5, 4, 8}, {8, 16, 8, 16}, {1000, 100000, 16, 32}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CloudDome::LatSegs(c.lat), c.heldLat) << c.lat;
        EXPECT_EQ(CloudDome::LonSegs(c.lon), c.heldLon) << c.lon;
    }
    // The largest dome the limits allow must stay within reach of 16-bit vertex indices.
    EXPECT_LT(CloudDome::VertexCount(16, 32), 65536);
    EXPECT_EQ(CloudDome::TriangleCount(4, 12), 84);
}

// 1200 frames of 1/60 s at 0.05 a second add up to a scroll of 1, give or take float rounding. It
// is read from the third row, where a 2D texture matrix keeps its shift, and is not multiplied by
// the tile factor of 5.
TEST(SkyTest, ACloudDomeAtXRate005ShiftsItsTextureOneRepeatIn20Seconds)
{
    CloudDome dome;
    dome.OnCreate(nullptr);
    dome.mXRate = 0.05f;
    for (int i = 0; i < 20 * 60; ++i)
        dome.Update(1.0f / 60.0f, 0);
    Mat4 m;
    CloudDome::TexMatrix(dome.mTileFactor, dome.mUScroll, &m);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m.m[0][0], 5.0f);
}
} // namespace

/*
 * Checks the vector functions and the float helpers against results worked out by hand. Most cases
 * pass small whole-number vectors and compare each component through ExpectVec. Functions that
 * return their output pointer are checked straight from the return value, the others through the
 * variable they fill. The tests share no state.
 */
#include "Vec3.h"
#include "I3dMath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
} // namespace

TEST(I3dMath, FastInvSqrtIsCloseToExact)
{
    // The tolerance is relative, 0.2 percent of the exact value, because the results run from
    // about 0.009 for 12345 to 1e10 for 1e-20.
    const float inputs[] = {4.0f, 1.0f, 0.01f, 2.0f, 12345.0f, 1e-20f};
    for (float x : inputs)
    {
        const float exact = 1.0f / std::sqrt(x);
        EXPECT_NEAR(I3dFastInvSqrt(x), exact, exact * 0.002f) << x;
    }
}

TEST(I3dMath, AcosClampsRoundingOvershoot)
{
    // Just outside -1 to 1 the standard acos gives NaN; such inputs must count as the limit
    // itself.
    EXPECT_FLOAT_EQ(I3dAcos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(I3dAcos(-1.0000001f), std::acos(-1.0f));
    EXPECT_NEAR(I3dAcos(0.0f), I3D_HALF_PI, 1e-6f);
}

TEST(Vec3, LengthAndDistancesAreExact)
{
    // The differences are 3, -4 and 12: squares 9 + 16 + 144 = 169, or 153 without y.
    const Vec3 a = {1, 2, 3};
    const Vec3 b = {4, -2, 15};
    EXPECT_FLOAT_EQ(Vec3Length(&a), std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(Vec3Distance(&a, &b), 13.0f);
    EXPECT_FLOAT_EQ(Vec3DistanceSq(&a, &b), 169.0f);
    EXPECT_FLOAT_EQ(Vec3DistanceSqXZ(&a, &b), 153.0f);
}

TEST(Vec3, NormalizeAndSetLength)
{
    Vec3 v = {3, 0, 4};
    Vec3Normalize(&v);
    // The length is 5, so 3 and 4 become 0.6 and 0.8, within a tolerance wider than the default.
    ExpectVec(v, 0.6f, 0.0f, 0.8f, 2e-3f);
    Vec3SetLength(&v, 10.0f);
    EXPECT_NEAR(Vec3Length(&v), 10.0f, 0.02f);
}

TEST(Vec3, NormalizingZeroVectorGivesZeroNotNan)
{
    Vec3 v = {0, 0, 0};
    Vec3Normalize(&v);
    // A tolerance of 0 demands exact zeros and also fails on NaN.
    ExpectVec(v, 0, 0, 0, 0);
    Vec3SetLength(&v, 5.0f);
    ExpectVec(v, 0, 0, 0, 0);
}

TEST(Vec3, CrossDotReflect)
{
    const Vec3 x = {1, 0, 0};
    const Vec3 y = {0, 1, 0};
    Vec3 c;
    Vec3Cross(&x, &y, &c);
    ExpectVec(c, 0, 0, 1);
    EXPECT_FLOAT_EQ(Vec3Dot(&x, &y), 0.0f);
    const Vec3 v = {1, -1, 0};
    Vec3Reflect(&v, &y, &c);
    // Only the part along the normal is turned round, so y goes from -1 to 1.
    ExpectVec(c, 1, 1, 0);
}

TEST(Vec3, LerpAndWeightedSum)
{
    const Vec3 a = {0, 10, -2};
    const Vec3 b = {4, 20, 2};
    Vec3 out;
    ExpectVec(*Vec3Lerp(&a, &b, 0.25f, &out), 1, 12.5f, -1);
    // 2a - b, for x: 2 * 0 - 4 = -4.
    ExpectVec(*Vec3WeightedSum(&a, &b, &out, 2.0f, -1.0f), -4, 0, -6);
}

TEST(Vec3, FromSphericalAxes)
{
    const Vec3 o = {1, 2, 3};
    Vec3 out;
    // With both angles 0 the offset points along +x; the first angle turns it towards +z, the
    // second towards +y.
    ExpectVec(*Vec3FromSpherical(&out, &o, 0.0f, 0.0f, 2.0f), 3, 2, 3);
    ExpectVec(*Vec3FromSpherical(&out, &o, I3D_HALF_PI, 0.0f, 2.0f), 1, 2, 5);
    ExpectVec(*Vec3FromSpherical(&out, &o, 0.0f, I3D_HALF_PI, 2.0f), 1, 4, 3);
}

TEST(Vec3, HeadingPitchTable)
{
    struct Case
    {
        Vec3 to;
        float heading;
        float pitch;
    };
    // Heading is 0 along +z and grows towards +x; pitch is negative upwards. Straight up, straight
    // down and no distance at all have no heading, and 0 is expected there.
    const Case cases[] = {
        {{0, 0, 5}, 0.0f, 0.0f},         {{5, 0, 0}, I3D_HALF_PI, 0.0f},  {{-5, 0, 0}, -I3D_HALF_PI, 0.0f},
        {{0, 0, -5}, 3.141592f, 0.0f},   {{0, 5, 5}, 0.0f, -0.785398f},   {{0, -5, 5}, 0.0f, 0.785398f},
        {{0, 5, 0}, 0.0f, -I3D_HALF_PI}, {{0, -5, 0}, 0.0f, I3D_HALF_PI}, {{0, 0, 0}, 0.0f, 0.0f},
    };
    const Vec3 from = {0, 0, 0};
    for (const Case& c : cases)
    {
        // Start values that no case expects, so an output left unwritten fails.
        float h = -99.0f;
        float p = -99.0f;
        EXPECT_EQ(Vec3HeadingPitch(&from, &c.to, &h, &p), 0);
        EXPECT_NEAR(h, c.heading, 1e-5f) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_NEAR(p, c.pitch, 1e-5f) << c.to.x << " " << c.to.y << " " << c.to.z;
    }
}

TEST(Vec3, HermiteMatchesEndsAndTangents)
{
    const Vec3 p0 = {0, 0, 0};
    const Vec3 p1 = {10, 2, -4};
    const Vec3 t0 = {1, 1, 1};
    const Vec3 t1 = {-3, 0, 2};
    Vec3 out;
    ExpectVec(*Vec3Hermite(&out, &p0, &p1, &t0, &t1, 0.0f), 0, 0, 0);
    ExpectVec(*Vec3Hermite(&out, &p0, &p1, &t0, &t1, 1.0f), 10, 2, -4);
    // h1 = 0.5, h2 = 0.5, h3 = 0.125, h4 = -0.125 at s = 0.5
    ExpectVec(*Vec3Hermite(&out, &p0, &p1, &t0, &t1, 0.5f), 5.5f, 1.125f, -2.125f);
}

TEST(Vec3, CatmullRomPassesThroughInnerPoints)
{
    const Vec3 p0 = {0, 0, 0};
    const Vec3 p1 = {1, 1, 0};
    const Vec3 p2 = {2, 0, 1};
    const Vec3 p3 = {4, 3, 1};
    Vec3 out;
    ExpectVec(*Vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.0f), 1, 1, 0);
    // The curve runs from p1 to p2; p0 and p3 only shape it.
    ExpectVec(*Vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1.0f), 2, 0, 1);
    // x: 0.5 (2 + 1 + 0.5 (0 - 5 + 8 - 4) + 0.125 (0 + 3 - 6 + 4)) = 1.4375
    Vec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f);
    EXPECT_NEAR(out.x, 1.4375f, 1e-5f);
}

/*
 * Checks the view and projection matrices by sending chosen points through them and comparing
 * where they land. View matrices go through ToView(), which uses the engine's own point transform;
 * projections go through Project(), which computes all four components and divides by the last.
 * The view space expected throughout has the eye at the origin, the target on +z and y up.
 * Projected depth runs from 0 at the near plane to 1 at the far plane.
 */
#include "Mat4View.h"
#include "I3dMath.h"
#include "Mat4.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Row vector (v, 1) through a full 4x4 matrix, with the perspective divide.
Vec3 Project(const Vec3& v, const Mat4& m)
{
    float r[4];
    for (int j = 0; j < 4; j++)
        r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    // The divisor must not be 0. Under the perspective matrix tested below it equals the depth of
    // the point, so points passed with that matrix need a z other than 0.
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

Vec3 ToView(const Vec3& p, const Mat4& view)
{
    Vec3 out;
    Mat4TransformPoint(&p, &view, &out);
    return out;
}
} // namespace

TEST(Mat4View, LookAtPutsTargetOnPositiveZ)
{
    const Vec3 eye = {1, 2, 3};
    const Vec3 target = {11, 2, 3};
    const Vec3 up = {0, 1, 0};
    Mat4 view;
    Mat4LookAt(&view, &eye, &target, &up);
    // The target lies 10 along +x from the eye and must land 10 along +z. The wider tolerance
    // allows an error that grows with distance; the eye itself is held to 1e-4.
    ExpectVec(ToView(target, view), 0, 0, 10, 0.02f);
    ExpectVec(ToView(eye, view), 0, 0, 0);
    const Vec3 above = {1, 5, 3};
    ExpectVec(ToView(above, view), 0, 3, 0, 0.01f);
    // Left-handed: looking along +x with y up, +z lies to the left.
    const Vec3 left = {1, 2, 5};
    ExpectVec(ToView(left, view), -2, 0, 0, 0.01f);
}

TEST(Mat4View, LookAtDegenerateGivesNoNan)
{
    const Vec3 eye = {1, 2, 3};
    const Vec3 up = {0, 1, 0};
    const Vec3 straightUp = {1, 9, 3};
    Mat4 view;
    // With the eye as target the viewing direction has length 0; with a target straight above it
    // is parallel to up, and their cross product vanishes. Only NaN is ruled out here, not a
    // particular orientation.
    const Vec3* targets[] = {&eye, &straightUp};
    for (const Vec3* target : targets)
    {
        Mat4LookAt(&view, &eye, target, &up);
        for (int i = 0; i < 4; i++)
        {
            for (int j = 0; j < 4; j++)
                EXPECT_FALSE(std::isnan(view.m[i][j]));
        }
    }
}

TEST(Mat4View, PerspectiveMapsNearAndFarToDepthRange)
{
    Mat4 m;
    // Half of the 90 degree angle has a cotangent of 1, which is the y scale. The x scale is that
    // times 0.75, so the ratio passed is height over width.
    Mat4Perspective(&m, I3D_HALF_PI, 0.75f, 1.0f, 101.0f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[0][0], 0.75f, 1e-5f);
    // These two elements make the divisor equal to the view depth, which is what produces the
    // perspective.
    EXPECT_EQ(m.m[2][3], 1.0f);
    EXPECT_EQ(m.m[3][3], 0.0f);
    EXPECT_NEAR(Project({0, 0, 1}, m).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Project({0, 0, 101}, m).z, 1.0f, 1e-6f);
    // A point on the upper edge of a 90 degree field of view.
    EXPECT_NEAR(Project({0, 10, 10}, m).y, 1.0f, 1e-5f);
}

TEST(Mat4View, OrthoMapsBoxToClipCube)
{
    Mat4 m;
    // Width 20 and height 10 are full extents, so x = 10 and y = -5 lie on the edges. Depth is (z
    // - 2) / 10.
    Mat4Ortho(&m, 20.0f, 10.0f, 2.0f, 12.0f);
    ExpectVec(Project({10, -5, 2}, m), 1, -1, 0);
    ExpectVec(Project({-10, 5, 12}, m), -1, 1, 1);
}

TEST(Mat4View, OrthoPixelsTable)
{
    struct Case
    {
        Vec3 pixel;
        float x;
        float y;
    };
    // x maps to 2x / 640 - 1 and y to 1 - 2y / 480, so y is flipped. The third row has y = 120 and
    // gives 0.5, which a missing flip would turn into -0.5.
    const Case cases[] = {{{0, 0, 0}, -1, 1}, {{640, 480, 0}, 1, -1}, {{320, 120, 0}, 0, 0.5f}};
    Mat4 m;
    Mat4OrthoPixels(&m, 640, 480);
    for (const Case& c : cases)
    {
        const Vec3 p = Project(c.pixel, m);
        EXPECT_NEAR(p.x, c.x, 1e-6f);
        EXPECT_NEAR(p.y, c.y, 1e-6f);
    }
}

TEST(Mat4View, ViewFromTargetLooksAtTarget)
{
    const Vec3 pos = {5, 1, -3};
    // One target straight ahead, one to the side, one behind the position and one steeply above
    // it, so that the angles fall in different quadrants.
    const Vec3 targets[] = {{5, 1, 10}, {-7, 4, 2}, {20, -6, -30}, {5, 9, 2}};
    for (const Vec3& target : targets)
    {
        Mat4 view;
        Mat4ViewFromTarget(&view, &pos, &target, 0.0f);
        const Vec3 v = ToView(target, view);
        const Vec3 d = {target.x - pos.x, target.y - pos.y, target.z - pos.z};
        // A view matrix keeps lengths, so the target must appear on +z at its true distance, 13
        // for the first one.
        ExpectVec(v, 0, 0, Vec3Length(&d), 1e-3f);
        ExpectVec(ToView(pos, view), 0, 0, 0, 1e-4f);
    }
}

TEST(Mat4View, ViewFromTargetRollTurnsTheImage)
{
    const Vec3 pos = {0, 0, 0};
    const Vec3 target = {0, 0, 10};
    const Vec3 above = {0, 1, 10};
    Mat4 view;
    Mat4ViewFromTarget(&view, &pos, &target, I3D_HALF_PI);
    const Vec3 v = ToView(above, view);
    // The point one unit above the target moves to the side of the image. The absolute value
    // leaves open which side.
    EXPECT_NEAR(std::fabs(v.x), 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
}

TEST(Mat4View, ViewFromTargetOffsetAddsAngles)
{
    const Vec3 pos = {0, 0, 0};
    const Vec3 target = {0, 0, 10};
    // A quarter turn added to the heading swings the view from +z to +x, so the point (10, 0, 0)
    // ends up straight ahead.
    const float headingAdd = I3D_HALF_PI;
    const float pitchAdd = 0.0f;
    Mat4 view;
    Mat4ViewFromTargetOffset(&view, &pos, &target, 1.0f, &headingAdd, &pitchAdd);
    const Vec3 onX = {10, 0, 0};
    ExpectVec(ToView(onX, view), 0, 0, 10, 1e-3f);
    Mat4 plain;
    Mat4ViewFromTarget(&plain, &pos, &target, 0.0f);
    // Null for both angles is accepted and must give the same matrix as the plain version without
    // roll.
    Mat4ViewFromTargetOffset(&view, &pos, &target, 1.0f, nullptr, nullptr);
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(view.m[i][j], plain.m[i][j], 1e-6f);
    }
}

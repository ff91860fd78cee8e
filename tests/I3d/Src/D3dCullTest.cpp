/*
 * These tests check the kernel's visibility and projection arithmetic on the CPU, with
 * D3dScreen.device null. They set the world, view, projection and far clip through the kernel's
 * setters, then ask for box visibility, clip codes, projected points and clip planes, which depend
 * on the matrices last set. That state is global, so the fixture sets it before each test and
 * returns it to identity and the default far clip afterwards.
 */
#include "D3dCull.h"
#include "D3dTransform.h"
#include "Dx8Kernel.h"
#include "Mat4View.h"

#include <gtest/gtest.h>

namespace
{

// Vectors are rows here, so a translation sits in the last row, m[3], as the matrix setter test
// uses it.
constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A camera at the origin looking down +z with a 90 degree square frustum from 1 to 1000.
class D3dCullTest : public ::testing::Test
{
  protected:
    IDirect3DDevice8* mSaved = nullptr;

    void SetUp() override
    {
        mSaved = D3dScreen.device;
        D3dScreen.device = nullptr;
        Mat4 proj;
        // The angle is pi / 2, so the half angle is 45 degrees and the side planes lie at x = -z,
        // x = z, y = -z and y = z. A point at z = 10 is inside while x and y stay within -10..10.
        Mat4Perspective(&proj, 1.5707963f, 1.0f, 1.0f, 1000.0f);
        D3dSetWorldMatrix(&kIdentity);
        D3dSetViewMatrix(&kIdentity);
        D3dSetProjMatrix(&proj);
        D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
    }
    void TearDown() override
    {
        D3dSetWorldMatrix(&kIdentity);
        D3dSetViewMatrix(&kIdentity);
        D3dSetProjMatrix(&kIdentity);
        D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
        D3dScreen.device = mSaved;
    }
};

// At z 9..11 the frustum reaches at most 11 to each side, so x from -30 to -20 is wholly out,
// while -30 to 0 crosses the edge and counts as visible. All three box functions must agree
// because the world matrix is the identity.
TEST_F(D3dCullTest, BoxVisibilityTable)
{
    struct Case
    {
        const char* name;
        Vec3 min, max;
        float farClip;
        int visible;
    } cases[] = {
        {"in front", {-1, -1, 9}, {1, 1, 11}, 200000.0f, 1},
        {"straddling the near plane", {-1, -1, -5}, {1, 1, 5}, 200000.0f, 1},
        {"wholly behind", {-1, -1, -9}, {1, 1, -5}, 200000.0f, 0},
        {"wholly left", {-30, -1, 9}, {-20, 1, 11}, 200000.0f, 0},
        {"wholly right", {20, -1, 9}, {30, 1, 11}, 200000.0f, 0},
        {"wholly above", {-1, 20, 9}, {1, 30, 11}, 200000.0f, 0},
        {"across the left edge", {-30, -1, 9}, {0, 1, 11}, 200000.0f, 1},
        {"beyond the far distance", {-1, -1, 300}, {1, 1, 310}, 200.0f, 0},
        {"reaching into the far distance", {-1, -1, 100}, {1, 1, 310}, 200.0f, 1},
    };
    for (const Case& c : cases)
    {
        D3dSetFarClip(c.farClip);
        float depth = -1.0f;
        EXPECT_EQ(D3dBoxVisible(&c.min, &c.max, &depth), c.visible) << c.name;
        BBox box = {c.min, c.max};
        EXPECT_EQ(D3dBBoxVisible(&box, nullptr), c.visible) << c.name;
        EXPECT_EQ(D3dWorldBBoxVisible(&box), c.visible) << c.name;
    }
}

TEST_F(D3dCullTest, VisibleBoxGivesTheMeanClipDepth)
{
    // The box runs from z = 9 to 11, so its mean is the depth at z = 10, about 9.009.
    Vec3 min = {-1, -1, 9}, max = {1, 1, 11};
    float depth = 0.0f;
    ASSERT_EQ(D3dBoxVisible(&min, &max, &depth), 1);
    // Clip z of the perspective is (z - 1) x 1000 / 999, linear in z.
    EXPECT_NEAR(depth, 9.0f * 1000.0f / 999.0f, 1e-3f);
}

// Behind the camera w is negative, and dividing by it would swap the sides: x = -20 with w = -10
// gives +2. The expected codes keep the side of the undivided x and y, and a point straight behind
// gets no side bit.
TEST_F(D3dCullTest, ClipCodesInFrontAndMirroredBehind)
{
    struct Case
    {
        Vec3 p;
        int code;
    } cases[] = {
        {{0, 0, 10}, 0},
        {{-20, 0, 10}, D3D_CLIP_LEFT},
        {{20, 0, 10}, D3D_CLIP_RIGHT},
        {{0, 20, 10}, D3D_CLIP_TOP},
        {{0, -20, 10}, D3D_CLIP_BOTTOM},
        {{-20, 20, 10}, D3D_CLIP_LEFT | D3D_CLIP_TOP},
        {{0, 0, -10}, D3D_CLIP_BEHIND},
        {{-20, 0, -10}, D3D_CLIP_BEHIND | D3D_CLIP_LEFT},
        {{20, 0, -10}, D3D_CLIP_BEHIND | D3D_CLIP_RIGHT},
        {{0, 20, -10}, D3D_CLIP_BEHIND | D3D_CLIP_TOP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3dClipCodeOf(&c.p, nullptr), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
    // The far test uses this distance rather than the projection's 1000: z = 100 has a clip depth
    // of about 99.1, which is past 50.
    D3dSetFarClip(50.0f);
    Vec3 far = {0, 0, 100};
    float z = 0.0f;
    EXPECT_EQ(D3dClipCodeOf(&far, &z), D3D_CLIP_FAR);
    EXPECT_GT(z, 50.0f);
}

TEST_F(D3dCullTest, ProjectPointDividesXYButNotZ)
{
    // Here w equals z = 10, so x is 5 / 10 and y is -2.5 / 10, while z stays the undivided clip
    // depth.
    Vec3 p = {5, -2.5f, 10}, out;
    D3dProjectPoint(&p, &out);
    EXPECT_NEAR(out.x, 0.5f, 1e-5f);
    EXPECT_NEAR(out.y, -0.25f, 1e-5f);
    EXPECT_NEAR(out.z, 9.0f * 1000.0f / 999.0f, 1e-3f);
}

TEST_F(D3dCullTest, ProductsFollowEveryMatrixSetter)
{
    Mat4 world = kIdentity;
    world.m[3][0] = 3.0f;
    world.m[3][2] = 4.0f;
    D3dSetWorldMatrix(&world);
    Mat4 view = kIdentity;
    view.m[3][1] = -2.0f;
    D3dSetViewMatrix(&view);
    Mat4 wv;
    D3dGetWorldViewMatrix(&wv);
    EXPECT_EQ(wv.m[3][0], 3.0f);
    EXPECT_EQ(wv.m[3][1], -2.0f);
    EXPECT_EQ(wv.m[3][2], 4.0f);
    EXPECT_EQ(D3dCurInvWorldMatrix.m[3][0], -3.0f);
    EXPECT_EQ(D3dCurInvWorldMatrix.m[3][2], -4.0f);
    // The world box test moves with the world matrix; the world-space test does not.
    BBox box = {{-1, -1, 5}, {1, 1, 7}};
    D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
    // The box lands at x -101..-99 and z 9..11, far outside the left plane. Without the world
    // matrix it stays at x -1..1 and z 5..7, and the view's shift of -2 in y keeps it in sight.
    world.m[3][0] = -100.0f;
    D3dSetWorldMatrix(&world);
    EXPECT_EQ(D3dBBoxVisible(&box, nullptr), 0);
    EXPECT_EQ(D3dWorldBBoxVisible(&box), 1);
    int changes = D3dProjChangeCount;
    // Setting the same matrix again still raises the count, and the source here is the kernel's
    // own current matrix.
    D3dSetProjMatrix(&D3dCurProjMatrix);
    EXPECT_EQ(D3dProjChangeCount, changes + 1);
}

TEST_F(D3dCullTest, ClipPlanesOfTheIdentityAreTheUnitCube)
{
    D3dSetProjMatrix(&kIdentity);
    // Each row is a, b, c, d of a plane facing inwards: the first gives x + 1, positive to the
    // right of x = -1. The origin gives 1 on all six.
    const float expected[D3D_NUM_CLIP_PLANES][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1},
                                                    {0, 1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
    for (int p = 0; p < D3D_NUM_CLIP_PLANES; ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(D3dClipPlanes[p][i], expected[p][i], 2e-3f) << "plane " << p << " element " << i;
}

} // namespace

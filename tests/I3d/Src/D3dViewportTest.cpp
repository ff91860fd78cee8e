/*
 * Checks how the viewport setters turn their arguments into the device's viewport, and how the
 * aspect globals and the 2D projection matrices follow from it. The matrices are tested after a
 * viewport call because they depend on its size.
 */
#include "D3dViewport.h"
#include "D3dRecordingDevice.h"
#include "Dx8Kernel.h"

namespace
{

class D3dViewportTest : public D3dRecordingTest
{
  protected:
    int mSavedWidth = 0, mSavedHeight = 0;
    void SetUp() override
    {
        // The base class runs first and is torn down last, so the screen size is saved and
        // restored while its set-up is in force.
        D3dRecordingTest::SetUp();
        mSavedWidth = D3dScreen.screenWidth;
        mSavedHeight = D3dScreen.screenHeight;
        D3dScreen.screenWidth = 640;
        D3dScreen.screenHeight = 480;
    }
    void TearDown() override
    {
        D3dScreen.screenWidth = mSavedWidth;
        D3dScreen.screenHeight = mSavedHeight;
        D3dRecordingTest::TearDown();
    }
};

TEST_F(D3dViewportTest, RelativeViewportIsAFractionOfTheScreen)
{
    ASSERT_EQ(D3dSetViewportRel(0.0f, 0.5f, 1.0f, 0.5f), 0);
    EXPECT_EQ(mDevice.viewport.X, 0u);
    EXPECT_EQ(mDevice.viewport.Y, 240u);
    EXPECT_EQ(mDevice.viewport.Width, 640u);
    EXPECT_EQ(mDevice.viewport.Height, 240u);
    EXPECT_EQ(mDevice.viewport.MinZ, 0.0f);
    EXPECT_EQ(mDevice.viewport.MaxZ, 1.0f);
    EXPECT_FLOAT_EQ(D3dAspect, 640.0f / 240.0f);
    EXPECT_FLOAT_EQ(D3dInvAspect, 240.0f / 640.0f);
    // 0.333 of 640 is 213.12, and the fraction is cut off for both position and width.
    D3dSetViewportRel(0.333f, 0.0f, 0.333f, 1.0f);
    EXPECT_EQ(mDevice.viewport.X, 213u);
    EXPECT_EQ(mDevice.viewport.Width, 213u);
}

// A height of 0 would divide by zero, so the aspect keeps 640/480 while the inverse becomes 0/640.
// A negative side is refused and leaves the device's last viewport alone.
TEST_F(D3dViewportTest, EmptySideKeepsThePreviousAspect)
{
    D3dSetViewport(0, 0, 640, 480);
    D3dSetViewport(0, 0, 640, 0);
    EXPECT_FLOAT_EQ(D3dAspect, 640.0f / 480.0f);
    EXPECT_FLOAT_EQ(D3dInvAspect, 0.0f);
    D3dSetViewport(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(D3dAspect, 640.0f / 480.0f);
    EXPECT_EQ(mDevice.viewport.Height, 0u);
    EXPECT_EQ(D3dSetViewport(0, 0, -4, 10), -1);
    EXPECT_EQ(mDevice.viewport.Width, 0u);
}

TEST_F(D3dViewportTest, DepthRangeKeepsTheRectangle)
{
    D3dSetViewport(10, 20, 300, 200);
    D3dSetDepthRange(0.25f, 0.5f);
    EXPECT_EQ(mDevice.viewport.X, 10u);
    EXPECT_EQ(mDevice.viewport.Height, 200u);
    EXPECT_EQ(mDevice.viewport.MinZ, 0.25f);
    EXPECT_EQ(mDevice.viewport.MaxZ, 0.5f);
    // Setting a rectangle also puts the depth range back to 0..1, so D3dSetDepthRange has to come
    // after it.
    D3dSetViewport(10, 20, 300, 200);
    EXPECT_EQ(mDevice.viewport.MaxZ, 1.0f);
}

TEST_F(D3dViewportTest, TwoDimensionalProjections)
{
    D3dSetViewport(0, 0, 800, 400);
    Mat4 m;
    // At 800 by 400 the aspect is 2, so x runs from 0 to 2 and y from 0 to 1 upwards, mapped to
    // -1..1.
    Mat4OrthoAspect(&m);
    Vec3 corner = {2.0f, 1.0f, 0.0f}, out;
    Mat4TransformPoint(&corner, &m, &out);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
    Vec3 origin = {0, 0, 0};
    Mat4TransformPoint(&origin, &m, &out);
    EXPECT_FLOAT_EQ(out.x, -1.0f);
    EXPECT_FLOAT_EQ(out.y, -1.0f);
    Mat4AspectScale(&m);
    EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
    // The pixel matrix has y pointing down: the bottom right pixel corner lands on (1, -1).
    Vec3 pixel = {800, 400, 0};
    Mat4TransformPoint(&pixel, D3dGetPixelOrthoMatrix(&m), &out);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, -1.0f);
}

} // namespace

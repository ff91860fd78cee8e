// Model instances drawn on the engine's device: the distance and view culls, the texture choice and the
// shared buffer's size.
#include "D3dMaterial.h"
#include "D3dReadBack.h"
#include "D3dTexture.h"
#include "FontTestSupport.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "ModelSetFixture.h"

namespace
{
using namespace modeltest;
using fonttest::FontTest;
using fonttest::kScreenH;
using fonttest::kScreenW;

constexpr float kNear = 1.0f;
constexpr float kFar = 1000.0f;
constexpr uint32_t kClearArgb = 0xFF000000u;

class ModelRenderTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteText("Head.xsf", kSkeleton);
        WriteText("Head.xmf", Mesh());
        WriteText("Up.xaf", HeadTurn(kHalfTurn / 2));
        WriteText("Down.xaf", HeadTurn(-kHalfTurn / 2));
        WriteText("Head.xrf", kMaterial);
        WriteText("Head.ini", SetIni("Head.xsf"));
        ASSERT_EQ(ModelSetStartup(kModelSharedVertices), 0);
        mSet = ModelSetLoad(Path("Head.ini").c_str(), nullptr);
        ASSERT_NE(mSet, nullptr);
        ASSERT_NE(mSet->GetIndexBuffer(), nullptr);
        mInstance.Create(mSet);
    }

    void TearDown() override
    {
        mInstance.Destroy();
        if (mSet)
            mSet->Release();
        ModelSetShutdown();
        ModelSetSetAnimDistanceScale(1.0f);
        FontTest::TearDown();
    }

    void WriteText(const std::string& name, const std::string& text)
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    // A narrow view from distance along +z onto the quad, which faces +z; the instance at the origin.
    void Look(float distance, float awayX = 0)
    {
        Mat4 world, view, proj;
        memset(&world, 0, sizeof world);
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1;
        const Vec3 eye = {1.5f, 1.5f, distance}, at = {1.5f + awayX, 1.5f, 0.5f}, up = {0, 1, 0};
        Mat4LookAt(&view, &eye, &at, &up);
        Mat4Perspective(&proj, 0.04f, (float)kScreenH / kScreenW, kNear, kFar);
        D3dSetWorldMatrix(&world);
        D3dSetViewMatrix(&view);
        D3dSetProjMatrix(&proj);
    }

    // The centre pixel after drawing the instance over black with full ambient light.
    uint32_t DrawCentre()
    {
        EXPECT_EQ(D3dBeginScene(), 0);
        D3dSetViewport(0, 0, kScreenW, kScreenH);
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        D3dSetZEnable(1);
        D3dSetAmbient3f(1, 1, 1);
        mInstance.Render();
        D3dEndScene();
        return D3dReadPixel(kScreenW / 2, kScreenH / 2) | 0xFF000000u;
    }

    ModelSet* mSet = nullptr;
    ModelInstance mInstance;
};

// The origin's clip depth against farCullAnim (50 in the set) times the distance scale.
TEST_F(ModelRenderTest, InstancesBeyondTheAnimationDistanceAreNotDrawn)
{
    const struct
    {
        float distance;
        float scale;
        int animate;
    } cases[] = {{49, 1, 1}, {54, 1, 0}, {54, 2, 1}, {30, 0.5f, 0}};
    for (const auto& c : cases)
    {
        ModelSetSetAnimDistanceScale(c.scale);
        Look(c.distance);
        uint32_t centre = DrawCentre();
        EXPECT_EQ(mInstance.mVisible, 1) << c.distance;
        EXPECT_EQ(mInstance.mAnimate, c.animate) << c.distance << " at " << c.scale;
        EXPECT_EQ(centre != kClearArgb, c.animate == 1) << std::hex << centre;
    }
}

TEST_F(ModelRenderTest, AnInstanceOutOfViewKeepsItsAnimateValue)
{
    Look(54);
    DrawCentre();
    ASSERT_EQ(mInstance.mAnimate, 0);
    Look(10, 200);
    DrawCentre();
    EXPECT_EQ(mInstance.mVisible, 0);
    EXPECT_EQ(mInstance.mAnimate, 0) << "kept from the last visible frame";
}

// The map that failed to load is no texture: the lit diffuse colour (white under full ambient) is drawn.
// An override draws its texture, and texture 0 is a texture like any other.
TEST_F(ModelRenderTest, TheOverrideTextureOrTheLitColourIsDrawn)
{
    int red = D3dTexCreate(1, 1, I3D_TEX_A8R8G8B8, 1, "Red", 0);
    ASSERT_EQ(red, 0) << "the fresh table's first entry";
    void* pixels = nullptr;
    int w, h, pitch, format;
    ASSERT_EQ(D3dTextureLock(red, 0, &pixels, &w, &h, &pitch, &format), 0);
    *static_cast<uint32_t*>(pixels) = 0xFFFF0000u;
    D3dTextureUnlock(red, 0);
    Look(20);
    mInstance.mTextureOverride = -1;
    EXPECT_EQ(DrawCentre() & 0xFFFFFF, 0xFFFFFFu);
    mInstance.mTextureOverride = red;
    EXPECT_EQ(DrawCentre() & 0xFFFFFF, 0xFF0000u) << "texture " << red;
    I3dTexRelease(red);
}

// The instance's alpha (a jersey-textured rider on a fading screen) shows over black also with the
// materials' own alphas kept off the device, as the game keeps them: white at alpha 0.75 is as grey as with
// the materials' alphas taken.
TEST_F(ModelRenderTest, TheInstancesAlphaShowsWithTheMaterialAlphasKept)
{
    int white = D3dTexCreate(1, 1, I3D_TEX_A8R8G8B8, 1, "White", 0);
    ASSERT_GE(white, 0);
    void* pixels = nullptr;
    int w, h, pitch, format;
    ASSERT_EQ(D3dTextureLock(white, 0, &pixels, &w, &h, &pitch, &format), 0);
    *static_cast<uint32_t*>(pixels) = 0xFFFFFFFFu;
    D3dTextureUnlock(white, 0);
    Look(20);
    mInstance.mTextureOverride = white;
    int faded[2] = {};
    for (int keep : {0, 1})
    {
        D3dMaterialKeepAlpha = keep;
        mInstance.mAlpha = 0.75f;
        faded[keep] = (int)(DrawCentre() & 0xff);
        EXPECT_LT(faded[keep], 245) << "keep " << keep;
        EXPECT_GT(faded[keep], 150) << "keep " << keep;
        mInstance.mAlpha = 1.0f;
        EXPECT_EQ(DrawCentre() & 0xFFFFFF, 0xFFFFFFu) << "keep " << keep;
    }
    EXPECT_NEAR(faded[1], faded[0], 2);
    D3dMaterialKeepAlpha = 0;
    mInstance.mTextureOverride = -1;
    I3dTexRelease(white);
}

TEST_F(ModelRenderTest, ASetLargerThanTheSharedBufferIsLoggedOnceAndNotDrawn)
{
    ModelSetShutdown();
    ASSERT_EQ(ModelSetStartup(4), 0);
    Look(20);
    EXPECT_EQ(DrawCentre(), kClearArgb);
    EXPECT_EQ(DrawCentre(), kClearArgb);
    std::string log = Log();
    size_t first = log.find("shared vertices");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("shared vertices", first + 1), std::string::npos) << "logged once";
    EXPECT_EQ(mSet->mOversizeLogged, 1);
}
} // namespace

// A dust spray and a traffic cone drawn on the engine's device and read back: the spray's
// sprites light the frame where the spray stands and the cone shows where its entity puts it. The
// frames are saved as PNG files in the build folder for a person to look at.
#include "FrameCapture.h"
#include "ParticleSpray.h"
#include "SceneryScene.h"
#include "StaticObject.h"

#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "I3dSpriteBatch.h"
#include "Mat4View.h"
#include "SlLog.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Draws two effects on a bare device, without the game, and judges the frame by the mean colours
// of rectangles. SetUp opens the device and registers the classes, and Make hangs an entity under
// the shared root. The test then fills in its fields and calls Start. Frame draws the root's
// children and reads the result into mPixels, which SavePng writes out and Mean averages, so Mean
// has to come after Frame.
constexpr int kW = 640;
constexpr int kH = 480;

struct Rgb
{
    int r, g, b;
};

class EffectsDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TB_REQUIRE(Win32HasDisplay(), "the effect frames need a display (run under xvfb-run)");
        SlLogSetMask(0);
        mHwnd = scenery::OpenDevice(kW, kH);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_NE(D3dScreen.device, nullptr);
        ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
        I3dSpriteBatchSetCulling(0);
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        // Set once the class list exists, so that TearDown does not destroy a list that was not
        // created.
        mReady = 1;
        const std::string data = std::string(TB_BUILT_DATA) + "/";
        ASSERT_EQ(EntNull::Register(data.c_str()), 0);
        ASSERT_EQ(ParticleSpray::Register(data.c_str()), 0);
        ASSERT_EQ(StaticObject::Register(data.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
    }

    void TearDown() override
    {
        // The entities go before the list of their classes, and the device is closed last.
        if (mRoot)
            EntFreeNode(mRoot);
        if (mReady)
            EntClassListDestroy();
        I3dSpriteBatchDestroy();
        scenery::CloseDevice(mHwnd);
    }

    template <class T> T* Make()
    {
        // The node belongs to the tree under mRoot and is freed with it, so the test must not
        // delete the returned object. A failed creation gives null.
        Ent* e = EntCreate(T::kClassName, mRoot, 0, nullptr, nullptr);
        return e ? static_cast<T*>(e->object) : nullptr;
    }

    // Looking down +z from (0, 2, 0).
    void Frame(const char* png)
    {
        Mat4 view, proj;
        // The eye and its target are both at height 2, so the view is level: a point at that
        // height falls on the middle row, and one at x = 0 on the middle column.
        const Vec3 eye = {0, 2, 0}, target = {0, 2, 10}, up = {0, 1, 0};
        D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
        D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, (float)kH / kW, 0.1f, 500.0f));
        D3dSetCameraPos(&eye);
        ASSERT_EQ(D3dBeginScene(), 0);
        D3dSetViewportRel(0, 0, 1, 1);
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        // No lights: the models show in the ambient light alone.
        D3dSetLighting(1);
        D3dSetAmbient3f(1.0f, 1.0f, 1.0f);
        // Goes through the direct children alone; an entity hung below one of them would not be
        // drawn by this loop.
        for (Ent* e = mRoot->firstChild; e; e = e->next)
            if (e->object)
                static_cast<Obj3Base*>(e->object)->Render();
        // The sprite batch is drawn once, after the loop and inside the scene, so that the sprites
        // the entities put into it are in the frame that is read back.
        I3dSpriteBatchDraw();
        ASSERT_EQ(D3dEndScene(), 0);
        ReadBack();
        SavePng(png);
    }

    void ReadBack() { ASSERT_EQ(FrameCaptureRead(kW, kH, &mPixels), 0); }

    void SavePng(const char* name)
    {
        std::string path = std::string(TB_PNG_FOLDER) + "/" + name;
        EXPECT_EQ(FrameCaptureSavePng(path, kW, kH, mPixels), 0) << path;
    }

    // The mean colour of a rectangle of the frame.
    Rgb Mean(int x0, int y0, int x1, int y1) const
    {
        // The rectangle must lie inside the frame and hold at least one pixel, because n is the
        // divisor. A sum over the whole frame is at most 640 * 480 * 255 = 78336000, which fits a
        // long.
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
            {
                uint32_t c = mPixels[(size_t)y * kW + x];
                r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF;
            }
        return {(int)(r / n), (int)(g / n), (int)(b / n)};
    }

    HWND mHwnd = nullptr;
    int mReady = 0;
    Ent* mRoot = nullptr;
    std::vector<uint32_t> mPixels;
};

TEST_F(EffectsDrawTest, ADustSprayLightsTheFrameWhereItStands)
{
    ParticleSpray* dust = Make<ParticleSpray>();
    ASSERT_NE(dust, nullptr);
    dust->mMaxParticles = 200;
    // At 100 particles a second, the one second run below makes about 100. None reaches its life
    // of 2 seconds and the limit of 200 is not met, so the demand for more than 50 has room.
    dust->mRate = 100.0f;
    // Equal minimum and maximum values, and a colour variation of zero, take the chance out of
    // life, size, speed and colour.
    dust->mLifeMin = dust->mLifeMax = 2.0f;
    dust->mSizeInitial = dust->mSizeFinal = 0.4f;
    dust->mSpeedMin = dust->mSpeedMax = 0.5f;
    dust->mTheta = 1.0f;
    dust->mColorInitial = dust->mColorFinal = {0.8f, 0.6f, 0.3f, 1.0f};
    dust->mColorVar = {0, 0, 0, 0};
    snprintf(dust->mTextureFile, sizeof(dust->mTextureFile), "%s", "ParticleTwinkle");
    const Vec3 at = {-2.0f, 1.5f, 10.0f};
    dust->SetPos(&at);
    dust->Start();
    for (int i = 0; i < 60; ++i)
        dust->Update(1.0f / 60.0f, 0);
    ASSERT_GT(dust->mPool->ActiveCount(), 50);

    StaticObject* cone = Make<StaticObject>();
    ASSERT_NE(cone, nullptr);
    // The model, place and scale are set before Start, after which the model must be there.
    cone->SetModelFile("Models\\TrafficCone.md3");
    cone->mPos = {2.0f, 0.0f, 6.0f};
    cone->mHeight = 1.2f;
    cone->mScale = 2.0f;
    cone->Start();
    ASSERT_NE(cone->mModel, nullptr) << "the sample cone model loads";

    Frame("EffectsFrameDustAndCone.png");
    // The spray is left of the centre, the cone right of it and below the eye line.
    Rgb spray = Mean(200, 200, 300, 260);
    // An empty corner gives the background as it was really drawn, so the limits below are
    // differences and not fixed colours.
    Rgb clear = Mean(20, 20, 80, 80);
    // The cone is 2 across at depth 6, a third off the axis, and the spray 2 across at depth 10, a
    // fifth; so this rectangle lies further from the middle column 320 than the spray's.
    Rgb right = Mean(430, 210, 500, 290);
    EXPECT_GT(spray.r, clear.r + 20) << "dust sprites at the spray";
    // The dust is 0.8 red and 0.3 blue, so red must lead even where the sprites are faint.
    EXPECT_GT(spray.r, spray.b) << "in the dust's colour";
    EXPECT_GT(right.r + right.g + right.b, clear.r + clear.g + clear.b + 15)
        << "the cone where its entity is";
}
} // namespace

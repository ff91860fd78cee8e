// The shadow-map builder: the texel each read-back pixel gives, the probe view from the ground toward the
// sun, the sky classes hidden for the bake, and the finished map written under its fixed name in the
// program's folder.
#include "ShadowBuilder.h"

#include "CloudDome.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "I3dImage.h"
#include "ProgramFolderLock.h"
#include "SkyDome.h"
#include "SlLog.h"
#include "Sun.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The whole 32-bit value is compared, alpha included: 0xffff00fe misses by one step of blue and
// 0x00ff00ff by its alpha alone, and both give a dark texel.
TEST(ShadowBuilderTexelTest, OnlyTheMagentaSkyLeavesATexelLit)
{
    struct Case
    {
        uint32_t pixel;
        unsigned char texel;
    };
    const Case cases[] = {{0xffff00ff, kShadowLit},
                          {0xff000000, kShadowDark},
                          {0xffff00fe, kShadowDark},
                          {0x00ff00ff, kShadowDark}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadowBuilder::TexelFor(c.pixel), c.texel) << std::hex << c.pixel;
}

class ShadowBuilderTest : public ::testing::Test
{
  protected:
    // The lock comes first because the map has one fixed name in a folder that other test programs
    // may use too. A map left by an earlier run is removed, so that finding the file later proves
    // this test wrote it.
    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(mLock.Acquire(), 0);
        mPath = mLock.Folder() + kShadowMapFile;
        unlink(mPath.c_str());
        // The class flags are static data that outlives each test, and a bake clears bits in them,
        // so they are saved here and put back in TearDown.
        mSaved[0] = SkyDome::Info().flags;
        mSaved[1] = CloudDome::Info().flags;
        mSaved[2] = Sun::Info().flags;
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(ShadowBuilder::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        Ent* e = EntCreate("ShadowBuilder", mRoot, 0, nullptr, nullptr);
        mBuilder = static_cast<ShadowBuilder*>(e->object);
    }
    // The tree goes first, while its classes are still listed. A builder destroyed in mid-bake
    // writes its map, so the file is removed after the tree is freed and before the lock is given
    // up.
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
        SkyDome::Info().flags = mSaved[0];
        CloudDome::Info().flags = mSaved[1];
        Sun::Info().flags = mSaved[2];
        unlink(mPath.c_str());
        mLock.Release();
    }
    ProgramFolderLock mLock;
    std::string mPath;
    uint32_t mSaved[3] = {};
    Ent* mRoot = nullptr;
    ShadowBuilder* mBuilder = nullptr;
};

TEST_F(ShadowBuilderTest, ABakeHidesTheSkyLooksTowardTheSunAndWritesItsMapWhenDone)
{
    // With all eight low bits set beforehand, a bit that reads 0 after StartBake was cleared by
    // it, and the update bit can be seen to survive.
    SkyDome::Info().flags = CloudDome::Info().flags = Sun::Info().flags = 0xff;
    mBuilder->StartBake();
    ASSERT_TRUE(mBuilder->IsRunning());
    EXPECT_EQ(SkyDome::Info().flags & ENT_CLASS_RENDER, 0u);
    EXPECT_EQ(CloudDome::Info().flags & ENT_CLASS_RENDER, 0u);
    EXPECT_EQ(Sun::Info().flags & (ENT_CLASS_RENDER | 16u), 0u);
    EXPECT_EQ(SkyDome::Info().flags & ENT_CLASS_UPDATE, (uint32_t)ENT_CLASS_UPDATE);
    EXPECT_EQ(mBuilder->mSun.y, kShadowSunFallback) << "no entity named Sun";

    // A small corner of the map stands for the whole: 4 x 2 texels.
    mBuilder->mBake.mWidth = 4;
    mBuilder->mBake.mHeight = 2;
    mBuilder->mBake.mColumn = 3;
    View view = {};
    ASSERT_EQ(mBuilder->GetView(&view), 1);
    EXPECT_FLOAT_EQ(view.position.x, 1.5f);
    EXPECT_FLOAT_EQ(view.position.y, kShadowEyeLift) << "no terrain: the ground at 0";
    EXPECT_FLOAT_EQ(view.fov, kShadowFov);
    // Back to the first column, as the loop below counts on eight steps; from column 3 the 4 x 2
    // bake would end after five.
    mBuilder->mBake.mColumn = 0;

    const uint32_t pixels[8] = {kShadowSkyPixel, 0xff202020, kShadowSkyPixel, kShadowSkyPixel,
                                0xff000000,      0xff000000, kShadowSkyPixel, 0xff101010};
    for (int i = 0; i < 8; ++i)
    {
        // Checked ahead of each step, the eighth included, so the file may appear only once the
        // last texel is in.
        ASSERT_FALSE(access(mPath.c_str(), F_OK) == 0) << "written before the last texel, at " << i;
        mBuilder->BakeStep(pixels[i]);
    }
    EXPECT_FALSE(mBuilder->IsRunning());
    EXPECT_EQ(mBuilder->Image(), nullptr);
    I3dImage* map = I3dImageLoadTga(mPath.c_str(), nullptr);
    ASSERT_NE(map, nullptr) << mPath;
    EXPECT_EQ(map->width, kShadowMapSize);
    // The pixels fill the map row by row: pixel 6 lands in row 1, column 2, and is lit. Rows are
    // pitch pixels apart in the loaded image, which has the full map size and not the bake's 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(map->pixels[(i / 4) * map->pitch + i % 4], ShadowBuilder::TexelFor(pixels[i])) << i;
    EXPECT_EQ(map->pixels[5 * map->pitch + 5], kShadowLit) << "texels not baked stay lit";
    I3dImageFree(map);
}

TEST_F(ShadowBuilderTest, AnIdleBuilderTakesNoStepAndDestroyingABakeWritesWhatItHas)
{
    // No bake has been started, so the step and the update must leave the builder idle.
    mBuilder->BakeStep(0);
    mBuilder->Update(0.016f, 16);
    EXPECT_FALSE(mBuilder->IsRunning());
    EXPECT_EQ(mBuilder->Render(), 1);
    mBuilder->StartBake();
    mBuilder->BakeStep(0);
    EXPECT_EQ(mBuilder->mBake.mColumn, 1);
    // One texel of a full-size bake is done here, so the file can come only from the destroy
    // message and not from a finished bake.
    EntSend(mBuilder->mNode, EntMsg::Destroy);
    EXPECT_EQ(access(mPath.c_str(), F_OK), 0);
}
} // namespace

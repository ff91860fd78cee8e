// The "Particles" node flushes the sprite batch at its place in the render walk, unless its class's render
// bit is cleared.
#include "Particles.h"

#include "../../I3d/Src/BufferFakeDevice.h"
#include "D3dTransform.h"
#include "EntMsg.h"
#include "I3dSpriteBatch.h"

namespace
{

// The class flags and the sprite batch are shared by the whole program, so each test saves the
// flags and builds its own batch. The batch is created after the base class has set up the fake
// device and destroyed before that is torn down.
class ParticlesRenderTest : public BufferFakeTest
{
  protected:
    uint32_t mSavedFlags = 0;
    int mGroup = -1;

    void SetUp() override
    {
        BufferFakeTest::SetUp();
        mSavedFlags = Particles::Info().flags;
        ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
        // No camera is set up here, so culling is off and the test sprite is sure to be accepted.
        I3dSpriteBatchSetCulling(0);
        mGroup = I3dSpriteBatchAddGroup(10, nullptr, nullptr);
        ASSERT_GE(mGroup, 0);
    }
    void TearDown() override
    {
        Particles::Info().flags = mSavedFlags;
        I3dSpriteBatchDestroy();
        BufferFakeTest::TearDown();
    }

    void AddSprite()
    {
        const Vec3 centre = {0.0f, 0.0f, 5.0f};
        ASSERT_EQ(I3dSpriteBatchAdd(mGroup, &centre, 1.0f, 0xFFFFFFFF), 0);
    }
};

// Both renders answer 1, whether or not they draw. One sprite is added and must survive the
// refused render to be drawn by the next, as two triangles.
TEST_F(ParticlesRenderTest, RenderDrawsTheBatchOnlyWithTheClassRenderBit)
{
    Particles particles;
    AddSprite();
    Particles::Info().flags = mSavedFlags & ~ENT_CLASS_RENDER;
    EXPECT_EQ(particles.HandleMsg(EntMsg::Render, 0, nullptr, nullptr), 1);
    EXPECT_EQ(mDevice.Count(FAKE_DRAW_INDEXED), 0);
    EXPECT_EQ(I3dSprites.accepted, 1) << "the frame's sprites wait";

    Particles::Info().flags = mSavedFlags | ENT_CLASS_RENDER;
    EXPECT_EQ(particles.HandleMsg(EntMsg::Render, 0, nullptr, nullptr), 1);
    ASSERT_EQ(mDevice.Count(FAKE_DRAW_INDEXED), 1);
    EXPECT_EQ(mDevice.Last(FAKE_DRAW_INDEXED)->e, 2u);
    EXPECT_EQ(I3dSprites.accepted, 0) << "a new frame began";
}

} // namespace

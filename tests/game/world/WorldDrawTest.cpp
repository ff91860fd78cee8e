/*
 * Renders frames on a real Direct3D device in a 96 x 64 window and judges them by reading back
 * single pixels. The base fixture opens the window and device, registers the entity classes,
 * builds the world's skeleton and gives the first viewport a camera; that order matters, since
 * entities are created by class name. A test then adds entities, sets switches on the world and
 * calls Frame, which clears the targets and lets the world render between the scene's begin and
 * end. The sprite fixture adds a sprite batch, which its entities fill during the render. The
 * physics test runs a scene of its own and sets the camera matrices itself.
 */
#include "../core/WorldProbe.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dIndexBuffer.h"
#include "D3dReadBack.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "EntDebugDraw.h"
#include "EntWalk.h"
#include "I3dShapes.h"
#include "I3dSpriteBatch.h"
#include "KernelDevice.h"
#include "Mat4View.h"
#include "Particles.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "TestRequire.h"
#include "TestWindow.h"
#include "TrackZone.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kScreenW = 96;
constexpr int kScreenH = 64;
constexpr uint32_t kWhite = 0xffffffff;

// With world, view and projection all identity, vertex coordinates are clip coordinates, so a
// rectangle from -1 to 1 covers the screen whatever the camera does. The depth test stays off
// afterwards: a caller that needs it must switch it on again.
void ScreenStates(uint32_t argb)
{
    EntDebugStates(&kMat4Identity, argb);
    D3dSetViewMatrix(&kMat4Identity);
    D3dSetProjMatrix(&kMat4Identity);
    D3dSetZEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
}

// The camera: a look-at view from its position to (0, 0, 0).
class DrawCamera : public EntClassOf<DrawCamera, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "DrawCamera";
    static constexpr int kPropertyCount = 0;
    static void DeclareProperties(VarDb*) {}

    // The view is built from mPos on each call, so a SetPos message takes effect in the next
    // frame. The camera must not stand straight above or below the origin, where the line of sight
    // would be parallel to the up vector.
    int GetView(View* view) override
    {
        Vec3 target = {0, 0, 0}, up = {0, 1, 0};
        Mat4LookAt(&view->view, &mPos, &target, &up);
        view->position = mPos;
        view->perspective = 1;
        view->fov = 1.0f;
        return 1;
    }
};

// Covers the screen in white when drawn; its shadow volume is the left half of the screen.
class ShadowCaster : public EntClassOf<ShadowCaster, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ShadowCaster";
    static constexpr int kPropertyCount = 0;
    static void DeclareProperties(VarDb*) {}

    int Render() override
    {
        ScreenStates(kWhite);
        D3dDrawRect(-1, -1, 1, 1, 0.5f);
        // ScreenStates switched the depth test off; entities drawn later in the frame need it
        // back.
        D3dSetZEnable(1);
        return 1;
    }
    int RenderShadow() override
    {
        // Only matrices and culling are set here. The stencil and colour states stay as the shadow
        // pass left them, which is what lets this rectangle mark pixels instead of painting them.
        D3dSetWorldMatrix(&kMat4Identity);
        D3dSetViewMatrix(&kMat4Identity);
        D3dSetProjMatrix(&kMat4Identity);
        D3dSetCullMode(D3DCULL_NONE);
        D3dDrawRect(-1, -1, 0, 1, 0.5f);
        return 1;
    }
};

// One particle sprite of its own colour at its position, added to the frame's batch when rendered.
class SpriteBall : public EntClassOf<SpriteBall, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "SpriteBall";
    static constexpr int kPropertyCount = 0;
    static void DeclareProperties(VarDb*) {}

    // The batch gets this callback through I3dSpriteBatchAddGroup. Plain diffuse colour lets the
    // test compare a pixel with mColour exactly.
    static int States(void*)
    {
        kerneldevice::PlainDiffuseStates(D3DCULL_NONE);
        return 0;
    }

    int Render() override
    {
        // Nothing is drawn at this point: the sprite waits in the batch until it is flushed.
        I3dSpriteBatchAdd(mGroup, &mPos, mSize, mColour);
        return 1;
    }

    // Has to be set to a group of the batch before the first frame, because Render passes it on
    // unchecked.
    int mGroup = -1;
    float mSize = 4.0f;
    uint32_t mColour = 0xffff8000;
};

// Takes bits 8 to 15 of an ARGB colour: 0xffff8000 gives 0x80, which is 128.
int Green(uint32_t c)
{
    return (int)((c >> 8) & 0xff);
}
int Red(uint32_t c)
{
    return (int)((c >> 16) & 0xff);
}

// The world manager's render on a real device: one viewport seen by a camera entity.
class WorldDrawTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("WorldDrawTest", "world", kScreenW, kScreenH);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_EQ(kerneldevice::Open(mHwnd, kScreenW, kScreenH), 0);
        ASSERT_EQ(I3dShapesCreate(), 0);
        ASSERT_EQ(DrawCamera::Register(nullptr), 0);
        ASSERT_EQ(ShadowCaster::Register(nullptr), 0);
        ASSERT_EQ(TrackZone::Register(nullptr), 0);
        ASSERT_EQ(Particles::Register(nullptr), 0);
        ASSERT_EQ(SpriteBall::Register(nullptr), 0);
        mWorld.BuildSkeleton(mWorldNode);
        Ent* camera = EntCreate("DrawCamera", mWorldNode, 0, nullptr, nullptr);
        ASSERT_NE(camera, nullptr);
        mCamera = camera;
        // Above and behind the origin, so the middle of the screen shows whatever stands at (0, 0,
        // 0).
        Vec3 eye = {0, 40, -60};
        EntSend(camera, EntMsg::SetPos, 0, &eye);
        mWorld.SetWindowEntity(0, static_cast<Obj3Base*>(camera->object));
        mWorld.Unpause();
        mWorld.Enable();
        // A failed ASSERT returns from SetUp, so this is reached only when the steps above passed.
        // TearDown reads it to decide whether to release the shapes.
        mReady = 1;
    }

    void TearDown() override
    {
        // The shapes go before the device is closed.
        if (mReady)
            I3dShapesRelease();
        kerneldevice::Close(mHwnd);
        WorldFixture::TearDown();
    }

    // One frame of the world on black.
    void Frame()
    {
        D3dSetClearColor(0, 0, 0);
        D3dSetClearZ(1);
        // The shadow marks live in the stencil buffer, so marks from the last frame would darken
        // this one if it were not cleared.
        D3dSetClearStencil(0);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        // A failure here leaves Frame but not the test that called it.
        ASSERT_EQ(D3dBeginScene(), 0);
        mWorld.Render();
        D3dEndScene();
    }

    HWND mHwnd = nullptr;
    int mReady = 0;
    Ent* mCamera = nullptr;
};

TEST_F(WorldDrawTest, TheShadowPassDarkensWhatTheVolumesMarkOnlyWhileSwitchedOn)
{
    ASSERT_NE(EntCreate("ShadowCaster", mWorldNode, 0, nullptr, nullptr), nullptr);
    // The samples are at x = 24 and x = 72, the middles of the two halves; the volume covers
    // columns 0 to 47.
    const int left = kScreenW / 4, right = 3 * kScreenW / 4, y = kScreenH / 2;

    mWorld.drawShadows = 0;
    Frame();
    // White on both sides with shadows off shows that any darkening below comes from the shadow
    // pass.
    EXPECT_EQ(D3dReadPixel(left, y) & 0xffffff, 0xffffffu);
    EXPECT_EQ(D3dReadPixel(right, y) & 0xffffff, 0xffffffu);

    mWorld.drawShadows = 1;
    Frame();
    uint32_t shadowed = D3dReadPixel(left, y);
    // The expected red is 208, with 3 either way for rounding in the blend.
    EXPECT_NEAR(Red(shadowed), 255 - 47, 3) << std::hex << shadowed;
    EXPECT_EQ(D3dReadPixel(right, y) & 0xffffff, 0xffffffu);
}

class WorldSpriteDrawTest : public WorldDrawTest
{
  protected:
    void SetUp() override
    {
        WorldDrawTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one must stop
        // by itself.
        if (HasFatalFailure())
            return;
        ASSERT_NE(EntFindName(mWorldNode, "Particles"), nullptr) << "the node that flushes the sprites";
        ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
        I3dSpriteBatchSetCulling(0);
    }
    void TearDown() override
    {
        // The batch is destroyed while the device is still open; the base TearDown closes it.
        I3dSpriteBatchDestroy();
        WorldDrawTest::TearDown();
    }
};

// Two players look at the same particle from a quarter turn apart. A sprite facing the other player's
// camera would be seen edge on and leave no pixel; each half shows it square, facing its own camera.
TEST_F(WorldSpriteDrawTest, EachSplitViewportSeesTheParticlesFaceItsOwnCamera)
{
    Ent* ball = EntCreate("SpriteBall", EntFindName(mWorldNode, "Middle"), 0, nullptr, nullptr);
    ASSERT_NE(ball, nullptr);
    SpriteBall* sprite = static_cast<SpriteBall*>(ball->object);
    sprite->mGroup = I3dSpriteBatchAddGroup(4, SpriteBall::States, nullptr);
    ASSERT_GE(sprite->mGroup, 0);
    Ent* second = EntCreate("DrawCamera", mWorldNode, 0, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    // The cameras look along (1, 0, 1) and (-1, 0, 1), which are at right angles. Both stand about
    // 14.1 units from the origin, so the sprite has the same size in both halves.
    Vec3 left = {-10, 0, -10}, right = {10, 0, -10};
    EntSend(mCamera, EntMsg::SetPos, 0, &left);
    EntSend(second, EntMsg::SetPos, 0, &right);
    mWorld.mNumViewports = 2;
    ASSERT_EQ(mWorld.SetWindowEntity(1, static_cast<Obj3Base*>(second->object)), 0);

    // The sprite's half width is about 8 pixels in each 96 x 32 half.
    const int cx = kScreenW / 2, half = kScreenH / 2;
    // The second frame shows that nothing the batch kept from the first disturbs it.
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        for (int v = 0; v < 2; ++v)
        {
            // The middle rows of the two halves: 16 for the upper and 48 for the lower.
            const int cy = v * half + half / 2;
            // Offsets of 6 pixels stay inside the half width of about 8, and the check at 12 below
            // falls outside it. A sprite turned away from the camera would be too narrow to reach
            // 6.
            for (int dx : {-6, 0, 6})
                EXPECT_EQ(D3dReadPixel(cx + dx, cy) & 0xffffff, 0xff8000u)
                    << "frame " << frame << ", viewport " << v << ", " << dx << " pixels from the middle";
            EXPECT_EQ(D3dReadPixel(cx, cy - 6) & 0xffffff, 0xff8000u) << frame << " " << v;
            EXPECT_EQ(D3dReadPixel(cx + 12, cy) & 0xffffff, 0u) << frame << " " << v << ": the sprite's size";
        }
    }
}

TEST_F(WorldDrawTest, ZoneMarkersShowWithTheDrawBoxesSwitch)
{
    Ent* zone = EntCreate("TrackZone", mWorldNode, 0, nullptr, nullptr);
    ASSERT_NE(zone, nullptr);
    TrackZone* z = static_cast<TrackZone*>(zone->object);
    // The zone surrounds the origin, where the camera looks, so the middle pixel has to meet it.
    z->mWidth = z->mLength = 20;
    z->mHeight = 10;
    Vec3 centre = {0, 0, 0};
    EntSend(zone, EntMsg::SetPos, 0, &centre);
    z->UpdateTransform();
    const int cx = kScreenW / 2, cy = kScreenH / 2;

    mWorld.drawBoxes = 0;
    Frame();
    EXPECT_EQ(D3dReadPixel(cx, cy) & 0xffffff, 0u);

    mWorld.drawBoxes = 1;
    Frame();
    uint32_t marked = D3dReadPixel(cx, cy);
    // Both colours must be present in the one pixel, so a marker that hid the other would fail.
    // Exact values are not asked for.
    EXPECT_GT(Green(marked), 0) << std::hex << marked;
    EXPECT_GT(Red(marked), 0) << "the reset point's red box sits in the middle: " << std::hex << marked;
}
// The physics shapes as the developer sees them: red, yellow while touched, at their pose.
TEST_F(WorldDrawTest, PhysicsShapesDrawInTheirTouchColour)
{
    PhysWorld* world = PhysWorld::Acquire();
    PhysObject* ball = world->CreateObject(kPhysDynamic);
    ASSERT_NE(ball, nullptr);
    ball->AddSphere(10);
    Vec3 at = {0, 0, 0};
    ball->SetPosition(&at);
    Mat4 view, projection;
    const Vec3 eye = {0, 40, -60}, target = {0, 0, 0}, up = {0, 1, 0};
    // This test does not go through the world's render, so no camera entity supplies the matrices.
    D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
    D3dSetProjMatrix(Mat4Perspective(&projection, 1.0f, 0.75f, 0.1f, 1000.0f));
    const int cx = kScreenW / 2, cy = kScreenH / 2;
    for (int touched : {0, 1})
    {
        // The flag is written directly, so no physics step or second shape is needed for a touch.
        ball->mTouched = (uint8_t)touched;
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        ASSERT_EQ(D3dBeginScene(), 0);
        D3dSetCullMode(D3DCULL_NONE);
        ball->DebugDraw(0xffff0000);
        D3dEndScene();
        EXPECT_EQ(D3dReadPixel(cx, cy) & 0xffffff, touched ? 0xffff00u : 0xff0000u) << touched;
        EXPECT_EQ(D3dReadPixel(2, 2) & 0xffffff, 0u) << "the ball is drawn at its place and size";
    }
    // The object was made by the world, so it goes before the world is released.
    delete ball;
    PhysWorld::Release();
}
} // namespace

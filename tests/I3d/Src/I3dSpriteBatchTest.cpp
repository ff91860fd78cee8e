// The sprite batch: its counts, culling, groups and index bases on a recording device; drawn sprites and
// a device reset on the stand-in.
#include "I3dSpriteBatch.h"
#include "BufferFakeDevice.h"
#include "D3dCull.h"
#include "D3dTransform.h"
#include "KernelDevice.h"
#include "Mat4View.h"
#include "TexTestSupport.h"

#include <cstring>
#include <vector>

namespace
{

using textest::SCREEN_H;
using textest::SCREEN_W;

constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

struct Recorder
{
    int calls = 0;
    std::vector<int>* order = nullptr;
    int id = 0;
};

int Record(void* arg)
{
    Recorder* r = static_cast<Recorder*>(arg);
    r->calls++;
    if (r->order)
        r->order->push_back(r->id);
    return 0;
}

// The camera at the origin looking along +z.
void Camera()
{
    Mat4 proj;
    D3dSetWorldMatrix(&kIdentity);
    D3dSetViewMatrix(&kIdentity);
    D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, (float)SCREEN_H / SCREEN_W, 0.1f, 100.0f));
}

class SpriteFakeTest : public BufferFakeTest
{
  protected:
    void SetUp() override
    {
        BufferFakeTest::SetUp();
        Camera();
    }
    void TearDown() override
    {
        I3dSpriteBatchDestroy();
        BufferFakeTest::TearDown();
    }

    FakeIndexBuffer* GroupBuffer(int g)
    {
        return static_cast<FakeIndexBuffer*>(I3dSprites.groups[g]->buffer);
    }
    std::vector<uint16_t> GroupIndices(int g, int count)
    {
        std::vector<uint16_t> out((size_t)count);
        memcpy(out.data(), GroupBuffer(g)->store.bytes.data(), out.size() * 2);
        return out;
    }
    FakeVertexBuffer* Vertices() { return static_cast<FakeVertexBuffer*>(I3dSprites.buffer); }
    I3dSpriteVertex VertexAt(int i)
    {
        I3dSpriteVertex v;
        memcpy(&v, Vertices()->store.bytes.data() + (size_t)i * sizeof v, sizeof v);
        return v;
    }
};

const Vec3 kAhead = {0.0f, 0.0f, 5.0f};

TEST_F(SpriteFakeTest, CreationMakesLockedDynamicBuffers)
{
    ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
    EXPECT_EQ(I3dSpriteBatchCreate(10, 1), -1) << "one batch";
    EXPECT_EQ(I3dSprites.enabled, 1);
    EXPECT_EQ(I3dSprites.culling, 1);
    ASSERT_NE(Vertices(), nullptr);
    EXPECT_EQ(Vertices()->store.bytes.size(), 3000u * 4 * 36);
    EXPECT_EQ(Vertices()->fvf, I3D_SPRITE_FVF);
    EXPECT_EQ(Vertices()->usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
    EXPECT_EQ(Vertices()->pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(Vertices()->store.locked, 1);
    EXPECT_EQ(Vertices()->store.locks.back().flags, D3DLOCK_DISCARD);

    int g = I3dSpriteBatchAddGroup(100, nullptr, nullptr);
    ASSERT_EQ(g, 0);
    EXPECT_EQ(GroupBuffer(g)->store.bytes.size(), 100u * 6 * 2);
    EXPECT_EQ(GroupBuffer(g)->format, D3DFMT_INDEX16);
    EXPECT_EQ(GroupBuffer(g)->store.locked, 1);

    I3dSpriteBatchDestroy();
    for (const auto& counts : {std::pair{0, 40}, {3000, 0}, {-1, 1}, {I3D_SPRITE_BATCH_MAX_SPRITES + 1, 1}})
        EXPECT_EQ(I3dSpriteBatchCreate(counts.first, counts.second), -1)
            << counts.first << " " << counts.second;
    mDevice.refuseCreate = 1;
    EXPECT_EQ(I3dSpriteBatchCreate(10, 2), -1);
    EXPECT_EQ(I3dSprites.groups, nullptr) << "nothing left";
}

TEST_F(SpriteFakeTest, CountsFollowTheDropRules)
{
    ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
    int big = I3dSpriteBatchAddGroup(4000, nullptr, nullptr);
    int small = I3dSpriteBatchAddGroup(2, nullptr, nullptr);

    I3dSpriteBatchEnable(0);
    EXPECT_EQ(I3dSpriteBatchAdd(big, &kAhead, 1.0f, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dSprites.requests, 0);
    EXPECT_EQ(I3dSprites.accepted, 0);
    I3dSpriteBatchEnable(1);

    for (int i = 0; i < 3; ++i)
        I3dSpriteBatchAdd(small, &kAhead, 1.0f, 0xFFFFFFFF);
    EXPECT_EQ(I3dSprites.groups[small]->count, 2);
    EXPECT_EQ(I3dSprites.accepted, 3) << "a sprite dropped by its full group still counts";
    EXPECT_EQ(I3dSprites.vertexBase, 8);

    for (int i = 3; i < I3D_SPRITE_BATCH_SPRITES; ++i)
        ASSERT_EQ(I3dSpriteBatchAdd(big, &kAhead, 1.0f, 0xFFFFFFFF), 0) << i;
    EXPECT_EQ(I3dSpriteBatchAdd(big, &kAhead, 1.0f, 0xFFFFFFFF), -1) << "the 3001st";
    EXPECT_EQ(I3dSprites.accepted, 3000);
    EXPECT_EQ(I3dSprites.requests, 3001);
    EXPECT_EQ(I3dSprites.groups[big]->count, 2997);

    ASSERT_EQ(I3dSpriteBatchDraw(), 0);
    int accepted = -1, requests = -1;
    I3dSpriteBatchGetLastCounts(&accepted, &requests);
    EXPECT_EQ(accepted, 3000);
    EXPECT_EQ(requests, 3001);
    EXPECT_EQ(I3dSprites.accepted, 0);
    EXPECT_EQ(I3dSprites.vertexBase, 0);
    EXPECT_EQ(I3dSprites.groups[big]->count, 0);
    EXPECT_EQ(I3dSpriteBatchAdd(big, &kAhead, 1.0f, 0xFFFFFFFF), 0) << "room again in the next frame";
}

TEST_F(SpriteFakeTest, CullingDropsSpritesOutsideTheView)
{
    ASSERT_EQ(I3dSpriteBatchCreate(100, 4), 0);
    int g = I3dSpriteBatchAddGroup(100, nullptr, nullptr);
    const Vec3 behind = {0.0f, 0.0f, -5.0f}, wide = {50.0f, 0.0f, 5.0f}, far = {0.0f, 0.0f, 90.0f};
    float savedFar = D3dGetFarClip();
    D3dSetFarClip(50.0f);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &behind, 1.0f, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &wide, 1.0f, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &far, 1.0f, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &kAhead, 1.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(I3dSprites.requests, 4);
    EXPECT_EQ(I3dSprites.accepted, 1);
    I3dSpriteBatchSetCulling(0);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &behind, 1.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(I3dSpriteBatchAdd(g, &far, 1.0f, 0xFFFFFFFF), 0);
    EXPECT_EQ(I3dSprites.accepted, 3);
    D3dSetFarClip(savedFar);
}

TEST_F(SpriteFakeTest, SpritesFaceTheCameraAndGroupsIndexTheSharedVertices)
{
    ASSERT_EQ(I3dSpriteBatchCreate(100, 4), 0);
    Recorder ra, rb, rc;
    std::vector<int> order;
    ra.order = rb.order = rc.order = &order;
    ra.id = 1, rb.id = 2, rc.id = 3;
    int a = I3dSpriteBatchAddGroup(10, Record, &ra);
    int empty = I3dSpriteBatchAddGroup(10, Record, &rc);
    int b = I3dSpriteBatchAddGroup(10, Record, &rb);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(empty, 1);
    ASSERT_EQ(b, 2);

    const Vec3 centre = {1.0f, 2.0f, 5.0f};
    I3dSpriteBatchAdd(a, &centre, 0.5f, 0xFF112233);
    I3dSpriteBatchAdd(b, &kAhead, 1.0f, 0xFFFFFFFF);
    I3dSpriteBatchAdd(a, &kAhead, 1.0f, 0xFFFFFFFF);

    // With the identity view the corners are -(r + u), u - r, r + u, r - u for r = x and u = y.
    const float corners[4][4] = {
        {0.5f, 1.5f, 0, 0}, {0.5f, 2.5f, 0, 1}, {1.5f, 2.5f, 1, 1}, {1.5f, 1.5f, 1, 0}};
    mDevice.calls.clear();
    ASSERT_EQ(I3dSpriteBatchDraw(), 0);
    for (int i = 0; i < 4; ++i)
    {
        I3dSpriteVertex v = VertexAt(i);
        EXPECT_EQ(v.pos[0], corners[i][0]) << i;
        EXPECT_EQ(v.pos[1], corners[i][1]) << i;
        EXPECT_EQ(v.pos[2], 5.0f);
        EXPECT_EQ(v.u, corners[i][2]);
        EXPECT_EQ(v.v, corners[i][3]);
        EXPECT_EQ(v.normal[0] + v.normal[1] + v.normal[2], 3.0f);
        EXPECT_EQ(v.colour, 0xFF112233u);
    }
    EXPECT_EQ(GroupIndices(a, 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 8, 9, 10, 8, 10, 11}));
    EXPECT_EQ(GroupIndices(b, 6), (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));

    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "slot order, no callback for the empty group";
    EXPECT_EQ(rc.calls, 0);
    ASSERT_EQ(mDevice.Count(FAKE_DRAW_INDEXED), 2);
    const FakeCall* shader = mDevice.Last(FAKE_SET_SHADER);
    const FakeCall* stream = mDevice.Last(FAKE_SET_STREAM);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(shader->a, I3D_SPRITE_FVF);
    EXPECT_EQ(stream->object, Vertices());
    EXPECT_EQ(stream->b, 36u);
    std::vector<const FakeCall*> draws, sets;
    for (const FakeCall& c : mDevice.calls)
    {
        if (c.kind == FAKE_DRAW_INDEXED)
            draws.push_back(&c);
        if (c.kind == FAKE_SET_INDICES)
            sets.push_back(&c);
    }
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]->object, GroupBuffer(a));
    EXPECT_EQ(sets[0]->a, 0u);
    EXPECT_EQ(sets[1]->object, GroupBuffer(b));
    const DWORD expectA[5] = {D3DPT_TRIANGLELIST, 0, 12, 0, 4};
    const DWORD got[5] = {draws[0]->a, draws[0]->b, draws[0]->c, draws[0]->d, draws[0]->e};
    EXPECT_EQ(memcmp(got, expectA, sizeof got), 0) << got[2] << " vertices, " << got[4] << " triangles";
    EXPECT_EQ(draws[1]->e, 2u);
    EXPECT_EQ(D3dGetBoundVb(), nullptr) << "the engine's binding is forgotten";

    mDevice.calls.clear();
    ASSERT_EQ(I3dSpriteBatchDraw(), 0);
    EXPECT_EQ(mDevice.Count(FAKE_DRAW_INDEXED), 0) << "an empty frame draws nothing";
    EXPECT_EQ(ra.calls, 1);
}

// Each viewport sets its view, adds its sprites and flushes: a sprite faces the view it was added under, not
// the one of the flush before, nor one set earlier in the frame.
TEST_F(SpriteFakeTest, EachSpriteFacesTheViewItWasAddedUnder)
{
    ASSERT_EQ(I3dSpriteBatchCreate(100, 4), 0);
    int g = I3dSpriteBatchAddGroup(10, nullptr, nullptr);
    ASSERT_EQ(I3dSpriteBatchAdd(g, &kAhead, 1.0f, 0xFFFFFFFF), 0);
    ASSERT_EQ(I3dSpriteBatchDraw(), 0);

    // Looking along +x from the origin: right is -z, up is y.
    const Mat4 alongX = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}};
    const Vec3 beside = {5, 0, 0};
    D3dSetViewMatrix(&alongX);
    ASSERT_EQ(I3dSpriteBatchAdd(g, &beside, 1.0f, 0xFFFFFFFF), 0);
    ASSERT_EQ(I3dSpriteBatchAdd(g, &beside, 2.0f, 0xFFFFFFFF), 0);
    D3dSetViewMatrix(&kIdentity);
    ASSERT_EQ(I3dSpriteBatchAdd(g, &kAhead, 1.0f, 0xFFFFFFFF), 0);
    ASSERT_EQ(I3dSpriteBatchDraw(), 0);
    const float corners[12][3] = {{5, -1, 1}, {5, 1, 1},   {5, 1, -1},  {5, -1, -1}, {5, -2, 2}, {5, 2, 2},
                                  {5, 2, -2}, {5, -2, -2}, {-1, -1, 5}, {-1, 1, 5},  {1, 1, 5},  {1, -1, 5}};
    for (int i = 0; i < 12; ++i)
    {
        I3dSpriteVertex v = VertexAt(i);
        EXPECT_EQ(v.pos[0], corners[i][0]) << i;
        EXPECT_EQ(v.pos[1], corners[i][1]) << i;
        EXPECT_EQ(v.pos[2], corners[i][2]) << i;
    }
}

TEST_F(SpriteFakeTest, BadGroupsAndUnlockedBuffersDropSprites)
{
    ASSERT_EQ(I3dSpriteBatchAddGroup(10, nullptr, nullptr), -1) << "no batch yet";
    ASSERT_EQ(I3dSpriteBatchCreate(100, 2), 0);
    EXPECT_EQ(I3dSpriteBatchAddGroup(0, nullptr, nullptr), -1);
    ASSERT_EQ(I3dSpriteBatchAddGroup(10, nullptr, nullptr), 0);
    for (int g : {-1, 1, 2, 1000})
    {
        EXPECT_EQ(I3dSpriteBatchAdd(g, &kAhead, 1.0f, 0xFFFFFFFF), -1) << g;
        EXPECT_EQ(I3dSpriteBatchFreeGroup(g), -1) << g;
    }
    ASSERT_EQ(I3dSpriteBatchAddGroup(10, nullptr, nullptr), 1);
    EXPECT_EQ(I3dSpriteBatchAddGroup(10, nullptr, nullptr), -1) << "both slots taken";
    EXPECT_EQ(I3dSpriteBatchFreeGroup(0), 0);
    EXPECT_EQ(I3dSpriteBatchFindFreeGroup(), 0);
    EXPECT_EQ(I3dSpriteBatchAdd(0, &kAhead, 1.0f, 0xFFFFFFFF), -1) << "freed";

    // A restart whose vertex lock fails leaves nothing to write into.
    Vertices()->store.refuseLock = 1;
    EXPECT_EQ(I3dSpriteBatchDraw(), -1);
    EXPECT_EQ(I3dSprites.locked, nullptr);
    EXPECT_EQ(I3dSpriteBatchAdd(1, &kAhead, 1.0f, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dSprites.groups[1]->count, 0);
    Vertices()->store.refuseLock = 0;
    EXPECT_EQ(I3dSpriteBatchDraw(), 0);
    EXPECT_EQ(I3dSpriteBatchAdd(1, &kAhead, 1.0f, 0xFFFFFFFF), 0);

    // The same for a group's index buffer, until it is restarted.
    GroupBuffer(1)->store.refuseLock = 1;
    EXPECT_EQ(I3dSpriteBatchRestartGroup(1), -1);
    EXPECT_EQ(I3dSpriteBatchAdd(1, &kAhead, 1.0f, 0xFFFFFFFF), -1);
    GroupBuffer(1)->store.refuseLock = 0;
    EXPECT_EQ(I3dSpriteBatchRestartGroup(1), 0);
    EXPECT_EQ(I3dSpriteBatchAdd(1, &kAhead, 1.0f, 0xFFFFFFFF), 0);

    I3dSpriteBatchReleaseBuffers();
    EXPECT_EQ(I3dSprites.buffer, nullptr);
    EXPECT_EQ(I3dSpriteBatchAdd(1, &kAhead, 1.0f, 0xFFFFFFFF), -1) << "between release and creation";
    EXPECT_EQ(I3dSpriteBatchAddGroup(5, nullptr, nullptr), 0) << "a group can wait for its buffer";
    ASSERT_EQ(I3dSpriteBatchCreateBuffers(), 0);
    EXPECT_NE(I3dSprites.groups[0]->buffer, nullptr);
    EXPECT_EQ(I3dSpriteBatchAdd(0, &kAhead, 1.0f, 0xFFFFFFFF), 0);
}

// Sprites on the stand-in's device.
class SpriteDrawTest : public textest::DeviceTest
{
  protected:
    void TearDown() override
    {
        I3dSpriteBatchDestroy();
        DeviceTest::TearDown();
    }

    // Drawn only when clockwise on the screen: culling of counter-clockwise faces stays on.
    static int States(void*)
    {
        kerneldevice::PlainDiffuseStates(D3DCULL_CCW);
        return 0;
    }

    void Flush()
    {
        Begin();
        Camera();
        ASSERT_EQ(I3dSpriteBatchDraw(), 0);
        End();
    }
};

// x = +-1.5 at z = 5 lands 13.2 pixels either side of the centre; a sprite of size 0.5 is 4.4 pixels wide
// either way.
constexpr int kLeftX = SCREEN_W / 2 - 14, kRightX = SCREEN_W / 2 + 13, kMidY = SCREEN_H / 2;
const Vec3 kLeft = {-1.5f, 0.0f, 5.0f}, kRight = {1.5f, 0.0f, 5.0f};

TEST_F(SpriteDrawTest, AFlushDrawsEachGroupsSpritesOnce)
{
    Camera();
    ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
    int red = I3dSpriteBatchAddGroup(10, States, nullptr);
    int green = I3dSpriteBatchAddGroup(10, States, nullptr);
    ASSERT_EQ(I3dSpriteBatchAdd(red, &kLeft, 0.5f, 0xFFFF0000), 0);
    ASSERT_EQ(I3dSpriteBatchAdd(green, &kRight, 0.5f, 0xFF00FF00), 0);
    Flush();
    EXPECT_EQ(Pixel(kLeftX, kMidY), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kRightX, kMidY), 0xFF00FF00u);
    EXPECT_EQ(Pixel(SCREEN_W / 2, kMidY), 0xFF000000u);
    EXPECT_EQ(Pixel(kLeftX - 6, kMidY), 0xFF000000u);
    EXPECT_EQ(Pixel(kLeftX, kMidY + 6), 0xFF000000u);

    Flush();
    EXPECT_EQ(Pixel(kLeftX, kMidY), 0xFF000000u) << "a flush starts an empty frame";

    const Vec3 behind = {0.0f, 0.0f, -5.0f};
    Camera();
    EXPECT_EQ(I3dSpriteBatchAdd(red, &behind, 0.5f, 0xFFFF0000), -1);
    I3dSpriteBatchSetCulling(0);
    EXPECT_EQ(I3dSpriteBatchAdd(red, &behind, 0.5f, 0xFFFF0000), 0);
    EXPECT_EQ(I3dSpriteBatchAdd(green, &kRight, 0.5f, 0xFF00FF00), 0);
    Flush();
    EXPECT_EQ(Pixel(kRightX, kMidY), 0xFF00FF00u) << "a sprite behind the eye is clipped, the rest drawn";
}

TEST_F(SpriteDrawTest, TheBatchSurvivesADeviceReset)
{
    Camera();
    ASSERT_EQ(I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS), 0);
    int g = I3dSpriteBatchAddGroup(10, States, nullptr);
    D3d8TestLoseDevice(D3dScreen.device, 1);
    ASSERT_EQ(D3dIsDeviceOk(), 0);
    ASSERT_EQ(D3dIsDeviceResettable(), 1);
    D3dFreeDynamicBuffers();
    EXPECT_EQ(D3dResetDevice(), -1) << "the batch's default-pool buffers are still alive";
    I3dSpriteBatchReleaseBuffers();
    ASSERT_EQ(D3dResetDevice(), 0);
    D3dForgetBufferBindings();
    D3dResetStateCache();
    ASSERT_EQ(I3dSpriteBatchCreateBuffers(), 0);

    Camera();
    ASSERT_EQ(I3dSpriteBatchAdd(g, &kLeft, 0.5f, 0xFF0000FF), 0);
    Flush();
    EXPECT_EQ(Pixel(kLeftX, kMidY), 0xFF0000FFu);
}

} // namespace

// The procedural shapes: their counts, geometry and winding in the buffers, their lifetime, their draw
// calls, and drawn pixels.
#include "I3dShapes.h"
#include "BufferFakeDevice.h"
#include "D3dDraw.h"
#include "KernelDevice.h"
#include "Mat4View.h"
#include "TexTestSupport.h"

#include <cmath>
#include <cstring>

namespace
{

using textest::SCREEN_H;
using textest::SCREEN_W;

class ShapesFakeTest : public BufferFakeTest
{
  protected:
    void TearDown() override
    {
        while (I3dGetShape(I3D_SHAPE_SPHERE))
            I3dShapesRelease();
        I3dRoundShapesRelease();
        BufferFakeTest::TearDown();
    }
};

Vec3 PositionOf(const I3dShape* s, int i)
{
    const auto* vb = static_cast<FakeVertexBuffer*>(s->vb->buffer);
    Vec3 p;
    memcpy(&p, vb->store.bytes.data() + (size_t)i * s->vb->stride + s->vb->posOffset, sizeof p);
    return p;
}

uint32_t ColourOf(const I3dShape* s, int i)
{
    const auto* vb = static_cast<FakeVertexBuffer*>(s->vb->buffer);
    uint32_t c;
    memcpy(&c, vb->store.bytes.data() + (size_t)i * s->vb->stride + s->vb->diffuseOffset, sizeof c);
    return c;
}

uint16_t IndexOf(const I3dShape* s, int i)
{
    const auto* ib = static_cast<FakeIndexBuffer*>(s->ib->buffer);
    uint16_t v;
    memcpy(&v, ib->store.bytes.data() + 2 * (size_t)i, sizeof v);
    return v;
}

// Direct3D's front faces are clockwise: in its left-handed space (b - a) x (c - a) then points at the eye,
// so on a shape wrapped round the origin it points away from the centre.
int InwardTriangles(const I3dShape* s)
{
    int inward = 0;
    for (int t = 0; t < s->primCount; ++t)
    {
        Vec3 a = PositionOf(s, IndexOf(s, 3 * t)), b = PositionOf(s, IndexOf(s, 3 * t + 1)),
             c = PositionOf(s, IndexOf(s, 3 * t + 2));
        Vec3 ab, ac, n, centroid;
        Vec3Cross(Vec3Sub(&b, &a, &ab), Vec3Sub(&c, &a, &ac), &n);
        Vec3Set(&centroid, (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
        inward += !(Vec3Dot(&n, &centroid) > 0.0f);
    }
    return inward;
}

TEST_F(ShapesFakeTest, EveryShapeHasItsCountsIndicesInRangeAndWhiteVertices)
{
    ASSERT_EQ(I3dShapesCreate(), 0);
    ASSERT_EQ(I3dRoundShapesCreate(), 0);
    struct Case
    {
        int id;
        int vertices, indices, primType, primCount;
        int aroundOrigin; // every triangle faces away from the origin
    };
    const Case cases[] = {
        {I3D_SHAPE_SPHERE, 121, 672, D3DPT_TRIANGLELIST, 224, 1},
        {I3D_SHAPE_CONE, 34, 0, D3DPT_TRIANGLEFAN, 32, 0},
        {I3D_SHAPE_CYLINDER, 66, 372, D3DPT_TRIANGLELIST, 124, 1},
        {I3D_SHAPE_ARROW, 7, 9, D3DPT_TRIANGLELIST, 3, 0},
        {I3D_SHAPE_CUBE, 8, 36, D3DPT_TRIANGLELIST, 12, 1},
        {I3D_SHAPE_WIRE_CUBE, 8, 24, D3DPT_LINELIST, 12, 0},
        {I3D_SHAPE_DOME, 146, 792, D3DPT_TRIANGLELIST, 264, 1},
        {I3D_SHAPE_SPHERE_FINE, 266, 1584, D3DPT_TRIANGLELIST, 528, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const I3dShape* s = I3dGetShape(c.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->vertexCount, c.vertices);
        EXPECT_EQ(s->vb->capacity, c.vertices);
        EXPECT_EQ(s->vb->kind, D3D_BUFFER_STATIC);
        EXPECT_EQ(s->vb->format, VTX_FORMAT_DYNAMIC);
        EXPECT_EQ(s->indexCount, c.indices);
        EXPECT_EQ(s->primType, c.primType);
        EXPECT_EQ(s->primCount, c.primCount);
        EXPECT_EQ(s->ib != nullptr, c.indices > 0);
        for (int i = 0; i < c.indices; ++i)
            ASSERT_LT(IndexOf(s, i), c.vertices) << "index " << i;
        for (int i = 0; i < c.vertices; ++i)
            ASSERT_EQ(ColourOf(s, i), 0xFFFFFFFFu) << "vertex " << i;
        if (c.aroundOrigin)
            EXPECT_EQ(InwardTriangles(s), 0);
    }
    EXPECT_EQ(I3dGetShape(I3D_SHAPE_COUNT), nullptr);
    EXPECT_EQ(I3dGetShape(-1), nullptr);
}

TEST_F(ShapesFakeTest, SpheresLieOnTheUnitSphereAndTheDomeAboveTheGround)
{
    ASSERT_EQ(I3dShapesCreate(), 0);
    ASSERT_EQ(I3dRoundShapesCreate(), 0);
    for (int id : {I3D_SHAPE_SPHERE, I3D_SHAPE_SPHERE_FINE})
    {
        const I3dShape* s = I3dGetShape(id);
        for (int i = 0; i < s->vertexCount; ++i)
        {
            Vec3 p = PositionOf(s, i);
            ASSERT_NEAR(Vec3Length(&p), 1.0f, 1e-5f) << id << " vertex " << i;
        }
        EXPECT_EQ(PositionOf(s, 0).y, 1.0f);
        EXPECT_EQ(PositionOf(s, s->vertexCount - 1).y, -1.0f);
    }
    const I3dShape* dome = I3dGetShape(I3D_SHAPE_DOME);
    for (int i = 0; i < 144; ++i)
    {
        Vec3 p = PositionOf(dome, i);
        ASSERT_NEAR(Vec3Length(&p), 1.0f, 1e-5f);
        ASSERT_GE(p.y, 0.0f);
    }
    EXPECT_EQ(PositionOf(dome, 144).y, 1.0f);
    Vec3 centre = PositionOf(dome, 145);
    EXPECT_EQ(Vec3Length(&centre), 0.0f);

    const I3dShape* cube = I3dGetShape(I3D_SHAPE_CUBE);
    const auto* bytes = static_cast<FakeVertexBuffer*>(cube->vb->buffer)->store.bytes.data();
    for (int i = 0; i < 8; ++i)
    {
        Vec3 n;
        memcpy(&n, bytes + (size_t)i * cube->vb->stride + cube->vb->normalOffset, sizeof n);
        EXPECT_EQ(n.z, PositionOf(cube, i).z * 2.0f) << "the cube's normals face its z sides";
    }
}

TEST_F(ShapesFakeTest, ASecondCreateChangesNothingAndOneReleaseFrees)
{
    ASSERT_EQ(I3dShapesCreate(), 0);
    const I3dShape* sphere = I3dGetShape(I3D_SHAPE_SPHERE);
    D3dVertexBuffer* vb = sphere->vb;
    ASSERT_EQ(I3dShapesCreate(), 0);
    EXPECT_EQ(I3dGetShape(I3D_SHAPE_SPHERE)->vb, vb) << "not built again";
    int before = mDevice.released;
    EXPECT_EQ(I3dShapesRelease(), 0);
    EXPECT_EQ(I3dGetShape(I3D_SHAPE_SPHERE), nullptr);
    EXPECT_EQ(mDevice.released - before, 11) << "six vertex buffers and five index buffers";
    EXPECT_EQ(I3dDrawSphere(), -1);
    EXPECT_EQ(I3dDrawDisc(0xFFFFFFFF, 0xFFFFFFFF), -1);
    EXPECT_EQ(I3dShapesRelease(), 0);

    EXPECT_EQ(I3dRoundShapesRelease(), -1);
    ASSERT_EQ(I3dRoundShapesCreate(), 0);
    EXPECT_EQ(I3dRoundShapesCreate(), -1);
    EXPECT_EQ(I3dRoundShapesRelease(), 0);
    EXPECT_EQ(I3dRoundShapesRelease(), -1);
    EXPECT_EQ(I3dGetShape(I3D_SHAPE_DOME), nullptr);
}

TEST_F(ShapesFakeTest, ADeviceThatRefusesBuffersLeavesNothingBuilt)
{
    mDevice.refuseCreate = 1;
    EXPECT_EQ(I3dShapesCreate(), -1);
    EXPECT_EQ(I3dRoundShapesCreate(), -1);
    for (int id = 0; id < I3D_SHAPE_COUNT; ++id)
        EXPECT_EQ(I3dGetShape(id), nullptr) << id;
    mDevice.refuseCreate = 0;
    EXPECT_EQ(I3dShapesCreate(), 0);
    EXPECT_EQ(I3dRoundShapesCreate(), 0);
}

TEST_F(ShapesFakeTest, DrawsBindTheShapesBuffersAndDrawTheirPrimitives)
{
    ASSERT_EQ(I3dShapesCreate(), 0);
    ASSERT_EQ(I3dRoundShapesCreate(), 0);
    struct Case
    {
        int (*draw)();
        int id;
        DWORD type, vertices, prims;
    };
    const Case cases[] = {
        {I3dDrawSphere, I3D_SHAPE_SPHERE, D3DPT_TRIANGLELIST, 121, 224},
        {I3dDrawHemisphere, I3D_SHAPE_SPHERE, D3DPT_TRIANGLELIST, 121, 112},
        {I3dDrawCylinder, I3D_SHAPE_CYLINDER, D3DPT_TRIANGLELIST, 66, 124},
        {I3dDrawArrow, I3D_SHAPE_ARROW, D3DPT_TRIANGLELIST, 7, 3},
        {I3dDrawCube, I3D_SHAPE_CUBE, D3DPT_TRIANGLELIST, 8, 12},
        {I3dDrawWireCube, I3D_SHAPE_WIRE_CUBE, D3DPT_LINELIST, 8, 12},
        {I3dDrawDome, I3D_SHAPE_DOME, D3DPT_TRIANGLELIST, 146, 264},
        {I3dDrawSphereFine, I3D_SHAPE_SPHERE_FINE, D3DPT_TRIANGLELIST, 266, 528},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        mDevice.calls.clear();
        ASSERT_EQ(c.draw(), 0);
        const FakeCall* indices = mDevice.Last(FAKE_SET_INDICES);
        const FakeCall* draw = mDevice.Last(FAKE_DRAW_INDEXED);
        ASSERT_NE(indices, nullptr);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(indices->object, I3dGetShape(c.id)->ib->buffer);
        EXPECT_EQ(D3dGetBoundVb(), I3dGetShape(c.id)->vb);
        EXPECT_EQ(draw->a, c.type);
        EXPECT_EQ(draw->b, 0u);
        EXPECT_EQ(draw->c, c.vertices);
        EXPECT_EQ(draw->d, 0u);
        EXPECT_EQ(draw->e, c.prims);
    }
    mDevice.calls.clear();
    ASSERT_EQ(I3dDrawCone(), 0);
    const FakeCall* fan = mDevice.Last(FAKE_DRAW);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->a, (DWORD)D3DPT_TRIANGLEFAN);
    EXPECT_EQ(fan->c, 32u);
}

TEST_F(ShapesFakeTest, TheDiscGoesThroughTheSharedBufferInItsTwoColours)
{
    ASSERT_EQ(I3dShapesCreate(), 0);
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dVertexBuffer* vb = D3dGetDynamicVb();
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(I3dDrawDisc(0xFFFF0000, 0xFF0000FF), 0);
    const FakeCall* fan = mDevice.Last(FAKE_DRAW);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->a, (DWORD)D3DPT_TRIANGLEFAN);
    EXPECT_EQ(fan->c, 32u);
    EXPECT_EQ(vb->lockedVertices, 0) << "unlocked";
    const uint8_t* bytes = static_cast<FakeVertexBuffer*>(vb->buffer)->store.bytes.data();
    for (int i = 0; i < 34; ++i)
    {
        Vec3 p;
        uint32_t c;
        memcpy(&p, bytes + (size_t)i * vb->stride + vb->posOffset, sizeof p);
        memcpy(&c, bytes + (size_t)i * vb->stride + vb->diffuseOffset, sizeof c);
        EXPECT_EQ(c, i == 0 ? 0xFFFF0000u : 0xFF0000FFu) << i;
        EXPECT_NEAR(Vec3Length(&p), i == 0 ? 0.0f : 1.0f, 1e-5f) << i;
        EXPECT_EQ(p.y, 0.0f);
    }
}

// Shapes on the stand-in's device, seen from the origin looking along +z.
class ShapesDrawTest : public textest::DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(I3dShapesCreate(), 0);
        ASSERT_EQ(I3dRoundShapesCreate(), 0);
    }
    void TearDown() override
    {
        I3dShapesRelease();
        I3dRoundShapesRelease();
        DeviceTest::TearDown();
    }

    void Scene(const Mat4* world, const Mat4* view)
    {
        Mat4 proj;
        D3dSetWorldMatrix(world);
        D3dSetViewMatrix(view);
        D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, (float)SCREEN_H / SCREEN_W, 0.1f, 100.0f));
        kerneldevice::PlainDiffuseStates(D3DCULL_CCW);
        D3dSetZEnable(1);
    }
};

constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

TEST_F(ShapesDrawTest, ShapesCoverTheirProjectedSizeWithCullingOn)
{
    // At distance 5 the unit sphere and the cylinder's outline reach 8.9 pixels either side of the centre,
    // the cube's near face 4.9.
    struct Case
    {
        int (*draw)();
        int inside, outside;
    };
    const Case cases[] = {
        {I3dDrawSphere, 7, 11}, {I3dDrawSphereFine, 7, 11}, {I3dDrawCylinder, 6, 10}, {I3dDrawCube, 3, 7}};
    Mat4 world = kIdentity;
    world.m[3][2] = 5.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inside);
        Begin();
        Scene(&world, &kIdentity);
        ASSERT_EQ(c.draw(), 0);
        End();
        const int cx = SCREEN_W / 2, cy = SCREEN_H / 2;
        EXPECT_EQ(Pixel(cx, cy), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(cx + c.inside, cy), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(cx - c.inside - 1, cy), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(cx + c.outside, cy), 0xFF000000u);
        EXPECT_EQ(Pixel(cx - c.outside - 1, cy), 0xFF000000u);
    }
}

TEST_F(ShapesDrawTest, TheDiscSeenFromAboveBlendsFromItsCentreToItsRim)
{
    Vec3 eye = {0.0f, 5.0f, 0.0f}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
    Mat4 view;
    Mat4LookAt(&view, &eye, &target, &up);
    Begin();
    Scene(&kIdentity, &view);
    D3dSetCullMode(D3DCULL_NONE);
    ASSERT_EQ(I3dDrawDisc(0xFFFF0000, 0xFF0000FF), 0);
    End();
    const int cx = SCREEN_W / 2, cy = SCREEN_H / 2;
    // The rim is 8.8 pixels from the centre.
    uint32_t centre = Pixel(cx, cy), nearRim = Pixel(cx + 7, cy);
    EXPECT_GT((centre >> 16) & 0xFF, 0xD0u) << std::hex << centre;
    EXPECT_LT(centre & 0xFF, 0x30u);
    EXPECT_GT(nearRim & 0xFF, 0xA0u) << std::hex << nearRim;
    EXPECT_EQ(Pixel(cx + 12, cy), 0xFF000000u);
}

} // namespace

/*
 * Draws small pieces of geometry through the fixed-function pipeline and checks single pixels just
 * inside and just outside their edges. A test sets its states, calls Begin with a background
 * colour, uploads vertices with Stream, draws, calls End and then reads with Pixel. The buffer
 * Stream returns belongs to the caller, who releases it after the draw. D3d8DrawTest starts with
 * lighting and depth testing off, so a test switches on just what it examines. Device state lasts
 * from one Begin and End pair to the next, and several tests build on that by changing one state
 * between frames.
 */
#include "D3d8TestSupport.h"

#include <cmath>

namespace
{
// The member order is the layout kXyzColourFvf describes, position and then diffuse, 16 bytes
// without gaps. The structures are copied into buffers as raw memory, so layout and flags must
// change together.
struct XyzColour
{
    float x, y, z;
    DWORD colour;
};
constexpr DWORD kXyzColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Maps z from -1..1 to Direct3D's 0..1 (row vectors).
D3DMATRIX OrthoUnit()
{
    D3DMATRIX m = D3d8TestIdentity();
    // With row vectors z becomes 0.5 z + 0.5, so -1 goes to 0 and 1 goes to 1. The sphere's depths
    // of -0.9 to 0.9 land on 0.05 to 0.95; untouched, its front half would be clipped at the near
    // plane.
    m._33 = 0.5f;
    m._43 = 0.5f;
    return m;
}

// For row vectors x becomes x cos + z sin and z becomes z cos - x sin. Half a turn therefore
// negates both, which moves the point (1, 0, 0) to (-1, 0, 0).
D3DMATRIX RotationY(float angle)
{
    D3DMATRIX m = D3d8TestIdentity();
    m._11 = cosf(angle);
    m._13 = -sinf(angle);
    m._31 = sinf(angle);
    m._33 = cosf(angle);
    return m;
}

// Takes the plain mean of the three channels without weighting and ignores alpha: 0x102030 gives
// (16 + 32 + 48) / 3 = 32.
int Luma(DWORD c)
{
    return (int)(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
}
} // namespace

class D3d8DrawTest : public D3d8DeviceTest
{
  protected:
    void SetUp() override
    {
        D3d8DeviceTest::SetUp();
        // A failed assertion in the base SetUp only leaves that function, so control can arrive
        // here without a device.
        if (!mDevice)
            return;
        mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    // Under the default identity transforms the coordinates are already clip space: x and y run
    // from -1 to 1 with y upwards, and z from 0 to 1.
    void DrawTriangle(const XyzColour& a, const XyzColour& b, const XyzColour& c)
    {
        IDirect3DVertexBuffer8* vb = Stream(std::vector<XyzColour>{a, b, c}, kXyzColourFvf);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        vb->Release();
    }

    // The fan makes the triangles 0, 1, 2 and 0, 2, 3 from corners listed clockwise on the screen,
    // so the quad survives the default culling of counterclockwise faces. It fills the current
    // viewport.
    void DrawNdcQuad(float z, DWORD colour)
    {
        std::vector<XyzColour> v = {
            {-1, 1, z, colour}, {1, 1, z, colour}, {1, -1, z, colour}, {-1, -1, z, colour}};
        IDirect3DVertexBuffer8* vb = Stream(v, kXyzColourFvf);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        vb->Release();
    }

    // A sphere of radius 0.9 at the origin, lit per vertex; returns the pixel at window (x, y).
    void DrawSphere()
    {
        // Each of the 1600 cells yields two triangles, 9600 vertices in all. At the poles one
        // triangle of each cell shrinks to a line, which does no harm.
        const int stacks = 40, slices = 40;
        std::vector<LitVertex> v;
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j)
            {
                auto at = [&](int si, int sj)
                {
                    // The angle p runs from the top pole to the bottom and t runs round the y
                    // axis. On a sphere about the origin the unit direction is also the normal, so
                    // the position is simply 0.9 times it.
                    float p = 3.14159265f * si / stacks, t = 2.0f * 3.14159265f * sj / slices;
                    float nx = sinf(p) * cosf(t), ny = cosf(p), nz = sinf(p) * sinf(t);
                    return LitVertex{0.9f * nx, 0.9f * ny, 0.9f * nz, nx, ny, nz};
                };
                LitVertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                v.insert(v.end(), {a, b, c, a, c, d});
            }
        IDirect3DVertexBuffer8* vb = Stream(v, kLitFvf);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)v.size() / 3), D3D_OK);
        vb->Release();
    }
};

TEST_F(D3d8DrawTest, PreLitTriangleKeepsItsBgraColours)
{
    Begin(0xFF000000);
    // Three different channel values make any swap between the memory order of the colour and the
    // shader's order visible, which equal values would hide.
    DrawTriangle({-1, 1, 0.5f, 0xFF102030}, {1, 1, 0.5f, 0xFF102030}, {-1, -1, 0.5f, 0xFF102030});
    End();
    EXPECT_EQ(Pixel(4, 4), 0xFF102030u) << "red 0x10, green 0x20, blue 0x30";

    Begin(0xFF000000);
    DrawTriangle({-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFF00FF00}, {-1, -1, 0.5f, 0xFF0000FF});
    End();
    // The samples lie slightly inside each corner, where that corner's colour dominates the
    // interpolation; 200 leaves room for the share of the other two.
    DWORD nearRed = Pixel(1, 1), nearGreen = Pixel(kTestWidth - 3, 1), nearBlue = Pixel(1, kTestHeight - 3);
    EXPECT_GT((nearRed >> 16) & 0xFF, 200u);
    EXPECT_GT((nearGreen >> 8) & 0xFF, 200u);
    EXPECT_GT(nearBlue & 0xFF, 200u);
    // The triangle covers the upper left half of the target, so the lower right corner keeps the
    // background.
    EXPECT_EQ(Pixel(kTestWidth - 2, kTestHeight - 2), 0xFF000000u) << "outside the triangle";
}

TEST_F(D3d8DrawTest, VerticesWithoutDiffuseAreWhite)
{
    struct Xyz
    {
        float x, y, z;
    };
    Begin(0xFF000000);
    // The format has no diffuse flag, so the colour has to come from the default of opaque white
    // and not from stale vertex data.
    IDirect3DVertexBuffer8* vb =
        Stream(std::vector<Xyz>{{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}}, D3DFVF_XYZ);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    vb->Release();
    End();
    EXPECT_EQ(Pixel(kTestWidth / 2, kTestHeight / 2), 0xFFFFFFFFu);
}

TEST_F(D3d8DrawTest, CullingFollowsDirect3DsWinding)
{
    // (-1, 1) -> (1, 1) -> (-1, -1) runs clockwise on the screen.
    XyzColour a = {-1, 1, 0.5f, 0xFFFFFFFF}, b = {1, 1, 0.5f, 0xFFFFFFFF}, c = {-1, -1, 0.5f, 0xFFFFFFFF};
    struct Case
    {
        DWORD cull;
        int clockwiseDrawn, counterDrawn;
    };
    // D3DCULL_CCW drops counterclockwise faces and so keeps a, b, c; D3DCULL_CW does the reverse.
    // Swapping b and c turns the winding round but covers the same area, so pixel (4, 4) serves
    // both draws.
    for (Case k : {Case{D3DCULL_CCW, 1, 0}, Case{D3DCULL_CW, 0, 1}, Case{D3DCULL_NONE, 1, 1}})
    {
        mDevice->SetRenderState(D3DRS_CULLMODE, k.cull);
        Begin(0xFF000000);
        DrawTriangle(a, b, c);
        End();
        EXPECT_EQ(Pixel(4, 4) == 0xFFFFFFFFu, k.clockwiseDrawn == 1) << "cull " << k.cull;
        Begin(0xFF000000);
        DrawTriangle(a, c, b);
        End();
        EXPECT_EQ(Pixel(4, 4) == 0xFFFFFFFFu, k.counterDrawn == 1) << "cull " << k.cull;
    }
}

TEST_F(D3d8DrawTest, PretransformedQuadCoversExactPixels)
{
    Plain2d();
    Begin(0xFF000000);
    // Pixel centres of pretransformed vertices lie on whole numbers. Edges at 9.5 and 29.5 take in
    // the centres 10 to 29, and 19.5 to 39.5 takes in rows 20 to 39, exactly 20 by 20 pixels.
    DrawTlRect(9.5f, 19.5f, 29.5f, 39.5f, 0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(29, 39), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 19), 0xFF000000u);
    EXPECT_EQ(Pixel(30, 39), 0xFF000000u);
    EXPECT_EQ(Pixel(29, 40), 0xFF000000u);
}

TEST_F(D3d8DrawTest, TransformedGeometryTakesPixelCentresAsDirect3DDoes)
{
    // An orthographic projection onto the pixels with the -0.5 offset Direct3D's rules call for.
    D3DMATRIX proj = D3d8TestIdentity();
    // A vertex at x lands on window position x - 0.5, so the edges 4 and 12 fall on 3.5 and 11.5
    // and cover pixels 4 to 11. The negative _22 makes y run downwards, and the rows 6 to 9 follow
    // in the same way.
    proj._11 = 2.0f / kTestWidth;
    proj._22 = -2.0f / kTestHeight;
    proj._41 = -1.0f - 1.0f / kTestWidth;
    proj._42 = 1.0f + 1.0f / kTestHeight;
    mDevice->SetTransform(D3DTS_PROJECTION, &proj);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Begin(0xFF000000);
    std::vector<XyzColour> v = {{4, 6, 0.5f, 0xFFFFFFFF},
                                {12, 6, 0.5f, 0xFFFFFFFF},
                                {12, 10, 0.5f, 0xFFFFFFFF},
                                {4, 10, 0.5f, 0xFFFFFFFF}};
    IDirect3DVertexBuffer8* vb = Stream(v, kXyzColourFvf);
    mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    vb->Release();
    End();
    EXPECT_EQ(Pixel(4, 6), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(11, 9), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 6), 0xFF000000u);
    EXPECT_EQ(Pixel(12, 9), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 5), 0xFF000000u);
}

TEST_F(D3d8DrawTest, DepthIsDirect3DsZeroToOne)
{
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    Begin(0xFF000000);
    // A depth range of -1 to 1 would let this quad through; with 0 to 1 it must leave no pixel.
    DrawNdcQuad(-0.25f, 0xFFFF0000); // in front of the near plane: clipped
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);

    Begin(0xFF000000);
    DrawNdcQuad(0.25f, 0xFFFF0000);
    DrawNdcQuad(0.75f, 0xFF00FF00);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u) << "the nearer quad wins";

    // The same two quads now give the opposite result, since the far one no longer has to pass a
    // comparison.
    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Begin(0xFF000000);
    DrawNdcQuad(0.25f, 0xFFFF0000);
    DrawNdcQuad(0.75f, 0xFF00FF00);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u);

    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // The comparison is back on, but the quad at 0.25 no longer records its depth, so the one at
    // 0.75 has nothing nearer to lose against.
    mDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Begin(0xFF000000);
    DrawNdcQuad(0.25f, 0xFFFF0000);
    DrawNdcQuad(0.75f, 0xFF00FF00);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u) << "without depth writes the far quad passes";
}

TEST_F(D3d8DrawTest, ViewportPlacesDrawingFromTheTopLeft)
{
    // Covers x 16 to 47 and y 8 to 23, counted from the top left. A viewport measured from the
    // bottom would put the quad in other rows.
    D3DVIEWPORT8 vp = {16, 8, 32, 16, 0.0f, 1.0f};
    Begin(0xFF000000);
    // Set after Begin so that the background fills the whole target; the pixels outside the
    // viewport are compared with it.
    mDevice->SetViewport(&vp);
    DrawNdcQuad(0.5f, 0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(16, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(47, 23), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(15, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(16, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(48, 23), 0xFF000000u);
    EXPECT_EQ(Pixel(16, 24), 0xFF000000u);
}

TEST_F(D3d8DrawTest, IndexedDrawsCountIndicesFromTheBaseVertex)
{
    // The first four vertices form a red quad in the upper left quarter, the last four a green one
    // in the lower right. Which of them appears tells whether the base vertex was applied.
    std::vector<XyzColour> v = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {0, 0, 0.5f, 0xFFFF0000},
                                {-1, 0, 0.5f, 0xFFFF0000}, {0, 0, 0.5f, 0xFF00FF00}, {1, 0, 0.5f, 0xFF00FF00},
                                {1, -1, 0.5f, 0xFF00FF00}, {0, -1, 0.5f, 0xFF00FF00}};
    IDirect3DVertexBuffer8* vb = Stream(v, kXyzColourFvf);
    for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32})
    {
        IDirect3DIndexBuffer8* ib = nullptr;
        UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        ASSERT_EQ(mDevice->CreateIndexBuffer(6 * size, D3DUSAGE_WRITEONLY, format, D3DPOOL_MANAGED, &ib),
                  D3D_OK);
        BYTE* data = nullptr;
        ib->Lock(0, 0, &data, 0);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        // Copies just the low bytes of each index. For 16-bit indices that relies on a
        // little-endian machine, where the first two bytes hold the value.
        for (int i = 0; i < 6; ++i)
            memcpy(data + i * size, &indices[i], size);
        ib->Unlock();
        // The base of 4 is added to each index, turning 0 to 3 into 4 to 7, the green quad. It is
        // part of SetIndices in Direct3D 8 and not an argument of the draw call.
        mDevice->SetIndices(ib, 4);
        Begin(0xFF000000);
        EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
        End();
        EXPECT_EQ(Pixel(kTestWidth * 3 / 4, kTestHeight * 3 / 4), 0xFF00FF00u);
        EXPECT_EQ(Pixel(kTestWidth / 4, kTestHeight / 4), 0xFF000000u);
        // Index 3 now reaches vertex 8 while the last one is 7, so the draw has to be refused
        // before it reads past the buffer.
        mDevice->SetIndices(ib, 5);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL)
            << "index 3 + base 5 is past the 8 vertices";
        EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 2), D3DERR_INVALIDCALL)
            << "indices past the index buffer";
        mDevice->EndScene();
        mDevice->SetIndices(nullptr, 0);
        ib->Release();
    }
    vb->Release();
}

TEST_F(D3d8DrawTest, DrawsOutsideTheSceneOrPastTheBufferFail)
{
    // The three vertices are all zero, since only the return codes matter here.
    IDirect3DVertexBuffer8* vb = Stream(std::vector<XyzColour>(3), kXyzColourFvf);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    EXPECT_EQ(mDevice->BeginScene(), D3DERR_INVALIDCALL);
    // Starting at vertex 1 would need a fourth vertex, and two triangles in the next call would
    // need six, but the buffer holds three.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->DrawPrimitive((D3DPRIMITIVETYPE)9, 0, 1), D3DERR_INVALIDCALL);
    // A correct draw after the refused ones shows that they left the scene usable.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    mDevice->EndScene();
    vb->Release();
}

// The buffer has room for two quads. Discarding starts afresh at vertex 0, while the no-overwrite
// flag promises not to touch vertices that earlier draws may still be using, so both quads of the
// first frame must appear.
TEST_F(D3d8DrawTest, DynamicBuffersAppendWithNoOverwriteAndRestartWithDiscard)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(8 * sizeof(XyzColour), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                          kXyzColourFvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    mDevice->SetVertexShader(kXyzColourFvf);
    mDevice->SetStreamSource(0, vb, sizeof(XyzColour));
    auto quad = [&](float x0, DWORD colour, DWORD flags, UINT first)
    {
        BYTE* data = nullptr;
        // Lock counts in bytes: the second quad starts at vertex 4, which is offset 64, and is 64
        // bytes long.
        ASSERT_EQ(vb->Lock(first * sizeof(XyzColour), 4 * sizeof(XyzColour), &data, flags), D3D_OK);
        XyzColour q[4] = {{x0, 1, 0.5f, colour},
                          {x0 + 1, 1, 0.5f, colour},
                          {x0 + 1, -1, 0.5f, colour},
                          {x0, -1, 0.5f, colour}};
        memcpy(data, q, sizeof(q));
        vb->Unlock();
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, first, 2), D3D_OK);
    };
    Begin(0xFF000000);
    quad(-1, 0xFFFF0000, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, 0);
    quad(0, 0xFF00FF00, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, 4);
    End();
    EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(50, 20), 0xFF00FF00u);
    Begin(0xFF000000);
    // Reuses the space of the red quad for one on the right. The left half must stay black, as
    // nothing of the previous frame's vertices may be drawn again.
    quad(0, 0xFF0000FF, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, 0);
    End();
    EXPECT_EQ(Pixel(50, 20), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 20), 0xFF000000u);
    BYTE* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "a second lock is refused";
    vb->Unlock();
    // Four vertices in plus five more makes nine, one beyond the end. The refused lock leaves the
    // buffer unlocked, which is why the Unlock after it fails too.
    EXPECT_EQ(vb->Lock(4 * sizeof(XyzColour), 5 * sizeof(XyzColour), &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    mDevice->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

TEST_F(D3d8DrawTest, AlphaTestAndBlending)
{
    Plain2d();
    // Colour and alpha are taken straight from the vertex, so the 0x80 used below reaches the
    // alpha test and the blender unchanged.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    struct Case
    {
        DWORD ref;
        DWORD expected;
    };
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    mDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The test passes when alpha is greater than the reference: 0x80 against 0x90 fails and leaves
    // the blue background, against 0x70 it passes and shows red.
    for (Case c : {Case{0x90, 0xFF0000FF}, Case{0x70, 0xFFFF0000}})
    {
        mDevice->SetRenderState(D3DRS_ALPHAREF, c.ref);
        Begin(0xFF0000FF);
        DrawFullTl(0x80FF0000);
        End();
        EXPECT_EQ(Pixel(5, 5), c.expected) << "alpha 0x80 against reference " << c.ref;
    }
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Begin(0xFF0000FF);
    DrawFullTl(0x80FF0000);
    End();
    // Alpha 0x80 is 128/255, so red is 128 and the blue behind it keeps 127/255 of its 255, which
    // is 127. The tolerance of 2 allows for rounding in the blend.
    EXPECT_COLOUR_NEAR(Pixel(5, 5), 0xFF80007Fu, 2);
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Begin(0xFF0000FF);
    DrawFullTl(0x80FF0000);
    End();
    EXPECT_EQ(Pixel(5, 5), 0xFFFF00FFu) << "additive";
}

TEST_F(D3d8DrawTest, StencilMasksLaterDrawing)
{
    Plain2d();
    mDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    mDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    mDevice->SetRenderState(D3DRS_STENCILREF, 1);
    // The first pass writes the reference 1 wherever it draws. With colour writes off it leaves
    // nothing visible, just the mask.
    mDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    Begin(0xFF000000);
    DrawTlRect(-0.5f, -0.5f, 31.5f, 47.5f, 0xFFFFFFFF);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // The second pass covers the whole target but survives only where the stencil equals 1. The
    // mask's right edge at 31.5 takes in column 31 and leaves out column 32.
    mDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    mDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawFullTl(0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(31, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(32, 10), 0xFF000000u);
}

TEST_F(D3d8DrawTest, LinearTableFogBlendsByDepth)
{
    mDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
    mDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    mDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    float start = 0.0f, end = 1.0f;
    // Render states are DWORDs, so the float's bit pattern is handed over; a numeric conversion
    // would turn 1.0 into the integer 1.
    mDevice->SetRenderState(D3DRS_FOGSTART, *(DWORD*)&start);
    mDevice->SetRenderState(D3DRS_FOGEND, *(DWORD*)&end);
    struct Case
    {
        float z;
        DWORD expected;
    };
    // The share of the object's colour is (end - z) / (end - start), here 1 - z. At 0.25 that
    // leaves 0.75 of the red, 191 or 0xBF, and 0.25 of the blue fog, 64 or 0x40.
    for (Case c : {Case{0.25f, 0xFFBF0040}, Case{0.5f, 0xFF800080}, Case{0.9f, 0xFF1A00E6}})
    {
        Begin(0xFF000000);
        DrawNdcQuad(c.z, 0xFFFF0000);
        End();
        EXPECT_COLOUR_NEAR(Pixel(20, 20), c.expected, 6) << "depth " << c.z;
    }
    mDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
    Begin(0xFF000000);
    DrawNdcQuad(0.9f, 0xFFFF0000);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);
}

TEST_F(D3d8DrawTest, LitSphereIsShadedByTheAngleToTheLight)
{
    D3DMATRIX proj = OrthoUnit();
    // Shrinks x by the target's aspect ratio so that the sphere is round on the screen, with a
    // radius of 0.9 times half the height in both directions. The radius computed below relies on
    // this.
    proj._11 = (float)kTestHeight / kTestWidth;
    mDevice->SetTransform(D3DTS_PROJECTION, &proj);
    mDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    mDevice->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1}; // away from the viewer, onto the visible side
    // Index 3 is used with no lights at 0 to 2, so light numbers need not start at 0 or be
    // contiguous.
    mDevice->SetLight(3, &light);
    mDevice->LightEnable(3, TRUE);
    Begin(0xFF000000);
    DrawSphere();
    End();
    int cx = kTestWidth / 2, cy = kTestHeight / 2;
    float radius = 0.9f * kTestHeight / 2;
    EXPECT_GT(Luma(Pixel(cx, cy)), 240);
    // At 0.6 of the radius the normal is at cos = 0.8 to the light.
    int at = Luma(Pixel(cx + (int)(0.6f * radius), cy));
    // 0.8 of 255 is 204. The margin covers the offset being cut to a whole pixel and lighting
    // being worked out at the vertices and interpolated between them.
    EXPECT_NEAR(at, 204, 16);
    EXPECT_EQ(Luma(Pixel(1, 1)), 0);

    // Lights are in world space: turning the view keeps the lit side on the world's -x.
    light.Direction = {1, 0, 0};
    mDevice->SetLight(3, &light);
    D3DLIGHT8 back;
    mDevice->GetLight(3, &back);
    EXPECT_EQ(back.Direction.x, 1.0f);
    Begin(0xFF000000);
    DrawSphere();
    End();
    // The light now travels towards +x and so strikes the -x side. At 0.7 of the radius the cosine
    // is 0.7, about 178 on the left, while the right side faces away and gets nothing.
    int left = Luma(Pixel(cx - (int)(0.7f * radius), cy)), right = Luma(Pixel(cx + (int)(0.7f * radius), cy));
    EXPECT_GT(left, 150);
    EXPECT_LT(right, 10);
    D3DMATRIX view = RotationY(3.14159265f);
    // The view changes after SetLight and the light is not set again. Bright and dark sides must
    // swap, because a light fixed to the camera would leave the picture as it was.
    mDevice->SetTransform(D3DTS_VIEW, &view);
    Begin(0xFF000000);
    DrawSphere();
    End();
    left = Luma(Pixel(cx - (int)(0.7f * radius), cy));
    right = Luma(Pixel(cx + (int)(0.7f * radius), cy));
    EXPECT_LT(left, 10);
    EXPECT_GT(right, 150);

    mDevice->LightEnable(3, FALSE);
    Begin(0xFF000000);
    DrawSphere();
    End();
    EXPECT_EQ(Luma(Pixel(cx, cy)), 0) << "no light, no ambient";
    mDevice->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    // The ambient state is multiplied by the material's ambient colour, which was zero until now.
    // At 1 the result is 0x40 over the whole sphere, whatever the normals.
    material.Ambient = {1, 1, 1, 1};
    mDevice->SetMaterial(&material);
    Begin(0xFF000000);
    DrawSphere();
    End();
    EXPECT_NEAR(Luma(Pixel(cx, cy)), 0x40, 2);
}

TEST_F(D3d8DrawTest, MaterialSourceTakesTheVertexColour)
{
    mDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    mDevice->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    D3DMATERIAL8 material = {};
    // No light is enabled, so the result is white ambient light times the chosen ambient colour.
    // The material is green and the vertices are red, which shows at once which source was used.
    material.Ambient = {0, 1, 0, 1};
    mDevice->SetMaterial(&material);
    Begin(0xFF000000);
    DrawNdcQuad(0.5f, 0xFFFF0000);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u) << "ambient from the material";
    mDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    Begin(0xFF000000);
    DrawNdcQuad(0.5f, 0xFFFF0000);
    End();
    EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u) << "ambient from the vertex colour";
}

TEST_F(D3d8DrawTest, PretransformedIndexedDrawsUseTheBaseVertex)
{
    Plain2d();
    // The first two vertices are red fillers at one point; the real quad is vertices 2 to 5.
    // Ignoring the base of 2 would use the fillers as corners and miss the expected rectangle.
    std::vector<TlVertex> v = {
        {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},        {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
        {3.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},  {11.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {11.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {3.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    IDirect3DVertexBuffer8* vb = Stream(v, kTlFvf);
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
              D3D_OK);
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(data, indices, sizeof(indices));
    ib->Unlock();
    mDevice->SetIndices(ib, 2);
    Begin(0xFF000000);
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    End();
    // Edges at 3.5 and 11.5 cover columns 4 to 11, and 3.5 to 7.5 covers rows 4 to 7.
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(11, 7), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(12, 7), 0xFF000000u);
    mDevice->SetIndices(nullptr, 0);
    ib->Release();
    vb->Release();
}

TEST_F(D3d8DrawTest, PointSpritesSpanTheirTextureFromTheTopLeft)
{
    Plain2d();
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT locked;
    // The second row is reached through Pitch, since a locked row may be longer than its one pixel
    // of 4 bytes.
    tex->LockRect(0, &locked, nullptr, 0);
    ((DWORD*)locked.pBits)[0] = 0xFFFF0000;
    *(DWORD*)((BYTE*)locked.pBits + locked.Pitch) = 0xFF0000FF;
    tex->UnlockRect(0);
    ShowTexture(tex);
    float size = 16.0f;
    mDevice->SetRenderState(D3DRS_POINTSIZE, *(DWORD*)&size);
    mDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    Begin(0xFF000000);
    // The single vertex lies at the centre of the target. A size of 16 reaches 8 pixels each way,
    // so 6 pixels off the centre is inside the sprite and 10 is outside.
    IDirect3DVertexBuffer8* vb = Stream(std::vector<XyzColour>{{0, 0, 0.5f, 0xFFFFFFFF}}, kXyzColourFvf);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
    vb->Release();
    End();
    int cx = kTestWidth / 2, cy = kTestHeight / 2;
    EXPECT_EQ(Pixel(cx, cy - 6), 0xFFFF0000u) << "the top of the sprite shows the texture's first row";
    EXPECT_EQ(Pixel(cx, cy + 6), 0xFF0000FFu);
    EXPECT_EQ(Pixel(cx, cy - 10), 0xFF000000u) << "16 pixels across";
    // Unbinds the texture first, so that the device no longer refers to it when the test gives up
    // its own reference.
    mDevice->SetTexture(0, nullptr);
    tex->Release();
}

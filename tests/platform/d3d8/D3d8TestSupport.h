// A window and a device for the pixel tests, and helpers to draw and to read pixels back.
#pragma once

#include "D3d8.h"
#include "D3dx8.h"
#include "TestRequire.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The window, the back buffer and Pixel's row stride share this size, and the tests name pixels by
// number, so a change here shifts their expected positions.
constexpr int kTestWidth = 64;
constexpr int kTestHeight = 48;

// The member order is the one kTlFvf implies: position with rhw, diffuse, then one uv pair. Stream
// passes sizeof as the stride, 28 bytes here.
struct TlVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColourVertex
{
    float x, y, z;
    DWORD colour;
    float u, v;
};
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Carries no texture coordinates, so a textured draw with this format needs the stage to generate
// them, as the cube map test does.
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

inline D3DMATRIX D3d8TestIdentity()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Compares the four bytes one by one, so a small error in one channel cannot carry into the next.
// The tolerance is inclusive: with 4, 0x84 against 0x80 passes and 0x7B against 0x80 does not.
inline int ChannelNear(DWORD a, DWORD b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        int ca = (int)((a >> shift) & 0xFF), cb = (int)((b >> shift) & 0xFF);
        if (abs(ca - cb) > tolerance)
            return 0;
    }
    return 1;
}

// Alpha is forced to 0xFF on both sides and so does not count. On a failure the arguments are
// evaluated again for the message, which repeats a draw written as an argument.
#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                                      \
    EXPECT_TRUE(ChannelNear((actual) | 0xFF000000u, (expected) | 0xFF000000u, tolerance))                    \
        << std::hex << "got 0x" << (actual) << ", expected 0x" << (expected)

// Drawing goes through Begin, one or more draws and End, which leaves the picture in mPixels for
// Pixel to read. Googletest builds a new fixture for each test, so device state does not carry
// over between tests.
class D3d8DeviceTest : public ::testing::Test
{
  protected:
    IDirect3D8* mD3d = nullptr;
    IDirect3DDevice8* mDevice = nullptr;
    HWND mHwnd = nullptr;
    D3DPRESENT_PARAMETERS mParams = {};
    // Rows are packed without padding and sized by the last target read, which need not be the
    // back buffer.
    std::vector<DWORD> mPixels;
    std::string mTemp;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("D3d8Test", "d3d8 test", kTestWidth, kTestHeight);
        // A fatal assertion leaves SetUp at once, yet googletest still runs TearDown, which
        // therefore tests each member before using it.
        ASSERT_NE(mHwnd, nullptr);
        mD3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(mD3d, nullptr);
        mParams.BackBufferWidth = kTestWidth;
        mParams.BackBufferHeight = kTestHeight;
        mParams.BackBufferFormat = D3DFMT_X8R8G8B8;
        mParams.BackBufferCount = 1;
        mParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
        mParams.Windowed = TRUE;
        // Begin clears depth and stencil together with the colour, which needs a surface that has
        // stencil bits.
        mParams.EnableAutoDepthStencil = TRUE;
        mParams.AutoDepthStencilFormat = D3DFMT_D24S8;
        // ReadTarget locks the back buffer, and Direct3D 8 requires this flag for that.
        mParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mParams,
                                     &mDevice),
                  D3D_OK);
        // mkdtemp replaces the X characters in place, so the template must be a writable array.
        char dir[] = "/tmp/d3d8testXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mTemp = dir;
    }

    void TearDown() override
    {
        if (mDevice)
        {
            // The device holds references to what is bound, so textures and buffers are unbound
            // before the final count is checked.
            for (DWORD i = 0; i < 8; ++i)
                mDevice->SetTexture(i, nullptr);
            mDevice->SetStreamSource(0, nullptr, 0);
            mDevice->SetIndices(nullptr, 0);
            // A count above zero means something still holds the device, for example a resource
            // the test did not release.
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mD3d)
            mD3d->Release();
        if (mHwnd)
            DestroyWindow(mHwnd);
        if (!mTemp.empty())
            system(("rm -rf " + mTemp).c_str());
    }

    std::string TempPath(const char* name) const { return mTemp + "/" + name; }

    // The current render target, read through LockRect, as D3DCOLOR words.
    void ReadTarget()
    {
        IDirect3DSurface8* target = nullptr;
        ASSERT_EQ(mDevice->GetRenderTarget(&target), D3D_OK);
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        mPixels.resize((size_t)desc.Width * desc.Height);
        // Locked rows can be padded, so each is found by Pitch and stored tightly. Four bytes per
        // pixel are assumed, so the target must have a 32-bit format.
        for (UINT y = 0; y < desc.Height; ++y)
            memcpy(&mPixels[(size_t)y * desc.Width], (const BYTE*)locked.pBits + (size_t)y * locked.Pitch,
                   desc.Width * 4);
        target->UnlockRect();
        target->Release();
    }

    // The index uses kTestWidth, so this suits a target 64 pixels wide: Pixel(10, 10) reads word
    // 650. Narrower targets are read from mPixels directly.
    DWORD Pixel(int x, int y) const { return mPixels[(size_t)y * kTestWidth + x] | 0xFF000000u; }

    void Begin(D3DCOLOR clear)
    {
        // Depth is cleared to 1.0, the far end, so the default z of 0.5 lies in front of it.
        ASSERT_EQ(
            mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0),
            D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }

    void End()
    {
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        // Each End replaces mPixels, so values from one pass must be taken before the next pass
        // ends.
        ReadTarget();
    }

    // A vertex buffer holding the given vertices, set as stream 0 with its format.
    template <typename V> IDirect3DVertexBuffer8* Stream(const std::vector<V>& vertices, DWORD fvf)
    {
        // The caller must release the returned buffer. It may do so straight after drawing,
        // because the device keeps its own reference while the stream is bound.
        IDirect3DVertexBuffer8* vb = nullptr;
        UINT bytes = (UINT)(vertices.size() * sizeof(V));
        EXPECT_EQ(mDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
        BYTE* data = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        memcpy(data, vertices.data(), bytes);
        vb->Unlock();
        mDevice->SetVertexShader(fvf);
        mDevice->SetStreamSource(0, vb, sizeof(V));
        return vb;
    }

    // A pre-transformed rectangle from (x0, y0) to (x1, y1) in window pixels with uv 0..1 and one colour.
    void DrawTlRect(float x0, float y0, float x1, float y1, DWORD colour, float z = 0.5f)
    {
        DrawTlRectUv(x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, colour, z);
    }

    void DrawTlRectUv(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      DWORD colour, float z = 0.5f)
    {
        // The corners run clockwise from the top left, so the fan forms triangles 0-1-2 and 0-2-3.
        // An rhw of 1 means no perspective.
        std::vector<TlVertex> v = {{x0, y0, z, 1.0f, colour, u0, v0},
                                   {x1, y0, z, 1.0f, colour, u1, v0},
                                   {x1, y1, z, 1.0f, colour, u1, v1},
                                   {x0, y1, z, 1.0f, colour, u0, v1}};
        IDirect3DVertexBuffer8* vb = Stream(v, kTlFvf);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        vb->Release();
    }

    // The whole back buffer as a pre-transformed quad with its pixel centres on texel centres.
    void DrawFullTl(DWORD colour) { DrawTlRect(-0.5f, -0.5f, kTestWidth - 0.5f, kTestHeight - 0.5f, colour); }

    // Render states for 2-D drawing: no lighting, depth, culling or blending.
    void Plain2d()
    {
        // Blending is not set because a new device starts with it off. With depth off, later
        // rectangles cover earlier ones at the same z.
        mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // A managed texture whose level 0 holds the given bytes (rows packed).
    IDirect3DTexture8* MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                   const std::vector<uint8_t>& bytes, UINT levels = 1)
    {
        IDirect3DTexture8* tex = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &tex), D3D_OK);
        if (!tex)
            return nullptr;
        FillLevel(tex, 0, bytes);
        return tex;
    }

    void FillLevel(IDirect3DTexture8* tex, UINT level, const std::vector<uint8_t>& bytes)
    {
        D3DSURFACE_DESC desc;
        tex->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(tex->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // DXT data is stored in rows of 4 x 4 blocks, so the height is divided by 4, rounding up.
        // The row size then follows from the input: 16 bytes for a 4 x 4 DXT5 level make one row
        // of 16.
        size_t rows = desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5
                          ? (desc.Height + 3) / 4
                          : desc.Height;
        size_t rowBytes = bytes.size() / rows;
        for (size_t y = 0; y < rows; ++y)
            memcpy((BYTE*)locked.pBits + y * locked.Pitch, &bytes[y * rowBytes], rowBytes);
        tex->UnlockRect(level);
    }

    // Stage 0 shows its texture as it is, colour and alpha.
    void ShowTexture(IDirect3DBaseTexture8* tex)
    {
        // These states stay on the device, so a later test step that changes an argument must set
        // it back or call this again.
        mDevice->SetTexture(0, tex);
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }

    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

// DDS files built byte by byte, and a window with the engine's device for the texture and drawing tests.
#pragma once

#include "D3dBufferBinding.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "ImageTestSupport.h"
#include "KernelDevice.h"
#include "Mat4View.h"
#include "TestRequire.h"
#include "TestWindow.h"

#include <cstdlib>

namespace textest
{

using imagetest::Bytes;

// The header fields a test may want to vary. The defaults describe a 4 x 4 picture with 32-bit
// pixels, which needs 64 bytes of data; nothing ties the fields together, so a test can also
// describe a broken file.
struct DdsSpec
{
    int width = 4;
    int height = 4;
    int mips = 0;
    const char* fourCc = nullptr; // NULL: uncompressed with the masks below
    uint32_t bits = 32;
    // An alpha mask of 0 also makes MakeDds drop the alpha flag.
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}; // r, g, b, a
    uint32_t headerSize = 124;
    uint32_t flags = 0x1007; // caps, height, width, pixel format
    uint32_t pitch = 0;
    uint32_t caps2 = 0;
};

// Writes four bytes, lowest first: 0x1007 becomes 07 10 00 00. The buffer must already reach
// offset + 4, as nothing is grown or checked here.
inline void Put32(Bytes* out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        (*out)[offset + i] = (uint8_t)(v >> (8 * i));
}

// The 128-byte header followed by data.
inline Bytes MakeDds(const DdsSpec& s, const Bytes& data)
{
    // Starting from zeros means that the reserved fields and those not written below stay 0.
    Bytes out(128, 0);
    out[0] = 'D';
    out[1] = 'D';
    out[2] = 'S';
    out[3] = ' ';
    // Offsets count from the start of the file, so they include the four letters; the size field
    // holds 124 and not 128 for that reason.
    Put32(&out, 4, s.headerSize);
    Put32(&out, 8, s.flags);
    // Height comes before width in this header.
    Put32(&out, 12, (uint32_t)s.height);
    Put32(&out, 16, (uint32_t)s.width);
    Put32(&out, 20, s.pitch);
    Put32(&out, 28, (uint32_t)s.mips);
    Put32(&out, 76, 32);
    if (s.fourCc)
    {
        // Flag 0x4 says that the four-character code is valid. The bit count and masks then stay
        // 0.
        Put32(&out, 80, 0x4);
        for (int i = 0; i < 4; i++)
            out[84 + i] = (uint8_t)s.fourCc[i];
    }
    else
    {
        // Flag 0x40 says that the bit count and masks are valid, and 0x1 that there is alpha as
        // well.
        Put32(&out, 80, 0x40 | (s.masks[3] ? 0x1 : 0));
        Put32(&out, 88, s.bits);
        for (int i = 0; i < 4; i++)
            Put32(&out, 92 + 4 * i, s.masks[i]);
    }
    Put32(&out, 108, 0x1000);
    Put32(&out, 112, s.caps2);
    // The data is not measured against the header, which lets a test build a truncated file.
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Appends count pixels, lowest byte first: 0xFFFF0000 goes out as 00 00 FF FF, which is blue,
// green, red, alpha.
inline void Append32(Bytes* out, uint32_t v, size_t count)
{
    for (size_t n = 0; n < count; n++)
        for (int i = 0; i < 4; i++)
            out->push_back((uint8_t)(v >> (8 * i)));
}

// One DXT1 block of a single R5G6B5 colour (colour 0 above colour 1: four-colour mode, every index 0).
inline void AppendDxt1Solid(Bytes* out, uint16_t colour565, size_t blocks)
{
    for (size_t n = 0; n < blocks; n++)
    {
        // Eight bytes: colour 0, colour 1 left at 0, then 4 bytes of two-bit indices. Red, 0xF800,
        // is stored as 00 F8.
        Bytes b = {(uint8_t)colour565, (uint8_t)(colour565 >> 8), 0, 0, 0, 0, 0, 0};
        out->insert(out->end(), b.begin(), b.end());
    }
}

// One DXT5 block of a single colour and alpha.
inline void AppendDxt5Solid(Bytes* out, uint16_t colour565, uint8_t alpha, size_t blocks)
{
    for (size_t n = 0; n < blocks; n++)
    {
        // Sixteen bytes: two alpha end values and six bytes of indices, all 0 and so picking the
        // first alpha, followed by a colour half laid out as in DXT1.
        Bytes b = {alpha, 0, 0, 0, 0, 0, 0, 0, (uint8_t)colour565, (uint8_t)(colour565 >> 8),
                   0,     0, 0, 0, 0, 0};
        out->insert(out->end(), b.begin(), b.end());
    }
}

constexpr int SCREEN_W = 64;
constexpr int SCREEN_H = 48;

// The engine's device on a 64 x 48 window, the texture table and the shared dynamic buffers, as the
// application makes them; skipped without a display.
class DeviceTest : public imagetest::ScratchTest
{
  protected:
    HWND mHwnd = nullptr;
    // The last frame read by End, top row first, 64 x 48 = 3072 values without padding. It is
    // empty until the first End.
    std::vector<uint32_t> mPixels;

    // The base class goes first, and the device comes last because it needs the window. A failed
    // or skipped step ends the set-up, and the test body is then not run.
    void SetUp() override
    {
        ScratchTest::SetUp();
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("TexTest", "texture test", SCREEN_W, SCREEN_H);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_EQ(kerneldevice::Open(mHwnd, SCREEN_W, SCREEN_H), 0);
    }

    // Undoes SetUp in reverse. GoogleTest calls it after a skipped set-up too, and mHwnd is then
    // still null.
    void TearDown() override
    {
        kerneldevice::Close(mHwnd);
        ScratchTest::TearDown();
    }

    // 2-D drawing in pixels of the colour chosen by the stage-0 arguments, nothing else in the way.
    void Plain2d(int colourArg = D3DTA_TEXTURE)
    {
        D3dSetLighting(0);
        D3dSetZEnable(0);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetAlphaBlendEnable(0);
        D3dSetAlphaTestEnable(0);
        D3dSetFogEnable(0);
        // SELECTARG1 hands on the first argument unchanged, so the pixels read back can be
        // compared with the source colour itself. Disabling stage 1 ends the chain there.
        D3dSetColorOp(0, D3DTOP_SELECTARG1);
        D3dSetColorArg1(0, colourArg);
        D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
        D3dSetAlphaArg1(0, colourArg);
        D3dSetColorOp(1, D3DTOP_DISABLE);
        D3dSetAlphaOp(1, D3DTOP_DISABLE);
        // Point sampling gives each pixel the colour of one texel; a linear filter would blend
        // neighbours and break the exact checks.
        D3dSetMinFilter(0, D3DTEXF_POINT);
        D3dSetMagFilter(0, D3DTEXF_POINT);
        D3dSetTexCoordIndex(0, 0);
        D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
        D3dScreen.device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
        Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        Mat4 ortho;
        // With world and view at identity, vertex positions are pixel coordinates and the
        // projection alone maps them to the screen.
        D3dSetWorldMatrix(&identity);
        D3dSetViewMatrix(&identity);
        D3dSetProjMatrix(Mat4OrthoPixels(&ortho, SCREEN_W, SCREEN_H));
    }

    // Clears before the scene starts. The default black is what the tests expect wherever nothing
    // was drawn.
    void Begin(float r = 0.0f, float g = 0.0f, float b = 0.0f)
    {
        D3dSetClearColor(r, g, b);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        ASSERT_EQ(D3dBeginScene(), 0);
    }

    // Ends the frame and reads the back buffer.
    void End()
    {
        ASSERT_EQ(D3dEndScene(), 0);
        IDirect3DSurface8* target = nullptr;
        // GetRenderTarget adds a reference, given back by the Release at the end.
        ASSERT_EQ(D3dScreen.device->GetRenderTarget(&target), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        mPixels.resize((size_t)SCREEN_W * SCREEN_H);
        // Copied row by row, as the surface's pitch may be more than the 64 x 4 = 256 bytes of a
        // row.
        for (int y = 0; y < SCREEN_H; ++y)
            memcpy(&mPixels[(size_t)y * SCREEN_W], (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch,
                   SCREEN_W * 4);
        target->UnlockRect();
        target->Release();
    }

    // Alpha is forced to full, so expected colours are written with 0xFF on top and a target's own
    // alpha plays no part. Call it after End, with x below 64 and y below 48; there is no range
    // check.
    uint32_t Pixel(int x, int y) const { return mPixels[(size_t)y * SCREEN_W + x] | 0xFF000000u; }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        std::string path = Path(name);
        imagetest::WriteBytes(path, bytes);
        return path;
    }
};

// Compares the four bytes one at a time, alpha included, and fails at the first that is too far
// off: 0xF8 against 0xFF differs by 7 and passes with a tolerance of 8.
inline int ChannelsNear(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        int ca = (int)((a >> shift) & 0xFF), cb = (int)((b >> shift) & 0xFF);
        if (abs(ca - cb) > tolerance)
            return 0;
    }
    return 1;
}

} // namespace textest

// It ends in an open stream, so a caller can append text with <<. Numbers appended this way are
// printed in hexadecimal too.
#define EXPECT_PIXEL_NEAR(actual, expected, tolerance)                                                       \
    EXPECT_TRUE(textest::ChannelsNear((actual), (expected), tolerance))                                      \
        << std::hex << "got 0x" << (actual) << ", expected 0x" << (expected)

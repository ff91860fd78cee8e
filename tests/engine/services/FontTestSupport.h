// Font files built byte by byte, their textures, and a window with the engine's device for the text tests:
// a scratch folder with the debug log captured, pixels read back as patterns of glyph letters.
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
#include "KernelDevice.h"
#include "Mat4View.h"
#include "SlLog.h"
#include "TestRequire.h"
#include "TestWindow.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fonttest
{

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes* out, int v)
{
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

inline void Put32(Bytes* out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out->push_back((uint8_t)(v >> (8 * i)));
}

inline void PutFloat(Bytes* out, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    Put32(out, bits);
}

struct GlyphSpec
{
    float uLeft, vTop, uRight, vBottom;
    int lead, width, rest;
};

struct FontSpec
{
    int32_t version = 5;
    float cellHeight = 8.0f;
    uint32_t header2 = 7;
    uint32_t header3 = 12;
    float lineAdvance = 10.0f;
    std::vector<uint16_t> map; // entry per code 0..n
    std::vector<GlyphSpec> glyphs;
    int32_t glyphCount = -1; // -1: the number of glyphs
};

// The file image exactly as the reader expects it.
inline Bytes MakeAbc(const FontSpec& s)
{
    Bytes out;
    Put32(&out, (uint32_t)s.version);
    PutFloat(&out, s.cellHeight);
    Put32(&out, s.header2);
    Put32(&out, s.header3);
    PutFloat(&out, s.lineAdvance);
    Put16(&out, (int)s.map.size() - 1);
    for (uint16_t g : s.map)
        Put16(&out, g);
    Put32(&out, (uint32_t)(s.glyphCount >= 0 ? s.glyphCount : (int32_t)s.glyphs.size()));
    for (const GlyphSpec& g : s.glyphs)
    {
        PutFloat(&out, g.uLeft);
        PutFloat(&out, g.vTop);
        PutFloat(&out, g.uRight);
        PutFloat(&out, g.vBottom);
        Put16(&out, g.lead);
        Put16(&out, g.width);
        Put16(&out, g.rest);
        Put16(&out, 0);
    }
    return out;
}

// The synthetic font: 8-pixel cells side by side in a 64 x 8 texture, each glyph a solid colour so that a
// pixel tells which glyph covers it. Codes above 'I' and unmapped codes (the newline among them) draw
// glyph 0.
constexpr int kCell = 8;
constexpr int kTexW = 64;
constexpr float kLineAdvance = 10.0f;

struct SyntheticGlyph
{
    char16_t code; // 0: glyph 0
    char letter;   // the glyph in a pixel pattern
    uint32_t argb;
    int lead, width, rest;
};

const SyntheticGlyph kGlyphs[] = {
    {0, '0', 0xFFFF00FF, 0, 3, 4},    {u'A', 'A', 0xFFFF0000, 1, 4, 5}, {u'B', 'B', 0xFF00FF00, 1, 4, 5},
    {u'.', '.', 0xFF0000FF, 0, 2, 2}, {u'I', 'I', 0xFFFFFF00, 0, 1, 1}, {u' ', '_', 0x00000000, 0, 0, 3},
};
constexpr int kGlyphCount = (int)(sizeof(kGlyphs) / sizeof(kGlyphs[0]));
constexpr char16_t kLastCode = u'I';

inline FontSpec SyntheticSpec()
{
    FontSpec s;
    s.lineAdvance = kLineAdvance;
    s.map.assign(kLastCode + 1, 0);
    for (int i = 0; i < kGlyphCount; i++)
    {
        const SyntheticGlyph& g = kGlyphs[i];
        if (g.code)
            s.map[g.code] = (uint16_t)i;
        float u0 = (float)(kCell * i) / kTexW, u1 = (float)(kCell * i + g.width) / kTexW;
        s.glyphs.push_back({u0, 0.0f, u1, 1.0f, g.lead, g.width, g.rest});
    }
    return s;
}

// A 32-bit TGA, bottom row first, of the synthetic font's cells: each glyph's columns in its colour,
// everything else transparent black.
inline Bytes SyntheticTga()
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(&out, kTexW);
    Put16(&out, kCell);
    out.push_back(32);
    out.push_back(8);
    for (int y = 0; y < kCell; y++)
        for (int x = 0; x < kTexW; x++)
        {
            int i = x / kCell;
            uint32_t c = i < kGlyphCount && x % kCell < kGlyphs[i].width ? kGlyphs[i].argb : 0;
            Put32(&out, c);
        }
    return out;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

constexpr int kScreenW = 128;
constexpr int kScreenH = 96;

// A scratch folder with the debug log in it; with a display, the engine's device on a 128 x 96 window,
// the texture table and the shared dynamic buffers as the application makes them.
class FontTest : public ::testing::Test
{
  protected:
    HWND mHwnd = nullptr;
    std::string mDir;
    std::vector<uint32_t> mPixels;

    virtual int NeedsDevice() const { return 1; }

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        char pattern[] = "/tmp/tb-font-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile(Path("log.txt").c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
        if (NeedsDevice())
            OpenDevice();
    }

    void TearDown() override
    {
        kerneldevice::Close(mHwnd);
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
        if (!mDir.empty())
            system(("rm -rf '" + mDir + "'").c_str());
    }

    void OpenDevice()
    {
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("FontTest", "font test", kScreenW, kScreenH);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_EQ(kerneldevice::Open(mHwnd, kScreenW, kScreenH), 0);
    }

    std::string Path(const std::string& name) const { return mDir + "/" + name; }

    // The synthetic font's files as "<dir>/<stem>.abc" and "<dir>/<stem>.tga"; the name to load.
    std::string WriteSynthetic(const std::string& stem = "Synth")
    {
        WriteBytes(Path(stem + ".abc"), MakeAbc(SyntheticSpec()));
        WriteBytes(Path(stem + ".tga"), SyntheticTga());
        return Path(stem);
    }

    std::string Log() const
    {
        std::ifstream in(Path("log.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Pixel-exact 2-D drawing: identity world and view, the viewport's pixel projection.
    void Pixels2d()
    {
        Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        Mat4 ortho;
        D3dSetWorldMatrix(&identity);
        D3dSetViewMatrix(&identity);
        D3dSetViewport(0, 0, kScreenW, kScreenH);
        D3dSetProjMatrix(D3dGetPixelOrthoMatrix(&ortho));
        D3dSetZEnable(0);
        D3dSetFogEnable(0);
        D3dSetTexCoordIndex(0, 0);
    }

    void BeginFrame()
    {
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        ASSERT_EQ(D3dBeginScene(), 0);
        Pixels2d();
    }

    // Ends the frame and reads the back buffer.
    void EndFrame()
    {
        ASSERT_EQ(D3dEndScene(), 0);
        IDirect3DSurface8* target = nullptr;
        ASSERT_EQ(D3dScreen.device->GetRenderTarget(&target), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        mPixels.resize((size_t)kScreenW * kScreenH);
        for (int y = 0; y < kScreenH; ++y)
            memcpy(&mPixels[(size_t)y * kScreenW], (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch,
                   kScreenW * 4);
        target->UnlockRect();
        target->Release();
    }

    uint32_t Pixel(int x, int y) const { return mPixels[(size_t)y * kScreenW + x] & 0xFFFFFFu; }

    // Columns x0..x1 of row y, one letter per pixel: the glyph whose colour it has, ' ' for black, '?'
    // for anything else.
    std::string Row(int y, int x0, int x1) const
    {
        std::string out;
        for (int x = x0; x <= x1; x++)
        {
            uint32_t p = Pixel(x, y);
            char c = p == 0 ? ' ' : '?';
            for (const SyntheticGlyph& g : kGlyphs)
                if (g.argb >> 24 && (g.argb & 0xFFFFFFu) == p)
                    c = g.letter;
            out += c;
        }
        return out;
    }

    // The rows where column x is not black, as first..last (-1, -1 when none).
    std::pair<int, int> Rows(int x) const
    {
        int first = -1, last = -1;
        for (int y = 0; y < kScreenH; y++)
            if (Pixel(x, y))
            {
                first = first < 0 ? y : first;
                last = y;
            }
        return {first, last};
    }

    // Pixels of the glyph's colour in the whole frame.
    int CountOf(char letter) const
    {
        uint32_t want = 0;
        for (const SyntheticGlyph& g : kGlyphs)
            if (g.letter == letter)
                want = g.argb & 0xFFFFFFu;
        int n = 0;
        for (uint32_t p : mPixels)
            n += (p & 0xFFFFFFu) == want;
        return n;
    }

  private:
    int mSavedMask = 0;
    int mSavedOutputs = 0;
    std::string mSavedFile;
};

} // namespace fonttest

// Textures loaded by the engine and drawn through the shared dynamic buffer, checked in read-back pixels.
#include "D3dDraw.h"
#include "D3dTexture.h"
#include "D3dVertexWriter.h"
#include "I3dTexFile.h"
#include "SlTime.h"
#include "TexTestSupport.h"

#include <sys/stat.h>

using imagetest::MakeTga;
using imagetest::TgaSpec;
using textest::Bytes;
using textest::DdsSpec;
using textest::DeviceTest;
using textest::MakeDds;
using textest::SCREEN_W;

namespace
{

// A 2 x 2 texture drawn over the 20 x 20 pixels from (10, 10): quadrant centres at these pixels.
constexpr int QUAD_X[4] = {15, 25, 15, 25};
constexpr int QUAD_Y[4] = {15, 15, 25, 25};

// A constant reading lets SetTextureBindsThroughTheStageCacheAndStampsUse compare a texture's
// last-use stamp with an exact number.
uint64_t FixedClock()
{
    return 12345;
}

} // namespace

// DrawTexture renders one frame and its call to End copies that frame into mPixels;
// ExpectQuadrants then judges the copy. A test must therefore draw before it checks, and each new
// frame replaces the pixels of the one before.
class TexDrawTest : public DeviceTest
{
  protected:
    // Draws tex over (10, 10)-(30, 30) on a black frame and reads the frame back.
    void DrawTexture(int tex)
    {
        Begin();
        Plain2d();
        ASSERT_EQ(D3dSetTexture(0, tex), 0);
        // Direct3D 8 puts pixel centres at whole coordinates, so edges on halves leave no doubt
        // about coverage: 9.5 to 29.5 takes in pixels 10 to 29. Each texel of a 2 x 2 texture then
        // fills 10 x 10 pixels, the first column 10 to 19 and the second 20 to 29.
        ASSERT_EQ(D3dDrawRect(9.5f, 9.5f, 29.5f, 29.5f, 0.5f), 0);
        End();
    }

    // The expected colours run top left, top right, bottom left, bottom right, the order of QUAD_X
    // and QUAD_Y. Besides the four centres, the columns just outside the quad must still hold the
    // black of the clear.
    void ExpectQuadrants(const uint32_t expected[4], int tolerance)
    {
        for (int i = 0; i < 4; i++)
            EXPECT_PIXEL_NEAR(Pixel(QUAD_X[i], QUAD_Y[i]), expected[i], tolerance) << "quadrant " << i;
        EXPECT_EQ(Pixel(9, 15), 0xFF000000u) << "nothing left of the quad";
        EXPECT_EQ(Pixel(30, 15), 0xFF000000u) << "nothing right of the quad";
    }

    // Texels of a 2 x 2 TGA top row first: red, green / blue, white, stored bottom row first.
    static Bytes Tga2x2(int depth)
    {
        TgaSpec s;
        s.width = s.height = 2;
        s.depth = depth;
        // TGA stores a pixel as blue, green, red, so {255, 0, 0} is blue and {0, 0, 255} is red.
        const uint8_t bgr[4][3] = {
            {255, 0, 0}, {255, 255, 255}, {0, 0, 255}, {0, 255, 0}}; // bottom row first
        Bytes pixels;
        for (const auto& p : bgr)
        {
            if (depth == 16)
            {
                // Five bits a channel with red on top: pure red gives 31 << 10 = 0x7C00, written
                // low byte first as 00 7C. White gives 0x7FFF, so the top bit stays clear.
                int word = (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3;
                pixels.push_back((uint8_t)word);
                pixels.push_back((uint8_t)(word >> 8));
                continue;
            }
            pixels.insert(pixels.end(), p, p + 3);
            // The fourth byte is alpha, full here so that the 32-bit file is opaque.
            if (depth == 32)
                pixels.push_back(0xFF);
        }
        return MakeTga(s, {}, pixels);
    }
};

// The picture of Tga2x2 in quadrant order, also used by other tests that lay out the same four
// colours.
const uint32_t RGBW[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

TEST_F(TexDrawTest, TgaFilesBecomeTexturesOfTheMappedFormats)
{
    struct Case
    {
        int depth;
        int format;
        int tolerance;
    };
    // The 24-bit and 16-bit files end up as R5G6B5, where a channel keeps only five or six bits,
    // hence a tolerance of 8. The 32-bit file keeps eight bits a channel and must match exactly.
    const Case cases[] = {{24, I3D_TEX_R5G6B5, 8}, {32, I3D_TEX_A8R8G8B8, 0}, {16, I3D_TEX_R5G6B5, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        std::string path = Write("colours" + std::to_string(c.depth) + ".tga", Tga2x2(c.depth));
        // An index of -1 asks for a new entry, which starts with a reference count of 1.
        int tex = I3dTexFromTga(-1, path.c_str(), "COLOURS");
        ASSERT_GE(tex, 0);
        EXPECT_EQ(I3dTexGet(tex)->format, c.format);
        EXPECT_EQ(I3dTexGet(tex)->width, 2);
        EXPECT_EQ(I3dTexGet(tex)->refCount, 1);
        EXPECT_STREQ(I3dTexGet(tex)->name, "COLOURS");
        DrawTexture(tex);
        ExpectQuadrants(RGBW, c.tolerance);
        I3dTexFree(tex);
    }
}

TEST_F(TexDrawTest, PaletteTgaKeepsItsChannelOrder)
{
    TgaSpec s;
    s.type = 1;
    s.mapType = 1;
    s.mapLength = 256;
    s.mapEntryBits = 24;
    s.width = s.height = 2;
    s.depth = 8;
    // 256 entries of three bytes make 768; only the first four are used and the rest stay black.
    Bytes map(768, 0);
    const uint8_t bgr[4][3] = {
        {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}; // red, green, blue, white
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            map[i * 3 + k] = bgr[i][k];
    // The indices are stored bottom row first, so 2, 3 is blue and white below, and 0, 1 is red
    // and green above. That is the RGBW picture, and swapped red and blue in the palette would
    // show at once.
    std::string path = Write("palette.tga", MakeTga(s, map, {2, 3, 0, 1}));
    int tex = I3dTexFromTga(-1, path.c_str(), "PALETTE");
    ASSERT_GE(tex, 0);
    EXPECT_EQ(I3dTexGet(tex)->format, I3D_TEX_A8R8G8B8);
    DrawTexture(tex);
    ExpectQuadrants(RGBW, 0);
}

TEST_F(TexDrawTest, GreyTgaBecomesWhiteWithTheGreyAsAlpha)
{
    TgaSpec s;
    s.type = 3;
    s.width = s.height = 2;
    s.depth = 8;
    // Bottom row first again: 0x40 and 0xC0 lie below, 0x00 and 0xFF above, which is why the alpha
    // table further down begins with 0x00.
    std::string path = Write("grey.tga", MakeTga(s, {}, {0x40, 0xC0, 0x00, 0xFF}));
    int tex = I3dTexFromTga(-1, path.c_str(), "GREY");
    ASSERT_GE(tex, 0);
    EXPECT_EQ(I3dTexGet(tex)->format, I3D_TEX_A8R8G8B8);
    I3dImage img;
    ASSERT_EQ(D3dTextureLockImage(tex, 0, &img), 0);
    EXPECT_EQ(img.format, I3D_FMT_A8R8G8B8);
    const uint8_t alpha[4] = {0x00, 0xFF, 0x40, 0xC0}; // top row first
    for (int i = 0; i < 4; i++)
    {
        // An A8R8G8B8 texel lies in memory as blue, green, red, alpha, four bytes in all. Rows are
        // a pitch apart, which may be more than the 8 bytes of two texels.
        const uint8_t* p = img.pixels + (i / 2) * img.pitch + (i % 2) * 4;
        // The AND of the three colour bytes is 0xFF only if each of them is 0xFF.
        EXPECT_EQ(p[0] & p[1] & p[2], 0xFF) << i;
        EXPECT_EQ(p[3], alpha[i]) << i;
    }
    D3dTextureUnlock(tex, 0);

    Begin();
    Plain2d();
    // Blending has to be switched on after Plain2d, which turns it off. White times alpha over
    // black leaves the grey itself: alpha 0x40 draws as 0x404040.
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTexture(0, tex);
    D3dDrawRect(9.5f, 9.5f, 29.5f, 29.5f, 0.5f);
    End();
    const uint32_t blended[4] = {0xFF000000, 0xFFFFFFFF, 0xFF404040, 0xFFC0C0C0};
    ExpectQuadrants(blended, 2);
}

TEST_F(TexDrawTest, TexturesOfEachFormatDrawTheirTexels)
{
    struct Case
    {
        int format;
        int bytes;
        uint32_t texels[4]; // as stored, top row first
        uint32_t expected[4];
        int tolerance;
    };
    // An empty list of expected colours stands for RGBW. Channels that are fully on or fully off
    // survive the widening to eight bits exactly, so those rows need no tolerance; L8 has no
    // colour and is checked with in-between greys instead.
    const Case cases[] = {
        {I3D_TEX_A8R8G8B8, 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, {}, 0},
        {I3D_TEX_X8R8G8B8, 4, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, {}, 0},
        {I3D_TEX_R5G6B5, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}, {}, 0},
        {I3D_TEX_A1R5G5B5, 2, {0xFC00, 0x83E0, 0x801F, 0xFFFF}, {}, 0},
        {I3D_TEX_X1R5G5B5, 2, {0x7C00, 0x03E0, 0x001F, 0x7FFF}, {}, 0},
        {I3D_TEX_A4R4G4B4, 2, {0xFF00, 0xF0F0, 0xF00F, 0xFFFF}, {}, 0},
        {I3D_TEX_L8, 1, {0x00, 0x80, 0x40, 0xFF}, {0xFF000000, 0xFF808080, 0xFF404040, 0xFFFFFFFF}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        int tex = D3dTexCreate(2, 2, c.format, 1, "formats", 0);
        ASSERT_GE(tex, 0);
        void* pixels;
        int w, h, pitch, format;
        ASSERT_EQ(D3dTextureLock(tex, 0, &pixels, &w, &h, &pitch, &format), 0);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(w, 2);
        // Copies the low bytes of the 32-bit value, which relies on a little-endian machine:
        // 0xF800 with two bytes a texel is written as 00 F8. Texel 3 goes to pitch + bytes, the
        // second row's second column.
        for (int i = 0; i < 4; i++)
            memcpy((uint8_t*)pixels + (i / 2) * pitch + (i % 2) * c.bytes, &c.texels[i], c.bytes);
        ASSERT_EQ(D3dTextureUnlock(tex, 0), 0);
        DrawTexture(tex);
        // Expected colours carry a full alpha byte, so even black is 0xFF000000 and not zero; a
        // first element of zero can only mean an empty list.
        ExpectQuadrants(c.expected[0] ? c.expected : RGBW, c.tolerance);
        I3dTexFree(tex);
    }
}

TEST_F(TexDrawTest, DdsFilesLoadEveryLevelTheyHold)
{
    struct Case
    {
        const char* name;
        DdsSpec spec;
        Bytes data;
        int format;
        uint32_t colour;
    };
    // 8 x 8 pixels are four blocks of 4 x 4, matching the count of 4 given to the block builders
    // below.
    DdsSpec dxt1;
    dxt1.width = dxt1.height = 8;
    dxt1.fourCc = "DXT1";
    Bytes red;
    textest::AppendDxt1Solid(&red, 0xF800, 4);
    DdsSpec dxt5 = dxt1;
    dxt5.fourCc = "DXT5";
    Bytes blue;
    textest::AppendDxt5Solid(&blue, 0x001F, 0xFF, 4);
    // Uncompressed, the count of 4 means pixels instead: 2 x 2 of them at four bytes each.
    DdsSpec plain;
    plain.width = plain.height = 2;
    Bytes green;
    textest::Append32(&green, 0xFF00FF00, 4);
    const Case cases[] = {
        {"dxt1", dxt1, red, I3D_TEX_DXT1, 0xFFFF0000},
        {"dxt5", dxt5, blue, I3D_TEX_DXT5, 0xFF0000FF},
        {"plain", plain, green, I3D_TEX_A8R8G8B8, 0xFF00FF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = Write(std::string(c.name) + ".dds", MakeDds(c.spec, c.data));
        int tex = I3dTexFromDds(-1, path.c_str(), c.name);
        ASSERT_GE(tex, 0);
        EXPECT_EQ(I3dTexGet(tex)->format, c.format);
        EXPECT_EQ(I3dTexGet(tex)->width, c.spec.width);
        EXPECT_EQ(I3dTexGet(tex)->isCube, 0);
        DrawTexture(tex);
        // Each image is one solid colour, so the four quadrants must agree whatever the texture's
        // size.
        const uint32_t all[4] = {c.colour, c.colour, c.colour, c.colour};
        ExpectQuadrants(all, 0);
        I3dTexFree(tex);
    }
}

TEST_F(TexDrawTest, DxtMipChainCopiesEachLevelWhole)
{
    DdsSpec s;
    s.width = s.height = 256;
    s.mips = 9;
    s.fourCc = "DXT1";
    // DXT1 takes 8 bytes for each 4 x 4 block. Level 0 has 64 x 64 blocks, 32768 bytes; the last
    // three levels, 4, 2 and 1 pixels wide, still need one whole block each.
    const size_t sizes[9] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    Bytes data;
    // The level is mixed into the pattern so that each level begins with a different byte: 0, 31,
    // 62 and so on up to 248. A level filled from the start of another one fails the comparison.
    for (int level = 0; level < 9; level++)
        for (size_t i = 0; i < sizes[level]; i++)
            data.push_back((uint8_t)(level * 31 + i * 7));
    std::string path = Write("chain.dds", MakeDds(s, data));
    int tex = I3dTexFromDds(-1, path.c_str(), "CHAIN");
    ASSERT_GE(tex, 0);
    // Locks through Direct3D itself, so the stored blocks are compared as they are, with no
    // drawing or decoding in between.
    IDirect3DTexture8* texture = static_cast<IDirect3DTexture8*>(I3dTexGet(tex)->texture);
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    size_t offset = 0;
    for (int level = 0; level < 9; level++)
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows here are rows of blocks, rounded up: level 0 has 256 / 4 = 64 rows of 512 bytes,
        // while level 8, one pixel wide, has (1 + 3) / 4 = 1 row of 8 bytes.
        int side = 256 >> level;
        int rows = (side + 3) / 4;
        size_t rowBytes = sizes[level] / rows;
        // Compared row by row because the locked pitch may be wider than the packed rows of the
        // file.
        for (int y = 0; y < rows; y++)
            ASSERT_EQ(memcmp((uint8_t*)locked.pBits + (size_t)y * locked.Pitch,
                             data.data() + offset + y * rowBytes, rowBytes),
                      0)
                << "level " << level << " row " << y;
        texture->UnlockRect(level);
        offset += sizes[level];
    }
}

TEST_F(TexDrawTest, MipmappedDdsDrawsTheLevelOfItsScreenSize)
{
    DdsSpec s;
    s.width = s.height = 8;
    s.mips = 4;
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    Bytes data;
    // The levels hold 64, 16, 4 and 1 pixels, each level in a colour of its own, so the colour
    // drawn tells which level was sampled.
    for (int level = 0; level < 4; level++)
        textest::Append32(&data, colours[level], (size_t)(8 >> level) * (8 >> level));
    std::string path = Write("mips.dds", MakeDds(s, data));
    int tex = I3dTexLoad(path.c_str(), nullptr, 1);
    ASSERT_GE(tex, 0);
    Begin();
    Plain2d();
    // Point filtering between levels picks one level without mixing two, which allows a tolerance
    // of 0. It comes after Plain2d, which clears the level bias that would shift the choice.
    D3dScreen.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    D3dSetTexture(0, tex);
    // The level follows from texels per pixel: 8 texels over 8 pixels is 1, level 0; over 4 pixels
    // it is 2, level 1; over 2 pixels it is 4, level 2.
    D3dDrawRect(1.5f, 1.5f, 9.5f, 9.5f, 0.5f);   // 8 pixels: level 0
    D3dDrawRect(19.5f, 1.5f, 23.5f, 5.5f, 0.5f); // 4 pixels: level 1
    D3dDrawRect(29.5f, 1.5f, 31.5f, 3.5f, 0.5f); // 2 pixels: level 2
    End();
    EXPECT_PIXEL_NEAR(Pixel(5, 5), colours[0], 0);
    EXPECT_PIXEL_NEAR(Pixel(21, 3), colours[1], 0);
    EXPECT_PIXEL_NEAR(Pixel(30, 2), colours[2], 0);
}

TEST_F(TexDrawTest, CubeMapDrawsTheFaceItsNormalPointsAt)
{
    DdsSpec s;
    s.width = s.height = 4;
    // In the DDS format 0x200 marks a cube map and 0xFC00 sets the bits of all six faces.
    s.caps2 = 0x200 | 0xFC00;
    // Faces are stored as +x, -x, +y, -y, +z, -z, so index 0 answers the first normal below and
    // index 5 the second.
    const uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    Bytes data;
    for (uint32_t colour : faces)
        textest::Append32(&data, colour, 16);
    std::string path = Write("sky_cube.dds", MakeDds(s, data));
    int tex = I3dTexLoadCube(-1, path.c_str(), "ENVIRON");
    ASSERT_GE(tex, 0);
    const I3dTexEntry* e = I3dTexGet(tex);
    EXPECT_EQ(e->isCube, 1);
    EXPECT_EQ(e->width, 4);
    EXPECT_EQ(e->format, I3D_TEX_A8R8G8B8);
    EXPECT_STREQ(e->name, "ENVIRON");
    EXPECT_NE(I3dTexLoadCube(-1, path.c_str(), "ENVIRON"), tex) << "no sharing for cube maps";

    Begin();
    Plain2d();
    // The texture coordinates come from the vertex normal instead of the vertex data. Plain2d
    // leaves world and view at identity, so the normal reaches the lookup unturned; a cube map
    // needs all three components, hence COUNT3.
    D3dSetTexCoordIndex(0, D3DTSS_TCI_CAMERASPACENORMAL);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT3);
    D3dSetTexture(0, tex);
    const float normals[2][3] = {{1, 0, 0}, {0, 0, -1}}; // +x and -z faces
    for (int q = 0; q < 2; q++)
    {
        // Each quad reserves its four vertices first, fills them one by one with D3dVertexNext
        // closing each, and draws only after unlock and bind. The corners go round the square, as
        // a triangle fan needs.
        ASSERT_EQ(D3dDynamicVbLock(4), 0);
        const float corners[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        for (const auto& c : corners)
        {
            D3dVertexPos(10.0f + 20.0f * q + c[0], 10.0f + c[1], 0.5f);
            D3dVertexNormalV(normals[q]);
            D3dVertexNext();
        }
        D3dDynamicVbUnlock();
        D3dDynamicVbBind();
        ASSERT_EQ(D3dDrawPrimitive(D3DPT_TRIANGLEFAN, 2), 0);
    }
    End();
    // Puts back the two stage settings this test changed from those of Plain2d.
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    // The quads start at x = 10 and x = 30 and are 8 pixels wide, so both samples lie well inside.
    EXPECT_PIXEL_NEAR(Pixel(14, 14), faces[0], 0);
    EXPECT_PIXEL_NEAR(Pixel(34, 14), faces[5], 0);
}

TEST_F(TexDrawTest, LoadTriesDdsThenTgaAndSharesByStem)
{
    std::string base = Path("grass");
    Write("grass.tga", Tga2x2(32));
    // The extension passed in does not decide what is read: .bmp is dropped, grass.dds is looked
    // for and not found, and grass.tga is loaded. With no name given, the entry takes the file's
    // stem in capitals.
    int a = I3dTexLoad((base + ".bmp").c_str(), nullptr, 1);
    ASSERT_GE(a, 0) << "no DDS: the TGA is read";
    EXPECT_EQ(I3dTexGet(a)->format, I3D_TEX_A8R8G8B8);
    EXPECT_STREQ(I3dTexGet(a)->name, "GRASS");
    // With sharing on, the same stem returns the existing entry and adds a reference; with sharing
    // off, as for b below, the file gets a second entry.
    EXPECT_EQ(I3dTexLoad(base.c_str(), nullptr, 1), a);
    EXPECT_EQ(I3dTexGet(a)->refCount, 2);
    int b = I3dTexLoad(base.c_str(), nullptr, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(b, a);
    // Release returns the references that are left, so the second call reports 0.
    EXPECT_EQ(I3dTexRelease(a), 1);
    EXPECT_EQ(I3dTexRelease(a), 0);
    EXPECT_EQ(I3dTexGet(a)->refCount, 0);
    EXPECT_EQ(I3dTexLoad((Path("") + "\\").c_str(), nullptr, 1), -1) << "empty file name";

    DdsSpec truncated;
    // Three files to refuse: one with 10 bytes of the 64 that 4 x 4 pixels need, one with a wrong
    // first letter and no header, and one with 24-bit pixels. The last has its full 4 x 4 x 3 = 48
    // bytes, so only its format can be the reason.
    const Bytes bad[] = {MakeDds(truncated, Bytes(10, 0)), Bytes{'X', 'D', 'S', ' '},
                         MakeDds(
                             []
                             {
                                 DdsSpec s;
                                 s.bits = 24;
                                 // Without an alpha mask MakeDds also leaves the alpha flag out.
                                 s.masks[3] = 0;
                                 return s;
                             }(),
                             Bytes(48, 0))};
    for (const Bytes& dds : bad)
    {
        Write("grass.dds", dds);
        // Sharing is off so that the files are really read each time. A width of 2 proves the TGA
        // was used, as the DDS headers with a size say 4.
        int t = I3dTexLoad(base.c_str(), nullptr, 0);
        ASSERT_GE(t, 0) << "a bad DDS falls back to the TGA";
        EXPECT_EQ(I3dTexGet(t)->format, I3D_TEX_A8R8G8B8);
        EXPECT_EQ(I3dTexGet(t)->width, 2);
        I3dTexFree(t);
    }
    Write("grass.dds", MakeDds(DdsSpec(), Bytes(64, 0x11)));
    // Even a path that ends in .tga gives the DDS, and a name passed in replaces the stem, again
    // in capitals.
    int d = I3dTexLoad((base + ".tga").c_str(), "other", 0);
    ASSERT_GE(d, 0);
    EXPECT_EQ(I3dTexGet(d)->width, 4) << "a good DDS wins";
    EXPECT_STREQ(I3dTexGet(d)->name, "OTHER");
    EXPECT_EQ(I3dTexLoad(Path("missing").c_str(), nullptr, 1), -1);
    // The message names the TGA because that is the last file tried.
    EXPECT_NE(Log().find("I3dTexFromTga(-1, " + Path("missing.tga") + "): File not found!"),
              std::string::npos);

    // A dot in a folder's name is no extension: the file name alone has one or none.
    ASSERT_EQ(mkdir(Path("v1.2").c_str(), 0755), 0);
    Write("v1.2/Sun Disc.dds", MakeDds(DdsSpec(), Bytes(64, 0x22)));
    // Taking the last dot of the whole path for an extension would cut it to "v1" and miss the
    // file.
    int s = I3dTexLoad(Path("v1.2/Sun Disc").c_str(), "SunDisc", 1);
    ASSERT_GE(s, 0) << "a file name without an extension in a dotted folder";
    EXPECT_EQ(I3dTexGet(s)->width, 4);
    EXPECT_STREQ(I3dTexGet(s)->name, "SUNDISC");
    Write("v1.2/grass.tga", Tga2x2(32));
    int g = I3dTexLoad((Path("v1.2") + "\\grass").c_str(), nullptr, 0);
    ASSERT_GE(g, 0) << "after a backslash too";
    // The grass.dds one folder up is 4 wide, so a width of 2 shows that the TGA in the dotted
    // folder was the one loaded.
    EXPECT_EQ(I3dTexGet(g)->width, 2);
}

TEST_F(TexDrawTest, TgaRefillsOnlyAnEntryOfItsOwnSize)
{
    std::string small = Write("small.tga", Tga2x2(32));
    TgaSpec big;
    big.width = big.height = 4;
    big.depth = 32;
    std::string large = Write("large.tga", MakeTga(big, {}, Bytes(64, 0x80)));
    int tex = I3dTexFromTga(-1, small.c_str(), "SLOT");
    ASSERT_GE(tex, 0);
    EXPECT_EQ(I3dTexFromTga(tex, large.c_str(), "SLOT"), -1)
        << "a 4 x 4 file never writes into a 2 x 2 texture";
    EXPECT_NE(Log().find("file is 4 x 4, texture 2 x 2"), std::string::npos);
    // Only -1 asks for a new entry. Other negative numbers and the table size, one past the last
    // index, are refused.
    EXPECT_EQ(I3dTexFromTga(-2, small.c_str(), "SLOT"), -1);
    EXPECT_EQ(I3dTexFromTga(I3D_TEX_TABLE_SIZE, small.c_str(), "SLOT"), -1);
    EXPECT_EQ(I3dTexFromTga(tex + 1, small.c_str(), "SLOT"), -1) << "a free entry has no texture to fill";

    TgaSpec grey;
    grey.type = 3;
    grey.width = grey.height = 2;
    grey.depth = 8;
    std::string other = Write("other.tga", MakeTga(grey, {}, {0, 0, 0, 0}));
    // The refill works across file types, since grey and 32-bit files both become A8R8G8B8, and it
    // returns the index it was given.
    EXPECT_EQ(I3dTexFromTga(tex, other.c_str(), "SLOT"), tex) << "same size: refilled";
    DrawTexture(tex);
    // Grey 0 turns into white with alpha 0. Plain2d has blending off and Pixel sets the alpha
    // byte, so the quad reads as solid white.
    const uint32_t transparentWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    ExpectQuadrants(transparentWhite, 0);
}

TEST_F(TexDrawTest, FailedCreationLeavesTheEntryFree)
{
    // Asking for an entry does not take it until something fills it. The same index coming back
    // later shows that the failures in between kept nothing.
    int first = I3dTexAllocEntry();
    EXPECT_EQ(D3dTexCreate(0, 4, I3D_TEX_A8R8G8B8, 1, "zero", 0), -1);
    EXPECT_EQ(D3dTexCreate(4, 4, -1, 1, "unknown", 0), -1);
    EXPECT_EQ(D3dTexCreate(4, 4, I3D_TEX_UYVY, 1, "unsupported", 0), -1);
    EXPECT_EQ(I3dTexAllocEntry(), first);
    EXPECT_EQ(I3dTexGet(first)->refCount, 0);
    EXPECT_NE(Log().find("  D3dTexCreate(0, 1, zero)"), std::string::npos);
    // The entry has no texture, so the lock fails; the output pointers may all be null on this
    // path.
    EXPECT_EQ(D3dTextureLock(first, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_NE(Log().find("D3dTextureLock(" + std::to_string(first) + "): ERROR could not lock texture!"),
              std::string::npos);

    TgaSpec grey;
    grey.type = 3;
    grey.width = grey.height = 2;
    grey.depth = 8;
    std::string path = Write("grey.tga", MakeTga(grey, {}, {1, 2, 3, 4}));
    // Grey files look up L8 in the format map, so this makes the loader fail at creating the
    // texture, after the file itself was read well.
    I3dTexSetFormatSubst(I3D_TEX_L8, I3D_TEX_UYVY); // a format the device has no textures of
    EXPECT_EQ(I3dTexFromTga(-1, path.c_str(), "GREY"), -1);
    // Reset straight after the load, so the substitution cannot reach a texture made later.
    I3dTexResetFormatMap();
    EXPECT_NE(
        Log().find("I3dTexFromTga(-1, " + path + "): Could not create texture based on file.  Check size.!"),
        std::string::npos);
    EXPECT_EQ(I3dTexAllocEntry(), first);
}

TEST_F(TexDrawTest, SetTextureBindsThroughTheStageCacheAndStampsUse)
{
    // Must be in place before the first D3dSetTexture, which takes the stamp from it; the last
    // line of the test puts the default source back.
    SlTimeSetSource(FixedClock);
    int a = D3dTexCreate(2, 2, I3D_TEX_A8R8G8B8, 1, "a", 0);
    int b = D3dTexCreate(2, 2, I3D_TEX_A8R8G8B8, 1, "b", 0);
    // Creating a texture does not count as use.
    EXPECT_EQ(I3dTexGet(a)->lastUse, 0u);
    EXPECT_EQ(D3dSetTexture(0, a), 0);
    EXPECT_EQ(I3dTexGet(a)->lastUse, 12345u);
    EXPECT_EQ(D3dGetStageTexture(0), a);
    // GetTexture adds a reference to what it returns, so each successful query here is paired with
    // a Release.
    IDirect3DBaseTexture8* bound = nullptr;
    D3dScreen.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, I3dTexGet(a)->texture);
    if (bound)
        bound->Release();

    // Empties the cache first, so the next call cannot be answered from it. An index of -1 reports
    // success, yet the device keeps texture a.
    D3dResetStateCache();
    EXPECT_EQ(D3dSetTexture(0, -1), 0);
    EXPECT_EQ(I3dTexGet(b)->lastUse, 0u);
    D3dScreen.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, I3dTexGet(a)->texture) << "a negative index never unbinds";
    if (bound)
        bound->Release();
    // Direct3D 8 has stages 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(D3dSetTexture(8, a), -1);
    EXPECT_EQ(D3dSetTexture(0, I3D_TEX_TABLE_SIZE), -1);
    EXPECT_EQ(D3dSetTexture(0, b + 1), -1) << "a free entry";

    D3dSetTexture(1, b);
    I3dTexFree(b);
    EXPECT_EQ(D3dGetStageTexture(1), -1) << "a freed entry is no longer believed bound";
    int c = D3dTexCreate(2, 2, I3D_TEX_A8R8G8B8, 1, "c", 0);
    EXPECT_EQ(c, b);
    // The new texture sits at the index that stage 1 held before. Had the cache kept that index
    // after the free, this call would look like a repeat and the device would never get the new
    // texture.
    EXPECT_EQ(D3dSetTexture(1, c), 0);
    D3dScreen.device->GetTexture(1, &bound);
    EXPECT_EQ(bound, I3dTexGet(c)->texture) << "the new texture in the reused entry reaches the device";
    if (bound)
        bound->Release();
    SlTimeSetSource(nullptr);
}

TEST_F(TexDrawTest, RectanglesCoverExactPixelsAcrossTheRingsWrap)
{
    Begin();
    // The texture factor supplies the colour, so each rectangle can have its own without a
    // texture.
    Plain2d(D3DTA_TFACTOR);
    for (int i = 0; i < 1001; i++)
    {
        float x = (float)(i % SCREEN_W), y = (float)(i / SCREEN_W);
        // The number of the rectangle is its colour: the low byte goes to red, the high byte to
        // green, and blue stays 0x80 so that none is black. Number 1000, 0x3E8, draws 0xE80380 at
        // pixel (40, 15).
        D3dSetTextureFactor(0xFF000080u | (unsigned)(i & 0xFF) << 16 | (unsigned)(i >> 8) << 8);
        ASSERT_EQ(D3dDrawRect(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, 0.5f), 0) << i;
    }
    D3dSetTextureFactor(0xFFFFFFFF);
    D3dDrawRect(9.5f, 29.5f, 19.5f, 39.5f, 0.5f);
    End();
    // With four vertices to a rectangle, number 999 starts again at vertex 0, number 1000 at 4 and
    // the white one at 8.
    EXPECT_EQ(D3dGetDynamicVb()->baseVertex, 8) << "the 1000th rectangle restarted the ring";
    // Pixels from before the restart are checked too: vertices overwritten while a draw still
    // needed them would spoil these.
    for (int i = 0; i < 1001; i++)
        ASSERT_EQ(Pixel(i % SCREEN_W, i / SCREEN_W),
                  0xFF000080u | (unsigned)(i & 0xFF) << 16 | (unsigned)(i >> 8) << 8)
            << i;
    // The edges 9.5 to 19.5 and 29.5 to 39.5 cover columns 10 to 19 and rows 30 to 39. Two
    // opposite corners must be white and the nearest pixel beyond each side black.
    EXPECT_EQ(Pixel(10, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(19, 39), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(20, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 29), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 40), 0xFF000000u);
}

TEST_F(TexDrawTest, BoxLinesAreGreenAndBillboardsFaceTheCamera)
{
    Begin();
    // The lines bring their own colour in the vertices, so the stages must select the diffuse
    // colour here.
    Plain2d(D3DTA_DIFFUSE);
    Vec3 a = {10, 10, 0.2f}, b = {30, 20, 0.8f};
    ASSERT_EQ(D3dDrawBoxLines(&a, &b), 0);
    // The billboard takes its red from the texture factor, so both arguments are switched between
    // the two draws.
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetTextureFactor(0xFFFF0000);
    Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The offsets have to be worked out from the view before a billboard is drawn. With an
    // identity view they lie in the screen plane.
    D3dUpdateBillboardOffsets(&identity);
    Vec3 centre = {48, 36, 0.5f};
    ASSERT_EQ(D3dDrawBillboard(&centre, 4.0f), 0);
    End();
    int green = 0;
    // A line on whole coordinates may land a row higher or lower, so green in one of the three
    // rows is enough.
    for (int y = 9; y <= 11; y++)
        green += Pixel(20, y) == 0xFF00FF00u;
    EXPECT_GE(green, 1) << "the top edge";
    EXPECT_EQ(Pixel(20, 15), 0xFF000000u) << "inside the box";
    // A size of 4 reaches 4 pixels to each side of (48, 36), from 44 to 52 across: 45 and 51 are
    // inside, 43 and 53 outside.
    EXPECT_EQ(Pixel(45, 33), 0xFFFF0000u);
    EXPECT_EQ(Pixel(51, 39), 0xFFFF0000u);
    EXPECT_EQ(Pixel(43, 36), 0xFF000000u);
    EXPECT_EQ(Pixel(53, 36), 0xFF000000u);
}

TEST_F(TexDrawTest, D3dxLoadsIntoANewEntryOrScalesIntoAnExistingOne)
{
    std::string colours = Write("colours.tga", Tga2x2(32));
    int tex = I3dTexLoadD3dx(-1, colours.c_str(), "Slot");
    ASSERT_GE(tex, 0);
    EXPECT_EQ(I3dTexGet(tex)->width, 2);
    EXPECT_EQ(I3dTexGet(tex)->format, I3D_TEX_A8R8G8B8);
    EXPECT_EQ(I3dTexGet(tex)->isCube, 0);
    EXPECT_STREQ(I3dTexGet(tex)->name, "SLOT");
    DrawTexture(tex);
    ExpectQuadrants(RGBW, 0);

    TgaSpec big;
    big.width = big.height = 4;
    big.depth = 24;
    Bytes blue;
    // Sixteen blue pixels in three bytes each, as a 4 x 4 file of 24 bits needs.
    for (int i = 0; i < 16; i++)
        blue.insert(blue.end(), {255, 0, 0});
    std::string large = Write("blue.tga", MakeTga(big, {}, blue));
    // Unlike I3dTexFromTga, which refuses a file of another size, this loader scales the 4 x 4
    // picture to the entry's 2 x 2 and also renames the entry.
    EXPECT_EQ(I3dTexLoadD3dx(tex, large.c_str(), "Blue"), tex);
    EXPECT_EQ(I3dTexGet(tex)->width, 2) << "scaled into the entry's own size";
    EXPECT_STREQ(I3dTexGet(tex)->name, "BLUE");
    DrawTexture(tex);
    const uint32_t allBlue[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    ExpectQuadrants(allBlue, 0);
    EXPECT_EQ(I3dTexLoadD3dx(tex + 1, large.c_str(), "free"), -1);
    EXPECT_EQ(I3dTexLoadD3dx(-1, Path("missing.tga").c_str(), nullptr), -1);
    // Neither failed load took an entry, so the one after tex is still the next free one.
    EXPECT_EQ(I3dTexAllocEntry(), tex + 1);

    // The last argument of 1 asks for a render target, which Direct3D allows only in the default
    // pool; the description read back confirms both.
    int target = D3dTexCreate(8, 8, I3D_TEX_A8R8G8B8, 1, "ScreenShot", 1);
    ASSERT_GE(target, 0);
    IDirect3DTexture8* rt = static_cast<IDirect3DTexture8*>(I3dTexGet(target)->texture);
    D3DSURFACE_DESC desc;
    rt->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

/*
 * Loads small generated image files through the D3DX file functions and checks the textures,
 * surfaces and error codes that come back. A test builds the bytes with MakeDds, MakeTga or the
 * stb writers, puts them in a temporary file and passes its path to the loader. The result is then
 * read either by locking a level, which shows the stored texels, or by drawing it and reading a
 * pixel of the frame, which also works for compressed formats. Textures and surfaces are
 * reference-counted, so each successful load is paired with a Release before its pointer is used
 * again.
 */
#include "D3d8FileTestSupport.h"
#include "D3d8TestSupport.h"

#include <stb_image_write.h>
#include <sys/stat.h>

namespace
{
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& unit, size_t times)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Writes the word low byte first, as A8R8G8B8 lies in memory: 0x80102030 becomes 30 20 10 80.
std::vector<uint8_t> Argb(uint32_t c, size_t count)
{
    return Repeat({(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), (uint8_t)(c >> 24)}, count);
}
} // namespace

class D3d8LoaderTest : public D3d8DeviceTest
{
  protected:
    void SetUp() override
    {
        D3d8DeviceTest::SetUp();
        // The base set-up can leave mDevice null, and the 2D state is then not touched.
        if (mDevice)
            Plain2d();
    }

    std::string Save(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = TempPath(name);
        WriteFile(path, bytes);
        return path;
    }

    // The pixel at (x, y) of level `level` of a texture, as an ARGB word.
    DWORD Texel(IDirect3DTexture8* tex, UINT level, int x, int y)
    {
        D3DLOCKED_RECT locked;
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a DWORD.
        EXPECT_EQ(tex->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch counts bytes, so the row step is made on a byte pointer before the cast. The read
        // is 32 bits wide, so this suits 32-bit formats only.
        DWORD v = ((DWORD*)((BYTE*)locked.pBits + y * locked.Pitch))[x];
        tex->UnlockRect(level);
        return v;
    }

    // The colour a one-pixel or full-screen draw of the texture shows at the given mip filter.
    DWORD Drawn(IDirect3DBaseTexture8* tex, int onePixel, DWORD arg = D3DTA_TEXTURE)
    {
        ShowTexture(tex);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
        // Point filtering between levels shows one level unmixed, so the colour tells which level
        // was sampled.
        mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        Begin(0xFF000000);
        // Squeezing the whole texture into one pixel makes the sampler choose the smallest level,
        // while the full-screen draw enlarges a small texture and shows level 0.
        if (onePixel)
            DrawTlRect(9.5f, 9.5f, 10.5f, 10.5f, 0xFFFFFFFF);
        else
            DrawFullTl(0xFFFFFFFF);
        End();
        // The device holds a reference to a bound texture, so it is unbound here to let the
        // caller's Release be the last one.
        mDevice->SetTexture(0, nullptr);
        return Pixel(10, 10);
    }
};

TEST_F(D3d8LoaderTest, DdsDxt1WithMipLevels)
{
    DdsSpec s;
    s.width = s.height = 4;
    s.mipCount = 3;
    s.fourCc = D3DFMT_DXT1;
    // The levels are 4x4, 2x2 and 1x1, and each fills one whole 8-byte block. Red, green and blue
    // tell them apart.
    std::vector<uint8_t> data = SolidDxt1(0xF800);
    for (uint16_t c : {0x07E0, 0x001F})
    {
        std::vector<uint8_t> block = SolidDxt1(c);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::string path = Save("dxt1.dds", MakeDds(s, data));
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(Drawn(tex, 0), 0xFFFF0000u);
    // A blue pixel proves that the third block of the file was used, and not a level computed from
    // the red one.
    EXPECT_EQ(Drawn(tex, 1), 0xFF0000FFu) << "the file's smallest level";
    tex->Release();
}

TEST_F(D3d8LoaderTest, DdsDxt5KeepsItsAlpha)
{
    DdsSpec s;
    s.fourCc = D3DFMT_DXT5;
    std::string path = Save("dxt5.dds", MakeDds(s, SolidDxt5(0x07E0, 0x60)));
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3D_OK);
    EXPECT_EQ(Drawn(tex, 0), 0xFF00FF00u);
    // The frame shows no texture alpha by itself, so replication copies it into the colour
    // channels: 0x60 appears as 0x606060.
    EXPECT_EQ(Drawn(tex, 0, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE), 0xFF606060u);
    tex->Release();
}

TEST_F(D3d8LoaderTest, DdsUncompressedLayoutsConvertWithTheRightChannelOrder)
{
    // The masks go into the file header, format is what the texture must have, and expected is the
    // texel word after loading.
    struct Case
    {
        const char* name;
        uint32_t flags, bits, r, g, b, a;
        std::vector<uint8_t> texel; // as the file stores it
        D3DFORMAT format;
        DWORD expected;
    };
    // The ARGB and ABGR cases hold the same colour with the red and blue bytes exchanged, so both
    // must load as 0x80102030. The 24-bit case has no alpha in the file, and its fourth byte must
    // come out as 0xFF.
    const Case cases[] = {
        {"ARGB",
         0x41,
         32,
         0xFF0000,
         0xFF00,
         0xFF,
         0xFF000000,
         {0x30, 0x20, 0x10, 0x80},
         D3DFMT_A8R8G8B8,
         0x80102030},
        {"ABGR",
         0x41,
         32,
         0xFF,
         0xFF00,
         0xFF0000,
         0xFF000000,
         {0x10, 0x20, 0x30, 0x80},
         D3DFMT_A8R8G8B8,
         0x80102030},
        {"24-bit", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x30, 0x20, 0x10}, D3DFMT_X8R8G8B8, 0xFF102030},
        {"565", 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, {0x1F, 0x00}, D3DFMT_R5G6B5, 0x0000001F},
    };
    for (const Case& c : cases)
    {
        DdsSpec s;
        s.pixelFlags = c.flags, s.bits = c.bits, s.r = c.r, s.g = c.g, s.b = c.b, s.a = c.a;
        // The picture keeps the default 4x4 size, hence 16 texels.
        std::string path = Save("plain.dds", MakeDds(s, Repeat(c.texel, 16)));
        IDirect3DTexture8* tex = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3D_OK) << c.name;
        D3DSURFACE_DESC desc;
        tex->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format) << c.name;
        if (c.format == D3DFMT_R5G6B5)
        {
            // A 565 texel has two bytes, so Texel would join two neighbours and, at x = 3, read at
            // byte 12 of a row with 8 bytes of texels. The first texel is read as a 16-bit word
            // instead.
            D3DLOCKED_RECT locked;
            tex->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
            EXPECT_EQ(*(uint16_t*)locked.pBits, 0x001F) << c.name;
            tex->UnlockRect(0);
        }
        else
            EXPECT_EQ(Texel(tex, 0, 3, 3), c.expected) << c.name;
        tex->Release();
    }
}

TEST_F(D3d8LoaderTest, DdsCubeMapsLoadAllFaces)
{
    DdsSpec s;
    s.width = s.height = 2;
    s.mipCount = 2;
    // The value is the cube flag 0x200 plus the six face flags 0x400 to 0x8000.
    s.caps2 = 0xFE00;
    const uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    std::vector<uint8_t> data;
    // A DDS cube map stores all levels of one face before the next face. Each face here has four
    // texels of its colour and one of the inverted colour, 20 bytes in all, so red 0xFFFF0000 is
    // followed by 0xFF00FFFF.
    for (uint32_t f : faces)
    {
        std::vector<uint8_t> top = Argb(f, 4), small = Argb(f ^ 0x00FFFFFF, 1);
        data.insert(data.end(), top.begin(), top.end());
        data.insert(data.end(), small.begin(), small.end());
    }
    std::string path = Save("cube.dds", MakeDds(s, data));
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileA(mDevice, path.c_str(), &cube), D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    for (int f = 0; f < 6; ++f)
        for (UINT level = 0; level < 2; ++level)
        {
            D3DLOCKED_RECT locked;
            ASSERT_EQ(cube->LockRect((D3DCUBEMAP_FACES)f, level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            // The levels are of a single colour, so the first texel is enough to identify face and
            // level.
            EXPECT_EQ(*(DWORD*)locked.pBits, level ? faces[f] ^ 0x00FFFFFF : faces[f]) << "face " << f;
            cube->UnlockRect((D3DCUBEMAP_FACES)f, level);
        }
    cube->Release();
    IDirect3DTexture8* tex = nullptr;
    // Each loader must refuse the other kind of file: a cube map is no 2D texture, and below a
    // flat picture is no cube map.
    EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3DXERR_INVALIDDATA);
    std::string flat = Save("flat.dds", MakeDds(DdsSpec(), Argb(0xFF000000, 16)));
    EXPECT_EQ(D3DXCreateCubeTextureFromFileA(mDevice, flat.c_str(), &cube), D3DXERR_INVALIDDATA);
    // The pointer still held the released cube before the failed call, so null shows that the
    // failure cleared it.
    EXPECT_EQ(cube, nullptr);
}

TEST_F(D3d8LoaderTest, TgaFilesGetAFullMipChainTheRightWayUp)
{
    TgaSpec s;
    s.width = 4;
    s.height = 2;
    // Bottom row blue, top row red (B, G, R bytes).
    std::vector<uint8_t> body = Repeat({0xFF, 0, 0}, 4);
    std::vector<uint8_t> top = Repeat({0, 0, 0xFF}, 4);
    body.insert(body.end(), top.begin(), top.end());
    std::string path = Save("stripes.tga", MakeTga(s, body));
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 3u) << "4x2, 2x1, 1x1";
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // The top byte of an X8R8G8B8 texel carries no meaning, so it is forced to 0xFF before
    // comparing.
    EXPECT_EQ(Texel(tex, 0, 0, 0) | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(Texel(tex, 0, 0, 1) | 0xFF000000u, 0xFF0000FFu);
    // Half of 0xFF is 127.5, which must round up to 0x80 in red and in blue.
    EXPECT_EQ(Texel(tex, 2, 0, 0) | 0xFF000000u, 0xFF800080u) << "the average of both rows";
    tex->Release();

    // Starting from a fresh spec drops the 4x2 size, so the grey picture is one 8-bit pixel.
    s = TgaSpec();
    s.imageType = 3;
    s.depth = 8;
    path = Save("grey.tga", MakeTga(s, {0x42}));
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3D_OK);
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    // Sampling L8 repeats the grey value in red, green and blue with full alpha, so 0x42 shows as
    // 0xFF424242.
    EXPECT_EQ(Drawn(tex, 0), 0xFF424242u);
    tex->Release();
}

TEST_F(D3d8LoaderTest, ImageFilesThroughStbImage)
{
    // The rows are red, green and then blue, half-transparent white. Four different pixels reveal
    // a flipped picture or exchanged channels.
    const uint8_t rgba[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::string png = TempPath("quad.png"), bmp = TempPath("quad.bmp"), jpg = TempPath("flat.jpg");
    ASSERT_NE(stbi_write_png(png.c_str(), 2, 2, 4, rgba, 8), 0);
    ASSERT_NE(stbi_write_bmp(bmp.c_str(), 2, 2, 4, rgba), 0);
    std::vector<uint8_t> grey(8 * 8 * 3, 0x80);
    // Raising the first byte of each RGB triple gives the flat colour C0 80 80.
    for (size_t i = 0; i < grey.size(); i += 3)
        grey[i] = 0xC0;
    ASSERT_NE(stbi_write_jpg(jpg.c_str(), 8, 8, 3, grey.data(), 95), 0);
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, png.c_str(), &tex), D3D_OK);
    EXPECT_EQ(Texel(tex, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(tex, 0, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Texel(tex, 0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(tex, 0, 1, 1), 0x80FFFFFFu);
    tex->Release();
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, bmp.c_str(), &tex), D3D_OK);
    // Alpha is forced to 0xFF, so the BMP checks compare colour alone.
    EXPECT_EQ(Texel(tex, 0, 0, 0) | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(Texel(tex, 0, 0, 1) | 0xFF000000u, 0xFF0000FFu);
    tex->Release();
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, jpg.c_str(), &tex), D3D_OK);
    // JPEG is lossy, so the colour has to be close and not equal.
    EXPECT_COLOUR_NEAR(Texel(tex, 0, 4, 4), 0xFFC08080u, 6);
    tex->Release();
}

TEST_F(D3d8LoaderTest, WindowsStyleNamesAndBadFiles)
{
    mkdir(TempPath("Maps").c_str(), 0755);
    TgaSpec s;
    std::string name = TempPath("Maps/Grass.TGA");
    WriteFile(name, MakeTga(s, {0, 0, 0xFF}));
    // The file on disk is Maps/Grass.TGA. The loader has to take backslashes as separators and
    // match both names regardless of case.
    std::string windows = mTemp + "\\maps\\grass.tga";
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(mDevice, windows.c_str(), &tex), D3D_OK);
    EXPECT_EQ(Texel(tex, 0, 0, 0) | 0xFF000000u, 0xFFFF0000u);
    tex->Release();

    // A file that does not exist has its own error code, distinct from that of a file with bad
    // contents.
    EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, TempPath("missing.tga").c_str(), &tex), D3DERR_NOTFOUND);
    // A 4x4 picture needs 16 texels, and 15 leave the data 4 bytes short of 64.
    std::vector<uint8_t> truncated = MakeDds(DdsSpec(), Argb(0, 15));
    EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, Save("short.dds", truncated).c_str(), &tex),
              D3DXERR_INVALIDDATA);
    // The bytes open like the PNG signature but break off from it after the fourth.
    EXPECT_EQ(
        D3DXCreateTextureFromFileA(mDevice, Save("junk.png", {0x89, 'P', 'N', 'G', 1, 2, 3}).c_str(), &tex),
        D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, Save("empty.tga", {}).c_str(), &tex), D3DXERR_INVALIDDATA);
    // The last successful load left a released pointer here, so null shows that a failed load
    // clears its output.
    EXPECT_EQ(tex, nullptr);
    EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, nullptr, &tex), D3DERR_INVALIDCALL);
}

TEST_F(D3d8LoaderTest, LoadSurfaceConvertsAndResamplesIntoTheSurface)
{
    TgaSpec s;
    s.width = s.height = 2;
    s.depth = 32;
    // The descriptor joins 8 alpha bits with 0x20, the top-left origin, so the file's first row is
    // the top row.
    s.descriptor = 0x28;
    // Top-left origin: red, green / blue, magenta.
    std::vector<uint8_t> body = {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF};
    std::string path = Save("four.tga", MakeTga(s, body));
    IDirect3DTexture8* tex = nullptr;
    // The surface is twice the file's size each way, so with point filtering each file pixel
    // covers 2x2 texels.
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    tex->GetSurfaceLevel(0, &level);
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(
        D3DXLoadSurfaceFromFileA(level, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_POINT, 0, &info),
        D3D_OK);
    // The info describes the file and not the surface, so the width is 2 and not 4.
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    // These four texels lie in the four 2x2 quarters, and (1, 1) and (2, 1) sit on either side of
    // the border between red and green.
    EXPECT_EQ(Texel(tex, 0, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Texel(tex, 0, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(Texel(tex, 0, 1, 2), 0xFF0000FFu);
    EXPECT_EQ(Texel(tex, 0, 3, 3), 0xFFFF00FFu);

    // The colour key is opaque green, the file's top-right pixel, so the alpha of the surface's
    // top-right corner must fall to 0.
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(level, nullptr, nullptr, path.c_str(), nullptr, D3DX_DEFAULT,
                                       0xFF00FF00, nullptr),
              D3D_OK);
    EXPECT_EQ(Texel(tex, 0, 3, 0) >> 24, 0u) << "the colour key became transparent";
    // The right and bottom edges are exclusive: from picks the single magenta pixel (1, 1), and to
    // covers the top-left 2x2 texels.
    RECT from = {1, 1, 2, 2}, to = {0, 0, 2, 2};
    ASSERT_EQ(
        D3DXLoadSurfaceFromFileA(level, nullptr, &to, path.c_str(), &from, D3DX_FILTER_POINT, 0, nullptr),
        D3D_OK);
    EXPECT_EQ(Texel(tex, 0, 1, 1), 0xFFFF00FFu);
    EXPECT_EQ(Texel(tex, 0, 3, 3), 0xFFFF00FFu) << "the rest kept the last load";
    // A source rectangle reaching 3 in a 2x2 file is a bad argument and is not clipped.
    RECT outside = {1, 1, 3, 3};
    EXPECT_EQ(D3DXLoadSurfaceFromFileA(level, nullptr, nullptr, path.c_str(), &outside, D3DX_FILTER_POINT, 0,
                                       nullptr),
              D3DERR_INVALIDCALL);
    level->Release();
    tex->Release();

    // DXT1 blocks hold colours on one line, so that case loads two colours.
    std::vector<uint8_t> halves = {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF};
    // The spec still says 2x2, 32 bits and top-left origin, so the upper half is red and the lower
    // half blue.
    std::string twoColours = Save("two.tga", MakeTga(s, halves));
    struct Case
    {
        D3DFORMAT format;
        std::string file;
        DWORD topLeft, bottomRight;
    };
    for (const Case& c : {Case{D3DFMT_R5G6B5, path, 0xFFFF0000u, 0xFFFF00FFu},
                          Case{D3DFMT_DXT1, twoColours, 0xFFFF0000u, 0xFF0000FFu}})
    {
        ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &tex), D3D_OK);
        tex->GetSurfaceLevel(0, &level);
        ASSERT_EQ(D3DXLoadSurfaceFromFileA(level, nullptr, nullptr, c.file.c_str(), nullptr,
                                           D3DX_FILTER_POINT, 0, nullptr),
                  D3D_OK)
            << c.format;
        // Neither format stores ARGB words that Texel could read, so the surface is drawn and two
        // opposite areas of the frame are compared.
        ShowTexture(tex);
        Begin(0xFF000000);
        DrawFullTl(0xFFFFFFFF);
        End();
        mDevice->SetTexture(0, nullptr);
        EXPECT_COLOUR_NEAR(Pixel(8, 6), c.topLeft, 8) << c.format;
        EXPECT_COLOUR_NEAR(Pixel(56, 42), c.bottomRight, 8) << c.format;
        level->Release();
        tex->Release();
    }
}

TEST_F(D3d8LoaderTest, FilesOfOtherFormatsAreRefusedNamingTheirFormat)
{
    struct Case
    {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The bodies hold little more than a signature, since a file has to be refused before any
    // picture data matters.
    const Case cases[] = {
        {"picture.gif",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'},
         "GIF images cannot be read"},
        {"picture.tif", {'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0, 0, 0}, "TIFF images cannot be read"},
        {"picture.webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, "WebP images cannot be read"},
        // What is not any known format is read as a TGA.
        {"noise.bin", std::vector<uint8_t>(40, 0x7E), "unsupported TGA image type"},
    };
    for (const Case& c : cases)
    {
        std::string path = Save(c.file, c.bytes);
        IDirect3DTexture8* tex = nullptr;
        // The result code is the same for all these files, so the text on stderr is what tells the
        // formats apart. Capturing has to start before the load that writes it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(D3DXCreateTextureFromFileA(mDevice, path.c_str(), &tex), D3DXERR_INVALIDDATA) << c.file;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tex, nullptr);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
}

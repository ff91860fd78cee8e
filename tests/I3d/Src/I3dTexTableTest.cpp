/*
 * Exercises the texture table, the format code tables and the DDS header parser without a Direct3D
 * device. The table and the format substitutions are shared global state: the fixture frees the
 * table after its test, and the substitution test resets the map before and after its changes. DDS
 * files are built in memory by MakeDds from a DdsSpec and passed to I3dDdsParse as a pointer and a
 * byte count.
 */
#include "D3d8.h"
#include "I3dDds.h"
#include "I3dPixel.h"
#include "TexTestSupport.h"

#include <string>

using textest::Bytes;
using textest::DdsSpec;
using textest::MakeDds;

TEST(I3dTexKey, KeyIsTheUpperCaseFileStemOrTheGivenName)
{
    // Longer than the key buffer: the last case expects 127 characters plus the terminator, so a
    // long name is cut and still counts as success.
    const std::string longName(200, 'a');
    struct Case
    {
        const char* path;
        const char* name;
        int result;
        std::string key;
    };
    // The extension starts at the last dot of the last path part, so "a.b.c" keeps "A.B" and the
    // dot in the folder "v1.2" is left alone. An empty given name falls back to the path, and an
    // empty stem fails.
    const Case cases[] = {
        {"Textures\\grass.tga", nullptr, 0, "GRASS"},
        {"Textures/Grass", nullptr, 0, "GRASS"},
        {"Maps\\v1.2\\grass", nullptr, 0, "GRASS"},
        {"Maps\\v1.2\\grass.dds", nullptr, 0, "GRASS"},
        {"a.b.c", nullptr, 0, "A.B"},
        {"Textures\\", nullptr, -1, ""},
        {"Textures\\.tga", nullptr, -1, ""},
        {"Textures\\grass.tga", "Sky_1", 0, "SKY_1"},
        {"Textures\\grass.tga", "", 0, "GRASS"},
        {"x", longName.c_str(), 0, std::string(127, 'A')},
    };
    for (const Case& c : cases)
    {
        char key[I3D_TEX_NAME_SIZE];
        SCOPED_TRACE(c.path);
        EXPECT_EQ(I3dTexMakeKey(c.path, c.name, key, sizeof(key)), c.result);
        // Compared after a failure too, so a refused path must still leave an empty, terminated
        // string in the buffer.
        EXPECT_EQ(std::string(key), c.key);
    }
}

class I3dTexTableTest : public ::testing::Test
{
  protected:
    void TearDown() override { I3dTexFreeTable(); }

    // Marks an entry used without a device.
    static void Use(int tex, const char* name, int refs = 1)
    {
        I3dTexEntry* e = I3dTexGet(tex);
        ASSERT_NE(e, nullptr);
        // A non-zero count is what makes an entry taken. I3dTexAllocEntry just reports the first
        // free index, so without this step the next call would return the same index again.
        e->refCount = refs;
        I3dTexSetName(e, name);
    }
};

TEST_F(I3dTexTableTest, EntriesAreFoundByNameAllocatedInOrderAndCountedDown)
{
    EXPECT_EQ(I3dTexAllocEntry(), -1) << "no table";
    // A refused size must leave the table empty, so the real creation two lines down starts from
    // nothing.
    EXPECT_EQ(I3dTexCreateTable(0), -1);
    EXPECT_EQ(I3dTexTable.count, 0);
    ASSERT_EQ(I3dTexCreateTable(3), 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(I3dTexGet(i)->index, i);
    EXPECT_EQ(I3dTexGet(3), nullptr);
    EXPECT_EQ(I3dTexGet(-1), nullptr);

    Use(I3dTexAllocEntry(), "grass");
    EXPECT_EQ(I3dTexAllocEntry(), 1);
    Use(1, "Sky", 2);
    Use(2, "dirt");
    EXPECT_EQ(I3dTexAllocEntry(), -1) << "full";
    // Lookup ignores case but needs the whole name: "gras" does not match "grass".
    EXPECT_EQ(I3dTexFind("sky"), 1);
    EXPECT_EQ(I3dTexFind("GRASS"), 0);
    EXPECT_EQ(I3dTexFind("gras"), -1);

    // Entry 1 starts with two references and goes 2, 1, 2, 1, 0. Reaching 0 clears its name, which
    // also ends lookups by that name.
    EXPECT_EQ(I3dTexRelease(1), 1);
    EXPECT_EQ(I3dTexAddRef(1), 2);
    EXPECT_EQ(I3dTexRelease(1), 1);
    EXPECT_EQ(I3dTexRelease(1), 0);
    EXPECT_EQ(I3dTexGet(1)->refCount, 0);
    EXPECT_EQ(I3dTexGet(1)->name[0], 0) << "a released entry is cleared";
    // The index is the slot's own position and has to survive the clearing.
    EXPECT_EQ(I3dTexGet(1)->index, 1);
    EXPECT_EQ(I3dTexFind("sky"), -1);
    EXPECT_EQ(I3dTexRelease(1), 0) << "releasing a free entry is ignored";
    EXPECT_EQ(I3dTexGet(1)->refCount, 0);
    EXPECT_EQ(I3dTexAllocEntry(), 1) << "and it stays free";
    // A free entry cannot be revived by adding a reference; it has to be filled anew. An index
    // outside the table gives -1 as well.
    EXPECT_EQ(I3dTexAddRef(1), -1);
    EXPECT_EQ(I3dTexRelease(7), -1);

    EXPECT_EQ(I3dTexFree(2), 0);
    // Unlike I3dTexRelease, which returns 0 for a free entry, I3dTexFree reports it as an error.
    EXPECT_EQ(I3dTexFree(2), -1) << "already free";
    EXPECT_EQ(I3dTexFind("dirt"), -1);
    I3dTexFreeTable();
    // The second call finds no table and must do nothing, which the fixture's TearDown relies on
    // here.
    I3dTexFreeTable();
    EXPECT_EQ(I3dTexTable.entries, nullptr);
    EXPECT_EQ(I3dTexFind("grass"), -1);
}

TEST(I3dTexFormat, CodesMapToDirect3dFormatsAndImageFormats)
{
    // The position is the texture code and the value its D3DFMT number; codes 22 to 28 are FourCC
    // values. The array's length is not tied to I3D_TEX_FORMAT_COUNT, so a new code needs an entry
    // here or the loop reads past the end.
    const unsigned d3d[] = {
        20, 21, 22,          23,          24,          25,          26,          27,          28,         29,
        30, 40, 41,          50,          51,          52,          60,          61,          62,         63,
        64, 65, D3DFMT_UYVY, D3DFMT_YUY2, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    for (int code = 0; code < I3D_TEX_FORMAT_COUNT; code++)
    {
        EXPECT_EQ(I3dTexFormatToD3d(code), d3d[code]);
        EXPECT_EQ(I3dTexFormatFromD3d(d3d[code]), code);
    }
    EXPECT_EQ(I3dTexFormatToD3d(-1), 0u);
    EXPECT_EQ(I3dTexFormatToD3d(29), 0u);
    EXPECT_EQ(I3dTexFormatFromD3d(D3DFMT_D24S8), -1);

    // -1 marks a texture code with no image format. Codes 1 and 2 share image format 4, so this
    // mapping cannot be turned round.
    const int image[I3D_TEX_FORMAT_COUNT] = {5,  4,  4,  3,  8,  8,  9,  -1, 6,  -1, 9,  -1, 1,  7, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int code = 0; code < I3D_TEX_FORMAT_COUNT; code++)
        EXPECT_EQ(I3dTexImageFormat(code), image[code]) << code;
}

TEST(I3dTexFormat, ImagesLandInTexturesTheirPixelsConvertInto)
{
    I3dTexResetFormatMap();
    // The expected texture is the one after substitution: by default an R8G8B8 image goes to
    // R5G6B5, not to R8G8B8.
    const struct
    {
        int image;
        int texture;
    } cases[] = {
        {I3D_FMT_R8G8B8, I3D_TEX_R5G6B5},
        {I3D_FMT_A8R8G8B8, I3D_TEX_A8R8G8B8},
        {I3D_FMT_R5G6B5, I3D_TEX_R5G6B5},
        {I3D_FMT_L8, I3D_TEX_A8R8G8B8},
        {I3D_FMT_P8, I3D_TEX_A8R8G8B8},
        {I3D_FMT_A1R5G5B5, I3D_TEX_A8R8G8B8},
        {I3D_FMT_A4R4G4B4, I3D_TEX_A8R8G8B8},
        {I3D_FMT_X1R5G5B5, I3D_TEX_R8G8B8},
        {I3D_FMT_A8, I3D_TEX_R8G8B8},
        {0, -1},
        {12, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(I3dTexFormatMap(c.image), c.texture) << c.image;
        if (c.image == I3D_FMT_L8 || c.texture < 0 || c.image == I3D_FMT_X1R5G5B5 || c.image == I3D_FMT_A8 ||
            c.image == I3D_FMT_A1R5G5B5 || c.image == I3D_FMT_A4R4G4B4)
            continue; // grey is written by hand; the others no reader produces
        EXPECT_TRUE(I3dPixelCanConvert(I3dTexImageFormat(c.texture), c.image)) << c.image;
    }
    // A substitution takes effect on the next lookup, and a source code past the last one, 28, is
    // refused.
    EXPECT_EQ(I3dTexSetFormatSubst(I3D_TEX_R8G8B8, I3D_TEX_A8R8G8B8), 0);
    EXPECT_EQ(I3dTexFormatMap(I3D_FMT_R8G8B8), I3D_TEX_A8R8G8B8);
    EXPECT_EQ(I3dTexSetFormatSubst(29, 0), -1);
    I3dTexResetFormatMap();
    EXPECT_EQ(I3dTexGetFormatSubst(I3D_TEX_R8G8B8), I3D_TEX_R5G6B5);
}

TEST(I3dDds, LevelSizesCountPartialBlocks)
{
    // DXT1 stores 8 bytes for a 4x4 block, so 256x256 is 64 * 64 * 8 = 32768. Sides 2 and 1 still
    // take a whole block, hence the repeated 8.
    const size_t dxt1[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_DXT1, I3dDdsLevelSide(256, i), I3dDdsLevelSide(256, i)), dxt1[i]);
    // Sides round up to whole blocks: 5x3 is 2 * 1 blocks of 8 bytes, and 6x6 in DXT5 is 2 * 2
    // blocks of 16. R5G6B5 gets 0 because this function has no size for it.
    EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_DXT1, 5, 3), 16u);
    EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_DXT5, 6, 6), 64u);
    EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_DXT3, 1, 1), 16u);
    EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_A8R8G8B8, 3, 5), 60u);
    EXPECT_EQ(I3dDdsLevelBytes(I3D_TEX_R5G6B5, 4, 4), 0u);
}

TEST(I3dDds, HeaderIsCheckedAgainstTheFile)
{
    SlLogSetMask(0);
    DdsSpec dxt1;
    dxt1.width = dxt1.height = 256;
    dxt1.mips = 9;
    dxt1.fourCc = "DXT1";
    Bytes full(32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8, 0x5A);
    I3dDdsInfo info;
    Bytes file = MakeDds(dxt1, full);
    ASSERT_EQ(I3dDdsParse(file.data(), file.size(), "a.dds", &info), 0);
    EXPECT_EQ(info.format, I3D_TEX_DXT1);
    EXPECT_EQ(info.levels, 9);
    // Pixel data follows the 4-byte magic and the 124-byte header, and the levels lie end to end.
    EXPECT_EQ(info.levelOffset[0], 128u);
    EXPECT_EQ(info.levelOffset[1], 128u + 32768);
    EXPECT_EQ(info.levelBytes[8], 8u);
    EXPECT_EQ(I3dDdsParse(file.data(), file.size() - 1, "a.dds", &info), -1) << "last level one byte short";

    struct Case
    {
        const char* what;
        DdsSpec spec;
        size_t dataBytes;
        int result;
        int format;
        int levels;
    };
    // Changes start from a default of 4x4 pixels at 4 bytes each, which is where the 64 data bytes
    // and the right pitch of 16 come from.
    auto spec = [](auto change)
    {
        DdsSpec s;
        change(s);
        return s;
    };
    // Apart from "truncated", the refused rows carry data enough for their dimensions, so a short
    // file is not what fails them. A 4x4 image has the levels 4, 2 and 1, so a count of 4 is
    // refused even with 200 bytes.
    const Case cases[] = {
        {"32-bit ARGB", DdsSpec(), 64, 0, I3D_TEX_A8R8G8B8, 1},
        {"32-bit without alpha", spec([](DdsSpec& s) { s.masks[3] = 0; }), 64, 0, I3D_TEX_X8R8G8B8, 1},
        {"mip count 0 is 1", spec([](DdsSpec& s) { s.mips = 0; }), 64, 0, I3D_TEX_A8R8G8B8, 1},
        {"full chain", spec([](DdsSpec& s) { s.mips = 3; }), 64 + 16 + 4, 0, I3D_TEX_A8R8G8B8, 3},
        {"DXT5 5x3", spec([](DdsSpec& s) { s.fourCc = "DXT5", s.width = 5, s.height = 3; }), 32, 0,
         I3D_TEX_DXT5, 1},
        {"DXT3", spec([](DdsSpec& s) { s.fourCc = "DXT3"; }), 16, 0, I3D_TEX_DXT3, 1},
        {"right pitch", spec([](DdsSpec& s) { s.flags |= 0x8, s.pitch = 16; }), 64, 0, I3D_TEX_A8R8G8B8, 1},
        {"truncated", DdsSpec(), 63, -1, 0, 0},
        {"too many levels", spec([](DdsSpec& s) { s.mips = 4; }), 200, -1, 0, 0},
        {"24-bit", spec([](DdsSpec& s) { s.bits = 24, s.masks[3] = 0; }), 48, -1, 0, 0},
        {"ABGR masks", spec([](DdsSpec& s) { s.masks[0] = 0xFF, s.masks[2] = 0xFF0000; }), 64, -1, 0, 0},
        {"odd alpha mask", spec([](DdsSpec& s) { s.masks[3] = 0xFF; }), 64, -1, 0, 0},
        {"other FourCC", spec([](DdsSpec& s) { s.fourCc = "DX10"; }), 64, -1, 0, 0},
        {"width 0", spec([](DdsSpec& s) { s.width = 0; }), 64, -1, 0, 0},
        {"too wide", spec([](DdsSpec& s) { s.width = 16385, s.height = 1; }), 16385 * 4, -1, 0, 0},
        {"header size", spec([](DdsSpec& s) { s.headerSize = 100; }), 64, -1, 0, 0},
        {"wrong pitch", spec([](DdsSpec& s) { s.flags |= 0x8, s.pitch = 20; }), 80, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes f = MakeDds(c.spec, Bytes(c.dataBytes, 0));
        I3dDdsInfo out = {};
        ASSERT_EQ(I3dDdsParse(f.data(), f.size(), "case.dds", &out), c.result);
        if (c.result == 0)
        {
            EXPECT_EQ(out.format, c.format);
            EXPECT_EQ(out.levels, c.levels);
        }
    }
    Bytes bad = MakeDds(DdsSpec(), Bytes(64, 0));
    // Spoils the last byte of the "DDS " magic and leaves the rest of a valid file intact.
    bad[3] = 'X';
    EXPECT_EQ(I3dDdsParse(bad.data(), bad.size(), "bad.dds", &info), -1);
    EXPECT_EQ(I3dDdsParse(bad.data(), 100, "short.dds", &info), -1);
    EXPECT_EQ(I3dDdsParse(nullptr, 0, "none.dds", &info), -1);
}

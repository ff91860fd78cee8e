// Grass placements: the ".fol" records, the mask from placement maps, the fade, the mesh split, and the
// compile of maps into records.
#include "EntClass.h"
#include "EntNull.h"
#include "GrassBuild.h"
#include "GrassPatch.h"
#include "I3dImage.h"
#include "TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace
{
// Goes through the real writer, so the parser is tested on bytes as the game lays them out. The
// fixed height 0.5 and spare -1 are the same in every record made here.
std::vector<unsigned char> Record(uint8_t layer, float x, float z)
{
    return GrassWriteRecords({{layer, 7, x, z, 0.5f, -1}});
}

TEST(GrassTest, FolFilesHoldWholeTwentyByteRecordsAndSkipUnknownLayers)
{
    std::vector<unsigned char> one = Record(3, 12.5f, 40.25f);
    ASSERT_EQ(one.size(), 20u);
    std::vector<unsigned char> ragged = one;
    // 39 bytes are one whole record and 19 bytes of a second. The short tail is dropped and does
    // not count as skipped, since skipped counts only whole records with an unknown layer.
    ragged.resize(39, 0xEE);
    std::vector<unsigned char> bad = Record(12, 1, 1);
    std::vector<unsigned char> mixed = bad;
    // The bad record comes first, so the parser has to step over its 20 bytes and still find the
    // good one.
    mixed.insert(mixed.end(), one.begin(), one.end());
    struct Case
    {
        const char* what;
        const std::vector<unsigned char>* bytes;
        size_t records;
        int skipped;
    };
    const std::vector<unsigned char> empty;
    const Case cases[] = {{"one record", &one, 1, 0},
                          {"39 bytes", &ragged, 1, 0},
                          {"empty", &empty, 0, 0},
                          {"layer 12 then a good one", &mixed, 1, 1}};
    for (const Case& c : cases)
    {
        // Starts at -1 so that a parser which leaves the count unwritten fails, also on empty
        // input.
        int skipped = -1;
        std::vector<GrassRecord> r = GrassParseRecords(c.bytes->data(), (int)c.bytes->size(), &skipped);
        EXPECT_EQ(r.size(), c.records) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
        if (!r.empty())
        {
            EXPECT_EQ(r[0].layer, 3) << c.what;
            EXPECT_FLOAT_EQ(r[0].x, 12.5f) << c.what;
            EXPECT_FLOAT_EQ(r[0].z, 40.25f) << c.what;
            EXPECT_EQ(r[0].spare, -1) << c.what;
        }
    }
    // Little-endian on the disk whatever the host: x = 12.5 is 0x41480000.
    EXPECT_EQ(one[4], 0x00);
    // x takes bytes 4 to 7, lowest first, so its top byte 0x41 comes last.
    EXPECT_EQ(one[7], 0x41);
}

TEST(GrassTest, RecordsFallIntoTheirCellOfTheGridOrOutside)
{
    const float cell = 16.0f;
    struct Case
    {
        float x, z;
        int cell;
    };
    // The grid is 32 cells wide and the index is row * 32 + column: z = 16 is row 1, so 32, and
    // 511.9 on both axes is 31 * 32 + 31 = 1023. -0.1 must give -1, though plain truncation would
    // put it in column 0.
    const Case cases[] = {{0, 0, 0},    {15.9f, 0, 0}, {16, 0, 1}, {0, 16, 32}, {511.9f, 511.9f, 1023},
                          {512, 0, -1}, {-0.1f, 3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GrassRecordCell({0, 0, c.x, c.z, 0, -1}, cell), c.cell) << c.x << "," << c.z;
}

// A blank image with the first byte of each listed pixel set to 0x40. The caller frees it.
I3dImage* Map(int w, int h, int format, std::initializer_list<std::pair<int, int>> set)
{
    I3dImage* img = I3dImageCreate(w, h, format);
    I3dImageFill(img, 0);
    for (auto [x, y] : set)
        memset(img->pixels + y * img->pitch + x * img->bytesPerPixel, 0x40, 1);
    return img;
}

TEST(GrassTest, TheMaskHoldsOneBitPerLayerAndLayersPastEightSetNothing)
{
    std::vector<uint8_t> mask(kGrassMaskSize * kGrassMaskSize, 0);
    I3dImage* a = Map(4, 4, I3D_FMT_L8, {{0, 0}, {1, 2}});
    I3dImage* b = Map(4, 4, I3D_FMT_L8, {{1, 2}, {3, 3}});
    GrassMaskAddMap(mask.data(), a, 0);
    GrassMaskAddMap(mask.data(), b, 2);
    // A mask pixel is one byte, so layer 9 has no bit in it and must leave the mask as it was.
    GrassMaskAddMap(mask.data(), b, 9);
    EXPECT_EQ(mask[0], 1);
    // Both maps mark pixel (1, 2): bit 0 for layer 0 and bit 2 for layer 2, 1 + 4 = 5.
    EXPECT_EQ(mask[2 * kGrassMaskSize + 1], 5);
    EXPECT_EQ(mask[3 * kGrassMaskSize + 3], 4);
    EXPECT_EQ(mask[1], 0);
    const int density[kGrassLayers] = {2, 0, 3};
    // Layer 0 adds 2 quads at each of its two pixels and layer 2 adds 3 at each of its two, 10 in
    // the 4 x 4 block.
    EXPECT_EQ(GrassBlockQuads(mask.data(), 0, 0, 4, density), 2 + 2 + 3 + 3);
    GrassMaskFlip(mask.data());
    // The flip swaps rows top to bottom, so the mark at row 0 moves to the last row, same column.
    EXPECT_EQ(mask[(kGrassMaskSize - 1) * kGrassMaskSize], 1);
    I3dImageFree(a);
    I3dImageFree(b);
}

TEST(GrassTest, WidePixelsCountOnceWhicheverByteIsSet)
{
    I3dImage* img = Map(4, 1, I3D_FMT_R8G8B8, {});
    img->pixels[2 * 3 + 2] = 9; // blue of pixel 2 only
    // Pixel 2 owns bytes 6 to 8, and only its last one is set. Testing just the first byte of a
    // pixel would miss it.
    EXPECT_EQ(GrassPixelSet(img, 2, 0), 1);
    EXPECT_EQ(GrassPixelSet(img, 0, 0), 0);
    EXPECT_EQ(GrassPixelSet(img, 3, 0), 0);
    I3dImageFree(img);
}

TEST(GrassTest, MeshesOfManyQuadsSplitBelowTheIndexLimit)
{
    // 32 x 32 pixels, 8 layers, density 10: far past what one 16-bit mesh can hold.
    std::vector<int> pieces = GrassMeshPieces(32 * 32 * 8 * 10);
    int total = 0;
    for (int q : pieces)
    {
        // A quad has four vertices and a 16-bit index reaches 65536 of them, so a piece holds at
        // most 16384 quads. 81920 / 16384 is exactly 5 full pieces.
        EXPECT_LE(4 * q, 65536);
        total += q;
    }
    EXPECT_EQ(total, 81920);
    EXPECT_EQ(pieces.size(), 5u);
    EXPECT_EQ(GrassMeshPieces(3), std::vector<int>{3});
    // No quads give no piece, so no empty mesh is made.
    EXPECT_TRUE(GrassMeshPieces(0).empty());
}

TEST(GrassTest, TheFadeHalvesNinetyFivePercentOfTheWayOut)
{
    struct Case
    {
        float d, alpha;
        int ref;
    };
    // Alpha stays 1 up to 90% of the range and then falls in a straight line to 0 at its end: at
    // 95 of 100 it is (100 - 95) / 10 = 0.5. The alpha reference is 150 times that, 75.
    const Case cases[] = {{0, 1, 150}, {90, 1, 150}, {95, 0.5f, 75}, {99, 0.1f, 15}, {100, 0, 0}};
    for (const Case& c : cases)
    {
        float a = GrassFadeAlpha(c.d, 100.0f);
        EXPECT_NEAR(a, c.alpha, 1e-4f) << c.d;
        EXPECT_NEAR(GrassAlphaRef(a), c.ref, 1) << c.d;
    }
}

TEST(GrassTest, CompiledFileNamesStayInsideTheDataFolder)
{
    // Only the part after the last slash, backslash or colon is kept. When that leaves nothing or
    // "..", the name falls back to Grass.
    const char* cases[][2] = {{"Meadow", "Meadow.fol"},
                              {"..\\..\\Saves\\Config", "Config.fol"},
                              {"a/b/../..", "Grass.fol"},
                              {"C:evil", "evil.fol"},
                              {"", "Grass.fol"}};
    for (const auto& c : cases)
    {
        char out[SL_PATH_SIZE];
        GrassFolName(c[0], out, sizeof out);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
}

// A GrassPatch under a root node, with a scratch folder for its maps and its compiled file.
class GrassCompileTest : public terraintest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(GrassPatch::Register(mDir.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        Ent* e = EntCreate("GrassPatch", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        mPatch = static_cast<GrassPatch*>(e->object);
        // The name decides the compiled file, Lawn.fol. With scale 2, map pixel n covers 2n to 2n
        // + 2 in the world.
        mPatch->SetName("Lawn");
        mPatch->mScale = 2.0f;
        mPatch->mBlockSize = 16;
    }

    void TearDown() override
    {
        // Frees the patch along with the root, while the classes are still registered.
        EntFreeNode(mRoot);
        EntClassListDestroy();
        ScratchTest::TearDown();
    }

    std::vector<GrassRecord> Compiled(const char* file)
    {
        std::ifstream in(Path(file), std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        return GrassParseRecords(bytes.data(), (int)bytes.size(), nullptr);
    }

    Ent* mRoot = nullptr;
    GrassPatch* mPatch = nullptr;
};

TEST_F(GrassCompileTest, EveryMarkedPixelOfEveryLayerBecomesOneRecordAtItsSpot)
{
    // Grid rows count from the bottom of the picture, as the records' z does.
    WriteMap("Maps/a.tga", 4, 4, [](int x, int row) { return x == 1 && row == 0 ? 200 : 0; });
    I3dImage* wide = Map(8, 2, I3D_FMT_R8G8B8, {});
    wide->pixels[6 * 3 + 1] = 30; // pixel 6 of the top row
    ASSERT_EQ(I3dImageSaveTga(wide, Path("Maps/b.tga").c_str(), nullptr), 0);
    I3dImageFree(wide);
    strcpy(mPatch->mLayers[0].grassMapFile, "Maps\\a.tga");
    strcpy(mPatch->mLayers[9].grassMapFile, "Maps\\b.tga");
    // Equal limits leave one possible height, so the record can be compared exactly.
    mPatch->mLayers[9].minHeight = mPatch->mLayers[9].maxHeight = 0.5f;
    ASSERT_EQ(mPatch->Compile(), 2);
    std::vector<GrassRecord> r = Compiled("Lawn.fol");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].layer, 0);
    // The spot within a pixel is not fixed, so the checks allow its whole square: pixel 1 spans 2
    // to 4.
    EXPECT_GE(r[0].x, 2.0f);
    EXPECT_LT(r[0].x, 4.0f);
    EXPECT_GE(r[0].z, 0.0f);
    EXPECT_LT(r[0].z, 2.0f);
    EXPECT_EQ(r[1].layer, 9) << "a compiled file keeps the layers the map build cannot";
    // Pixel 6 at scale 2 starts at 12. Its set byte is number 19 of the row, which would land at
    // 38 if bytes were taken for pixels.
    EXPECT_GE(r[1].x, 12.0f) << "24-bit pixels, not bytes";
    EXPECT_LT(r[1].x, 14.0f);
    EXPECT_GE(r[1].z, 2.0f);
    EXPECT_FLOAT_EQ(r[1].height, 0.5f);
}

TEST_F(GrassCompileTest, ScalesAndBlocksThatCannotDivideAreRefused)
{
    WriteMap("Maps/a.tga", 2, 2, [](int, int) { return 1; });
    strcpy(mPatch->mLayers[0].grassMapFile, "Maps\\a.tga");
    const std::pair<float, int> cases[] = {{0.0f, 16}, {-1.0f, 16}, {1.0f, 0}, {1.0f, -4}};
    for (auto [scale, block] : cases)
    {
        mPatch->mScale = scale;
        mPatch->mBlockSize = block;
        EXPECT_EQ(mPatch->SettingsUsable(), 0) << scale << " " << block;
        EXPECT_EQ(mPatch->Compile(), -1) << scale << " " << block;
        // Refused settings must also keep the map build from making meshes.
        mPatch->UpdateTransform();
        EXPECT_TRUE(mPatch->Meshes().empty());
    }
}

TEST_F(GrassCompileTest, PlacementsPastTheRecordLimitAreReportedNotLostSilently)
{
    WriteMap("Maps/full.tga", 256, 256, [](int, int) { return 255; });
    strcpy(mPatch->mLayers[0].grassMapFile, "Maps\\full.tga");
    ASSERT_EQ(mPatch->Compile(), kGrassMaxRecords);
    EXPECT_EQ(Compiled("Lawn.fol").size(), (size_t)kGrassMaxRecords);
    // 256 x 256 marks are 65536 placements; less the 15536 reported, 50000 are kept.
    EXPECT_NE(LogText().find("15536 placements past the limit"), std::string::npos) << LogText();
}
} // namespace

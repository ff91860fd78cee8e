// The height grid's triangle lookups, region edits and its raw and TGA files.
#include "HeightGrid.h"
#include "ToolScratch.h"

namespace
{

// A 2 x 2-cell grid with the given nine heights, row by row.
void Fill(HeightGrid* g, const float (&h)[9])
{
    // Two cells a side need three samples a side, hence nine heights; a sample's index is row * 3
    // + column.
    ASSERT_EQ(g->CreateSquare(2), 0);
    for (int i = 0; i < 9; i++)
        g->mHeights[i] = h[i];
}

// Builds a raw height file: a 256-byte zero header, (cells + 1) squared copies of value and then
// extra zero bytes, which spoil the size on purpose.
std::string RawFile(int cells, int32_t value, int extra = 0)
{
    std::string bytes(256, '\0');
    for (int i = 0; i < (cells + 1) * (cells + 1); i++)
        Put(&bytes, value);
    bytes.append((size_t)extra, '\0');
    return bytes;
}

} // namespace

using HeightGridToolTest = ToolScratchTest;

// Only corner (col 1, row 0) of the grid is raised to 8: the two diagonal parities split the cells apart.
TEST_F(HeightGridToolTest, HeightAtFollowsTheAlternatingDiagonals)
{
    HeightGrid g;
    Fill(&g, {0, 8, 0, 0, 0, 0, 0, 0, 0});
    struct Case
    {
        float x, z, height;
    };
    // Positions run from 0 to 1 over the whole grid, so x = 0.5 is sample column 1. The point
    // (0.4, 0.1) lies at (0.8, 0.2) in cell (0, 0), where the triangle with the 8 at h10 gives 8 *
    // (0.8 - 0.2) = 4.8. The point (0.6, 0.1) lies at (0.2, 0.2) in cell (1, 0), where the 8 at
    // h00 gives 8 * (1 - 0.2 - 0.2) = 4.8.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.5f, 0.0f, 8.0f},
        {0.25f, 0.0f, 4.0f},
        // cell (0, 0), even: diagonal (0,0)-(1,1); below it the triangle {h00, h10, h11} holds the 8.
        {0.4f, 0.1f, 4.8f},
        {0.1f, 0.4f, 0.0f},
        // cell (1, 0), odd: diagonal (2,0)-(1,1); the first triangle {h00, h10, h01} holds the 8 at h00.
        {0.6f, 0.1f, 4.8f},
        {0.9f, 0.4f, 0.0f},
        // outside 0..1 and x = 1.0 clamp into the last cell.
        {1.0f, 0.0f, 0.0f},
        {-3.0f, 0.0f, 0.0f},
        {0.5f, -1.0f, 8.0f},
        {2.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_NEAR(g.HeightAt(c.x, c.z), c.height, 1e-3f);
    }
    Vec3 n1, n2;
    float d1;
    // The last output is passed as null, which the call has to accept.
    g.CellPlanes(5, 5, &n1, &n2, &d1, nullptr);
    EXPECT_GT(n1.y, 0.0f) << "a cell outside the grid is clamped, normals point up";
    EXPECT_EQ(g.Height(3, 0), g.Height(2, 0)) << "columns clamp into the grid";
}

TEST_F(HeightGridToolTest, RegionsAreClampedAndMinMaxComesFromTheRegion)
{
    HeightGrid g;
    Fill(&g, {-50, 1, 2, 3, 4, 5, 6, 7, 8});
    // The corners come in reverse order and still select columns 1 to 2 and rows 1 to 2, that is
    // the heights 4, 5, 7 and 8.
    g.SetRegion(2, 2, 1, 1);
    float lo, hi;
    g.RegionMinMax(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, 4.0f) << "not seeded from heights[0]";
    EXPECT_FLOAT_EQ(hi, 8.0f);
    // Clamps to columns 0 to 2 and rows 1 to 2, so six heights become 9 and the first row keeps
    // -50, 1 and 2.
    g.SetRegion(-5, 1, 99, 99);
    g.FillRegion(9.0f);
    // Widens the region to the whole grid again; otherwise the minimum below would be 9.
    g.ResetRegion();
    g.RegionMinMax(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, -50.0f);
    EXPECT_FLOAT_EQ(hi, 9.0f);
    EXPECT_FLOAT_EQ(g.mHeights[2], 2.0f) << "the first row is outside the filled region";
    EXPECT_FLOAT_EQ(g.mHeights[3], 9.0f);
    g.SetRegion(0, 0, 0, 0);
    // Works on a single sample: (-50 + 10) * 2 = -80, while scaling first would give -90.
    g.AddRegion(10.0f);
    g.ScaleRegion(2.0f);
    EXPECT_FLOAT_EQ(g.mHeights[0], -80.0f);
    // Looks at the whole grid, whatever the region: that is still one sample, yet the maximum
    // found is 9.
    g.UpdateMinMax();
    EXPECT_FLOAT_EQ(g.mMinHeight, -80.0f);
    EXPECT_FLOAT_EQ(g.mMaxHeight, 9.0f);
    EXPECT_EQ(g.Create(4, 4), -1) << "a grid with heights is not created again";
}

TEST_F(HeightGridToolTest, RawFileSizeGivesTheGridAndOtherSizesAreRefused)
{
    testfiles::WriteFile(Path("h256.raw"), RawFile(256, -7));
    ASSERT_EQ(testfiles::ReadFile(Path("h256.raw")).size(), 264452u);
    HeightGrid g;
    // The file states no dimensions here, so they come from its size: (264452 - 256) / 4 = 66049 =
    // 257 * 257 samples.
    ASSERT_EQ(g.LoadRaw(Path("h256.raw").c_str()), 0);
    EXPECT_EQ(g.mSamplesX, 257);
    EXPECT_EQ(g.mSamplesZ, 257);
    EXPECT_FLOAT_EQ(g.mMinHeight, -7.0f);
    EXPECT_EQ(g.LoadRaw(Path("h256.raw").c_str()), -1) << "not into a grid that has heights";

    std::string shortFile = RawFile(128, 1);
    shortFile.resize(shortFile.size() - 4);
    // In turn: one byte too many, a complete square of a grid size that is not accepted, an empty
    // file, and a 128-cell file that lacks its last sample.
    const std::string refused[] = {RawFile(256, 1, 1), RawFile(100, 1), std::string(), shortFile};
    for (const std::string& bytes : refused)
    {
        SCOPED_TRACE(bytes.size());
        testfiles::WriteFile(Path("bad.raw"), bytes);
        HeightGrid fresh;
        EXPECT_EQ(fresh.LoadRaw(Path("bad.raw").c_str()), -1);
        EXPECT_EQ(fresh.mHeights, nullptr);
    }
    HeightGrid none;
    EXPECT_EQ(none.LoadRaw(Path("missing.raw").c_str()), -1);

    // 12.9 tells truncation from rounding, which would give 13.
    g.mHeights[1] = 12.9f;
    ASSERT_EQ(g.SaveRaw(Path("out.raw").c_str()), 0);
    HeightGrid back;
    ASSERT_EQ(back.LoadRaw(Path("out.raw").c_str()), 0);
    EXPECT_FLOAT_EQ(back.mHeights[1], 12.0f) << "stored truncated to int32";
    EXPECT_FLOAT_EQ(back.mHeights[2], -7.0f);
}

TEST_F(HeightGridToolTest, TgaChannelsAreClampedToAByte)
{
    HeightGrid g;
    Fill(&g, {300, -5, 100.7f, 0, 0, 0, 0, 0, 255});
    ASSERT_EQ(g.SaveTga(Path("grid.tga").c_str(), 0.0f, 1.0f), 0);
    std::string tga = testfiles::ReadFile(Path("grid.tga"));
    // The header takes 18 bytes and the nine pixels three bytes each; a shorter file has to stop
    // the test before the reads below run past its end.
    ASSERT_GE(tga.size(), 18u + 27u);
    EXPECT_EQ(tga[2], 2) << "uncompressed true colour";
    EXPECT_EQ(tga[16], 24);
    // Rows bottom first: the grid's row 0 is the image's last row.
    const unsigned char* row0 = (const unsigned char*)tga.data() + 18 + 2 * 9;
    EXPECT_EQ(row0[0], 255) << "300 does not wrap to 44";
    EXPECT_EQ(row0[3], 0) << "below 0 clamps to 0";
    EXPECT_EQ(row0[6], 100);
    EXPECT_EQ(row0[7], 100);

    ASSERT_EQ(HeightGridTest(mFolder.c_str()), 0);
    std::string test = testfiles::ReadFile(Path("Test.tga"));
    ASSERT_GE(test.size(), 18u + 257u * 257u * 3u);
    // The cast is needed because 128 would read as -128 where char is signed.
    EXPECT_EQ((unsigned char)test[18 + 1000], 128);
}

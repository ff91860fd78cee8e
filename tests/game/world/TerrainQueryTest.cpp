/*
 * These tests check the terrain's creation, height, normal, water, ray and segment queries, and
 * its loading of height maps and tile names, against values worked out separately. Most query
 * tests start from a bumpy grid, which the fixture fills anew for each test. The expected heights
 * come from raw node heights and a second copy of the triangle rule, and ray hits are compared
 * with a slow march along the ray. That march itself calls the height query, so a fault in heights
 * can also show up in the ray tests. The map tests start from an unfilled grid and write their
 * pictures into the scratch folder.
 */
#include "TerrainQuery.h"
#include "RenderTechnique.h"
#include "TerrainFiles.h"
#include "TerrainTestSupport.h"
#include "TestFiles.h"

#include <cmath>
#include <limits>

using terraintest::FillGrid;
using terraintest::RawHeight;

namespace
{
// Cells per side. The grid has one more node than cells each way, so valid cells are 0 to 63 and
// valid nodes 0 to 64.
constexpr int kCells = 64;

// Bumpy enough that the two triangles of every cell differ.
float Bumps(int col, int row)
{
    // The remainder keeps raw heights between 0 and 48 in steps of 0.5. For example, node (2, 4)
    // gives 12 + 20 + 8 = 40, so its height is 20.
    return (float)((col * col * 3 + row * 5 + col * row) % 97) * 0.5f;
}

// The height the triangle of (fx, fz) gives, in grid units, from the three corners by the parity rule.
float Expected(const TerrainGrid* g, float fx, float fz)
{
    // The cast rounds toward zero, so the point must not be negative. It must also lie below the
    // last node, because the corners at col + 1 and row + 1 are read without a range check.
    int col = (int)fx, row = (int)fz;
    float tx = fx - col, tz = fz - row;
    float h00 = RawHeight(g, col, row), h10 = RawHeight(g, col + 1, row);
    float h01 = RawHeight(g, col, row + 1), h11 = RawHeight(g, col + 1, row + 1);
    // The diagonal changes direction from cell to cell like a chessboard. An even cell is split
    // from (col, row) to (col + 1, row + 1), an odd one between the other two corners.
    if ((col + row) % 2 == 0)
    {
        // Each branch uses only the three corners of its own triangle. In cell (2, 4) the point
        // (0.25, 0.75) takes the second return: 20 + 10 * 0.25 + 3.5 * 0.75 = 25.125. The other
        // triangle's plane would give 25.375 there.
        if (tx > tz)
            return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
        return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
    }
    if (tx + tz < 1.0f)
        return h00 + (h10 - h00) * tx + (h01 - h00) * tz;
    // The far triangle is measured back from h11, so h00 plays no part. Fractions (1, 1) give h11,
    // (0, 1) give h01 and (1, 0) give h10.
    return h11 + (h11 - h01) * (tx - 1.0f) + (h11 - h10) * (tz - 1.0f);
}

// The first point of the ray below the surface, found by small steps; t of it, or -1.
float MarchRay(const TerrainGrid* g, Vec3 o, Vec3 d, float maxT)
{
    // The step is in units of t, which is a distance only if d has length one. A crossing is
    // reported up to one step late, and a dip thinner than a step can be missed, so comparisons
    // need some tolerance.
    const float step = 0.002f;
    for (float t = 0.0f; t < maxT; t += step)
    {
        float x = o.x + t * d.x, z = o.z + t * d.z;
        float fx = x * g->invScaleX, fz = z * g->invScaleZ;
        // Points off the grid are passed over instead of ending the march, because a ray may start
        // outside and enter later. Without this the zero height reported out there could count as
        // ground.
        if (fx < 0 || fz < 0 || fx >= g->cellsX || fz >= g->cellsZ)
            continue;
        if (o.y + t * d.y <= TerGetHeight(g, x, z))
            return t;
    }
    return -1.0f;
}

// Scales a direction to length one, so that ray parameters can be compared with distances. The
// vector must not be zero, or the division gives no usable direction.
Vec3 Unit(float x, float y, float z)
{
    float len = std::sqrt(x * x + y * y + z * z);
    return {x / len, y / len, z / len};
}

// Gives each test its own 64 x 64 grid with bumps. Tests may change the scale, water level or
// heights freely, because nothing carries over to the next one.
class TerrainGridTest : public terraintest::ScratchTest
{
  protected:
    void SetUp() override
    {
        // The scratch folder and its log come first, so messages from creating the grid already go
        // to that log.
        ScratchTest::SetUp();
        mGrid = TerCreate(kCells, kCells, kTerPatchSize);
        ASSERT_NE(mGrid, nullptr);
        FillGrid(mGrid, Bumps);
    }

    void TearDown() override
    {
        TerFree(mGrid);
        ScratchTest::TearDown();
    }

    TerrainGrid* mGrid = nullptr;
};
} // namespace

TEST_F(TerrainGridTest, CreationChecksTheSidesAndSetsTheDefaults)
{
    struct Case
    {
        int cellsX, cellsZ, patch;
    };
    // Each row breaks a size rule: an empty side, a negative one, 48 that is no multiple of 32,
    // sides that are too long, and a patch size other than 32. 1056 is 33 * 32, so whole patches
    // alone do not make a side acceptable.
    const Case refused[] = {{0, 64, 32},    {-32, 64, 32}, {48, 64, 32},
                            {64, 2048, 32}, {64, 64, 16},  {1056, 32, 32}};
    for (const Case& c : refused)
        EXPECT_EQ(TerCreate(c.cellsX, c.cellsZ, c.patch), nullptr) << c.cellsX << " x " << c.cellsZ;
    EXPECT_NE(LogText().find("TerCreate: 48 x 64 cells"), std::string::npos);

    // 96 is no power of two yet is accepted: three patches of 32 cells, with 97 nodes.
    TerrainGrid* g = TerCreate(64, 96, 32);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nodesX, 65);
    EXPECT_EQ(g->nodesZ, 97);
    EXPECT_EQ(g->patchesX, 2);
    EXPECT_EQ(g->patchesZ, 3);
    EXPECT_EQ(g->vbPoolSize, kTerVbPoolMin);
    EXPECT_FLOAT_EQ(g->detailDist, 56.0f);
    EXPECT_FLOAT_EQ(g->lodUnit, 48.0f);
    EXPECT_FLOAT_EQ(g->minHeight, kTerFlatHeight);
    EXPECT_FLOAT_EQ(g->maxHeight, kTerFlatHeight);
    // Patch (1, 1) sits in the last of two columns and the middle of three rows. It therefore has
    // a neighbour on both row sides but none in the next column.
    TerrainPatch* p = TerGetPatch(g, 1, 1);
    EXPECT_EQ(p->nextRow, TerGetPatch(g, 1, 2));
    EXPECT_EQ(p->prevRow, TerGetPatch(g, 1, 0));
    EXPECT_EQ(p->nextCol, nullptr);
    EXPECT_EQ(p->prevCol, TerGetPatch(g, 0, 1));
    EXPECT_EQ(p->texture, kTerTexNone);
    EXPECT_EQ(p->builtLod, -1);
    EXPECT_EQ(p->vbSlot, -1);
    TerFree(g);

    // The pool has a lower bound, seen on the small grid, and must also grow with the patch count.
    // The largest grid checks that growth.
    TerrainGrid* big = TerCreate(kTerMaxCells, kTerMaxCells, kTerPatchSize);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(big->vbPoolSize, big->patchCount * 4) << "every patch can hold a buffer of each level";
    TerFree(big);
}

TEST_F(TerrainGridTest, HeightsFollowTheTriangleOfTheCellsParity)
{
    struct Case
    {
        float fx, fz;
        const char* what;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "first node"},
        {10.0f, 7.0f, "inner node"},
        {63.0f, 63.0f, "last inner node"},
        {2.75f, 4.25f, "even cell, triangle B"},
        {2.25f, 4.75f, "even cell, triangle A"},
        {2.25f, 4.75f, "even cell (0.25, 0.75)"},
        {3.25f, 4.25f, "odd cell, triangle A"},
        {3.75f, 4.75f, "odd cell, triangle B"},
        {3.5f, 4.5f, "odd cell, on the diagonal"},
        {17.5f, 30.5f, "even cell, on the diagonal"},
        {63.9f, 0.1f, "last column"},
    };
    for (float scale : {1.0f, 4.5f})
    {
        // Positions and heights both scale, so a query at c * scale must return the raw height
        // times scale. At scale 4.5, node (10, 7) with raw height 8.5 is found at world (45, 31.5)
        // and stands 38.25 high.
        TerSetScale(mGrid, scale);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            float want = Expected(mGrid, c.fx, c.fz) * scale;
            EXPECT_NEAR(TerGetHeight(mGrid, c.fx * scale, c.fz * scale), want, 1e-3f * scale);
        }
        // At a node the neighbouring corners carry next to no weight, so the result is held to a
        // much tighter tolerance than inside a cell.
        EXPECT_FLOAT_EQ(TerGetHeight(mGrid, 10.0f * scale, 7.0f * scale), RawHeight(mGrid, 10, 7) * scale);
    }
    // (0.25, 0.75) in an even cell lies on the triangle (col,row), (col,row+1), (col+1,row+1).
    TerSetScale(mGrid, 1.0f);
    // This repeats one case with the formula written out, so that an error shared by Expected and
    // the query would not go unnoticed.
    float h00 = RawHeight(mGrid, 2, 4), h01 = RawHeight(mGrid, 2, 5), h11 = RawHeight(mGrid, 3, 5);
    EXPECT_NEAR(TerGetHeight(mGrid, 2.25f, 4.75f), h00 + 0.25f * (h11 - h01) + 0.75f * (h01 - h00), 1e-4f);
}

TEST_F(TerrainGridTest, OffTheCellsEveryAnswerIsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting 1e30, infinity or NaN to int is undefined in C++, so the query has to reject such
    // positions before it computes a cell. NaN also fails every ordered comparison, which a check
    // written as "outside if less or greater" lets through.
    const float cases[][2] = {{-0.01f, 5.0f}, {5.0f, -0.01f}, {64.5f, 5.0f}, {5.0f, 66.0f},
                              {1e30f, 5.0f},  {5.0f, -1e30f}, {nan, 5.0f},   {5.0f, inf}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TerGetHeight(mGrid, c[0], c[1]), 0.0f) << c[0] << ", " << c[1];
        TerrainSample s = {};
        // The -7 is a marker no unit normal can contain. Off the grid the sample may be left
        // untouched or given a straight up normal, and both are accepted.
        s.normal[1] = -7.0f;
        TerSampleNormal(mGrid, c[0], c[1], &s);
        EXPECT_TRUE(s.normal[1] == -7.0f || s.normal[1] == 1.0f);
    }
    EXPECT_EQ(TerGetHeight(nullptr, 1.0f, 1.0f), 0.0f);
}

TEST_F(TerrainGridTest, NormalsAndPlanesAreThoseOfTheTriangles)
{
    struct Case
    {
        float fx, fz;
        int c0, r0, c1, r1, c2, r2; // the triangle's corners
    };
    const Case cases[] = {
        {2.75f, 4.25f, 2, 4, 3, 4, 3, 5}, // even, B
        {2.25f, 4.75f, 2, 4, 2, 5, 3, 5}, // even, A
        {3.25f, 4.25f, 3, 4, 4, 4, 3, 5}, // odd, A
        {3.75f, 4.75f, 4, 4, 4, 5, 3, 5}, // odd, B
    };
    for (const Case& c : cases)
    {
        Vec3 a = {(float)c.c0, RawHeight(mGrid, c.c0, c.r0), (float)c.r0};
        Vec3 b = {(float)c.c1, RawHeight(mGrid, c.c1, c.r1), (float)c.r1};
        Vec3 d = {(float)c.c2, RawHeight(mGrid, c.c2, c.r2), (float)c.r2};
        Vec3 ab, ad, n;
        Vec3Sub(&b, &a, &ab);
        Vec3Sub(&d, &a, &ad);
        Vec3Cross(&ab, &ad, &n);
        // The corner lists do not all wind the same way, so the cross product may point down. Cell
        // (2, 4), triangle B, has heights 20, 29.5 and 33.5 and gives (9.5, -1, 4), which is
        // turned into (-9.5, 1, -4) before its length is divided out.
        if (n.y < 0)
            Vec3Scale(&n, -1.0f, &n);
        float len = Vec3Length(&n);
        TerrainSample s = {};
        TerSampleNormal(mGrid, c.fx, c.fz, &s);
        EXPECT_NEAR(s.normal[0], n.x / len, 1e-4f) << c.fx << ", " << c.fz;
        EXPECT_NEAR(s.normal[1], n.y / len, 1e-4f);
        EXPECT_NEAR(s.normal[2], n.z / len, 1e-4f);
        // Every corner lies on the plane the cell reports for that triangle.
        Vec3 nA, nB;
        float dA, dB;
        TerGetCellPlanes(mGrid, (int)c.fx, (int)c.fz, &nA, &nB, &dA, &dB);
        // The plane is chosen by its normal, so the test does not depend on which triangle is
        // reported first. If neither matches, nB is taken and the corner check below fails.
        bool isA = std::fabs(nA.x - s.normal[0]) < 1e-5f && std::fabs(nA.z - s.normal[2]) < 1e-5f;
        const Vec3& pn = isA ? nA : nB;
        float pd = isA ? dA : dB;
        for (const Vec3* corner : {&a, &b, &d})
            EXPECT_NEAR(Vec3Dot(&pn, corner) + pd, 0.0f, 1e-3f);
    }
    Vec3 n1, n2;
    float d1 = 5, d2 = 5;
    // Column 64 is a node but not a cell, so this asks one past the last cell. The distances start
    // at 5 to show that the call really writes the zero.
    TerGetCellPlanes(mGrid, kCells, 3, &n1, &n2, &d1, &d2);
    EXPECT_EQ(n1.y, 1.0f);
    EXPECT_EQ(d1, 0.0f);
}

TEST_F(TerrainGridTest, SamplesReportTheWaterLevel)
{
    mGrid->waterLevel = 10.0f;
    // Ground at 4 lies under the water level of 10 and ground at 30 rises above it. The surface
    // query returns the higher of the two, while the sample further down keeps the ground's 4 and
    // reports the water separately.
    FillGrid(mGrid, [](int col, int) { return col < 20 ? 4.0f : 30.0f; });
    int kind = 0;
    EXPECT_FLOAT_EQ(TerGetSurfaceHeight(mGrid, 5.5f, 5.5f, &kind), 10.0f);
    EXPECT_EQ(kind, TER_GROUND_WATER);
    EXPECT_FLOAT_EQ(TerGetSurfaceHeight(mGrid, 40.5f, 5.5f, &kind), 30.0f);
    EXPECT_EQ(kind, TER_GROUND_DRY);
    TerrainSample s = {};
    TerSampleHeight(mGrid, 5.5f, 6.5f, &s);
    EXPECT_FLOAT_EQ(s.x, 5.5f);
    EXPECT_FLOAT_EQ(s.z, 6.5f);
    EXPECT_FLOAT_EQ(s.height, 4.0f);
    EXPECT_FLOAT_EQ(s.waterLevel, 10.0f);
    EXPECT_EQ(s.kind, TER_GROUND_WATER);
}

TEST_F(TerrainGridTest, RaysHitTheFirstSurfaceInFrontOfThem)
{
    struct Case
    {
        Vec3 origin;
        Vec3 dir;
        const char* what;
    };
    // Origins are in grid units and are scaled below; directions keep length one. The grazing rays
    // start at 42 and 44, lower than the highest bumps can be, so they may meet a slope from the
    // side. The ray from (-50, 200, -50) enters over the corner node at height 120, still above
    // all ground.
    const Case cases[] = {
        {{10.3f, 200.0f, 20.6f}, Unit(0, -1, 0), "straight down"},
        {{2.75f, 90.0f, 4.25f}, Unit(0, -1, 0), "down into an even cell's B"},
        {{3.25f, 90.0f, 4.25f}, Unit(0, -1, 0), "down into an odd cell's A"},
        {{5.0f, 80.0f, 7.0f}, Unit(0.6f, -0.5f, 0.3f), "oblique"},
        {{60.0f, 42.0f, 3.0f}, Unit(-0.9f, -0.02f, 0.4f), "grazing"},
        {{1.0f, 44.0f, 62.0f}, Unit(0.2f, -0.02f, -0.97f), "grazing along rows"},
        {{-50.0f, 200.0f, -50.0f}, Unit(1.0f, -1.6f, 1.0f), "from outside the box"},
        {{70.0f, 30.0f, 30.0f}, Unit(-1.0f, -0.05f, 0.02f), "from beyond the last column"},
    };
    for (float scale : {1.0f, 2.5f})
    {
        TerSetScale(mGrid, scale);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            Vec3 o;
            Vec3Scale(&c.origin, scale, &o);
            Vec3 hit = {};
            ASSERT_EQ(TerRayCast(mGrid, &o, &c.dir, &hit), 1);
            // This shows only that the hit lies on the surface, which a later crossing would
            // satisfy too. The march supplies the distance that tells them apart.
            EXPECT_NEAR(hit.y, TerGetHeight(mGrid, hit.x, hit.z), 2e-3f * scale);
            float t = MarchRay(mGrid, o, c.dir, 400.0f * scale);
            ASSERT_GE(t, 0.0f);
            EXPECT_NEAR(Vec3Distance(&o, &hit), t, 0.01f * scale) << "the first crossing, not a later one";
        }
    }
}

TEST_F(TerrainGridTest, RaysNeverHitBehindTheirStartOrFromBelow)
{
    Vec3 hit = {};
    // Upward from under the surface, from the open sky, and from below the whole terrain.
    Vec3 under = {10.3f, TerGetHeight(mGrid, 10.3f, 20.6f) - 3.0f, 20.6f};
    Vec3 up = Unit(0.1f, 1.0f, 0.05f);
    // The surface counts only when crossed from above, so a ray leaving the ground upward passes
    // through it without a hit.
    EXPECT_EQ(TerRayCast(mGrid, &under, &up, &hit), 0);
    Vec3 sky = {10.3f, 300.0f, 20.6f};
    EXPECT_EQ(TerRayCast(mGrid, &sky, &up, &hit), 0);
    Vec3 deep = {30.0f, -20.0f, 30.0f};
    Vec3 straightUp = {0, 1, 0};
    EXPECT_EQ(TerRayCast(mGrid, &deep, &straightUp, &hit), 0);
    // Straight down from under the bumps: the only surface over that line lies behind the start.
    Vec3 down = {0, -1, 0};
    // The start must lie within the terrain's height range, or a plain bounds test could reject
    // the ray and the triangle test would go unchecked. Here the ground is about 11.55, so the
    // start is near 8.55, above the minimum of 0.
    ASSERT_GT(under.y, mGrid->minHeight);
    EXPECT_EQ(TerRayCast(mGrid, &under, &down, &hit), 0);
    Vec3 underEnd = {under.x, under.y - 2.0f, under.z};
    EXPECT_EQ(TerSegmentCast(mGrid, &under, &underEnd, &hit), 0);
    // Pointing down from under a flat surface: the surface lies behind the start.
    FillGrid(mGrid, [](int, int) { return 20.0f; });
    Vec3 below = {10.3f, 15.0f, 20.6f};
    EXPECT_EQ(TerRayCast(mGrid, &below, &down, &hit), 0);
    Vec3 slanted = Unit(0.3f, -1.0f, 0.2f);
    EXPECT_EQ(TerRayCast(mGrid, &below, &slanted, &hit), 0);
    // Outside the box and moving away.
    Vec3 away = {-5.0f, 30.0f, 10.0f};
    Vec3 left = {-1, 0, 0};
    EXPECT_EQ(TerRayCast(mGrid, &away, &left, &hit), 0);
    Vec3 nan = {std::numeric_limits<float>::quiet_NaN(), 30.0f, 10.0f};
    EXPECT_EQ(TerRayCast(mGrid, &nan, &down, &hit), 0);
}

TEST_F(TerrainGridTest, SegmentsStopAtTheirEnd)
{
    FillGrid(mGrid, [](int, int) { return 20.0f; });
    Vec3 hit = {};
    Vec3 p0 = {10.2f, 30.0f, 10.2f};
    // The segment falls from 30 to 10, so it meets the ground at 20 exactly halfway, at x 10.4 and
    // z 10.45.
    Vec3 through = {10.6f, 10.0f, 10.7f};
    ASSERT_EQ(TerSegmentCast(mGrid, &p0, &through, &hit), 1);
    EXPECT_NEAR(hit.y, 20.0f, 1e-4f);
    EXPECT_NEAR(hit.x, 10.4f, 1e-4f);
    EXPECT_NEAR(hit.z, 10.45f, 1e-4f);
    // Ends above the ground in the same cell the line would hit it: no hit.
    Vec3 shortEnd = {10.3f, 20.5f, 10.35f};
    EXPECT_EQ(TerSegmentCast(mGrid, &p0, &shortEnd, &hit), 0);
    // Long and shallow, crossing many cells before it reaches the ground.
    Vec3 far0 = {1.5f, 21.0f, 2.5f};
    // Height drops from 21 to 19 over 60 columns, so the crossing is again at the middle, x 31.5.
    // The wider tolerance in x allows for the shallow angle, which turns a small height error into
    // a larger sideways one.
    Vec3 far1 = {61.5f, 19.0f, 40.5f};
    ASSERT_EQ(TerSegmentCast(mGrid, &far0, &far1, &hit), 1);
    EXPECT_NEAR(hit.x, 31.5f, 1e-2f);
    EXPECT_NEAR(hit.y, 20.0f, 1e-3f);
    EXPECT_EQ(TerSegmentCast(mGrid, &far0, &far0, &hit), 0);
    Vec3 offRows = {10.0f, 30.0f, -1.0f};
    Vec3 offCols = {70.0f, 30.0f, 10.0f};
    // A start off the grid gives a negative code, -1 for the rows and -2 for the columns. Callers
    // must therefore compare with 1 and not treat every nonzero result as a hit.
    EXPECT_EQ(TerSegmentCast(mGrid, &offRows, &through, &hit), -1);
    EXPECT_EQ(TerSegmentCast(mGrid, &offCols, &through, &hit), -2);
}

TEST_F(TerrainGridTest, TwoGridsKeepTheirOwnTechniques)
{
    TerrainGrid* other = TerCreate(kCells, kCells, kTerPatchSize);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->techDif, nullptr);
    EXPECT_NE(other->techDif, mGrid->techDif);
    EXPECT_NE(other->techDetail, mGrid->techDetail);
    // Freeing one grid must leave the other's techniques usable, so the pass counts are read only
    // after this call.
    TerFree(other);
    ASSERT_NE(mGrid->techDif, nullptr);
    EXPECT_EQ(mGrid->techDif->passCount[0], 1);
    EXPECT_EQ(mGrid->techDetailDouble->passCount[1], 1);
    EXPECT_EQ(mGrid->techDif->passCount[1], 0);
}

// Leaves the grid as TerCreate made it, since these tests set the heights by loading a map or by
// filling it themselves.
class TerrainMapTest : public terraintest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        mGrid = TerCreate(kCells, kCells, kTerPatchSize);
        ASSERT_NE(mGrid, nullptr);
    }
    void TearDown() override
    {
        TerFree(mGrid);
        ScratchTest::TearDown();
    }
    TerrainGrid* mGrid = nullptr;
};

TEST_F(TerrainMapTest, AMapOfTheNodeSizeGivesItsPixelsWithTheBottomRowFirst)
{
    // Values stay within 0 to 250, so they fit a byte unchanged. Rows differ clearly: node (0, 0)
    // is 0 and node (0, 64) is 197, so a map read upside down would fail at once.
    auto pixel = [](int col, int row) { return (col * 3 + row * 7) % 251; };
    for (int depth : {8, 24})
    {
        SCOPED_TRACE(depth);
        std::string base = "map" + std::to_string(depth);
        // The loader is given the base name and adds " elevation.tga" itself, so the file is
        // written with that ending.
        WriteMap(base + " elevation.tga", kCells + 1, kCells + 1, pixel, depth);
        ASSERT_EQ(TerLoadHeightMap(mGrid, Path(base).c_str(), 0.5f), 0);
        for (int row : {0, 1, 31, 64})
            for (int col : {0, 5, 64})
                EXPECT_FLOAT_EQ(RawHeight(mGrid, col, row), 0.5f * pixel(col, row)) << col << ", " << row;
        EXPECT_FLOAT_EQ(mGrid->minHeight, 0.0f);
        EXPECT_FLOAT_EQ(mGrid->maxHeight, 0.5f * 250);
        TerrainPatch* p = TerGetPatch(mGrid, 1, 1);
        float lo = 1e9f, hi = -1e9f;
        // Both ends are included because nodes on a patch's border belong to the neighbouring
        // patches as well. Leaving out row or column 64 would miss heights the patch draws.
        for (int row = 32; row <= 64; ++row)
            for (int col = 32; col <= 64; ++col)
            {
                lo = std::min(lo, RawHeight(mGrid, col, row));
                hi = std::max(hi, RawHeight(mGrid, col, row));
            }
        EXPECT_FLOAT_EQ(p->minHeight, lo);
        EXPECT_FLOAT_EQ(p->maxHeight, hi);
    }
}

TEST_F(TerrainMapTest, MapsThatDoNotFitLeaveTheTerrainFlat)
{
    auto pixel = [](int col, int) { return col; };
    // A map needs one pixel per node, 65 x 65. The first picture has one per cell and the second
    // is a single column too wide.
    WriteMap("small elevation.tga", kCells, kCells, pixel);
    WriteMap("wide elevation.tga", kCells + 2, kCells + 1, pixel);
    std::ofstream(Path("junk elevation.tga"), std::ios::binary) << "not a picture at all";
    for (const char* name : {"small", "wide", "junk", "missing"})
    {
        SCOPED_TRACE(name);
        // Raising the ground to 3 before each load proves that a failed load resets the heights
        // instead of leaving the previous ones.
        FillGrid(mGrid, [](int, int) { return 3.0f; });
        EXPECT_EQ(TerLoadHeightMap(mGrid, Path(name).c_str(), 1.0f), -1);
        EXPECT_FLOAT_EQ(RawHeight(mGrid, 10, 10), kTerFlatHeight);
        EXPECT_FLOAT_EQ(mGrid->maxHeight, kTerFlatHeight);
    }
    EXPECT_NE(LogText().find("small elevation.tga is 64 x 64"), std::string::npos);
    EXPECT_EQ(TerLoadHeightMap(mGrid, nullptr, 1.0f), -1);
    TerSetScale(mGrid, 2.0f);
    EXPECT_FLOAT_EQ(TerGetHeight(mGrid, 33.0f, 41.0f), kTerFlatHeight * 2.0f);
    // With the scratch folder in front and the ending behind, this name no longer fits in
    // SL_PATH_SIZE, and the load must fail instead of using a shortened path.
    std::string longName(SL_PATH_SIZE - 5, 'x');
    EXPECT_EQ(TerLoadHeightMap(mGrid, Path(longName).c_str(), 1.0f), -1);
}

// A map that is cut short, of no size or of an absurd size tells the player which file it is, and the track
// is raced on flat ground.
TEST_F(TerrainMapTest, ADamagedMapIsReportedByName)
{
    auto pixel = [](int col, int row) { return col + row; };
    std::string whole = WriteMap("whole elevation.tga", kCells + 1, kCells + 1, pixel);
    std::string bytes = testfiles::ReadFile(whole);
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"empty", ""},
        {"zero", testfiles::GreyTgaHeader(0, 0)},
        {"huge", testfiles::GreyTgaHeader(65535, 65535) + std::string(4096, '\x40')},
        {"small", bytes.substr(0, 12) + testfiles::GreyTgaHeader(kCells, kCells).substr(12, 6) + bytes.substr(18)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the loop, so each case needs a name of its own for the search
        // below to find its own message.
        std::string base = std::string(c.name) + " map";
        std::ofstream(Path(base + " elevation.tga"), std::ios::binary) << c.content;
        FillGrid(mGrid, [](int, int) { return 3.0f; });
        EXPECT_EQ(TerLoadHeightMap(mGrid, Path(base).c_str(), 1.0f), -1);
        EXPECT_FLOAT_EQ(RawHeight(mGrid, 10, 10), kTerFlatHeight);
        EXPECT_FLOAT_EQ(mGrid->maxHeight, kTerFlatHeight);
        EXPECT_NE(
            LogText().find("A height map is missing or damaged, so this track is raced on flat ground. (" +
                           Path(base) + " elevation.tga)"),
            std::string::npos)
            << LogText();
    }
    EXPECT_NE(
        LogText().find("small map elevation.tga): It is 64 x 64; the track needs 65 x 65, grey or 24-bit."),
        std::string::npos)
        << LogText();
    // Loading the undamaged file last also shows that earlier failures do not stop the grid from
    // taking a good map.
    EXPECT_EQ(TerLoadHeightMap(mGrid, Path("whole").c_str(), 1.0f), 0);
    EXPECT_EQ(LogText().find("(" + whole + ")"), std::string::npos) << "a sound map is not reported";
}

TEST_F(TerrainMapTest, TileNamesThatDoNotFitFailTheirPatches)
{
    // The prefix alone fits and is accepted, but no room is left for a tile's full name. The
    // failure therefore appears only when the patches load, and each is marked failed until the
    // textures are released.
    std::string prefix(SL_PATH_SIZE - 8, 'p');
    EXPECT_EQ(TerSetTexturePath(mGrid, prefix.c_str()), 0);
    TerLoadPatchTextures(mGrid);
    for (int i = 0; i < mGrid->patchCount; ++i)
        EXPECT_EQ(mGrid->patches[i].texture, kTerTexFailed);
    EXPECT_NE(LogText().find("Terrain: tile name too long"), std::string::npos);
    std::string tooLong(SL_PATH_SIZE + 10, 'q');
    // A prefix that is itself too long is refused, and the stored path is emptied instead of
    // keeping the earlier one.
    EXPECT_EQ(TerSetTexturePath(mGrid, tooLong.c_str()), -1);
    EXPECT_STREQ(mGrid->texturePath, "");
    TerReleasePatchTextures(mGrid);
    EXPECT_EQ(mGrid->patches[0].texture, kTerTexNone);
}

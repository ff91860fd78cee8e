/*
 * Checks the index lists of terrain patches and the choice of detail level and technique by
 * arithmetic, without drawing. Triangles turns a list from TerPatchIndices into vertex triples,
 * and the helpers convert vertex numbers to rows and columns so that winding, area and shared
 * borders can be compared in whole numbers. A patch with a cells per side has (a + 1) x (a + 1)
 * vertices, numbered row by row. It is drawn as one full list, or as an inner block with four side
 * strips, where a stitched strip meets a neighbour one level coarser. The later tests create grids
 * and check how distance sets levels and detail.
 */
#include "TerrainPatchIndex.h"
#include "TerrainRender.h"
#include "TerrainTestSupport.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace
{
using Triangle = std::array<int, 3>;

std::vector<Triangle> Triangles(int kind, int lod)
{
    int count = TerPatchTriangleCount(kind, lod);
    std::vector<uint16_t> indices((size_t)count * 3);
    // The buffer is sized from the triangle count, and the writer must report the same count, so
    // the two functions are checked against each other in each call.
    EXPECT_EQ(TerPatchIndices(kind, lod, indices.data(), (int)indices.size()), count);
    std::vector<Triangle> out;
    for (int i = 0; i < count; ++i)
        out.push_back({indices[i * 3], indices[i * 3 + 1], indices[i * 3 + 2]});
    return out;
}

// Drops the winding and the starting vertex, so the same triangle compares equal whichever list it
// comes from.
Triangle Sorted(Triangle t)
{
    std::sort(t.begin(), t.end());
    return t;
}

// Twice the signed area in the x-z plane (x = k, z = r); negative is clockwise seen from above.
int Cross(const Triangle& t, int a)
{
    // A vertex number splits into row and column by a + 1. For a = 2 the triangle (0, 3, 1) has
    // (r, k) of (0, 0), (1, 0), (0, 1) and gives -1: clockwise, half a cell.
    int k[3], r[3];
    for (int i = 0; i < 3; ++i)
    {
        r[i] = t[i] / (a + 1);
        k[i] = t[i] % (a + 1);
    }
    return (k[1] - k[0]) * (r[2] - r[0]) - (r[1] - r[0]) * (k[2] - k[0]);
}

// The border line of a side: (r, k) of vertex j along it.
void BorderVertex(int side, int a, int j, int* r, int* k)
{
    switch (side)
    {
    case TER_SIDE_NEXT_ROW:
        *r = a, *k = j;
        return;
    case TER_SIDE_PREV_ROW:
        *r = 0, *k = j;
        return;
    case TER_SIDE_NEXT_COL:
        *r = j, *k = a;
        return;
    default:
        *r = j, *k = 0;
        return;
    }
}

int OnBorder(int side, int a, int vertex, int* along)
{
    int r = vertex / (a + 1), k = vertex % (a + 1);
    int br, bk;
    // A corner lies on two sides, so the answer holds for the asked side alone. The position is
    // written only when the result is 1.
    for (int j = 0; j <= a; ++j)
    {
        BorderVertex(side, a, j, &br, &bk);
        if (br == r && bk == k)
        {
            *along = j;
            return 1;
        }
    }
    return 0;
}

// Edges of the triangles that lie on the side's border, as (from, to) positions along it in fine grid
// steps of the patch's level.
std::set<std::pair<int, int>> BorderEdges(const std::vector<Triangle>& tris, int side, int a, int step)
{
    std::set<std::pair<int, int>> edges;
    for (const Triangle& t : tris)
    {
        for (int e = 0; e < 3; ++e)
        {
            // Both ends must lie on the side. Ordering them by min and max drops the direction,
            // since neighbours run along a shared edge in opposite ways, and the step puts patches
            // of different levels on one scale.
            int j0, j1;
            if (OnBorder(side, a, t[e], &j0) && OnBorder(side, a, t[(e + 1) % 3], &j1))
                edges.insert({std::min(j0, j1) * step, std::max(j0, j1) * step});
        }
    }
    return edges;
}

int Opposite(int side)
{
    // Flips the lowest bit, so it depends on the next and previous side of a row or column being
    // numbered as an even and odd pair.
    return side ^ 1;
}
} // namespace

TEST(TerrainPatchTest, EveryKindHasItsTriangleCountAndTurnsClockwise)
{
    for (int lod = 0; lod < kTerLevels; ++lod)
    {
        int a = TerLevelCells(lod);
        // At level 0, a is 32: the full list has 2048 triangles, the inner block 1800 and a plain
        // strip 62, and 1800 + 4 x 62 is 2048 again. A stitched strip has 46, one fewer for each
        // pair of border cells.
        EXPECT_EQ(TerPatchTriangleCount(TER_IB_FULL, lod), 2 * a * a);
        EXPECT_EQ(TerPatchTriangleCount(TER_IB_INNER, lod), 2 * (a - 2) * (a - 2));
        for (int side = 0; side < TER_SIDES; ++side)
        {
            EXPECT_EQ(TerPatchTriangleCount(TER_IB_EDGE + side, lod), 2 * a - 2);
            EXPECT_EQ(TerPatchTriangleCount(TER_IB_STITCH + side, lod), 3 * a / 2 - 2);
        }
        for (int kind = 0; kind < kTerIbKinds; ++kind)
        {
            for (const Triangle& t : Triangles(kind, lod))
            {
                EXPECT_LT(Cross(t, a), 0) << "kind " << kind << " level " << lod;
                for (int v : t)
                    EXPECT_LT(v, (a + 1) * (a + 1));
            }
        }
    }
    uint16_t small[6];
    EXPECT_EQ(TerPatchIndices(TER_IB_FULL, 0, small, 6), -1);
    EXPECT_EQ(TerPatchIndices(kTerIbKinds, 0, small, 6), -1);
    EXPECT_EQ(TerPatchIndices(TER_IB_FULL, kTerLevels, small, 6), -1);
}

TEST(TerrainPatchTest, TheInnerBlockAndThePlainEdgesCoverThePatchOnce)
{
    for (int lod = 0; lod < kTerLevels; ++lod)
    {
        SCOPED_TRACE(lod);
        // Multisets keep duplicates, so a triangle drawn by two pieces makes the comparison fail
        // instead of vanishing.
        std::multiset<Triangle> full, pieces;
        for (const Triangle& t : Triangles(TER_IB_FULL, lod))
            full.insert(Sorted(t));
        for (int kind = TER_IB_INNER; kind < TER_IB_STITCH; ++kind)
            for (const Triangle& t : Triangles(kind, lod))
                pieces.insert(Sorted(t));
        EXPECT_EQ(pieces, full);
        EXPECT_EQ(std::set<Triangle>(full.begin(), full.end()).size(), full.size()) << "no cell twice";
    }
}

TEST(TerrainPatchTest, AStitchedSideUsesTheEvenBorderVerticesAndTheCoarserNeighboursEdges)
{
    for (int lod = 0; lod + 1 < kTerLevels; ++lod)
    {
        int a = TerLevelCells(lod);
        int step = 1 << lod;
        for (int side = 0; side < TER_SIDES; ++side)
        {
            SCOPED_TRACE("level " + std::to_string(lod) + " side " + std::to_string(side));
            std::vector<Triangle> stitch = Triangles(TER_IB_STITCH + side, lod);
            int area = 0;
            for (const Triangle& t : stitch)
            {
                area -= Cross(t, a);
                for (int v : t)
                {
                    int j = 0;
                    int border = OnBorder(side, a, v, &j);
                    // The coarser neighbour has no vertex at odd positions. One used here would
                    // lie in the middle of its edge and could open a gap where the heights differ.
                    EXPECT_TRUE(!border || j % 2 == 0) << "odd border vertex " << j;
                }
            }
            int plainArea = 0;
            for (const Triangle& t : Triangles(TER_IB_EDGE + side, lod))
                plainArea -= Cross(t, a);
            EXPECT_EQ(area, plainArea) << "the strip fills the same band";

            // The neighbour one level coarser draws its plain side (or its whole patch) against this one.
            int coarseA = TerLevelCells(lod + 1);
            // At level 0 the stitched border runs (0, 2), (2, 4) and so on. The neighbour's edges
            // (0, 1), (1, 2) are scaled by 2 and must give the same 16 pairs.
            std::set<std::pair<int, int>> mine = BorderEdges(stitch, side, a, step);
            std::set<std::pair<int, int>> theirs =
                BorderEdges(Triangles(TER_IB_FULL, lod + 1), Opposite(side), coarseA, step * 2);
            EXPECT_EQ(mine, theirs);
            EXPECT_EQ(mine.size(), (size_t)coarseA);
            EXPECT_EQ(BorderEdges(Triangles(TER_IB_EDGE + Opposite(side), lod + 1), Opposite(side), coarseA,
                                  step * 2),
                      theirs);
        }
    }
}

TEST(TerrainPatchTest, CrackFlagsPickTheStripsOfEachSide)
{
    int kinds[5];
    // The caller's array needs room for five kinds. Without flags one full list is enough; with at
    // least one flag it is the inner block followed by a strip for each side in side order,
    // stitched where flagged.
    ASSERT_EQ(TerPatchKinds(0, kinds), 1);
    EXPECT_EQ(kinds[0], TER_IB_FULL);
    ASSERT_EQ(TerPatchKinds(TER_CRACK_NEXT_ROW | TER_CRACK_PREV_COL, kinds), 5);
    EXPECT_EQ(kinds[0], TER_IB_INNER);
    EXPECT_EQ(kinds[1], TER_IB_STITCH + TER_SIDE_NEXT_ROW);
    EXPECT_EQ(kinds[2], TER_IB_EDGE + TER_SIDE_PREV_ROW);
    EXPECT_EQ(kinds[3], TER_IB_EDGE + TER_SIDE_NEXT_COL);
    EXPECT_EQ(kinds[4], TER_IB_STITCH + TER_SIDE_PREV_COL);

    // The row before is left null, and a missing neighbour must not set a flag.
    TerrainPatch p = {}, next = {}, prev = {};
    p.lod = 1;
    next.lod = 2;
    prev.lod = 0;
    p.nextCol = &next;
    p.prevCol = &prev;
    p.nextRow = &prev;
    EXPECT_EQ(TerCrackFlags(&p), TER_CRACK_NEXT_COL) << "only coarser neighbours matter";
}

class TerrainLodTest : public terraintest::ScratchTest
{
  protected:
    void TearDown() override
    {
        TerFree(mGrid);
        ScratchTest::TearDown();
    }
    TerrainGrid* mGrid = nullptr;
};

TEST_F(TerrainLodTest, LevelsFollowTheDistanceInLodUnits)
{
    mGrid = TerCreate(256, 32, kTerPatchSize);
    ASSERT_NE(mGrid, nullptr);
    TerSetScale(mGrid, 2.0f);
    TerSetLodUnit(mGrid, 10.0f); // u = 20 world units
    // With u = 20 the levels change just beyond 2u, 3u and 4u, so 40 itself still belongs to level
    // 0. Level 3 is the last, whatever the distance.
    const float distances[][2] = {{0, 0},     {40, 0}, {40.5f, 1}, {60, 1},
                                  {60.5f, 2}, {80, 2}, {80.5f, 3}, {1e6f, 3}};
    for (const auto& d : distances)
        EXPECT_EQ(TerLevelForDistance(mGrid, d[0]), (int)d[1]) << d[0];

    // The viewer over patch 0: the centres lie 64 world units apart, so the raw levels jump by more than one.
    Vec3 eye = {32.0f, 0.0f, 32.0f};
    TerSetCameraPos(mGrid, &eye);
    // Now u is 12 and level 3 starts beyond 48, so patch 1 at distance 64 would get it directly.
    // It is held to 1, one above patch 0, because the stitched strips join levels that differ by
    // one.
    TerSetLodUnit(mGrid, 6.0f);
    TerSelectLevels(mGrid);
    EXPECT_FLOAT_EQ(mGrid->patches[1].distance, 64.0f);
    EXPECT_EQ(mGrid->patches[0].lod, 0);
    for (int i = 1; i < mGrid->patchCount; ++i)
        EXPECT_LE(mGrid->patches[i].lod - mGrid->patches[i - 1].lod, 1) << "patch " << i;
    EXPECT_EQ(mGrid->patches[1].lod, 1);
    EXPECT_EQ(mGrid->patches[mGrid->patchCount - 1].lod, 3);

    TerSetLodUnit(mGrid, 1000.0f);
    TerSelectLevels(mGrid);
    for (int i = 0; i < mGrid->patchCount; ++i)
        EXPECT_EQ(mGrid->patches[i].lod, 0);
}

TEST_F(TerrainLodTest, DetailIsDrawnOnlyOnNearPatchesThatHaveIt)
{
    mGrid = TerCreate(64, 64, kTerPatchSize);
    ASSERT_NE(mGrid, nullptr);
    TerSetScale(mGrid, 4.5f);
    TerrainPatch* p = &mGrid->patches[0];
    // A made-up handle, enough for choosing a technique. It is set back to kTerTexNone before
    // TearDown passes the grid to TerFree.
    mGrid->detailTexture = 3;
    mGrid->detailEnabled = 1;
    // The distance is set by hand around the limit of 56 x 4.5 = 252.
    p->distance = 251.0f;
    EXPECT_EQ(TerPatchTechnique(mGrid, p), mGrid->techDetail);
    mGrid->detailDouble = 1;
    EXPECT_EQ(TerPatchTechnique(mGrid, p), mGrid->techDetailDouble);
    p->distance = 253.0f;
    EXPECT_EQ(TerPatchTechnique(mGrid, p), mGrid->techDif) << "beyond 56 x 4.5";
    p->distance = 10.0f;
    mGrid->detailEnabled = 0;
    EXPECT_EQ(TerPatchTechnique(mGrid, p), mGrid->techDif);
    mGrid->detailEnabled = 1;
    mGrid->detailTexture = kTerTexNone;
    EXPECT_EQ(TerPatchTechnique(mGrid, p), mGrid->techDif);
    mGrid->detailTexture = kTerTexNone;
}

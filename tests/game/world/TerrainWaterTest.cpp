// The water surface's engine side without a device: the wet cells of a patch, the wave table, the
// brightness normal, and the "Water" entity's settings on the terrain grid.
#include "TerrainWater.h"
#include "TerrainGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kLevel = 5.0f;

struct Grid
{
    Grid() : grid(TerCreate(32, 32, kTerPatchSize)) {}
    ~Grid() { TerFree(grid); }
    void Node(int col, int row, float raw) { grid->heights[row * grid->nodesX + col] = raw; }
    int Wet(std::vector<uint8_t>* wet)
    {
        wet->assign(kTerWaterCells * kTerWaterCells, 0);
        return TerWaterWetCells(grid, &grid->patches[0], wet->data());
    }
    TerrainGrid* grid;
};

TEST(TerrainWaterTest, WetCellsAreBlocksWithANodeStrictlyBelowTheLevelGrownToTheFourSides)
{
    Grid g;
    ASSERT_NE(g.grid, nullptr);
    TerSetWaterLevel(g.grid, kLevel);
    std::vector<uint8_t> wet;
    EXPECT_EQ(g.Wet(&wet), 0) << "flat ground above the level";

    g.Node(10, 10, kLevel); // at the level exactly: dry
    EXPECT_EQ(g.Wet(&wet), 0);

    g.Node(10, 10, kLevel - 0.01f); // one low node: cell (r 5, k 5) and its four neighbours
    EXPECT_EQ(g.Wet(&wet), 5);
    for (auto [r, k] : {std::pair{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}})
        EXPECT_EQ(wet[r * kTerWaterCells + k], 1) << r << "," << k;
    EXPECT_EQ(wet[4 * kTerWaterCells + 4], 0) << "no diagonal growth";

    g.Node(0, 0, 0.0f); // a corner cell grows only inside the tile
    EXPECT_EQ(g.Wet(&wet), 8);
}

TEST(TerrainWaterTest, TheLevelIsComparedInRawHeightUnitsOfTheGridsScale)
{
    Grid g;
    TerSetScale(g.grid, 2.0f);
    g.Node(10, 10, 3.0f); // 6 m in the world
    std::vector<uint8_t> wet;
    TerSetWaterLevel(g.grid, 6.0f);
    EXPECT_EQ(g.Wet(&wet), 0);
    TerSetWaterLevel(g.grid, 6.5f);
    EXPECT_EQ(g.Wet(&wet), 5);
    EXPECT_FLOAT_EQ(TerWaterTileSize(g.grid), 64.0f) << "a tile is one patch at the terrain's scale";
}

TEST(TerrainWaterTest, WaveHeightsAtAQuarterPhase)
{
    struct Case
    {
        int r, k;
        float height;
    };
    // sin = 1, cos = 0: equal parity gives S, different gives K; columns 2 and 3 subtract S.
    const Case cases[] = {{0, 0, 1.0f}, {0, 1, 0.0f},  {1, 0, 0.0f},  {1, 1, 1.0f},
                          {0, 2, 0.0f}, {0, 3, -1.0f}, {1, 2, -1.0f}, {1, 3, 0.0f},
                          {0, 4, 1.0f}, {2, 6, 0.0f},  {3, 6, -1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(TerWaterVertexHeight(c.r, c.k, 0.25f, 1.0f), c.height, 1e-5f) << c.r << "," << c.k;
}

TEST(TerrainWaterTest, BrightnessSpansItsRangeAndStaysFiniteOnStillWater)
{
    EXPECT_FLOAT_EQ(TerWaterBrightness(-1.0f, 1.0f), 0.95f);
    EXPECT_FLOAT_EQ(TerWaterBrightness(1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(TerWaterBrightness(0.0f, 0.0f), 0.975f);
    EXPECT_TRUE(std::isfinite(TerWaterBrightness(TerWaterVertexHeight(0, 0, 0.1f, 0.0f), 0.0f)));
}

TEST(TerrainWaterTest, DiffusePacksTheTextureFactorColour)
{
    Grid g;
    EXPECT_EQ(g.grid->waterColor, kTerWaterInitialColor);
    EXPECT_EQ(g.grid->causticTexture, -1);
    TerSetWaterDiffuse(g.grid, 1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_EQ(g.grid->waterColor, 0x3FFF7F00u);
}
} // namespace

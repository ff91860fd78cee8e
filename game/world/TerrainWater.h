// The terrain's water surface: per-patch lists of wet cells, one tile mesh shared by every patch and
// animated every frame, and the water pass. A water tile covers one terrain patch in waterGridSize cells
// a side, two terrain cells each.
#pragma once

#include "TerrainGrid.h"

#include <cstdint>

constexpr int kTerWaterCells = 16;
constexpr int kTerWaterVertices = (kTerWaterCells + 1) * (kTerWaterCells + 1);
constexpr int kTerWaterCoarseStep = 4;
constexpr uint32_t kTerWaterInitialColor = 0x70FFFFFF;
// The normal's y is a brightness between these, not a unit length: the water pass keeps it unnormalised.
constexpr float kTerWaterBrightBase = 0.95f;
constexpr float kTerWaterBrightRange = 0.05f;
// The brightness of a still surface (wave height 0), the middle of the range.
constexpr float kTerWaterStillBrightness = 0.975f;
// The reflection vector's lookup into the sky cube is scaled down by this.
constexpr float kTerWaterEnvScale = 1.0f / 16.0f;
constexpr const char* kTerWaterLog = "WR ";

// The water fields at creation: level 0, colour kTerWaterInitialColor, identity uv matrix, no textures.
void TerWaterDefaults(TerrainGrid* grid);
// Frees the water mesh, its two index buffers and every patch's wet-cell buffer.
void TerFreeWater(TerrainGrid* grid);

void TerSetWaterLevel(TerrainGrid* grid, float y);
// Also packs waterColor from a, r, g, b x 255.
void TerSetWaterDiffuse(TerrainGrid* grid, float r, float g, float b, float a);
void TerSetWaterEmissive(TerrainGrid* grid, float r, float g, float b, float a);
void TerSetWaterSpecular(TerrainGrid* grid, float r, float g, float b, float a);
void TerSetWaterPower(TerrainGrid* grid, float p);
void TerSetWaterEnvTexture(TerrainGrid* grid, int tex);
// -1 binds no caustic.
void TerSetCausticTexture(TerrainGrid* grid, int tex);

// The world size of one water tile: a terrain patch at the grid's scale.
float TerWaterTileSize(const TerrainGrid* grid);
// The wet cells of a patch into wet[r * kTerWaterCells + k] (0 / 1): a cell whose 2 x 2 block of terrain
// nodes has one node strictly below the water level, then grown by one cell to the four sides. The count.
int TerWaterWetCells(const TerrainGrid* grid, const TerrainPatch* patch, uint8_t* wet);
// The patch's wet-cell index buffer, rebuilt; none when no cell is wet. 0, or -1 when it cannot be made.
int TerBuildPatchWater(TerrainGrid* grid, TerrainPatch* patch);
void TerBuildWaterPatches(TerrainGrid* grid);
// The dynamic tile mesh and its fine and coarse index buffers. 0 / -1.
int TerCreateWaterMesh(TerrainGrid* grid);

// The animated height of vertex (r, k) at a wave phase in [0, 1).
float TerWaterVertexHeight(int r, int k, float phase, float waveHeight);
// The normal's y for a vertex height.
float TerWaterBrightness(float height, float waveHeight);
// Rewrites the tile mesh for the phase with the height *waveHeightRef (0 without one).
void TerAnimateWater(TerrainGrid* grid, float phase);
// The water pass over every visible wet patch; the world matrix is left at the last patch.
void TerRenderWater(TerrainGrid* grid);

/*
 * Creates, configures and frees the record that the rest of the terrain works on. TerCreate
 * derives the node, cell and patch counts from the two cell counts, allocates the arrays, sets
 * defaults, links the patches and ends with a flat field whose bounds are valid. The setters only
 * store values, with derived ones such as the inverse scale kept in step. Whoever writes heights
 * afterwards has to call TerUpdateBounds, since the bounds are stored and not computed on demand.
 */
#include "TerrainGrid.h"

#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"
#include "SlLog.h"
#include "SlMem.h"
#include "TerrainTechnique.h"
#include "TerrainWater.h"

#include <algorithm>
#include <cmath>

namespace
{
void LinkPatches(TerrainGrid* grid)
{
    for (int row = 0; row < grid->patchesZ; ++row)
    {
        for (int col = 0; col < grid->patchesX; ++col)
        {
            TerrainPatch* p = TerGetPatch(grid, col, row);
            SlMemZero(p, sizeof *p);
            // Zero is a usable slot, level and texture id, so "none yet" has to be written as a
            // negative value after the clearing.
            p->vbSlot = -1;
            p->builtLod = -1;
            p->texture = kTerTexNone;
            p->patchCol = col;
            p->patchRow = row;
            // TerGetPatch answers NULL outside the grid, so patches on the border get NULL links
            // there and users of the links must test them. The links point into the patch array,
            // which must therefore not move.
            p->nextRow = TerGetPatch(grid, col, row + 1);
            p->prevRow = TerGetPatch(grid, col, row - 1);
            p->nextCol = TerGetPatch(grid, col + 1, row);
            p->prevCol = TerGetPatch(grid, col - 1, row);
        }
    }
}

void SetDefaults(TerrainGrid* grid)
{
    grid->scaleX = grid->scaleY = grid->scaleZ = 1.0f;
    grid->invScaleX = grid->invScaleY = grid->invScaleZ = 1.0f;
    grid->detailDist = kTerDefaultDetailDist;
    grid->lodUnit = kTerDefaultLodUnit;
    grid->detailTexture = kTerTexNone;
    grid->baseTexture = kTerTexNone;
    TerWaterDefaults(grid);
    TerSetDetailTiling(grid, kTerDefaultDetailTile, kTerDefaultDetailTile);
}

int AllocateParts(TerrainGrid* grid)
{
    grid->patches = static_cast<TerrainPatch*>(SlMalloc(sizeof(TerrainPatch) * grid->patchCount));
    grid->heights = static_cast<float*>(SlMalloc(sizeof(float) * grid->nodeCount));
    // The minimum decides for small grids: 256 x 256 cells make 64 patches, which ask for 256
    // slots and get 600. At 512 x 512 cells, 256 patches get 1024.
    grid->vbPoolSize = std::max(kTerVbPoolMin, kTerVbPoolPerPatch * grid->patchCount);
    grid->vbPool = static_cast<TerrainVbSlot*>(SlMalloc(sizeof(TerrainVbSlot) * grid->vbPoolSize));
    if (!grid->patches || !grid->heights || !grid->vbPool)
        return -1;
    SlMemZero(grid->vbPool, sizeof(TerrainVbSlot) * grid->vbPoolSize);
    return TerCreateTechniques(grid);
}
} // namespace

int TerValidSize(int cells)
{
    // Zero also divides evenly, hence the separate test for it. The multiple rule lets whole
    // patches cover every cell: 96 passes, 100 does not.
    return cells > 0 && cells <= kTerMaxCells && cells % kTerPatchSize == 0;
}

TerrainGrid* TerCreate(int cellsX, int cellsZ, int patchSize)
{
    if (!TerValidSize(cellsX) || !TerValidSize(cellsZ) || patchSize != kTerPatchSize)
    {
        SlLog(SL_LOG_GENERAL,
              "TerCreate: %i x %i cells in patches of %i refused (multiples of %i up to %i)\n", cellsX,
              cellsZ, patchSize, kTerPatchSize, kTerMaxCells);
        return nullptr;
    }
    TerrainGrid* grid = static_cast<TerrainGrid*>(SlMalloc(sizeof(TerrainGrid)));
    if (!grid)
        return nullptr;
    SlMemZero(grid, sizeof *grid);
    grid->cellsX = cellsX;
    grid->cellsZ = cellsZ;
    // Cells lie between nodes, so each side has one node more: 256 cells need 257 nodes a side,
    // 66049 in all, in 8 x 8 patches. At the size limit the count is 1025 x 1025, well within an
    // int.
    grid->nodesX = cellsX + 1;
    grid->nodesZ = cellsZ + 1;
    grid->nodeCount = grid->nodesX * grid->nodesZ;
    grid->cellCount = cellsX * cellsZ;
    grid->patchSize = patchSize;
    grid->patchesX = cellsX / patchSize;
    grid->patchesZ = cellsZ / patchSize;
    grid->patchCount = grid->patchesX * grid->patchesZ;
    if (AllocateParts(grid) != 0)
    {
        SlLog(SL_LOG_GENERAL, "TerCreate: out of memory\n");
        TerFree(grid);
        return nullptr;
    }
    SetDefaults(grid);
    // Has to come before TerUpdateBounds, which finds each patch's nodes through the patchCol and
    // patchRow set here.
    LinkPatches(grid);
    for (int i = 0; i < grid->nodeCount; ++i)
        grid->heights[i] = kTerFlatHeight;
    TerUpdateBounds(grid);
    return grid;
}

void TerFree(TerrainGrid* grid)
{
    if (!grid)
        return;
    TerFreeTechniques(grid);
    TerFreeWater(grid);
    for (auto& kind : grid->indexBuffers)
    {
        for (D3dIndexBuffer*& ib : kind)
        {
            D3dIbFree(ib);
            ib = nullptr;
        }
    }
    // The buffers are reachable only through the slots, so they go before the array that holds
    // them.
    for (int i = 0; grid->vbPool && i < grid->vbPoolSize; ++i)
        D3dVbFree(grid->vbPool[i].vb);
    SlFree(grid->vbPool);
    SlFree(grid->patches);
    SlFree(grid->heights);
    SlFree(grid);
}

void TerSetScale(TerrainGrid* grid, float s)
{
    // Written as !(s > 0) so that NaN, which fails every comparison, is refused too. A refused
    // value leaves the previous scale and its inverse in place.
    if (!grid || !(s > 0.0f) || !std::isfinite(s))
        return;
    grid->scaleX = grid->scaleY = grid->scaleZ = s;
    // Both forms change together, for example 4 and 0.25, so converting to grid units and back
    // stays consistent.
    grid->invScaleX = grid->invScaleY = grid->invScaleZ = 1.0f / s;
}

void TerSetDetailTiling(TerrainGrid* grid, float u, float v)
{
    if (!grid)
        return;
    grid->detailUTile = u;
    grid->detailVTile = v;
    Mat4& m = grid->detailMatrix;
    SlMemZero(&m, sizeof m);
    // A plain diagonal scale for texture coordinates: with u and v at 16, the pair (0.5, 0.25)
    // becomes (8, 4), repeating the texture sixteen times per unit.
    m.m[0][0] = u;
    m.m[1][1] = v;
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
}

void TerSetDetailDist(TerrainGrid* grid, float d)
{
    if (grid)
        grid->detailDist = d;
}

void TerSetLodUnit(TerrainGrid* grid, float u)
{
    if (grid)
        grid->lodUnit = u;
}

void TerSetCameraPos(TerrainGrid* grid, const Vec3* pos)
{
    if (grid && pos)
        grid->cameraPos = *pos;
}

TerrainPatch* TerGetPatch(TerrainGrid* grid, int patchCol, int patchRow)
{
    if (!grid || patchCol < 0 || patchRow < 0 || patchCol >= grid->patchesX || patchRow >= grid->patchesZ)
        return nullptr;
    // Patches are stored row by row: in a grid 8 patches wide, column 3 of row 2 is index 19.
    return &grid->patches[patchRow * grid->patchesX + patchCol];
}

void TerUpdateBounds(TerrainGrid* grid)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        int col0 = p->patchCol * grid->patchSize, row0 = p->patchRow * grid->patchSize;
        // Starting from a real node instead of 0 keeps the range tight: heights from 20 to 40 give
        // a minimum of 20.
        float lo = grid->heights[row0 * grid->nodesX + col0];
        float hi = lo;
        // Both ends are included because neighbouring patches share their border nodes: with
        // patches of 32, patch column 1 covers node columns 32 to 64, and column 64 counts again
        // for patch column 2.
        for (int row = row0; row <= row0 + grid->patchSize; ++row)
        {
            const float* line = &grid->heights[row * grid->nodesX];
            for (int col = col0; col <= col0 + grid->patchSize; ++col)
            {
                lo = std::min(lo, line[col]);
                hi = std::max(hi, line[col]);
            }
        }
        p->minHeight = lo;
        p->maxHeight = hi;
        // The first patch replaces the grid's bounds outright, so extremes left from earlier
        // heights do not survive a reload.
        if (i == 0 || lo < grid->minHeight)
            grid->minHeight = lo;
        if (i == 0 || hi > grid->maxHeight)
            grid->maxHeight = hi;
    }
}

/*
 * Draws the water of a terrain grid as one animated tile mesh, moved from patch to patch.
 * TerCreateWaterMesh makes the mesh and the whole-tile index buffers, TerBuildWaterPatches gives
 * each patch an index buffer of just its wet cells, TerAnimateWater rewrites the shared vertices
 * and TerRenderWater draws the visible patches with them. The wet cells follow from the heights,
 * water level and height scale at the time of building, so a change to one of these calls for
 * building again. Mesh and buffers belong to the grid until TerFreeWater.
 */
#include "TerrainWater.h"

#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dIndexBuffer.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "SceneryMatrix.h"
#include "SlLog.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kN = kTerWaterCells;
constexpr float kTwoPi = 6.2831853f;

// A row has 17 vertices, one more than its cells: (1, 2) is vertex 19.
int VertexIndex(int r, int k)
{
    return r * (kN + 1) + k;
}

void SetColour(float* out, float r, float g, float b, float a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

uint32_t PackByte(float v, int shift)
{
    float c = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    return (uint32_t)(c * 255.0f) << shift;
}

// The raw height of terrain node (col, row) of the patch, or +inf outside the grid.
float PatchNode(const TerrainGrid* grid, const TerrainPatch* patch, int col, int row)
{
    int x = patch->patchCol * grid->patchSize + col, z = patch->patchRow * grid->patchSize + row;
    // Infinity is below no threshold, so a node off the grid cannot make a cell wet.
    if (x < 0 || z < 0 || x >= grid->nodesX || z >= grid->nodesZ)
        return INFINITY;
    return grid->heights[z * grid->nodesX + x];
}

int BlockBelow(const TerrainGrid* grid, const TerrainPatch* patch, int r, int k, float threshold)
{
    for (int dr = 0; dr < 2; ++dr)
        for (int dk = 0; dk < 2; ++dk)
            if (PatchNode(grid, patch, 2 * k + dk, 2 * r + dr) < threshold)
                return 1;
    return 0;
}

// Reads only the seeds, so the wet area grows by one cell and no further. A cell spans up to the
// first node of the next block but does not test it: with node 6 below the level and node 5 above,
// the shoreline lies in cell 2, which tested nodes 4 and 5 and is wet only through its neighbour,
// cell 3.
int Grown(const uint8_t* seed, int r, int k)
{
    if (seed[r * kN + k])
        return 1;
    return (r > 0 && seed[(r - 1) * kN + k]) || (r < kN - 1 && seed[(r + 1) * kN + k]) ||
           (k > 0 && seed[r * kN + k - 1]) || (k < kN - 1 && seed[r * kN + k + 1]);
}

// Two triangles over a square of t cells a side, sharing the diagonal from (r, k). At (0, 0) with
// t = 4 the indices are 0, 68, 72 and 0, 72, 4.
void WriteCell(uint16_t* out, int r, int k, int t)
{
    out[0] = (uint16_t)VertexIndex(r, k);
    out[1] = (uint16_t)VertexIndex(r + t, k);
    out[2] = (uint16_t)VertexIndex(r + t, k + t);
    out[3] = (uint16_t)VertexIndex(r, k);
    out[4] = (uint16_t)VertexIndex(r + t, k + t);
    out[5] = (uint16_t)VertexIndex(r, k + t);
}

// The step has to divide 16. Step 4 uses every fourth vertex of the shared mesh: 4 x 4 squares, 96
// indices.
D3dIndexBuffer* TileIndices(int step)
{
    int cells = (kN / step) * (kN / step);
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_STATIC, 6 * cells);
    uint16_t* out = ib ? D3dIbLock(ib, 6 * cells) : nullptr;
    if (!out)
    {
        D3dIbFree(ib);
        return nullptr;
    }
    for (int r = 0; r < kN; r += step)
        for (int k = 0; k < kN; k += step, out += 6)
            WriteCell(out, r, k, step);
    D3dIbUnlock(ib);
    return ib;
}

void SetWaterStates(TerrainGrid* grid)
{
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    // The water is blended over what is already drawn; it is tested against that depth but leaves
    // none of its own.
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(1);
    D3dSetSpecularEnable(1);
    D3dSetNormalizeNormals(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTextureFactor(grid->waterColor);
    D3dSetAlphaTestEnable(0);
    D3dSetAmbientMaterialSource(D3DMCS_COLOR1);
    D3dSetDiffuseMaterialSource(D3DMCS_COLOR1);
    D3dSetMaterialDiffuse(grid->waterDiffuse);
    D3dSetMaterialAmbient(grid->waterDiffuse);
    D3dSetMaterialEmissive(grid->waterEmissive);
    D3dSetMaterialSpecular(grid->waterSpecular);
    D3dSetMaterialPower(grid->waterPower);
}

// The reflection vector is in camera space; turning it back by the view's rotation looks the fixed sky up.
void SetReflectionStage(const TerrainGrid* grid)
{
    Mat4 view, inverse;
    D3dGetViewMatrix(&view);
    // Without its translation the view is a plain rotation, and the transpose of a rotation is its
    // inverse.
    for (int i = 0; i < 3; ++i)
        view.m[3][i] = 0.0f;
    Mat4Transpose(&view, &inverse);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            inverse.m[row][col] *= kTerWaterEnvScale;
    for (int i = 0; i < 3; ++i)
        inverse.m[3][i] = inverse.m[i][3] = 0.0f;
    inverse.m[3][3] = 1.0f;
    if (grid->envTexture >= 0)
        D3dSetTexture(0, grid->envTexture);
    else
        D3dClearTexture(0);
    D3dSetTexCoordIndex(0, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT3);
    D3dSetTexMatrix(0, &inverse);
    D3dSetAddressU(0, D3DTADDRESS_WRAP);
    D3dSetAddressV(0, D3DTADDRESS_WRAP);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG2);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
}

void SetCausticStage(const TerrainGrid* grid)
{
    if (grid->causticTexture >= 0)
        D3dSetTexture(1, grid->causticTexture);
    else
        D3dClearTexture(1);
    D3dSetTexCoordIndex(1, 0);
    D3dSetTexTransformFlags(1, D3DTTFF_COUNT3);
    D3dSetTexMatrix(1, &grid->waterUvMatrix);
    D3dSetAddressU(1, D3DTADDRESS_WRAP);
    D3dSetAddressV(1, D3DTADDRESS_WRAP);
    // With no caustic, stage 1 hands the sky colour on unchanged; stage 2 then multiplies by the
    // light in either case.
    D3dSetColorOp(1, grid->causticTexture >= 0 ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    D3dSetColorArg1(1, D3DTA_TEXTURE);
    D3dSetColorArg2(1, D3DTA_CURRENT);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    D3dSetColorOp(2, D3DTOP_MODULATE);
    D3dSetColorArg1(2, D3DTA_DIFFUSE);
    D3dSetColorArg2(2, D3DTA_CURRENT);
    D3dSetColorOp(3, D3DTOP_DISABLE);
}

void RestoreStates()
{
    Mat4 identity;
    Mat4InitIdentity(&identity);
    D3dSetZWriteEnable(1);
    D3dSetMaterialEmissive(D3dColorBlack);
    D3dSetTexMatrix(0, &identity);
    D3dSetTexMatrix(1, &identity);
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexCoordIndex(1, 1);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetTexTransformFlags(1, D3DTTFF_DISABLE);
    D3dSetColorOp(2, D3DTOP_DISABLE);
}

void DrawPatch(TerrainGrid* grid, TerrainPatch* p, float tile)
{
    Mat4 world;
    Mat4InitIdentity(&world);
    SceneryTranslate(&world, (float)p->patchCol * tile, grid->waterLevel, (float)p->patchRow * tile);
    D3dSetWorldMatrix(&world);
    // Farther patches draw the whole tile and leave it to the depth test to hide water under the
    // ground. The coarse vertices have r and k divisible by 4, where the wave is the plain sine,
    // so this surface stays flat while it rises and falls.
    if (p->lod > 0 && grid->waterIbCoarse)
    {
        D3dIbBind(grid->waterIbCoarse);
        int cells = kN / kTerWaterCoarseStep;
        D3dDrawIndexed(D3DPT_TRIANGLELIST, cells * cells * 2, kTerWaterVertices);
    }
    else
    {
        D3dIbBind(p->waterIb);
        D3dDrawIndexed(D3DPT_TRIANGLELIST, p->waterTriangles, kTerWaterVertices);
    }
    grid->trianglesDrawn += 2 * kN * kN;
}
} // namespace

void TerWaterDefaults(TerrainGrid* grid)
{
    grid->waterEnabled = 1;
    grid->waterGridSize = kN;
    grid->waterTexture = -1;
    Mat4InitIdentity(&grid->waterUvMatrix);
    grid->waterLevel = 0.0f;
    grid->waterColor = kTerWaterInitialColor;
    grid->envTexture = -1;
    grid->causticTexture = -1;
}

// Has to run while the patch array still exists, as the wet-cell buffers hang on the patches. The
// cleared pointers let TerCreateWaterMesh build anew.
void TerFreeWater(TerrainGrid* grid)
{
    if (!grid)
        return;
    D3dVbFree(grid->waterMesh);
    D3dIbFree(grid->waterIbFine);
    D3dIbFree(grid->waterIbCoarse);
    grid->waterMesh = nullptr;
    grid->waterIbFine = grid->waterIbCoarse = nullptr;
    for (int i = 0; grid->patches && i < grid->patchCount; ++i)
    {
        D3dIbFree(grid->patches[i].waterIb);
        grid->patches[i].waterIb = nullptr;
        grid->patches[i].waterTriangles = 0;
    }
}

void TerSetWaterLevel(TerrainGrid* grid, float y)
{
    if (grid)
        grid->waterLevel = y;
}

void TerSetWaterDiffuse(TerrainGrid* grid, float r, float g, float b, float a)
{
    if (!grid)
        return;
    SetColour(grid->waterDiffuse, r, g, b, a);
    // The bytes are alpha, red, green, blue from the top: (1, 0.5, 0) with alpha 0.25 packs to
    // 0x3FFF7F00.
    grid->waterColor = PackByte(a, 24) | PackByte(r, 16) | PackByte(g, 8) | PackByte(b, 0);
}

void TerSetWaterEmissive(TerrainGrid* grid, float r, float g, float b, float a)
{
    if (grid)
        SetColour(grid->waterEmissive, r, g, b, a);
}

void TerSetWaterSpecular(TerrainGrid* grid, float r, float g, float b, float a)
{
    if (grid)
        SetColour(grid->waterSpecular, r, g, b, a);
}

void TerSetWaterPower(TerrainGrid* grid, float p)
{
    if (grid)
        grid->waterPower = p;
}

void TerSetWaterEnvTexture(TerrainGrid* grid, int tex)
{
    if (grid)
        grid->envTexture = tex;
}

void TerSetCausticTexture(TerrainGrid* grid, int tex)
{
    if (grid)
        grid->causticTexture = tex;
}

float TerWaterTileSize(const TerrainGrid* grid)
{
    return (float)grid->patchSize * grid->scaleX;
}

int TerWaterWetCells(const TerrainGrid* grid, const TerrainPatch* patch, uint8_t* wet)
{
    uint8_t seed[kN * kN];
    // Heights are stored unscaled, so the level is brought to their units: level 10 with scaleY
    // 0.5 gives 20. scaleY must be above zero.
    float threshold = grid->waterLevel / grid->scaleY;
    for (int r = 0; r < kN; ++r)
        for (int k = 0; k < kN; ++k)
            seed[r * kN + k] = (uint8_t)BlockBelow(grid, patch, r, k, threshold);
    int count = 0;
    for (int i = 0; i < kN * kN; ++i)
    {
        wet[i] = (uint8_t)Grown(seed, i / kN, i % kN);
        count += wet[i];
    }
    return count;
}

int TerBuildPatchWater(TerrainGrid* grid, TerrainPatch* patch)
{
    // The old list goes first, so a dry patch or a failed buffer leaves a null waterIb, which
    // TerRenderWater skips.
    D3dIbFree(patch->waterIb);
    patch->waterIb = nullptr;
    patch->waterTriangles = 0;
    uint8_t wet[kN * kN];
    int count = TerWaterWetCells(grid, patch, wet);
    if (count == 0)
        return 0;
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_STATIC, 6 * count);
    uint16_t* out = ib ? D3dIbLock(ib, 6 * count) : nullptr;
    if (!out)
    {
        D3dIbFree(ib);
        SlLog(SL_LOG_GENERAL, "TerBuildPatchWater: no index buffer for %i cells\n", count);
        return -1;
    }
    for (int i = 0; i < kN * kN; ++i)
        if (wet[i])
        {
            WriteCell(out, i / kN, i % kN, 1);
            out += 6;
        }
    D3dIbUnlock(ib);
    patch->waterIb = ib;
    patch->waterTriangles = 2 * count;
    return 0;
}

void TerBuildWaterPatches(TerrainGrid* grid)
{
    for (int i = 0; grid && i < grid->patchCount; ++i)
        TerBuildPatchWater(grid, &grid->patches[i]);
}

int TerCreateWaterMesh(TerrainGrid* grid)
{
    if (!grid)
        return -1;
    // Managed, and rewritten whole every frame: a default-pool mesh would keep a lost device from its reset.
    if (!grid->waterMesh)
        grid->waterMesh = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, kTerWaterVertices);
    if (!grid->waterIbFine)
        grid->waterIbFine = TileIndices(1);
    if (!grid->waterIbCoarse)
        grid->waterIbCoarse = TileIndices(kTerWaterCoarseStep);
    return grid->waterMesh && grid->waterIbFine && grid->waterIbCoarse ? 0 : -1;
}

// Neighbouring vertices alternate between sine and cosine, and columns with k & 2 have the sine
// taken off. At phase 0.25 and height 1, row 0 runs 1, 0, 0, -1 and repeats. The pattern has
// period 4 along k and 2 along r, both divisors of 16, so opposite edges match and adjoining tiles
// of the same detail meet without a gap.
float TerWaterVertexHeight(int r, int k, float phase, float waveHeight)
{
    float s = std::sin(kTwoPi * phase) * waveHeight, c = std::cos(kTwoPi * phase) * waveHeight;
    float height = ((r ^ k) & 1) ? c : s;
    if (k & 2)
        height -= s;
    return height;
}

float TerWaterBrightness(float height, float waveHeight)
{
    // Also keeps the division below from a zero wave height. With waves, height 0 gives 0.95 +
    // 0.05 x 0.5 = 0.975, the same as still water.
    if (!(waveHeight > 0.0f))
        return kTerWaterStillBrightness;
    return kTerWaterBrightBase + kTerWaterBrightRange * (height + waveHeight) / (2.0f * waveHeight);
}

void TerAnimateWater(TerrainGrid* grid, float phase)
{
    if (!grid || !grid->waterMesh || D3dVbLock(grid->waterMesh, kTerWaterVertices) != 0)
        return;
    // Read through the pointer on every call, so a changed wave height shows at the next
    // animation.
    float waveHeight = grid->waveHeightRef ? *grid->waveHeightRef : 0.0f;
    float spacing = TerWaterTileSize(grid) / (float)kN;
    // Rows outside and columns inside: the order VertexIndex assumes.
    for (int r = 0; r <= kN; ++r)
        for (int k = 0; k <= kN; ++k)
        {
            float height = TerWaterVertexHeight(r, k, phase, waveHeight);
            D3dVertexPos((float)k * spacing, height, (float)r * spacing);
            D3dVertexNormal(0.0f, TerWaterBrightness(height, waveHeight), 0.0f);
            D3dVertexUv((float)k, (float)r);
            D3dVertexNext();
        }
    D3dVbUnlock(grid->waterMesh);
}

void TerRenderWater(TerrainGrid* grid)
{
    // The bind comes before the states, so an early return leaves nothing to restore.
    if (!grid || !grid->waterEnabled || !grid->waterMesh || D3dVbBind(grid->waterMesh) != 0)
        return;
    SlLog(SL_LOG_GENERAL, "%s", kTerWaterLog);
    SetWaterStates(grid);
    SetReflectionStage(grid);
    SetCausticStage(grid);
    float threshold = grid->waterLevel / grid->scaleY;
    float tile = TerWaterTileSize(grid);
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        // The level may have dropped since the lists were built; a patch whose lowest height now
        // lies above it is skipped.
        if (p->visible && threshold >= p->minHeight && p->waterIb)
            DrawPatch(grid, p, tile);
    }
    RestoreStates();
}

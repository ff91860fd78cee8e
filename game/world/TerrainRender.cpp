/*
 * Draws the terrain as square patches whose vertex spacing doubles with each level of detail, and
 * a small map of those levels. TerRender runs in a fixed order: index buffers, matrices,
 * visibility, levels, release of outdated vertex buffers, then rebuilding and drawing patch by
 * patch. Vertex buffers come from a pool in the grid, and a patch keeps its slot while its level
 * stays the same. Neighbours of different levels are joined by the choice of index buffers, so a
 * neighbour's change needs no new vertices. TerRenderLodMap shows the levels and visibility stored
 * in the patches.
 */
#include "TerrainRender.h"

#include "D3dBufferBinding.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "RenderTechnique.h"
#include "TerrainPatchIndex.h"
#include "TerrainQuery.h"

#include <cstring>

namespace
{
constexpr float kTileScale = 1.0f / kTerTilePatches;
constexpr float kBaseScale = 1.0f / kTerBasePatches;
constexpr float kLodMapSquare = 0.018f;
constexpr float kLodMapStep = 0.02f;
constexpr float kLodMapOrigin = 0.3f;
// ARGB by level, from pale for the finest to dark for the coarsest. These are opaque, while
// kLodMapHidden has alpha 0x60, about 38 percent.
constexpr unsigned kLodMapColours[kTerLevels] = {0xFFC0C0FF, 0xFF8080BF, 0xFF40407F, 0xFF00003F};
constexpr unsigned kLodMapHidden = 0x60808080;

// Scale s, and the translation of two-component coordinates in the third row (where Direct3D takes it).
Mat4 TexMatrix(float s, float u, float v)
{
    Mat4 m;
    Mat4InitIdentity(&m);
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][0] = u;
    m.m[2][1] = v;
    return m;
}

void UnbindStage(int stage)
{
    if (D3dScreen.device)
        D3dScreen.device->SetTexture((DWORD)stage, nullptr);
    D3dSetStageTexture(stage, -1);
}

// A negative id or a failed bind empties the stage, so the texture of the patch before does not
// stay on it.
void BindOrClear(int stage, int tex)
{
    if (tex >= 0 && D3dSetTexture(stage, tex) == 0)
        return;
    UnbindStage(stage);
}

// One pass that makes patches finer until none is more than one level coarser than a neighbour it
// was compared with. Levels 3, 3, 0 in visiting order become 3, 1, 0 and on the next pass 2, 1, 0,
// so the caller repeats it while it returns 1. The limit of one matters because a stitched strip
// joins two fine cells to one coarse edge.
int Relax(TerrainGrid* grid)
{
    int changed = 0;
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        const TerrainPatch* sides[TER_SIDES] = {p->nextRow, p->prevRow, p->nextCol, p->prevCol};
        for (const TerrainPatch* n : sides)
        {
            if (n && p->lod > n->lod + 1)
            {
                p->lod = n->lod + 1;
                changed = 1;
            }
        }
    }
    return changed;
}

// The buffer stays in the pool for a patch that needs the same vertex count. A builtLod of -1
// matches no level, so the patch asks for a rebuild until one succeeds.
void ReleaseSlot(TerrainGrid* grid, TerrainPatch* p)
{
    if (p->vbSlot >= 0)
        grid->vbPool[p->vbSlot].inUse = 0;
    p->vbSlot = -1;
    p->builtLod = -1;
}

void WritePatchVertices(const TerrainGrid* grid, const TerrainPatch* p, int step)
{
    int col0 = p->patchCol * grid->patchSize, row0 = p->patchRow * grid->patchSize;
    // Both loops include the far border, so neighbouring patches repeat their shared nodes. Rows
    // outside and columns inside give the vertex order r * (a + 1) + k that the index buffers
    // expect.
    for (int row = row0; row <= row0 + grid->patchSize; row += step)
    {
        for (int col = col0; col <= col0 + grid->patchSize; col += step)
        {
            Vec3 n = TerNodeNormal(grid, col, row);
            D3dVertexPos((float)col, grid->heights[row * grid->nodesX + col], (float)row);
            D3dVertexNormal(n.x, n.y, n.z);
            D3dVertexUv((float)(col - col0) / kTerPatchSize, (float)(row - row0) / kTerPatchSize);
            D3dVertexNext();
        }
    }
}

// For a patch size of 32 at level 3 the step is 8, which gives 5 nodes a side and 25 vertices. The
// old slot must be released beforehand. On failure the patch has no slot, DrawPatch skips it, and
// the next TerRender tries again.
void Rebuild(TerrainGrid* grid, TerrainPatch* p)
{
    int step = 1 << p->lod;
    int n = grid->patchSize / step + 1;
    int slot = TerVbAcquire(grid, n * n);
    if (slot < 0)
        return;
    D3dVertexBuffer* vb = grid->vbPool[slot].vb;
    if (D3dVbLock(vb, n * n) != 0)
    {
        grid->vbPool[slot].inUse = 0;
        return;
    }
    WritePatchVertices(grid, p, step);
    D3dVbUnlock(vb);
    p->vbSlot = slot;
    p->builtLod = p->lod;
}

void ChooseVisibility(TerrainGrid* grid)
{
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        Vec3 lo, hi;
        float col0 = (float)(p->patchCol * grid->patchSize), row0 = (float)(p->patchRow * grid->patchSize);
        // The box is in the grid units of the vertices, with unscaled heights.
        Vec3Set(&lo, col0, p->minHeight, row0);
        Vec3Set(&hi, col0 + grid->patchSize, p->maxHeight, row0 + grid->patchSize);
        p->visible = D3dBoxVisible(&lo, &hi, nullptr);
    }
}

void DrawBuffers(TerrainGrid* grid, const TerrainPatch* p)
{
    int kinds[1 + TER_SIDES];
    int count = TerPatchKinds(p->crackFlags, kinds);
    int a = TerLevelCells(p->lod);
    int vertices = (a + 1) * (a + 1);
    for (int i = 0; i < count; ++i)
    {
        D3dIndexBuffer* ib = grid->indexBuffers[kinds[i]][p->lod];
        if (ib && D3dIbBind(ib) == 0)
            D3dDrawIndexed(D3DPT_TRIANGLELIST, grid->ibTriangles[kinds[i]][p->lod], vertices);
    }
    // Counts a whole patch, 2 * 32 * 32 = 2048 at 32 cells, whichever kinds were drawn, and again
    // for each pass.
    grid->trianglesDrawn += 2 * a * a;
}

void BindTile(const TerrainGrid* grid, const TerrainPatch* p)
{
    Mat4 m;
    if (p->texture >= 0)
    {
        BindOrClear(0, p->texture);
        // A patch's own coordinates run from 0 to 1. With n = kTerTilePatches they shrink to 1 /
        // n, and column n + 1 starts at 1 / n just as column 1 does, so a tile spans n patches.
        // The base texture below takes no remainder: its offset keeps growing across the grid.
        m = TexMatrix(kTileScale, (float)(p->patchCol % kTerTilePatches) * kTileScale,
                      (float)(p->patchRow % kTerTilePatches) * kTileScale);
    }
    else
    {
        BindOrClear(0, grid->baseTexture);
        m = TexMatrix(kBaseScale, (float)p->patchCol * kBaseScale, (float)p->patchRow * kBaseScale);
    }
    D3dSetTexMatrix(0, &m);
}

void DrawPatch(TerrainGrid* grid, TerrainPatch* p)
{
    if (!p->visible || p->vbSlot < 0 || D3dVbBind(grid->vbPool[p->vbSlot].vb) != 0)
        return;
    // Worked out on each draw, since a neighbour can change level while this patch keeps its
    // buffer. DrawWireOverlay relies on the stored flags to pick the same triangles.
    p->crackFlags = TerCrackFlags(p);
    RenderTechnique* technique = TerPatchTechnique(grid, p);
    if (technique != grid->techDif)
        D3dSetTexture(1, grid->detailTexture);
    BindTile(grid, p);
    int passes = TechniqueBegin(technique);
    for (int i = 0; i < passes; ++i)
    {
        TechniquePass(i);
        DrawBuffers(grid, p);
    }
    TechniqueEnd();
    for (int stage = 0; stage < 3; ++stage)
        D3dSetTexCoordIndex(stage, stage);
    grid->patchesDrawn++;
}

void DrawWireOverlay(TerrainGrid* grid)
{
    D3dSetFillMode(D3DFILL_WIREFRAME);
    D3dSetLighting(0);
    // The lines lie at the depth of the surface already drawn, so a plain less-than test would
    // reject them.
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetTextureFactor(kTerWireColor);
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        if (p->visible && p->vbSlot >= 0 && D3dVbBind(grid->vbPool[p->vbSlot].vb) == 0)
            DrawBuffers(grid, p);
    }
    D3dSetFillMode(D3DFILL_SOLID);
    D3dSetLighting(1);
}
} // namespace

// With lodUnit * scaleX = 50, level 0 reaches up to and including distance 100, level 1 to 150 and
// level 2 to 200.
int TerLevelForDistance(const TerrainGrid* grid, float distance)
{
    float u = grid->lodUnit * grid->scaleX;
    if (distance > 4.0f * u)
        return 3;
    if (distance > 3.0f * u)
        return 2;
    if (distance > 2.0f * u)
        return 1;
    return 0;
}

void TerSelectLevels(TerrainGrid* grid)
{
    if (!grid)
        return;
    int half = grid->patchSize / 2;
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        Vec3 centre;
        Vec3Set(&centre, (float)(p->patchCol * grid->patchSize + half) * grid->scaleX, 0.0f,
                (float)(p->patchRow * grid->patchSize + half) * grid->scaleZ);
        // The centre is taken at height 0, so the camera's height adds to the distance.
        // TerPatchTechnique reads this value too.
        p->distance = Vec3Distance(&centre, &grid->cameraPos);
        p->lod = TerLevelForDistance(grid, p->distance);
    }
    for (int pass = 0; pass < kTerLevels && Relax(grid); ++pass)
    {
    }
}

// The finer patch closes the gap: a flag is set only towards a coarser neighbour, which itself
// keeps a plain edge there. Levels must be final before this is called.
uint8_t TerCrackFlags(const TerrainPatch* p)
{
    uint8_t flags = 0;
    if (p->nextRow && p->nextRow->lod > p->lod)
        flags |= TER_CRACK_NEXT_ROW;
    if (p->prevRow && p->prevRow->lod > p->lod)
        flags |= TER_CRACK_PREV_ROW;
    if (p->nextCol && p->nextCol->lod > p->lod)
        flags |= TER_CRACK_NEXT_COL;
    if (p->prevCol && p->prevCol->lod > p->lod)
        flags |= TER_CRACK_PREV_COL;
    return flags;
}

// kinds needs room for 1 + TER_SIDES entries. With only bit 0 set, the result is the inner block,
// a stitched strip on side 0 and plain strips on the others. The crack bits must follow the
// numbering of the sides.
int TerPatchKinds(uint8_t crackFlags, int* kinds)
{
    if (!crackFlags)
    {
        kinds[0] = TER_IB_FULL;
        return 1;
    }
    kinds[0] = TER_IB_INNER;
    for (int side = 0; side < TER_SIDES; ++side)
        kinds[1 + side] = (crackFlags & (1 << side)) ? TER_IB_STITCH + side : TER_IB_EDGE + side;
    return 1 + TER_SIDES;
}

RenderTechnique* TerPatchTechnique(const TerrainGrid* grid, const TerrainPatch* p)
{
    int detail =
        grid->detailEnabled && grid->detailTexture >= 0 && grid->detailDist * grid->scaleX > p->distance;
    if (!detail)
        return grid->techDif;
    return grid->detailDouble ? grid->techDetailDouble : grid->techDetail;
}

// Searches the whole pool for a free buffer of exactly this size before filling the first empty
// slot. A free buffer of another size is not replaced: one of 33 * 33 = 1089 vertices cannot serve
// a request for 289, so -1 can come back while slots are idle.
int TerVbAcquire(TerrainGrid* grid, int vertexCount)
{
    int empty = -1;
    for (int i = 0; i < grid->vbPoolSize; ++i)
    {
        TerrainVbSlot& s = grid->vbPool[i];
        if (s.vb && !s.inUse && s.vertexCount == vertexCount)
        {
            s.inUse = 1;
            return i;
        }
        if (!s.vb && empty < 0)
            empty = i;
    }
    if (empty < 0)
        return -1;
    TerrainVbSlot& s = grid->vbPool[empty];
    s.vb = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, vertexCount);
    if (!s.vb)
        return -1;
    s.vertexCount = vertexCount;
    s.inUse = 1;
    grid->vbCreations += kTerVbCreationMark;
    grid->vbBytes += (int64_t)vertexCount * kTerVertexBytes;
    return empty;
}

void TerRender(TerrainGrid* grid)
{
    if (!grid)
        return;
    grid->vbCreations = grid->trianglesDrawn = grid->patchesDrawn = 0;
    // Index buffers already made are kept, so a later call only creates those that failed.
    if (TerBuildIndexBuffers(grid) != 0)
        return;
    D3dSetTexMatrix(1, &grid->detailMatrix);
    Mat4 world;
    Mat4InitIdentity(&world);
    // Vertices hold node numbers and raw heights; the scaling to world size happens in this
    // matrix.
    world.m[0][0] = grid->scaleX;
    world.m[1][1] = grid->scaleY;
    world.m[2][2] = grid->scaleZ;
    D3dSetWorldMatrix(&world);
    ChooseVisibility(grid);
    TerSelectLevels(grid);
    // Outdated slots are all released before the first rebuild, so a buffer given up by a late
    // patch can serve an earlier one.
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        if (p->lod != p->builtLod)
            ReleaseSlot(grid, p);
    }
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        if (p->lod != p->builtLod)
            Rebuild(grid, p);
        DrawPatch(grid, p);
    }
    if (grid->wireOverlay)
        DrawWireOverlay(grid);
}

void TerRenderLodMap(TerrainGrid* grid)
{
    if (!grid)
        return;
    D3dSetFillMode(D3DFILL_SOLID);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(0);
    D3dSetZEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // Colour and alpha both come from the texture factor, so one state change per square sets its
    // look, and the alpha of hidden patches lets the picture show through.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    Mat4 identity, projection;
    Mat4InitIdentity(&identity);
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&identity);
    D3dSetProjMatrix(Mat4OrthoAspect(&projection));
    for (int row = grid->patchesZ - 1; row >= 0; --row)
    {
        for (int col = 0; col < grid->patchesX; ++col)
        {
            const TerrainPatch* p = TerGetPatch(grid, col, row);
            D3dSetTextureFactor(p->visible ? kLodMapColours[p->lod] : kLodMapHidden);
            float x = kLodMapOrigin * D3dAspect + kLodMapStep * col;
            // The last row gets the smallest y and row 0 the largest. Squares of 0.018 set every
            // 0.02 leave gaps of 0.002.
            float y = kLodMapOrigin + kLodMapStep * (grid->patchesZ - 1 - row);
            D3dDrawRect(x, y, x + kLodMapSquare, y + kLodMapSquare, 0.5f);
        }
    }
    D3dSetLighting(1);
    D3dSetZEnable(1);
    D3dSetAlphaBlendEnable(0);
}

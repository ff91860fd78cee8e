// Drawing a terrain grid: the level of each patch, its vertex buffer from the grid's pool, the stitched
// index buffers towards coarser neighbours, and the techniques; and the developer's level map.
#pragma once

#include "TerrainGrid.h"

// The level of detail for a world distance from the viewer: 0 up to 2 u, then 1, 2, and 3 beyond 4 u,
// with u = lodUnit x scaleX.
int TerLevelForDistance(const TerrainGrid* grid, float distance);
// Every patch's distance from cameraPos and its level; a patch is then made at most one level coarser than
// each neighbour, so that every side can be stitched.
void TerSelectLevels(TerrainGrid* grid);
// The patch's crack flags from its neighbours' levels.
uint8_t TerCrackFlags(const TerrainPatch* patch);
// The index-buffer kinds that draw the patch with these crack flags: TER_IB_FULL alone, or TER_IB_INNER and
// one strip per side. The number written (1 or 5).
int TerPatchKinds(uint8_t crackFlags, int* kinds);
// The technique of a patch: a detail one when detail is on, a detail texture is loaded and the patch lies
// nearer than detailDist x scaleX, else "TerDif".
RenderTechnique* TerPatchTechnique(const TerrainGrid* grid, const TerrainPatch* patch);
// A free pool slot whose buffer has vertexCount vertices, else an empty slot that gets a new buffer; the
// slot is marked in use. -1 when the pool is full or the buffer cannot be made.
int TerVbAcquire(TerrainGrid* grid, int vertexCount);

// Draws the grid with the device's current view and projection. The world matrix is left at the scale.
void TerRender(TerrainGrid* grid);
void TerRenderLodMap(TerrainGrid* grid);

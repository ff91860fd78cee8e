// The triangle lists of a patch at each level of detail: the whole patch, its inner block, and the plain and
// stitched strips along each side. Vertex (r, k) of a level with a cells a side has index r (a + 1) + k,
// r along z and k along x. Every triangle is clockwise seen from above.
#pragma once

#include "TerrainGrid.h"

#include <cstdint>

// Cells a side of a patch at a level: 32, 16, 8, 4.
int TerLevelCells(int lod);
// The triangles of a kind (TER_IB_FULL, TER_IB_INNER, TER_IB_EDGE + side, TER_IB_STITCH + side) at a level.
int TerPatchTriangleCount(int kind, int lod);
// Writes the kind's triangles (three indices each) into out, which holds room indices; the triangle count,
// or -1 for a kind or level out of range or too little room.
int TerPatchIndices(int kind, int lod, uint16_t* out, int room);
// Creates the static index buffers of levels 0..kTerLevels - 1 that do not exist yet. 0, or -1 when one
// could not be made (no device).
int TerBuildIndexBuffers(TerrainGrid* grid);

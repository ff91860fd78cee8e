// The files of a terrain: the height map and the per-patch tile textures. Both come from track data.
#pragma once

#include "TerrainGrid.h"

// Reads path + " elevation.tga": an 8-bit grey image, or 24-bit using each pixel's blue byte, exactly
// nodesX x nodesZ with the bottom image row at row 0, each pixel times heightScale. Any other file, or a NULL
// path, leaves every height at kTerFlatHeight (logged; a file that cannot be read or does not fit is
// reported to the player by name). The bounds are current afterwards. 0 when the map was read, -1 when the
// terrain is flat.
int TerLoadHeightMap(TerrainGrid* grid, const char* path, float heightScale);
// The prefix of the tile texture names; NULL clears it. 0, or -1 (logged, the prefix cleared) when it
// does not fit.
int TerSetTexturePath(TerrainGrid* grid, const char* prefix);
// Loads the tile of each patch that has none yet, one tile per kTerTilePatches x kTerTilePatches patches;
// a tile that fails (or whose name does not fit) is marked kTerTexFailed and not tried again.
void TerLoadPatchTextures(TerrainGrid* grid);
// Releases every patch texture that is loaded; the patches go back to kTerTexNone.
void TerReleasePatchTextures(TerrainGrid* grid);

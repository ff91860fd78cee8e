// What both terrain entity classes do with their track-file names: data files under the class's folder,
// the grid built from them, and the shared textures they name.
#pragma once

#include "DataPath.h"
#include "TerrainGrid.h"

// A name that means "no file" in track files.
constexpr const char* kTerNoFile = "!";

// out = folder + name. 0; -1 for "" or kTerNoFile (silently), or (logged with what) for a name that would
// leave the folder or does not fit.
int TerDataName(const DataPath& folder, const char* name, DataPath* out, const char* what);
// TerCreate(tileWidth, tileHeight, kTerPatchSize), the height map folder + mapName with elvScale and the
// tile prefix folder + terrainTexPath. NULL when the grid cannot be made (logged).
TerrainGrid* TerBuildGrid(const DataPath& folder, int tileWidth, int tileHeight, const char* mapName,
                          float elvScale, const char* terrainTexPath);
// The shared texture folder + name, or kTerTexNone.
int TerLoadDataTexture(const DataPath& folder, const char* name, const char* what);
// Releases *tex when loaded and sets it to kTerTexNone.
void TerReleaseTexture(int32_t* tex);

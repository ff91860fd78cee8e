/*
 * Turns the file names of a track into paths and passes them on to the grid and the shared texture
 * table. Both the grid builder and the texture loader ask TerDataName first, so a name that yields
 * no path ends as a null path or kTerTexNone, and setting up goes on without that file.
 */
#include "TerrainSetup.h"

#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ScriptPath.h"
#include "TerrainFiles.h"

#include <cstring>

int TerDataName(const DataPath& folder, const char* name, DataPath* out, const char* what)
{
    if (!out || !name || !name[0] || strcmp(name, kTerNoFile) == 0)
        return -1;
    return ScriptPathBuild(folder, name, out, what);
}

TerrainGrid* TerBuildGrid(const DataPath& folder, int tileWidth, int tileHeight, const char* mapName,
                          float elvScale, const char* terrainTexPath)
{
    TerrainGrid* grid = TerCreate(tileWidth, tileHeight, kTerPatchSize);
    if (!grid)
        return nullptr;
    DataPath map;
    int haveMap = TerDataName(folder, mapName, &map, "Terrain map") == 0;
    // A failed name passes null, so map is not read while unset.
    TerLoadHeightMap(grid, haveMap ? map.Path() : nullptr, elvScale);
    DataPath tiles;
    int haveTiles = TerDataName(folder, terrainTexPath, &tiles, "Terrain tiles") == 0;
    TerSetTexturePath(grid, haveTiles ? tiles.Path() : nullptr);
    return grid;
}

int TerLoadDataTexture(const DataPath& folder, const char* name, const char* what)
{
    DataPath path;
    if (TerDataName(folder, name, &path, what) != 0)
        return kTerTexNone;
    int tex = I3dTexLoad(path.Path(), nullptr, 1);
    return tex >= 0 ? tex : kTerTexNone;
}

void TerReleaseTexture(int32_t* tex)
{
    if (!tex)
        return;
    if (*tex >= 0)
        I3dTexRelease(*tex);
    *tex = kTerTexNone;
}

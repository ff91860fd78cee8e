/*
 * Fills a grid's heights from an image and gives its patches their tile textures. A height map
 * passes through name building, decoding and a size check before any height is written; a failure
 * at any stage ends in flat ground, and the bounds are recomputed either way. Tile loading reads
 * the prefix kept in the grid, so TerSetTexturePath has to run before TerLoadPatchTextures. A
 * patch's texture field is both id and state: zero or more is a loaded texture, and the two
 * negative markers tell untried from failed.
 */
#include "TerrainFiles.h"

#include "DataProblem.h"
#include "I3dBitmap.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SlLog.h"
#include "SlStr.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* kLoadingText = "Loading textures...";
constexpr const char* kDoneText = "Done.";
constexpr int kBlueByte = 2;
constexpr const char* kDamagedMapText =
    "A height map is missing or damaged, so this track is raced on flat ground.";

void Flatten(TerrainGrid* grid)
{
    for (int i = 0; i < grid->nodeCount; ++i)
        grid->heights[i] = kTerFlatHeight;
}

// The byte of pixel (col, imageRow) that holds the height, or -1 for a format without one.
int HeightByteOffset(const I3dBitmap& bmp)
{
    if (bmp.format == I3D_FMT_L8)
        return 0;
    if (bmp.format == I3D_FMT_R8G8B8)
        return kBlueByte;
    return -1;
}

int ReadHeights(TerrainGrid* grid, const I3dBitmap& bmp, float heightScale, const char* file)
{
    int byte = HeightByteOffset(bmp);
    // The image needs one pixel per node, not per cell: a 512 x 512 cell grid takes a 513 x 513
    // image. Checking this before the loop keeps the reads below inside the pixel buffer.
    if (byte < 0 || bmp.width != grid->nodesX || bmp.height != grid->nodesZ)
    {
        SlLog(SL_LOG_GENERAL, "Terrain: %s is %i x %i (format %i), needs %i x %i grey or 24-bit\n", file,
              bmp.width, bmp.height, bmp.format, grid->nodesX, grid->nodesZ);
        char detail[128];
        snprintf(detail, sizeof detail, "It is %i x %i; the track needs %i x %i, grey or 24-bit.", bmp.width,
                 bmp.height, grid->nodesX, grid->nodesZ);
        return DataProblemReport(kDamagedMapText, file, detail);
    }
    for (int row = 0; row < grid->nodesZ; ++row)
    {
        const unsigned char* line = bmp.pixels + (size_t)(grid->nodesZ - 1 - row) * bmp.pitch;
        float* out = &grid->heights[row * grid->nodesX];
        // A pixel byte of 200 with a heightScale of 0.25 becomes a height of 50.
        for (int col = 0; col < grid->nodesX; ++col)
            out[col] = heightScale * line[col * bmp.bytesPerPixel + byte];
    }
    return 0;
}

int LoadMap(TerrainGrid* grid, const char* path, float heightScale)
{
    if (!path)
    {
        SlLog(SL_LOG_GENERAL, "Terrain: no height map\n");
        return -1;
    }
    // A NaN or infinite scale would spread into the heights and from there into the patch bounds.
    if (!std::isfinite(heightScale))
    {
        SlLog(SL_LOG_GENERAL, "Terrain: height scale is not a number\n");
        return -1;
    }
    char file[SL_PATH_SIZE];
    if (SlStrCopy(file, path, sizeof file) != 0 || SlStrAppend(file, kTerHeightMapSuffix, sizeof file) != 0)
    {
        SlLog(SL_LOG_GENERAL, "Terrain: height map name too long: %s\n", path);
        return -1;
    }
    I3dBitmap bmp;
    if (I3dBitmapFromTga(&bmp, file, nullptr) != 0)
        return DataProblemReport(kDamagedMapText, file, nullptr); // logged there too
    int result = ReadHeights(grid, bmp, heightScale, file);
    // ReadHeights leaves the bitmap to its caller, so it is freed here whether the size fitted or
    // not.
    I3dBitmapFree(&bmp);
    return result;
}

int LoadTile(const TerrainGrid* grid, const TerrainPatch* p)
{
    char name[SL_PATH_SIZE];
    // Integer division groups the patches four by four: patch column 5, row 9 gives tile 1, 2 and
    // a name ending in "Tex01x02.dds".
    int n = snprintf(name, sizeof name, kTerTileFormat, grid->texturePath, p->patchCol / kTerTilePatches,
                     p->patchRow / kTerTilePatches);
    // snprintf returns the length the full name would need, so a result of at least the buffer
    // size means the name was cut.
    if (n < 0 || n >= (int)sizeof name)
    {
        SlLog(SL_LOG_GENERAL, "Terrain: tile name too long: %s\n", grid->texturePath);
        return kTerTexFailed;
    }
    // Patches that share a tile each make their own load call, matched by one release per patch in
    // TerReleasePatchTextures.
    int tex = I3dTexLoad(name, nullptr, 1);
    // Any negative result becomes kTerTexFailed; a plain -1 would equal kTerTexNone and be tried
    // again on the next call.
    return tex >= 0 ? tex : kTerTexFailed;
}
} // namespace

int TerLoadHeightMap(TerrainGrid* grid, const char* path, float heightScale)
{
    if (!grid)
        return -1;
    grid->heightScale = heightScale;
    int result = LoadMap(grid, path, heightScale);
    // The grid may still hold heights from an earlier map, so a failed load overwrites them all.
    if (result != 0)
        Flatten(grid);
    TerUpdateBounds(grid);
    return result;
}

int TerSetTexturePath(TerrainGrid* grid, const char* prefix)
{
    if (!grid)
        return -1;
    grid->texturePath[0] = 0;
    if (!prefix)
        return 0;
    if (SlStrCopy(grid->texturePath, prefix, sizeof grid->texturePath) != 0)
    {
        SlLog(SL_LOG_GENERAL, "Terrain: texture path too long: %s\n", prefix);
        // A cut prefix would name the wrong files. With it cleared, TerLoadPatchTextures marks
        // untried patches as failed without looking for a file.
        grid->texturePath[0] = 0;
        return -1;
    }
    return 0;
}

void TerLoadPatchTextures(TerrainGrid* grid)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->patchCount; ++i)
    {
        SlProgress(1, kLoadingText);
        TerrainPatch* p = &grid->patches[i];
        if (p->texture == kTerTexNone)
            p->texture = grid->texturePath[0] ? LoadTile(grid, p) : kTerTexFailed;
    }
    SlProgress(1, kDoneText);
}

void TerReleasePatchTextures(TerrainGrid* grid)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->patchCount; ++i)
    {
        TerrainPatch* p = &grid->patches[i];
        if (p->texture >= 0)
            I3dTexRelease(p->texture);
        // Failed patches are reset as well, so a later load tries them again.
        p->texture = kTerTexNone;
    }
}

// Terrain height maps (" elevation.tga") over untrusted bytes: a map that loads or falls back flat leaves
// every height finite.
#include "SlLog.h"
#include "TerrainFiles.h"
#include "TerrainGrid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string gFolder;

std::string SetUp()
{
    char pattern[] = "/tmp/tb-fuzz-terrain-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gFolder = pattern;
    // The lambda can capture nothing, so the folder is kept in gFolder. The file goes first,
    // because rmdir removes only an empty folder.
    atexit(
        []
        {
            remove((gFolder + "/Map elevation.tga").c_str());
            rmdir(gFolder.c_str());
        });
    return gFolder + "/Map";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    // A static, so SetUp runs on the first input only; each later input overwrites the same file.
    static std::string prefix = SetUp();
    if (size > (1u << 20))
        return 0;
    FILE* file = fopen((prefix + " elevation.tga").c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    TerrainGrid* grid = TerCreate(kTerPatchSize, kTerPatchSize, kTerPatchSize);
    if (!grid)
        __builtin_trap();
    TerLoadHeightMap(grid, prefix.c_str(), 0.5f);
    // A refused file is no way out: TerLoadHeightMap's result is ignored, and the heights must be
    // finite whether the map was read or not.
    for (int i = 0; i < grid->nodesX * grid->nodesZ; ++i)
    {
        if (!std::isfinite(grid->heights[i]))
            __builtin_trap();
    }
    TerFree(grid);
    return 0;
}

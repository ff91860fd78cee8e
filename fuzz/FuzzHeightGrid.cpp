// Raw height files from the fuzzer: a load refuses the file or gives a square grid of the file's size whose
// lookups stay inside it.
#include "HeightGrid.h"
#include "SlLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string gFile;

std::string SetUp()
{
    char pattern[] = "/tmp/tb-fuzz-heights-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    static std::string folder = pattern;
    atexit(
        []
        {
            remove(gFile.c_str());
            rmdir(folder.c_str());
        });
    return folder + "/heights.raw";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    static int once = (gFile = SetUp(), 0);
    (void)once;
    if (size > (1u << 20) + 4096)
        return 0;
    FILE* file = fopen(gFile.c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    HeightGrid grid;
    if (grid.LoadRaw(gFile.c_str()) != 0)
        return 0;
    if ((size_t)grid.mSamplesX * grid.mSamplesZ * 4 + kHeightFileHeaderSize != size)
        __builtin_trap();
    const float points[] = {-1.0f, 0.0f, 0.37f, 1.0f, 2.0f};
    for (float x : points)
        for (float z : points)
            if (!std::isfinite(grid.HeightAt(x, z)))
                __builtin_trap();
    grid.SetRegion(-10, -10, 1 << 20, 1 << 20);
    float lo, hi;
    grid.RegionMinMax(&lo, &hi);
    if (lo != grid.mMinHeight || hi != grid.mMaxHeight)
        __builtin_trap();
    return 0;
}

// Raw height files from the fuzzer: a load refuses the file or gives a square grid of the file's size whose
// lookups stay inside it.
#include "FuzzTempFile.h"
#include "HeightGrid.h"
#include "SlLog.h"

#include <cmath>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    const char* path = FuzzWriteTempFile("heights.raw", data, size, (1u << 20) + 4096);
    if (!path)
        return 0;
    HeightGrid grid;
    if (grid.LoadRaw(path) != 0)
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

// Lap files from the fuzzer: a load either refuses the file or gives samples that all lie in the file.
#include "FuzzTempFile.h"
#include "LapRecorder.h"
#include "SlLog.h"

#include <cmath>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    const char* path = FuzzWriteTempFile("lapfile.bin", data, size, (1u << 20));
    if (!path)
        return 0;
    LapRecorder rec(8, 10.0f);
    if (rec.Load(path) != 0)
        return 0;
    if (!(rec.mSampleRate > 0.0f) || rec.mCount < 0 || (size_t)rec.mCount * 36 + kLapFileHeaderSize > size ||
        rec.mCount > rec.mCapacity)
        __builtin_trap();
    LapSample out;
    const float times[] = {-1.0f, 0.0f, 0.5f, 1e9f};
    for (float t : times)
    {
        if (rec.mCount > 0 && (!rec.SampleAt(t) || !rec.Interpolate(t, &out)))
            __builtin_trap();
    }
    return 0;
}

// Lap files from the fuzzer: a load either refuses the file or gives samples that all lie in the file.
#include "LapRecorder.h"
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
    char pattern[] = "/tmp/tb-fuzz-lap-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    static std::string folder = pattern;
    atexit(
        []
        {
            remove(gFile.c_str());
            rmdir(folder.c_str());
        });
    return folder + "/lapfile.bin";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    static int once = (gFile = SetUp(), 0);
    (void)once;
    if (size > (1u << 20))
        return 0;
    FILE* file = fopen(gFile.c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    LapRecorder rec(8, 10.0f);
    if (rec.Load(gFile.c_str()) != 0)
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

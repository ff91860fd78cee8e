// The WAV reader over untrusted files: a taken sound's data must lie inside the file and hold whole frames.
#include "SoundWav.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX)
        return 0;
    // An exact-size copy, so that any read past the file is caught.
    uint8_t* copy = new uint8_t[size ? size : 1];
    memcpy(copy, data, size);
    SndWavInfo info;
    if (SndParseWav(copy, (int)size, &info, nullptr) == 0)
    {
        int frame = info.channels * info.bits / 8;
        if (info.data < copy || info.data + info.dataLength > copy + size || info.dataLength % frame != 0)
            abort();
        volatile uint8_t sum = 0;
        for (int i = 0; i < info.dataLength; ++i)
            sum += info.data[i];
    }
    delete[] copy;
    return 0;
}

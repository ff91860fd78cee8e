// The engine's DDS header reader over untrusted files: every level it locates must lie inside the file.
#include "I3dDds.h"
#include "SlLog.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (size > (1u << 24))
        return 0;
    // An exact-size copy, so that any read past the file is caught.
    unsigned char* copy = new unsigned char[size ? size : 1];
    memcpy(copy, data, size);
    I3dDdsInfo info;
    if (I3dDdsParse(copy, size, "fuzz.dds", &info) == 0)
    {
        unsigned sum = 0;
        for (int level = 0; level < info.levels; level++)
        {
            if (info.levelBytes[level] != I3dDdsLevelBytes(info.format, I3dDdsLevelSide(info.width, level),
                                                           I3dDdsLevelSide(info.height, level)))
                __builtin_trap();
            const unsigned char* p = copy + info.levelOffset[level];
            for (size_t i = 0; i < info.levelBytes[level]; i++)
                sum += p[i];
        }
        volatile unsigned sink = sum;
        (void)sink;
    }
    delete[] copy;
    return 0;
}

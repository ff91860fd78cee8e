// The fuzzer's input as the text reader's cached file, so that a reader given kFuzzIniName reads it
// without touching the disk.
#pragma once

#include "SlText.h"

#include <cstddef>
#include <cstdint>

constexpr const char* kFuzzIniName = "fuzz.ini";

// 0 with the text cached; -1 for input too large to be a data file.
inline int FuzzCacheIni(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return -1;
    SlTextUnload();
    return SlTextLoadBuffer(kFuzzIniName, reinterpret_cast<const char*>(data), (int)size) == 0 ? 0 : -1;
}

// XOR string tables from the fuzzer: a load refuses the file or gives strings that all end inside it.
#include "FuzzTempFile.h"
#include "SlLog.h"
#include "XorStringTable.h"

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    const char* path = FuzzWriteTempFile("strings.bin", data, size, (1u << 20));
    if (!path)
        return 0;
    XorStringTable table;
    if (table.Load(path, 0x5A) != 0)
        return 0;
    size_t total = 0;
    for (int i = 0; i < table.mCount; i++)
        total += strlen(table.String(i)); // reads to each terminator: the sanitizer checks the bounds
    (void)total;
    return 0;
}

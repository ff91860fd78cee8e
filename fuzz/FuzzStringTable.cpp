// XOR string tables from the fuzzer: a load refuses the file or gives strings that all end inside it.
#include "SlLog.h"
#include "XorStringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
std::string gFile;

std::string SetUp()
{
    char pattern[] = "/tmp/tb-fuzz-strings-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    static std::string folder = pattern;
    atexit(
        []
        {
            remove(gFile.c_str());
            rmdir(folder.c_str());
        });
    return folder + "/strings.bin";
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
    XorStringTable table;
    if (table.Load(gFile.c_str(), 0x5A) != 0)
        return 0;
    size_t total = 0;
    for (int i = 0; i < table.mCount; i++)
        total += strlen(table.String(i)); // reads to each terminator: the sanitizer checks the bounds
    (void)total;
    return 0;
}

// The fuzzer's input written to a file of its own, for readers that open their files themselves. The file
// lies in a private temporary folder that is removed when the fuzzer ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const std::string& FuzzTempPath(const char* fileName)
{
    static std::string path;
    if (path.empty())
    {
        char pattern[] = "/tmp/tb-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        static std::string folder = pattern;
        path = folder + "/" + fileName;
        atexit(
            []
            {
                remove(path.c_str());
                rmdir(folder.c_str());
            });
    }
    return path;
}

// The path of the written file; NULL for input larger than limit.
inline const char* FuzzWriteTempFile(const char* fileName, const uint8_t* data, size_t size, size_t limit)
{
    if (size > limit)
        return nullptr;
    const std::string& path = FuzzTempPath(fileName);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    return path.c_str();
}

// The D3DX stand-in's DDS reader over untrusted files, with every level converted to ARGB words.
#include "D3d8Dds.h"
#include "D3d8Image.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the file is caught.
    uint8_t* copy = new uint8_t[size ? size : 1];
    memcpy(copy, data, size);
    D3d8Dds dds;
    std::string error;
    if (D3d8DdsParse(copy, size, &dds, &error) == 0)
        for (const D3d8DdsPart& part : dds.parts)
        {
            D3d8Image image;
            D3d8Argb argb;
            D3d8DdsPartImage(copy, dds, part, &image);
            D3d8ImageToArgb(image, &argb);
        }
    delete[] copy;
    return 0;
}

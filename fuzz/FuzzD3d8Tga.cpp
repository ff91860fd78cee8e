// The D3DX stand-in's TGA reader over untrusted files, with the picture converted to ARGB words and back.
#include "D3d8Image.h"
#include "D3d8Tga.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the file is caught.
    uint8_t* copy = new uint8_t[size ? size : 1];
    memcpy(copy, data, size);
    D3d8Image image;
    std::string error;
    if (D3d8TgaDecode(copy, size, &image, &error) == 0)
    {
        D3d8Argb argb;
        D3d8Image back;
        if (D3d8ImageToArgb(image, &argb) == 0)
            D3d8ImageFromArgb(argb, D3DFMT_A1R5G5B5, &back);
    }
    delete[] copy;
    return 0;
}

// The D3DX stand-in's BMP, PNG and JPG path (stb_image) over untrusted files, with the picture converted
// to ARGB words and scaled, for a device whose largest texture is 4096 on a side (what a small file may
// claim beyond it is refused from its header).
#include "D3d8Image.h"

#include <cstdint>
#include <cstring>
#include <string>

constexpr int kDeviceLargestTexture = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    uint8_t* copy = new uint8_t[size ? size : 1];
    memcpy(copy, data, size);
    D3d8ImageForeignFormat(copy, size);
    D3d8Image image;
    std::string error;
    if (D3d8ImageDecodeFile(copy, size, &image, &error, kDeviceLargestTexture) == 0)
    {
        if (!D3d8ImageFits((uint64_t)image.width, (uint64_t)image.height, kDeviceLargestTexture))
            __builtin_trap();
        D3d8Argb argb;
        if (D3d8ImageToArgb(image, &argb) == 0)
        {
            D3d8Argb half;
            D3d8ArgbHalve(argb, &half);
        }
    }
    delete[] copy;
    return 0;
}

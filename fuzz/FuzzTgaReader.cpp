// The TGA reader over untrusted files: in memory, then through both file loaders.
#include "I3dBitmap.h"
#include "I3dImage.h"
#include "I3dTga.h"
#include "SlLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

void DecodeInMemory(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the file is caught.
    unsigned char* copy = new unsigned char[size ? size : 1];
    memcpy(copy, data, size);
    I3dTgaInfo info;
    if (I3dTgaParse(copy, size, "fuzz.tga", &info) == 0)
    {
        int bytes = I3dBitmapFormatBytes(info.format);
        int pitch = I3dImagePitch(info.width, bytes);
        // Exactly pitch times height bytes, so a write past the last row is caught too. The cast
        // comes before the product, which could overflow an int.
        unsigned char* pixels = new unsigned char[(size_t)pitch * info.height];
        I3dTgaDecode(&info, copy, pixels, pitch);
        unsigned char palette[I3D_PALETTE_BYTES];
        I3dTgaReadPalette(&info, copy, palette);
        delete[] pixels;
    }
    delete[] copy;
}

void LoadFromFile(const uint8_t* data, size_t size)
{
    // The loaders take a path, so the bytes go into an anonymous memory file that they open
    // through /proc/self/fd. That open starts at offset 0, wherever the write left this
    // descriptor.
    int fd = memfd_create("fuzz.tga", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (write(fd, data, size) == (ssize_t)size)
    {
        char path[64];
        snprintf(path, sizeof(path), "/proc/self/fd/%i", fd);
        unsigned char palette[I3D_PALETTE_BYTES];
        I3dImage* img = I3dImageLoadTga(path, palette);
        // An image that loaded must also flip; a failed load skips the check, and the null result
        // still goes to I3dImageFree.
        if (img && I3dImageFlip(img) != 0)
            __builtin_trap();
        I3dImageFree(img);
        I3dBitmap bmp;
        if (I3dBitmapFromTga(&bmp, path, palette) == 0)
        {
            I3dBitmap out;
            if (I3dBitmapAlloc(&out, bmp.width, bmp.height, I3D_FMT_A8R8G8B8) == 0)
                I3dImageConvert(&out, 0, 0, bmp.width, bmp.height, &bmp, 0, 0);
            // Both bitmaps are freed on success and failure alike, so a failed allocation or load
            // must leave them in a state that I3dBitmapFree accepts.
            I3dBitmapFree(&out);
        }
        I3dBitmapFree(&bmp);
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (size > (1u << 24))
        return 0;
    DecodeInMemory(data, size);
    LoadFromFile(data, size);
    return 0;
}

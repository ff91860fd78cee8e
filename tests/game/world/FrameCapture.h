// The back buffer of the scenery and effects frames read into memory (A8R8G8B8, top row first) and written
// as a PNG file into the build folder, for a person to look at.
#pragma once

#include "D3d8.h"
#include "Dx8Kernel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

// 0, or -1 when the render target cannot be read: smaller than w x h, or not four bytes a pixel (a 16-bit
// display gives a 16-bit back buffer).
inline int FrameCaptureRead(int w, int h, std::vector<uint32_t>* pixels)
{
    IDirect3DSurface8* target = nullptr;
    if (D3dScreen.device->GetRenderTarget(&target) != D3D_OK)
        return -1;
    D3DSURFACE_DESC desc = {};
    if (target->GetDesc(&desc) != D3D_OK ||
        (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8) || desc.Width < (UINT)w ||
        desc.Height < (UINT)h)
    {
        target->Release();
        return -1;
    }
    D3DLOCKED_RECT locked;
    if (target->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
    {
        target->Release();
        return -1;
    }
    pixels->resize((size_t)w * h);
    for (int y = 0; y < h; ++y)
        memcpy(&(*pixels)[(size_t)y * w], (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch,
               (size_t)w * 4);
    target->UnlockRect();
    target->Release();
    return 0;
}

// 0, or -1 when the file cannot be written.
inline int FrameCaptureSavePng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels)
{
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < pixels.size() && i * 3 + 2 < rgb.size(); ++i)
    {
        rgb[i * 3] = (unsigned char)(pixels[i] >> 16);
        rgb[i * 3 + 1] = (unsigned char)(pixels[i] >> 8);
        rgb[i * 3 + 2] = (unsigned char)pixels[i];
    }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0 ? 0 : -1;
}

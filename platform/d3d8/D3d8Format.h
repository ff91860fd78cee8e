// Surface formats: sizes, their OpenGL upload formats and pixel conversion to and from ARGB words.
#pragma once

#include "D3d8.h"

#include <cstddef>
#include <cstdint>
#include <epoxy/gl.h>

// Layouts that files hold but no texture does; loaders convert them into A8R8G8B8 or X8R8G8B8.
constexpr D3DFORMAT kD3d8FmtB8G8R8 = (D3DFORMAT)0x7F000001; // 24-bit, bytes B, G, R (DDS and TGA files)
constexpr D3DFORMAT kD3d8FmtA8B8G8R8 = (D3DFORMAT)0x7F000002;
constexpr D3DFORMAT kD3d8FmtX8B8G8R8 = (D3DFORMAT)0x7F000003;

struct D3d8FormatInfo
{
    D3DFORMAT format;
    int bytesPerPixel; // 0 for block-compressed formats
    int blockBytes;    // bytes per 4 x 4 block; 0 for pixel formats
    int hasAlpha;
    int texture;      // 1 when a texture can have this format
    int renderTarget; // 1 when a colour render target can
    int depthBits;
    int stencilBits;
    GLenum internalFormat;
    GLenum glFormat;
    GLenum glType;
};

// The entry of a format, or null for formats the stand-in does not know.
const D3d8FormatInfo* D3d8FormatFind(D3DFORMAT format);

// Bytes of one row of pixels (or of 4 x 4 blocks), and the number of such rows, in a level of this size.
size_t D3d8FormatRowBytes(const D3d8FormatInfo* info, int width);
int D3d8FormatRowCount(const D3d8FormatInfo* info, int height);
uint64_t D3d8FormatLevelBytes(const D3d8FormatInfo* info, int width, int height);

// 1 when rows of this pixel format convert to and from ARGB words.
int D3d8FormatConverts(D3DFORMAT format);
void D3d8FormatRowToArgb(D3DFORMAT format, const uint8_t* src, int count, uint32_t* dst);
void D3d8FormatRowFromArgb(D3DFORMAT format, const uint32_t* src, int count, uint8_t* dst);

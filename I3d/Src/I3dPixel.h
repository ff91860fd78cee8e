// Pixel-format codes shared by bitmaps and images, and the row converter between them.
#pragma once

#include <cstddef>

enum I3dImageFormat
{
    I3D_FMT_P8 = 1,       // palette index; the palette is 256 entries of R, G, B
    I3D_FMT_X1R5G5B5 = 2, // 16-bit little-endian words
    I3D_FMT_R5G6B5 = 3,
    I3D_FMT_A8R8G8B8 = 4, // bytes B, G, R, A
    I3D_FMT_R8G8B8 = 5,   // bytes R, G, B
    I3D_FMT_A8 = 6,
    I3D_FMT_L8 = 7, // grey
    I3D_FMT_A1R5G5B5 = 8,
    I3D_FMT_A4R4G4B4 = 9,
};

constexpr int I3D_PALETTE_ENTRIES = 256;
constexpr int I3D_PALETTE_BYTES = I3D_PALETTE_ENTRIES * 3;

// Limits on images made or read from files: sides and the byte count of the pixels.
constexpr int I3D_IMAGE_MAX_SIDE = 16384;
constexpr size_t I3D_IMAGE_MAX_BYTES = (size_t)1 << 28;

// Bytes per pixel of codes 1 to 9 (the bitmap module knows no others); 0 for any other code.
int I3dBitmapFormatBytes(int format);
// The image module's table, which also has 10 -> 4 and 11 -> 3; 0 for any other code.
int I3dImageFormatBytes(int format);

// 1 when width x height pixels of bytesPerPixel fit the limits above.
int I3dPixelSizeOk(int width, int height, int bytesPerPixel);

// 1 when rows of src convert into dst.
int I3dPixelCanConvert(int dstFormat, int srcFormat);
// Converts w pixels; palette (768 bytes, R, G, B) is needed for P8 sources into other formats.
// 0, or -1 with nothing written when the pair does not convert or the palette is missing.
int I3dPixelConvertRow(unsigned char* dst, int dstFormat, const unsigned char* src, int srcFormat, int w,
                       const unsigned char* palette);

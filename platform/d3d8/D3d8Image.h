// Decoded images as the texture loaders handle them: one level in a surface format, or as ARGB words.
#pragma once

#include "D3d8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Limits on images read from files: a side of at most 16384 pixels and at most 2^26 pixels in all.
constexpr int kD3d8MaxImageSide = 16384;
constexpr uint64_t kD3d8MaxImagePixels = 1ull << 26;

struct D3d8Image
{
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN; // a pixel format of D3d8Format.h or a DXT format
    std::vector<uint8_t> pixels;       // rows (block rows for DXT) packed, top row first
};

struct D3d8Argb
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// 1 when width x height is within the limits above.
int D3d8ImageSizeOk(uint64_t width, uint64_t height);
// D3d8ImageSizeOk, and neither side is longer than maxSide: the largest texture of the device the image is
// for. The readers take it from the file's header, so that a small file that would unpack into a picture no
// texture can hold is refused before it is decoded.
int D3d8ImageFits(uint64_t width, uint64_t height, int maxSide);

// Converts between an image and ARGB words; -1 for formats that do not convert.
int D3d8ImageToArgb(const D3d8Image& image, D3d8Argb* out);
int D3d8ImageFromArgb(const D3d8Argb& argb, D3DFORMAT format, D3d8Image* out);

// The next smaller mip level (each side halved, at least 1) by averaging 2 x 2 blocks.
void D3d8ArgbHalve(const D3d8Argb& src, D3d8Argb* dst);

// Resamples to width x height, nearest pixel when point is 1, else bilinear.
void D3d8ArgbScale(const D3d8Argb& src, int width, int height, int point, D3d8Argb* dst);

// Decodes a BMP, PNG or JPG file held in memory (through stb_image) into L8, A8L8, X8R8G8B8 or A8R8G8B8.
int D3d8ImageDecodeFile(const uint8_t* data, size_t size, D3d8Image* out, std::string* error,
                        int maxSide = kD3d8MaxImageSide);

// The name of an image format that the loaders do not read ("GIF", "TIFF", "WebP", "PSD") when the file
// begins like one, else NULL.
const char* D3d8ImageForeignFormat(const uint8_t* data, size_t size);

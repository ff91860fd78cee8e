/*
 * Converts rows of pixels between format codes and answers size questions about them.
 * I3dPixelConvertRow first tries a plain byte copy, then looks for the pair in PAIRS and calls its
 * row function. I3dPixelCanConvert asks the same two helpers, so a new conversion needs just a row
 * function and a table entry. Nothing is kept between calls.
 */
#include "I3dPixel.h"

#include "SlMem.h"

#include <cstdint>

namespace
{

// Indexed by format code; slot 0 is 0 so that code 0 reads as unknown. The image table agrees with
// this one and adds two codes at the end.
constexpr int BITMAP_BYTES[] = {0, 1, 2, 2, 4, 3, 1, 1, 2, 2};
constexpr int IMAGE_BYTES[] = {0, 1, 2, 2, 4, 3, 1, 1, 2, 2, 4, 3};

// One signature for all converters, so those without a palette leave the last parameter unnamed. w
// counts pixels, not bytes.
typedef void (*RowFn)(unsigned char* dst, const unsigned char* src, int w, const unsigned char* palette);

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
inline uint32_t Load32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline void Store16(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

// Keeps the top 5, 6 and 5 bits of 8-bit channels: 255, 128, 0 gives 31, 32, 0 and so 0xFC00.
inline uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b)
{
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
}

void PaletteTo565(unsigned char* dst, const unsigned char* src, int w, const unsigned char* palette)
{
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = palette + src[i] * 3;
        Store16(dst + i * 2, Pack565(rgb[0], rgb[1], rgb[2]));
    }
}

void PaletteTo888(unsigned char* dst, const unsigned char* src, int w, const unsigned char* palette)
{
    for (int i = 0; i < w; i++)
        SlMemCopy(dst + i * 3, palette + src[i] * 3, 3);
}

void PaletteTo8888(unsigned char* dst, const unsigned char* src, int w, const unsigned char* palette)
{
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = palette + src[i] * 3;
        unsigned char* out = dst + i * 4;
        // The palette holds R, G, B while the target stores B, G, R, A, hence the swap. Palette
        // entries have no alpha, so each pixel becomes opaque.
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 0xFF;
    }
}

void Argb8888To565(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
    {
        uint32_t v = Load32(src + i * 4);
        // Each channel is shifted straight into its place and masked, which drops its low bits and
        // the alpha: 0xFF336699 gives 0x3333.
        Store16(dst + i * 2, ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F));
    }
}

void Argb8888To4444(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
    {
        uint32_t v = Load32(src + i * 4);
        // The top four bits of each channel survive: 0xFF336699 gives 0xF369.
        Store16(dst + i * 2,
                ((v >> 16) & 0xF000) | ((v >> 12) & 0x0F00) | ((v >> 8) & 0x00F0) | ((v >> 4) & 0x000F));
    }
}

void Rgb888To565(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = src + i * 3;
        Store16(dst + i * 2, Pack565(rgb[0], rgb[1], rgb[2]));
    }
}

void Rgb888To8888(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = src + i * 3;
        unsigned char* out = dst + i * 4;
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 0xFF;
    }
}

void Rgb888To1555(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = src + i * 3;
        // The source has no alpha, so the top bit is set for every pixel. Pure red, 255, 0, 0,
        // gives 0xFC00.
        Store16(dst + i * 2,
                0x8000u | (uint32_t)(rgb[0] >> 3) << 10 | (uint32_t)(rgb[1] >> 3) << 5 | rgb[2] >> 3);
    }
}

void Rgb888ToGrey(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    // Weights sum to 256, so white stays 255.
    for (int i = 0; i < w; i++)
    {
        const unsigned char* rgb = src + i * 3;
        // The shift divides by 256 and drops the fraction: pure green gives 150 * 255 = 38250,
        // which becomes 149.
        dst[i] = (unsigned char)((77u * rgb[0] + 150u * rgb[1] + 29u * rgb[2]) >> 8);
    }
}

void GreyTo565(unsigned char* dst, const unsigned char* src, int w, const unsigned char*)
{
    for (int i = 0; i < w; i++)
        Store16(dst + i * 2, Pack565(src[i], src[i], src[i]));
}

struct Pair
{
    int src;
    int dst;
    RowFn fn;
    int needsPalette;
};

// P8 into A8R8G8B8 is not in the original pair list: it lets palette images land in 32-bit textures with the
// right channel order.
constexpr Pair PAIRS[] = {
    {I3D_FMT_P8, I3D_FMT_R5G6B5, PaletteTo565, 1},
    {I3D_FMT_P8, I3D_FMT_R8G8B8, PaletteTo888, 1},
    {I3D_FMT_P8, I3D_FMT_A8R8G8B8, PaletteTo8888, 1},
    {I3D_FMT_A8R8G8B8, I3D_FMT_R5G6B5, Argb8888To565, 0},
    {I3D_FMT_A8R8G8B8, I3D_FMT_A4R4G4B4, Argb8888To4444, 0},
    {I3D_FMT_R8G8B8, I3D_FMT_R5G6B5, Rgb888To565, 0},
    {I3D_FMT_R8G8B8, I3D_FMT_A8R8G8B8, Rgb888To8888, 0},
    {I3D_FMT_R8G8B8, I3D_FMT_A1R5G5B5, Rgb888To1555, 0},
    {I3D_FMT_R8G8B8, I3D_FMT_L8, Rgb888ToGrey, 0},
    {I3D_FMT_L8, I3D_FMT_R5G6B5, GreyTo565, 0},
};

int IsCopy(int dstFormat, int srcFormat)
{
    // Codes without a bitmap size are refused even when both are equal, since the row's byte count
    // would be 0.
    if (I3dBitmapFormatBytes(srcFormat) == 0)
        return 0;
    // A grey byte is stored unchanged as a palette index, so the target needs a grey ramp as its
    // palette to look the same. The reverse direction is not a copy.
    return dstFormat == srcFormat || (srcFormat == I3D_FMT_L8 && dstFormat == I3D_FMT_P8);
}

const Pair* FindPair(int dstFormat, int srcFormat)
{
    for (const Pair& pair : PAIRS)
        if (pair.src == srcFormat && pair.dst == dstFormat)
            return &pair;
    return nullptr;
}

} // namespace

int I3dBitmapFormatBytes(int format)
{
    if (format < 0 || format >= (int)(sizeof(BITMAP_BYTES) / sizeof(BITMAP_BYTES[0])))
        return 0;
    return BITMAP_BYTES[format];
}

int I3dImageFormatBytes(int format)
{
    if (format < 0 || format >= (int)(sizeof(IMAGE_BYTES) / sizeof(IMAGE_BYTES[0])))
        return 0;
    return IMAGE_BYTES[format];
}

int I3dPixelSizeOk(int width, int height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    if (width > I3D_IMAGE_MAX_SIDE || height > I3D_IMAGE_MAX_SIDE)
        return 0;
    // Exactly the limit passes: 8192 x 8192 at 4 bytes is 2^28. 16384 x 16384 passes at 1 byte and
    // fails at 2.
    return (size_t)width * (size_t)height * (size_t)bytesPerPixel <= I3D_IMAGE_MAX_BYTES;
}

int I3dPixelCanConvert(int dstFormat, int srcFormat)
{
    // Tells nothing about the palette: a P8 pair counts as convertible here, yet
    // I3dPixelConvertRow still fails without one.
    return IsCopy(dstFormat, srcFormat) || FindPair(dstFormat, srcFormat) != nullptr;
}

int I3dPixelConvertRow(unsigned char* dst, int dstFormat, const unsigned char* src, int srcFormat, int w,
                       const unsigned char* palette)
{
    if (!dst || !src || w < 0)
        return -1;
    // Tested before the table, so P8 to P8 works without a palette.
    if (IsCopy(dstFormat, srcFormat))
    {
        SlMemCopy(dst, src, (size_t)w * I3dBitmapFormatBytes(srcFormat));
        return 0;
    }
    const Pair* pair = FindPair(dstFormat, srcFormat);
    if (!pair || (pair->needsPalette && !palette))
        return -1;
    // dst and src must not overlap in general, because several converters write more bytes per
    // pixel than they read. A width of 0 writes nothing and still succeeds.
    pair->fn(dst, src, w, palette);
    return 0;
}

/*
 * Describes the known surface formats in one table and derives level sizes and pixel conversions
 * from it. D3d8FormatFind yields the entry that the size functions take, while the row converters
 * look it up themselves and go through ARGB words. PixelToArgb and ArgbToPixel are mirror images
 * and must agree on every byte layout, so a new pixel format needs a table entry and a case in
 * both. Callers should ask D3d8FormatConverts first, because the row converters take the format's
 * entry as given.
 */
#include "D3d8Format.h"

#include <cstring>

namespace
{
// Memory orders follow Direct3D (packed words little-endian), except R8G8B8, whose bytes are R, G, B here.
const D3d8FormatInfo kFormats[] = {
    {D3DFMT_R8G8B8, 3, 0, 0, 1, 0, 0, 0, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {D3DFMT_A8R8G8B8, 4, 0, 1, 1, 1, 0, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_X8R8G8B8, 4, 0, 0, 1, 1, 0, 0, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_R5G6B5, 2, 0, 0, 1, 0, 0, 0, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {D3DFMT_X1R5G5B5, 2, 0, 0, 1, 0, 0, 0, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {D3DFMT_A1R5G5B5, 2, 0, 1, 1, 0, 0, 0, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {D3DFMT_A4R4G4B4, 2, 0, 1, 1, 0, 0, 0, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {D3DFMT_X4R4G4B4, 2, 0, 0, 1, 0, 0, 0, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {D3DFMT_R3G3B2, 1, 0, 0, 1, 0, 0, 0, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2},
    {D3DFMT_A8, 1, 0, 1, 1, 0, 0, 0, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {D3DFMT_L8, 1, 0, 0, 1, 0, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {D3DFMT_A8L8, 2, 0, 1, 1, 0, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {D3DFMT_DXT1, 0, 8, 1, 1, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
    {D3DFMT_DXT2, 0, 16, 1, 1, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {D3DFMT_DXT3, 0, 16, 1, 1, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {D3DFMT_DXT4, 0, 16, 1, 1, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
    {D3DFMT_DXT5, 0, 16, 1, 1, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
    {D3DFMT_D24S8, 4, 0, 0, 0, 0, 24, 8, GL_DEPTH24_STENCIL8, 0, 0},
    {D3DFMT_D24X8, 4, 0, 0, 0, 0, 24, 0, GL_DEPTH_COMPONENT24, 0, 0},
    {D3DFMT_D16, 2, 0, 0, 0, 0, 16, 0, GL_DEPTH_COMPONENT16, 0, 0},
    {kD3d8FmtB8G8R8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {kD3d8FmtA8B8G8R8, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {kD3d8FmtX8B8G8R8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Repeats the top bits at the bottom, so 0 stays 0, 31 becomes 255 and 16 becomes 128 | 4 = 132.
uint32_t Expand5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}

// The same for six bits: 63 becomes 255 and 32 becomes 128 | 2 = 130.
uint32_t Expand6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

// Each component must lie in 0-255, or it spills into the channel above.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Reading byte by byte works at any alignment and gives little-endian order on any host.
uint16_t Load16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

void Store16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// memcpy allows an unaligned p. The word is in host order, which matches the A8R8G8B8 bytes on a
// little-endian machine.
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint32_t Grey(uint32_t argb)
{
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // The weights add up to 256 and 128 rounds, so a grey pixel keeps its level: 255 gives 65408
    // >> 8 = 255.
    return (r * 77 + g * 150 + b * 29 + 128) >> 8;
}

// Reads one pixel as an ARGB word. Formats without alpha come back opaque, whatever their spare
// bits hold, and a format without a case gives 0.
uint32_t PixelToArgb(D3DFORMAT format, const uint8_t* p)
{
    uint32_t w;
    switch ((DWORD)format)
    {
    case D3DFMT_R8G8B8:
        return Argb(0xFF, p[0], p[1], p[2]);
    case kD3d8FmtB8G8R8:
        return Argb(0xFF, p[2], p[1], p[0]);
    case D3DFMT_A8R8G8B8:
        return Load32(p);
    case D3DFMT_X8R8G8B8:
        return Load32(p) | 0xFF000000u;
    case kD3d8FmtA8B8G8R8:
        return Argb(p[3], p[0], p[1], p[2]);
    case kD3d8FmtX8B8G8R8:
        return Argb(0xFF, p[0], p[1], p[2]);
    case D3DFMT_R5G6B5:
        w = Load16(p);
        // Red needs no mask, because only five bits of the 16 remain after the shift.
        return Argb(0xFF, Expand5(w >> 11), Expand6((w >> 5) & 0x3F), Expand5(w & 0x1F));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        w = Load16(p);
        // The single alpha bit becomes 0 or 255; for X1R5G5B5 it is ignored.
        return Argb(format == D3DFMT_X1R5G5B5 || (w & 0x8000) ? 0xFF : 0, Expand5((w >> 10) & 0x1F),
                    Expand5((w >> 5) & 0x1F), Expand5(w & 0x1F));
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        w = Load16(p);
        // Times 17 repeats a nibble in both halves of the byte: 0xA becomes 0xAA.
        return Argb(format == D3DFMT_X4R4G4B4 ? 0xFF : ((w >> 12) & 0xF) * 17, ((w >> 8) & 0xF) * 17,
                    ((w >> 4) & 0xF) * 17, (w & 0xF) * 17);
    case D3DFMT_R3G3B2:
        w = p[0];
        // Adding 3 before dividing by 7 rounds to nearest, so level 4 gives 1023 / 7 = 146.
        // Two-bit blue needs no rounding, as 3 * 85 is exactly 255.
        return Argb(0xFF, ((w >> 5) * 255 + 3) / 7, (((w >> 2) & 7) * 255 + 3) / 7, (w & 3) * 85);
    case D3DFMT_A8:
        // An alpha-only pixel has black as its colour.
        return (uint32_t)p[0] << 24;
    case D3DFMT_L8:
        return Argb(0xFF, p[0], p[0], p[0]);
    case D3DFMT_A8L8:
        return Argb(p[1], p[0], p[0], p[0]);
    default:
        return 0;
    }
}

// Writes one ARGB word as a pixel, keeping the top bits of each packed channel without rounding.
// The expansions in PixelToArgb preserve those top bits, so a packed colour survives the trip to
// ARGB and back. A format without a case leaves p untouched.
void ArgbToPixel(D3DFORMAT format, uint32_t c, uint8_t* p)
{
    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch ((DWORD)format)
    {
    case D3DFMT_R8G8B8:
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b;
        break;
    case kD3d8FmtB8G8R8:
        p[0] = (uint8_t)b, p[1] = (uint8_t)g, p[2] = (uint8_t)r;
        break;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // For X8R8G8B8 the source alpha lands in the spare byte, which PixelToArgb overrides on
        // reading.
        memcpy(p, &c, 4);
        break;
    case kD3d8FmtA8B8G8R8:
    case kD3d8FmtX8B8G8R8:
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = (uint8_t)a;
        break;
    case D3DFMT_R5G6B5:
        // Opaque red, 0xFFFF0000, becomes 31 << 11 = 0xF800.
        Store16(p, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha is cut at the middle: 127 clears it, 128 sets it.
        Store16(p, (a >= 128 ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        Store16(p, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    case D3DFMT_R3G3B2:
        p[0] = (uint8_t)(((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6));
        break;
    case D3DFMT_A8:
        p[0] = (uint8_t)a;
        break;
    case D3DFMT_L8:
        p[0] = (uint8_t)Grey(c);
        break;
    case D3DFMT_A8L8:
        // Luminance goes first and alpha second, the order in which PixelToArgb reads them.
        p[0] = (uint8_t)Grey(c), p[1] = (uint8_t)a;
        break;
    default:
        break;
    }
}
} // namespace

// The result points into the static table, so it stays valid and is not the caller's to free.
const D3d8FormatInfo* D3d8FormatFind(D3DFORMAT format)
{
    for (const D3d8FormatInfo& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// Partial blocks count as whole ones: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes. Pixel
// rows have no padding, so 5 pixels of R8G8B8 take 15 bytes.
size_t D3d8FormatRowBytes(const D3d8FormatInfo* info, int width)
{
    if (info->blockBytes)
        return (size_t)((width + 3) / 4) * (size_t)info->blockBytes;
    return (size_t)width * (size_t)info->bytesPerPixel;
}

int D3d8FormatRowCount(const D3d8FormatInfo* info, int height)
{
    return info->blockBytes ? (height + 3) / 4 : height;
}

uint64_t D3d8FormatLevelBytes(const D3d8FormatInfo* info, int width, int height)
{
    // Multiplied in 64 bits, so a large level does not wrap where size_t has 32. A 1 x 1 DXT5
    // level still takes 16 bytes.
    return (uint64_t)D3d8FormatRowBytes(info, width) * (uint64_t)D3d8FormatRowCount(info, height);
}

int D3d8FormatConverts(D3DFORMAT format)
{
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    // Turns away unknown, block-compressed (bytesPerPixel 0) and depth formats; the layouts that
    // only files hold pass.
    return info && info->bytesPerPixel && !info->depthBits;
}

void D3d8FormatRowToArgb(D3DFORMAT format, const uint8_t* src, int count, uint32_t* dst)
{
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    // Such rows already are ARGB words, so they are copied whole; src and dst must not overlap.
    if (format == D3DFMT_A8R8G8B8)
    {
        memcpy(dst, src, (size_t)count * 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        dst[i] = PixelToArgb(format, src + (size_t)i * info->bytesPerPixel);
}

// The reverse of D3d8FormatRowToArgb, with the same demand on the format; dst needs room for count
// * bytesPerPixel bytes.
void D3d8FormatRowFromArgb(D3DFORMAT format, const uint32_t* src, int count, uint8_t* dst)
{
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    if (format == D3DFMT_A8R8G8B8)
    {
        memcpy(dst, src, (size_t)count * 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        ArgbToPixel(format, src[i], dst + (size_t)i * info->bytesPerPixel);
}

// Builders of small DDS and TGA files for the reader and loader tests.
#pragma once

#include "D3d8.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The defaults describe a single-level 4x4 picture in 32-bit ARGB, so a test sets just the fields
// it is about. Values are not checked here, which lets a test build headers that a reader must
// refuse.
struct DdsSpec
{
    uint32_t width = 4, height = 4, mipCount = 1;
    uint32_t fourCc = 0;
    uint32_t pixelFlags = 0x41; // RGB with alpha
    uint32_t bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0xFF000000;
    uint32_t caps2 = 0;
    uint32_t headerSize = 124;
    const char* magic = "DDS ";
};

inline void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v)
{
    // Copies the value in the host's byte order, so the file's little-endian fields rely on a
    // little-endian host.
    memcpy(out->data() + at, &v, 4);
}

// The 128-byte header followed by data.
inline std::vector<uint8_t> MakeDds(const DdsSpec& s, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> f(128, 0);
    memcpy(f.data(), s.magic, 4);
    Put32(&f, 4, s.headerSize);
    Put32(&f, 8, 0x1007 | 0x20000);
    Put32(&f, 12, s.height);
    Put32(&f, 16, s.width);
    Put32(&f, 28, s.mipCount);
    Put32(&f, 76, 32);
    // A FourCC replaces pixelFlags with the FourCC flag 0x4, though the bit count and masks are
    // still written.
    Put32(&f, 80, s.fourCc ? 0x4 : s.pixelFlags);
    Put32(&f, 84, s.fourCc);
    Put32(&f, 88, s.bits);
    Put32(&f, 92, s.r);
    Put32(&f, 96, s.g);
    Put32(&f, 100, s.b);
    Put32(&f, 104, s.a);
    // Three levels without caps2 give 0x1000 | 0x400008 = 0x401008, and a one-level cube map gives
    // 0x1008.
    Put32(&f, 108, 0x1000 | (s.mipCount > 1 ? 0x400008 : 0) | (s.caps2 ? 0x8 : 0));
    Put32(&f, 112, s.caps2);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A solid DXT1 block of one R5G6B5 colour.
inline std::vector<uint8_t> SolidDxt1(uint16_t colour)
{
    // Both end colours are equal and the index bytes are zero, so all 16 texels take the first
    // colour.
    return {(uint8_t)colour, (uint8_t)(colour >> 8), (uint8_t)colour, (uint8_t)(colour >> 8), 0, 0, 0, 0};
}

// A DXT5 block of one colour and one alpha.
inline std::vector<uint8_t> SolidDxt5(uint16_t colour, uint8_t alpha)
{
    // The alpha half comes first: two equal end values, then six zero index bytes that pick the
    // first.
    std::vector<uint8_t> block = {alpha, alpha, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> c = SolidDxt1(colour);
    block.insert(block.end(), c.begin(), c.end());
    return block;
}

struct TgaSpec
{
    uint8_t idLength = 0, mapType = 0, imageType = 2;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 1, height = 1;
    uint8_t depth = 24, descriptor = 0;
};

inline std::vector<uint8_t> MakeTga(const TgaSpec& s, const std::vector<uint8_t>& body)
{
    // Words go low byte first, and the four zeros are the picture's x and y origin, which makes 18
    // header bytes.
    std::vector<uint8_t> f = {s.idLength,
                              s.mapType,
                              s.imageType,
                              (uint8_t)s.mapFirst,
                              (uint8_t)(s.mapFirst >> 8),
                              (uint8_t)s.mapLength,
                              (uint8_t)(s.mapLength >> 8),
                              s.mapBits,
                              0,
                              0,
                              0,
                              0,
                              (uint8_t)s.width,
                              (uint8_t)(s.width >> 8),
                              (uint8_t)s.height,
                              (uint8_t)(s.height >> 8),
                              s.depth,
                              s.descriptor};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

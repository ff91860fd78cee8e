/*
 * Converts whole levels between S3TC blocks and ARGB words, one 4 x 4 block at a time. Decoding
 * expands a block's colour half first and then replaces the alpha of its 16 pixels; encoding
 * gathers 16 RGBA pixels and leaves the compression to stb_dxt, except for explicit alpha. Sizes
 * that are not multiples of 4 still take whole blocks, so the decoder drops the surplus pixels.
 */
#include "D3d8Dxt.h"

#include <cstring>
#include <stb_dxt.h>

namespace
{
// Copies each channel's top bits into its low bits so that full scale stays full: 5-bit 31 becomes
// 248 | 7 = 255.
uint32_t Rgb565ToArgb(uint32_t c)
{
    uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Blends the three colour bytes and forces alpha to opaque. The weights must add up to div; 0 and
// 255 at 2:1 give 255 / 3 = 85.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int div)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / div) << shift;
    }
    return out | 0xFF000000u;
}

// The 16 colours of a colour block; DXT1 blocks with c0 <= c1 have three colours and transparent black.
void DecodeColours(const uint8_t* block, int dxt1, uint32_t* out)
{
    uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    uint32_t palette[4] = {Rgb565ToArgb(c0), Rgb565ToArgb(c1), 0, 0};
    // The packed values are compared, not the expanded colours. With dxt1 at 0 the order is
    // ignored and there are four colours.
    if (c0 > c1 || !dxt1)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    else
    {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    }
    // Two bits per pixel, first pixel lowest. The cast keeps the top byte from being shifted into
    // an int's sign bit.
    uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | ((uint32_t)block[7] << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(bits >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, uint32_t* pixels)
{
    for (int i = 0; i < 16; ++i)
    {
        // Low nibble first: pixel 5 is the high half of byte 2. Times 17 stretches 0-15 to 0-255.
        uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((a * 17) << 24);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t* pixels)
{
    uint32_t a0 = block[0], a1 = block[1];
    uint32_t alphas[8] = {a0, a1};
    // The endpoints' order picks the table: 255 and 0 give six steps starting at 1530 / 7 = 218,
    // while 0 and 255 give four steps starting at 51, plus fixed 0 and 255.
    if (a0 > a1)
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = (a0 * (7 - i) + a1 * i) / 7;
    else
    {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = (a0 * (5 - i) + a1 * i) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
    // first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= (uint64_t)block[2 + i] << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alphas[(bits >> (3 * i)) & 7] << 24);
}

void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t* pixels)
{
    if (format == D3DFMT_DXT1)
    {
        DecodeColours(block, 1, pixels);
        return;
    }
    // Colours come first because DecodeColours writes whole pixels, alpha included.
    DecodeColours(block + 8, 0, pixels);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
        DecodeExplicitAlpha(block, pixels);
    else
        DecodeInterpolatedAlpha(block, pixels);
}

void EncodeExplicitAlpha(const uint8_t* rgba, uint8_t* block)
{
    // Nibbles are ORed in below, so the block has to start at zero. Adding 8 rounds to the nearest
    // step: 8 gives 0, 9 gives 1.
    memset(block, 0, 8);
    for (int i = 0; i < 16; ++i)
        block[i / 2] |= (uint8_t)(((rgba[i * 4 + 3] + 8) / 17) << ((i & 1) * 4));
}

void EncodeBlock(D3DFORMAT format, const uint8_t* rgba, uint8_t* block)
{
    if (format == D3DFMT_DXT1)
    {
        stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
        return;
    }
    if (format == D3DFMT_DXT5)
    {
        stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
        return;
    }
    EncodeExplicitAlpha(rgba, block);
    stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
}

int BlockBytes(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? 8 : 16;
}
} // namespace

void D3d8DxtDecode(D3DFORMAT format, const uint8_t* blocks, int width, int height, uint32_t* argb)
{
    int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    uint32_t pixels[16];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            DecodeBlock(format, blocks + ((size_t)by * blocksX + bx) * BlockBytes(format), pixels);
            // The bounds clip edge blocks: a 5 x 5 level has 2 x 2 blocks, and the last one yields
            // a single pixel.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x)
                    argb[(size_t)(by * 4 + y) * width + bx * 4 + x] = pixels[y * 4 + x];
        }
}

void D3d8DxtEncode(D3DFORMAT format, const uint32_t* argb, int width, int height, uint8_t* blocks)
{
    int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    uint8_t rgba[64];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            for (int i = 0; i < 16; ++i)
            {
                int x = bx * 4 + (i & 3), y = by * 4 + i / 4;
                // At width 5, columns 4 to 7 of the second block all read column 4.
                x = x < width ? x : width - 1;
                y = y < height ? y : height - 1;
                uint32_t c = argb[(size_t)y * width + x];
                // stb_dxt takes bytes in the order R, G, B, A.
                rgba[i * 4 + 0] = (uint8_t)(c >> 16);
                rgba[i * 4 + 1] = (uint8_t)(c >> 8);
                rgba[i * 4 + 2] = (uint8_t)c;
                rgba[i * 4 + 3] = (uint8_t)(c >> 24);
            }
            EncodeBlock(format, rgba, blocks + ((size_t)by * blocksX + bx) * BlockBytes(format));
        }
}

/*
 * Checks pixel conversion at three levels: bytes per pixel for each format, one row converted
 * between two formats, and a rectangle converted from one bitmap into another. The same two sample
 * pixels are written as 32-bit, 24-bit and palette data, so one pair of colours can be followed
 * through the conversions. Output is usually filled with 0xEE beforehand, which shows both writes
 * past the end and writes made by a call that then fails. The last test covers the bitmap's own
 * allocation and release.
 */
#include "I3dPixel.h"
#include "I3dBitmap.h"
#include "ImageTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using imagetest::Bytes;
using imagetest::Span;

namespace
{

// Two pixels whose channels all differ: (R F0, G 80, B 10, A 40) and (R 08, G 04, B F8, A FF).
const Bytes ARGB = {0x10, 0x80, 0xF0, 0x40, 0xF8, 0x04, 0x08, 0xFF};
// The same two pixels without alpha and with red first, the reverse of the blue-first bytes above.
const Bytes RGB = {0xF0, 0x80, 0x10, 0x08, 0x04, 0xF8};
const Bytes INDICES = {5, 200};

// Entries 5 and 200 hold the sample colours and the rest stay black, so reading a wrong entry
// shows at once.
Bytes TestPalette()
{
    Bytes palette(I3D_PALETTE_BYTES, 0);
    memcpy(&palette[5 * 3], RGB.data(), 3);
    memcpy(&palette[200 * 3], RGB.data() + 3, 3);
    return palette;
}

// Lets 16-bit results be written as whole pixel values rather than byte pairs.
Bytes Words(std::initializer_list<int> words)
{
    Bytes out;
    for (int w : words)
        imagetest::Put16(&out, w);
    return out;
}

TEST(I3dPixel, FormatBytesTables)
{
    // Indexed by format number. The two tables differ at 10 and 11, which have a size as image
    // formats but not as bitmap formats; 0 means the format is not accepted.
    const int bitmap[] = {0, 1, 2, 2, 4, 3, 1, 1, 2, 2, 0, 0, 0};
    const int image[] = {0, 1, 2, 2, 4, 3, 1, 1, 2, 2, 4, 3, 0};
    for (int f = 0; f < 13; f++)
    {
        EXPECT_EQ(I3dBitmapFormatBytes(f), bitmap[f]) << f;
        EXPECT_EQ(I3dImageFormatBytes(f), image[f]) << f;
    }
    EXPECT_EQ(I3dBitmapFormatBytes(-1), 0);
}

TEST(I3dPixel, ConversionTableKeepsChannelOrder)
{
    struct Case
    {
        int src;
        Bytes in;
        int dst;
        Bytes out;
    };
    // Channels are cut to their top bits. For R F0, G 80, B 10 in 5-6-5: F0 >> 3 = 30, 80 >> 2 =
    // 32 and 10 >> 3 = 2, so 30 << 11 | 32 << 5 | 2 = 0xF402. In 4-4-4-4 with alpha 40 the top
    // digits give 0x4F81. A source without alpha yields full alpha: 0xFF in 32 bits, or the top
    // bit in 1-5-5-5.
    const Case cases[] = {
        {I3D_FMT_P8, INDICES, I3D_FMT_R5G6B5, Words({0xF402, 0x083F})},
        {I3D_FMT_P8, INDICES, I3D_FMT_R8G8B8, RGB},
        {I3D_FMT_P8, INDICES, I3D_FMT_A8R8G8B8, {0x10, 0x80, 0xF0, 0xFF, 0xF8, 0x04, 0x08, 0xFF}},
        {I3D_FMT_A8R8G8B8, ARGB, I3D_FMT_R5G6B5, Words({0xF402, 0x083F})},
        {I3D_FMT_A8R8G8B8, ARGB, I3D_FMT_A4R4G4B4, Words({0x4F81, 0xF00F})},
        {I3D_FMT_A8R8G8B8, {0xC0, 0x40, 0x80, 0xFF}, I3D_FMT_R5G6B5, Words({0x8218})},
        {I3D_FMT_R8G8B8, RGB, I3D_FMT_R5G6B5, Words({0xF402, 0x083F})},
        {I3D_FMT_R8G8B8, RGB, I3D_FMT_A8R8G8B8, {0x10, 0x80, 0xF0, 0xFF, 0xF8, 0x04, 0x08, 0xFF}},
        {I3D_FMT_R8G8B8, RGB, I3D_FMT_A1R5G5B5, Words({0xFA02, 0x841F})},
        {I3D_FMT_R8G8B8, RGB, I3D_FMT_L8, {0x95, 0x20}},
        {I3D_FMT_R8G8B8, {0xFF, 0xFF, 0xFF, 0, 0, 0}, I3D_FMT_L8, {0xFF, 0x00}},
        {I3D_FMT_L8, {0x90, 0x08}, I3D_FMT_R5G6B5, Words({0x9492, 0x0841})},
        {I3D_FMT_L8, {0x90, 0x08}, I3D_FMT_P8, {0x90, 0x08}},
    };
    const Bytes palette = TestPalette();
    for (const Case& c : cases)
    {
        // Four spare bytes behind the expected output must still be 0xEE afterwards.
        Bytes out(c.out.size() + 4, 0xEE);
        const int w = (int)c.in.size() / I3dBitmapFormatBytes(c.src);
        ASSERT_EQ(I3dPixelConvertRow(out.data(), c.dst, c.in.data(), c.src, w, palette.data()), 0)
            << c.src << " -> " << c.dst;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.out.size()), c.out) << c.src << " -> " << c.dst;
        EXPECT_EQ(Bytes(out.begin() + c.out.size(), out.end()), Bytes(4, 0xEE)) << c.src << " -> " << c.dst;
    }
}

TEST(I3dPixel, OnlyTheListedPairsConvert)
{
    std::set<std::pair<int, int>> listed = {
        {I3D_FMT_P8, I3D_FMT_R5G6B5},
        {I3D_FMT_P8, I3D_FMT_R8G8B8},
        {I3D_FMT_P8, I3D_FMT_A8R8G8B8},
        {I3D_FMT_A8R8G8B8, I3D_FMT_R5G6B5},
        {I3D_FMT_A8R8G8B8, I3D_FMT_A4R4G4B4},
        {I3D_FMT_R8G8B8, I3D_FMT_R5G6B5},
        {I3D_FMT_R8G8B8, I3D_FMT_A8R8G8B8},
        {I3D_FMT_R8G8B8, I3D_FMT_A1R5G5B5},
        {I3D_FMT_R8G8B8, I3D_FMT_L8},
        {I3D_FMT_L8, I3D_FMT_R5G6B5},
        {I3D_FMT_L8, I3D_FMT_P8},
    };
    const Bytes palette = TestPalette();
    const Bytes in(8, 0x5A);
    // Runs past both ends of the bitmap formats 1..9, so 0, 10 and 11 are tried as well and must
    // fail even when source and target are equal.
    for (int src = 0; src <= 11; src++)
        for (int dst = 0; dst <= 11; dst++)
        {
            int known = src >= 1 && src <= 9;
            // A known format always converts to itself as a plain copy; any other pair must be in
            // the list.
            int expected = (known && src == dst) || listed.count({src, dst});
            EXPECT_EQ(I3dPixelCanConvert(dst, src), expected) << src << " -> " << dst;
            // Two pixels of at most four bytes fit in 8.
            Bytes out(8, 0xEE);
            EXPECT_EQ(I3dPixelConvertRow(out.data(), dst, in.data(), src, 2, palette.data()),
                      expected ? 0 : -1);
            if (!expected)
            {
                // A refused pair must leave the output untouched. The query and the converter have
                // to agree on which pairs those are.
                EXPECT_EQ(out, Bytes(8, 0xEE)) << src << " -> " << dst;
            }
            else if (src == dst)
            {
                const size_t n = 2 * I3dBitmapFormatBytes(src);
                EXPECT_EQ(Bytes(out.begin(), out.begin() + n), Bytes(in.begin(), in.begin() + n));
            }
        }
}

TEST(I3dPixel, PaletteSourcesNeedAPalette)
{
    Bytes out(8, 0xEE);
    EXPECT_EQ(I3dPixelConvertRow(out.data(), I3D_FMT_R8G8B8, INDICES.data(), I3D_FMT_P8, 2, nullptr), -1);
    EXPECT_EQ(out, Bytes(8, 0xEE));
    // Copying indices as they are looks up no colours, so it works without a palette.
    EXPECT_EQ(I3dPixelConvertRow(out.data(), I3D_FMT_P8, INDICES.data(), I3D_FMT_P8, 2, nullptr), 0);
    EXPECT_EQ(out[1], 200);
}

// Ties a bitmap to a scope, so it is freed even when a failed ASSERT leaves the test early. Do not
// copy it: both copies would free the same pixels.
struct Bitmap
{
    Bitmap(int w, int h, int format) { EXPECT_EQ(I3dBitmapAlloc(&bmp, w, h, format), 0); }
    ~Bitmap() { I3dBitmapFree(&bmp); }
    I3dBitmap bmp;
};

TEST(I3dImageConvert, RectangleLandsAtItsPlace)
{
    Bitmap src(3, 2, I3D_FMT_R8G8B8);
    // Each byte is eight times its offset, so a value tells where it came from: pixel (1, 1)
    // starts at 9 + 3 = 12 and reads 96, 104, 112.
    for (int i = 0; i < 18; i++)
        src.bmp.pixels[i] = (unsigned char)(i * 8);
    Bitmap dst(4, 3, I3D_FMT_A8R8G8B8);
    memset(dst.bmp.pixels, 0xEE, 48);
    ASSERT_EQ(I3dImageConvert(&dst.bmp, 2, 1, 2, 2, &src.bmp, 1, 0), 0);
    // Source pixel (1, 0) is R 24, G 32, B 40; it lands at (2, 1) as B, G, R, 255.
    EXPECT_EQ(Span(dst.bmp.pixels + 1 * 16 + 8, 8), Bytes({40, 32, 24, 0xFF, 64, 56, 48, 0xFF}));
    EXPECT_EQ(Span(dst.bmp.pixels + 2 * 16 + 8, 8), Bytes({112, 104, 96, 0xFF, 136, 128, 120, 0xFF}));
    // Row 0 and the left halves of rows 1 and 2 lie outside the rectangle and must keep their
    // fill.
    EXPECT_EQ(Span(dst.bmp.pixels, 16), Bytes(16, 0xEE));
    EXPECT_EQ(Span(dst.bmp.pixels + 16, 8), Bytes(8, 0xEE));
    EXPECT_EQ(Span(dst.bmp.pixels + 32, 8), Bytes(8, 0xEE));
}

TEST(I3dImageConvert, ClipsToBothBitmaps)
{
    Bitmap src(4, 4, I3D_FMT_L8);
    // Pixel (x, y) holds 4 * y + x + 1, so values start at 1 and a 0 in the target means not
    // written.
    for (int i = 0; i < 16; i++)
        src.bmp.pixels[i] = (unsigned char)(i + 1);
    Bitmap dst(3, 3, I3D_FMT_L8);
    memset(dst.bmp.pixels, 0, 9);
    // Reaches past the right and bottom of dst: only the 2 x 2 overlap is written (ASan guards the rest).
    ASSERT_EQ(I3dImageConvert(&dst.bmp, 1, 1, 4, 4, &src.bmp, 0, 0), 0);
    EXPECT_EQ(Span(dst.bmp.pixels, 9), Bytes({0, 0, 0, 0, 1, 2, 0, 5, 6}));
    // Negative starts skip the pixels before the edge on both sides.
    memset(dst.bmp.pixels, 0, 9);
    // Target x -1 drops the first column and source y -1 the first row. The start moves to source
    // (3, 0) and target (0, 1), and one column is left before the source ends, so a single pixel,
    // the 4, is written.
    ASSERT_EQ(I3dImageConvert(&dst.bmp, -1, 0, 3, 2, &src.bmp, 2, -1), 0);
    EXPECT_EQ(Span(dst.bmp.pixels, 9), Bytes({0, 0, 0, 4, 0, 0, 0, 0, 0}));
    // Starts at the target's or the source's right edge and a width of 0 leave nothing to copy,
    // which counts as failure.
    EXPECT_EQ(I3dImageConvert(&dst.bmp, 3, 0, 2, 2, &src.bmp, 0, 0), -1);
    EXPECT_EQ(I3dImageConvert(&dst.bmp, 0, 0, 2, 2, &src.bmp, 4, 0), -1);
    EXPECT_EQ(I3dImageConvert(&dst.bmp, 0, 0, 0, 2, &src.bmp, 0, 0), -1);
}

TEST(I3dImageConvert, RefusesWhatItCannotDo)
{
    Bitmap src(2, 1, I3D_FMT_P8);
    Bitmap dst(2, 1, I3D_FMT_R8G8B8);
    memset(dst.bmp.pixels, 0xEE, 6);
    src.bmp.palette = nullptr;
    EXPECT_EQ(I3dImageConvert(&dst.bmp, 0, 0, 2, 1, &src.bmp, 0, 0), -1);
    Bitmap grey(2, 1, I3D_FMT_R5G6B5);
    // No conversion from 5-6-5 to 24-bit is listed, so this fails for its formats, not for its
    // size.
    EXPECT_EQ(I3dImageConvert(&dst.bmp, 0, 0, 2, 1, &grey.bmp, 0, 0), -1);
    EXPECT_EQ(Span(dst.bmp.pixels, 6), Bytes(6, 0xEE));
    I3dBitmap empty;
    memset(&empty, 0, sizeof(empty));
    EXPECT_EQ(I3dImageConvert(&empty, 0, 0, 1, 1, &grey.bmp, 0, 0), -1);
}

TEST(I3dBitmap, AllocAndFree)
{
    I3dBitmap bmp;
    ASSERT_EQ(I3dBitmapAlloc(&bmp, 5, 3, I3D_FMT_R8G8B8), 0);
    // Five pixels of three bytes: rows are packed without padding to a multiple of four.
    EXPECT_EQ(bmp.pitch, 15);
    EXPECT_EQ(bmp.bytesPerPixel, 3);
    EXPECT_EQ(bmp.rows, nullptr);
    EXPECT_EQ(bmp.palette, nullptr);
    I3dBitmapFree(&bmp);
    EXPECT_EQ(bmp.pixels, nullptr);
    EXPECT_EQ(bmp.width, 0);

    ASSERT_EQ(I3dBitmapAlloc(&bmp, 2, 2, I3D_FMT_P8), 0);
    ASSERT_NE(bmp.palette, nullptr);
    // A new palette is all black, so a bitmap never starts with stray colours.
    EXPECT_EQ(Span(bmp.palette, I3D_PALETTE_BYTES), Bytes(I3D_PALETTE_BYTES, 0));
    I3dBitmapFree(&bmp);

    // A zero width, a negative height, a format with no bitmap size, format 0 and a width above
    // the limit.
    const int bad[][3] = {
        {0, 4, I3D_FMT_L8}, {4, -1, I3D_FMT_L8}, {4, 4, 10}, {4, 4, 0}, {20000, 4, I3D_FMT_L8}};
    for (const auto& b : bad)
    {
        // Filled with junk first, so the null pixels and zero width afterwards show that a failed
        // allocation clears the struct; the Bitmap helper relies on this, as it frees in any case.
        memset(&bmp, 0x55, sizeof(bmp));
        EXPECT_EQ(I3dBitmapAlloc(&bmp, b[0], b[1], b[2]), -1);
        EXPECT_EQ(bmp.pixels, nullptr);
        EXPECT_EQ(bmp.width, 0);
    }
}

} // namespace

/*
 * Checks two TGA readers, I3dImageLoadTga and I3dBitmapFromTga, and the writer I3dImageSaveTga.
 * Input files are built in memory by MakeTga, written to the test's scratch folder and read back,
 * while saved files are compared byte by byte. TGA stores colours as B, G, R and puts the bottom
 * row first unless the descriptor says otherwise, so the expected rows are reordered from the
 * file's bytes. Refused files must also leave the caller's palette untouched, log a warning and
 * keep the count of live memory blocks unchanged.
 */
#include "I3dTga.h"
#include "I3dBitmap.h"
#include "I3dImage.h"
#include "ImageTestSupport.h"
#include "SlVfs.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

using imagetest::Bytes;
using imagetest::MakeTga;
using imagetest::Span;
using imagetest::TgaSpec;

namespace
{

TgaSpec Spec(int type, int width, int height, int depth, int descriptor = 0)
{
    TgaSpec s;
    s.type = type;
    s.width = width;
    s.height = height;
    s.depth = depth;
    s.descriptor = descriptor;
    return s;
}

// Pixels are 8-bit indices into the map. The readers accept such a file with 256 entries of 24
// bits; the refusal cases pass other values here.
TgaSpec MappedSpec(int width, int height, int entries, int entryBits)
{
    TgaSpec s = Spec(I3D_TGA_COLOR_MAPPED, width, height, 8);
    s.mapType = 1;
    s.mapLength = entries;
    s.mapEntryBits = entryBits;
    return s;
}

// A colour map whose entry i is stored B = i, G = 255 - i, R = i ^ 0x5A.
Bytes BgrMap(int entries)
{
    Bytes map;
    for (int i = 0; i < entries; i++)
    {
        map.push_back((uint8_t)i);
        map.push_back((uint8_t)(255 - i));
        // Three different formulas make a swapped channel or a wrong index show up: entry 200 is
        // stored as 200, 55, 146.
        map.push_back((uint8_t)(i ^ 0x5A));
    }
    return map;
}

// Gives neighbouring bytes different values, so a misplaced row, pixel or channel changes the
// result. Values wrap after 255.
Bytes Seq(int n, int first = 1)
{
    Bytes out;
    for (int i = 0; i < n; i++)
        out.push_back((uint8_t)(first + i));
    return out;
}

// Drops the padding at the end of a row so images can be compared with packed data. A 3x2 image of
// 3 bytes a pixel has a pitch of 12 but yields 2 * 9 = 18 bytes.
Bytes ImageRows(const I3dImage* img)
{
    Bytes out;
    for (int y = 0; y < img->height; y++)
        for (int i = 0; i < img->width * img->bytesPerPixel; i++)
            out.push_back(img->pixels[y * img->pitch + i]);
    return out;
}

class I3dTgaRead : public imagetest::ScratchTest
{
};

TEST_F(I3dTgaRead, AcceptedFilesDecodeTopRowFirst)
{
    struct Case
    {
        const char* name;
        TgaSpec spec;
        Bytes map;
        Bytes pixels;
        int format;
        Bytes rows; // top row first, packed
    };
    TgaSpec withId = MappedSpec(2, 1, 256, 24);
    // The ID sits between header and colour map. A reader that did not skip these 5 bytes would
    // take them for map entries and shift the palette and the pixels.
    withId.idLength = 5;
    // A true-colour file may carry a colour map its pixels do not use. Here 4 entries of 16 bits
    // make 8 bytes, numbered from 100, that must be skipped to reach the pixels 1 to 6.
    TgaSpec mappedTrueColor = Spec(I3D_TGA_TRUE_COLOR, 2, 1, 24);
    mappedTrueColor.mapType = 1;
    mappedTrueColor.mapLength = 4;
    mappedTrueColor.mapEntryBits = 16;
    // In the first case the file's second row, bytes 10 to 18, comes out on top with B, G, R
    // turned round: 12, 11, 10. 32-bit pixels keep their byte order. 16-bit pixels gain a green
    // bit, with the new low bit left 0: white 0x7FFF becomes 0xFFDF and green 0x03E0 becomes
    // 0x07C0.
    const Case cases[] = {
        {"rgb24 bottom-up",
         Spec(I3D_TGA_TRUE_COLOR, 3, 2, 24),
         {},
         Seq(18),
         I3D_FMT_R8G8B8,
         {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"rgb24 top-down",
         Spec(I3D_TGA_TRUE_COLOR, 3, 2, 24, I3D_TGA_TOP_DOWN),
         {},
         Seq(18),
         I3D_FMT_R8G8B8,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}},
        {"argb32 bottom-up",
         Spec(I3D_TGA_TRUE_COLOR, 2, 2, 32, 8),
         {},
         Seq(16),
         I3D_FMT_A8R8G8B8,
         {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"argb32 top-down",
         Spec(I3D_TGA_TRUE_COLOR, 2, 2, 32, 8 | I3D_TGA_TOP_DOWN),
         {},
         Seq(16),
         I3D_FMT_A8R8G8B8,
         Seq(16)},
        {"x1r5g5b5 white red green blue",
         Spec(I3D_TGA_TRUE_COLOR, 4, 1, 16),
         {},
         {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00},
         I3D_FMT_R5G6B5,
         {0xDF, 0xFF, 0x00, 0xF8, 0xC0, 0x07, 0x1F, 0x00}},
        {"16-bit bottom-up",
         Spec(I3D_TGA_TRUE_COLOR, 1, 2, 16),
         {},
         {0x1F, 0x00, 0xFF, 0x7F},
         I3D_FMT_R5G6B5,
         {0xDF, 0xFF, 0x1F, 0x00}},
        {"grey bottom-up", Spec(I3D_TGA_GREY, 2, 2, 8), {}, Seq(4), I3D_FMT_L8, {3, 4, 1, 2}},
        {"grey top-down", Spec(I3D_TGA_GREY, 2, 2, 8, I3D_TGA_TOP_DOWN), {}, Seq(4), I3D_FMT_L8, Seq(4)},
        {"grey right-to-left top-down",
         Spec(I3D_TGA_GREY, 2, 2, 8, I3D_TGA_TOP_DOWN | I3D_TGA_RIGHT_TO_LEFT),
         {},
         Seq(4),
         I3D_FMT_L8,
         {2, 1, 4, 3}},
        {"rgb24 right-to-left",
         Spec(I3D_TGA_TRUE_COLOR, 2, 1, 24, I3D_TGA_RIGHT_TO_LEFT),
         {},
         Seq(6),
         I3D_FMT_R8G8B8,
         {6, 5, 4, 3, 2, 1}},
        {"palette with an image ID", withId, BgrMap(256), {7, 200}, I3D_FMT_P8, {7, 200}},
        {"true colour after a 16-bit colour map",
         mappedTrueColor,
         Seq(8, 100),
         Seq(6),
         I3D_FMT_R8G8B8,
         {3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases)
    {
        const std::string path = Path("accept.tga");
        imagetest::WriteBytes(path, MakeTga(c.spec, c.map, c.pixels));
        // Taken after the file is written and before either reader runs, so the count at the end
        // of the round covers both of them.
        const int blocks = imagetest::LiveBlocks();

        I3dImage* img = I3dImageLoadTga(path.c_str(), nullptr);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->format, c.format) << c.name;
        EXPECT_EQ(img->width, c.spec.width) << c.name;
        EXPECT_EQ(img->pitch, I3dImagePitch(c.spec.width, I3dImageFormatBytes(c.format))) << c.name;
        EXPECT_EQ(ImageRows(img), c.rows) << c.name;
        // Padding bytes must be zero, not leftover memory.
        for (int y = 0; y < img->height; y++)
            for (int i = img->width * img->bytesPerPixel; i < img->pitch; i++)
                EXPECT_EQ(img->pixels[y * img->pitch + i], 0) << c.name << ": padding";
        I3dImageFree(img);

        I3dBitmap bmp;
        ASSERT_EQ(I3dBitmapFromTga(&bmp, path.c_str(), nullptr), 0) << c.name;
        EXPECT_EQ(bmp.format, c.format) << c.name;
        // A bitmap's rows are packed, unlike an image's: 3 pixels of 3 bytes give a pitch of 9
        // here and 12 there. That is why the next check can compare the pixels as one run.
        EXPECT_EQ(bmp.pitch, c.spec.width * I3dBitmapFormatBytes(c.format)) << c.name;
        EXPECT_EQ(Span(bmp.pixels, c.rows.size()), c.rows) << c.name;
        I3dBitmapFree(&bmp);
        EXPECT_EQ(imagetest::LiveBlocks(), blocks) << c.name;
    }
}

TEST_F(I3dTgaRead, ThreeByTwoHasPitchTwelve)
{
    imagetest::WriteBytes(Path("small.tga"), MakeTga(Spec(I3D_TGA_TRUE_COLOR, 3, 2, 24), {}, Seq(18)));
    I3dImage* img = I3dImageLoadTga(Path("small.tga").c_str(), nullptr);
    ASSERT_NE(img, nullptr);
    // Three pixels take 9 bytes, and the row is padded to 12, a multiple of four.
    EXPECT_EQ(img->pitch, 12);
    EXPECT_EQ(img->bytesPerPixel, 3);
    EXPECT_EQ(img->flags, I3D_IMAGE_OWNS_PIXELS);
    // The first row is the file's last row (bytes 10..18), turned from B, G, R into R, G, B.
    EXPECT_EQ(Span(img->pixels, 3), Bytes({12, 11, 10}));
    I3dImageFree(img);
}

TEST_F(I3dTgaRead, PaletteComesOutRedGreenBlue)
{
    imagetest::WriteBytes(Path("pal.tga"), MakeTga(MappedSpec(3, 1, 256, 24), BgrMap(256), {0, 1, 200}));
    // The filler would stay visible in any entry the reader failed to write.
    Bytes palette(I3D_PALETTE_BYTES, 0xEE);
    I3dImage* img = I3dImageLoadTga(Path("pal.tga").c_str(), palette.data());
    ASSERT_NE(img, nullptr);
    // The palette was written to the caller's array, so it stays usable once the image is freed.
    I3dImageFree(img);
    EXPECT_EQ(Span(palette.data() + 200 * 3, 3), Bytes({200 ^ 0x5A, 55, 200}));
    EXPECT_EQ(Span(palette.data() + 255 * 3, 3), Bytes({255 ^ 0x5A, 0, 255}));

    // The bitmap keeps its own copy, so its pixels convert without the caller's palette, in either format.
    I3dBitmap bmp;
    ASSERT_EQ(I3dBitmapFromTga(&bmp, Path("pal.tga").c_str(), nullptr), 0);
    ASSERT_NE(bmp.palette, nullptr);
    I3dBitmap rgb, argb;
    ASSERT_EQ(I3dBitmapAlloc(&rgb, 3, 1, I3D_FMT_R8G8B8), 0);
    ASSERT_EQ(I3dBitmapAlloc(&argb, 3, 1, I3D_FMT_A8R8G8B8), 0);
    ASSERT_EQ(I3dImageConvert(&rgb, 0, 0, 3, 1, &bmp, 0, 0), 0);
    ASSERT_EQ(I3dImageConvert(&argb, 0, 0, 3, 1, &bmp, 0, 0), 0);
    // The third pixel has index 200 and starts at byte 2 * 3 = 6 here, and at 2 * 4 = 8 in the
    // 32-bit bitmap. There the order is B, G, R, with alpha filled in as 0xFF.
    EXPECT_EQ(Span(rgb.pixels + 6, 3), Bytes({200 ^ 0x5A, 55, 200}));
    EXPECT_EQ(Span(argb.pixels + 8, 4), Bytes({200, 55, 200 ^ 0x5A, 0xFF}));
    I3dBitmapFree(&rgb);
    I3dBitmapFree(&argb);
    I3dBitmapFree(&bmp);
}

TEST_F(I3dTgaRead, ShortColourMapFillsOnlyItsEntries)
{
    // A true-colour file may have a map shorter than 256 entries, while a palette image may not.
    TgaSpec s = Spec(I3D_TGA_TRUE_COLOR, 1, 1, 24);
    s.mapType = 1;
    s.mapLength = 2;
    s.mapEntryBits = 24;
    imagetest::WriteBytes(Path("map.tga"), MakeTga(s, BgrMap(2), {9, 8, 7}));
    Bytes palette(I3D_PALETTE_BYTES, 0xEE);
    I3dBitmap bmp;
    ASSERT_EQ(I3dBitmapFromTga(&bmp, Path("map.tga").c_str(), palette.data()), 0);
    EXPECT_EQ(Span(bmp.pixels, 3), Bytes({7, 8, 9}));
    I3dBitmapFree(&bmp);
    // Two entries fill six bytes in R, G, B order. The seventh still holds the filler, so nothing
    // is written beyond the map's own length.
    EXPECT_EQ(Span(palette.data(), 7), Bytes({0x5A, 255, 0, 1 ^ 0x5A, 254, 1, 0xEE}));
}

TEST_F(I3dTgaRead, BadFilesFailWithALogLine)
{
    struct Case
    {
        const char* name;
        Bytes file;
    };
    Bytes cutHeader = MakeTga(Spec(I3D_TGA_GREY, 1, 1, 8), {}, {1});
    cutHeader.resize(10);
    // A 2x2 image of 24 bits needs 12 bytes, so this file ends one byte early.
    Bytes cutPixels = MakeTga(Spec(I3D_TGA_TRUE_COLOR, 2, 2, 24), {}, Seq(11));
    Bytes lyingId = MakeTga(Spec(I3D_TGA_TRUE_COLOR, 2, 2, 24), {}, Seq(12));
    // Byte 0 of the header is the ID length. It now claims 200 bytes that are not there, although
    // the pixels themselves are complete.
    lyingId[0] = 200;
    TgaSpec lyingMap = Spec(I3D_TGA_TRUE_COLOR, 2, 2, 24);
    lyingMap.mapType = 1;
    // 60000 entries of 3 bytes claim 180000 bytes, far more than the file holds.
    lyingMap.mapLength = 60000;
    lyingMap.mapEntryBits = 24;
    TgaSpec wideMap = lyingMap;
    // Four 32-bit entries take 16 bytes, and with 12 bytes of pixels the file would need 28 after
    // its header. It has 24, exactly what a reader counting 3 bytes an entry would accept, so the
    // entry size must come from the header.
    wideMap.mapLength = 4;
    wideMap.mapEntryBits = 32;
    // Types 9, 10 and 11 are the run-length encoded forms. Their data below are well-formed
    // packets: 0x83, 9 means four pixels of value 9.
    TgaSpec rle = Spec(10, 2, 1, 24);
    TgaSpec rleGrey = Spec(11, 4, 1, 8);
    TgaSpec rleMapped = MappedSpec(2, 1, 256, 24);
    rleMapped.type = 9;
    // The last row asks for 65535 * 65535 * 4 bytes, about 17 billion, which does not fit in 32
    // bits. The size has to be refused before it can wrap to something small or lead to a huge
    // allocation.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", cutHeader},
        {"128-entry palette", MakeTga(MappedSpec(2, 1, 128, 24), BgrMap(128), {0, 1})},
        {"16-bit palette entries", MakeTga(MappedSpec(2, 1, 256, 16), Bytes(512, 0), {0, 1})},
        {"palette type without a map", MakeTga(Spec(I3D_TGA_COLOR_MAPPED, 2, 1, 8), {}, {0, 1})},
        {"palette of 16-bit indices", MakeTga(
                                          []
                                          {
                                              TgaSpec s = MappedSpec(1, 1, 256, 24);
                                              s.depth = 16;
                                              return s;
                                          }(),
                                          BgrMap(256), {0, 0})},
        {"15-bit", MakeTga(Spec(I3D_TGA_TRUE_COLOR, 2, 1, 15), {}, Seq(4))},
        {"8-bit true colour", MakeTga(Spec(I3D_TGA_TRUE_COLOR, 2, 1, 8), {}, Seq(2))},
        {"16-bit grey", MakeTga(Spec(I3D_TGA_GREY, 2, 1, 16), {}, Seq(4))},
        {"RLE true colour", MakeTga(rle, {}, {0x81, 1, 2, 3})},
        {"RLE grey", MakeTga(rleGrey, {}, {0x83, 9})},
        {"RLE colour-mapped", MakeTga(rleMapped, BgrMap(256), {0x81, 4})},
        {"no image data type", MakeTga(Spec(0, 1, 1, 8), {}, {0})},
        {"pixels cut short", cutPixels},
        {"image ID longer than the file", lyingId},
        {"colour map longer than the file", MakeTga(lyingMap, BgrMap(4), Seq(12))},
        {"32-bit map entries counted as 3 bytes", MakeTga(wideMap, BgrMap(4), Seq(12))},
        {"zero width", MakeTga(Spec(I3D_TGA_GREY, 0, 4, 8), {}, Seq(4))},
        {"zero height", MakeTga(Spec(I3D_TGA_GREY, 4, 0, 8), {}, Seq(4))},
        {"wider than the limit", MakeTga(Spec(I3D_TGA_GREY, 20000, 1, 8), {}, Bytes(20000, 1))},
        {"sizes far beyond the file", MakeTga(Spec(I3D_TGA_TRUE_COLOR, 65535, 65535, 32), {}, Seq(16))},
    };
    for (const Case& c : cases)
    {
        const std::string path = Path("bad.tga");
        imagetest::WriteBytes(path, c.file);
        // The rounds share one path, so a warning left from the previous round would satisfy the
        // search below.
        ClearLog();
        const int blocks = imagetest::LiveBlocks();
        EXPECT_EQ(I3dImageLoadTga(path.c_str(), nullptr), nullptr) << c.name;
        I3dBitmap bmp;
        // Junk in the struct shows that a failing reader resets it itself: pixels must become null
        // and width 0, so the caller has no stale pointer to free.
        memset(&bmp, 0x55, sizeof(bmp));
        Bytes palette(I3D_PALETTE_BYTES, 0xEE);
        EXPECT_EQ(I3dBitmapFromTga(&bmp, path.c_str(), palette.data()), -1) << c.name;
        EXPECT_EQ(bmp.pixels, nullptr) << c.name;
        EXPECT_EQ(bmp.width, 0) << c.name;
        // Several bad files hold a readable map, so the reader may not touch the caller's palette
        // until the file has been accepted.
        EXPECT_EQ(palette, Bytes(I3D_PALETTE_BYTES, 0xEE)) << c.name;
        EXPECT_EQ(imagetest::LiveBlocks(), blocks) << c.name;
        const std::string log = Log();
        const std::string line = "(WARN) TGA " + path + ": ";
        size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << c.name << ": " << log;
        // The search resumes one character after the first match to find the second reader's line.
        // If the first search failed, first + 1 wraps to 0 and this check fails as well.
        EXPECT_NE(log.find(line, first + 1), std::string::npos) << c.name << ": one line per reader";
    }
}

TEST_F(I3dTgaRead, MissingFileFails)
{
    EXPECT_EQ(I3dImageLoadTga(Path("none.tga").c_str(), nullptr), nullptr);
    I3dBitmap bmp;
    // The struct is not initialised here, so the null pointer below has to come from the reader,
    // even when the file cannot be opened.
    EXPECT_EQ(I3dBitmapFromTga(&bmp, Path("none.tga").c_str(), nullptr), -1);
    EXPECT_EQ(bmp.pixels, nullptr);
}

TEST_F(I3dTgaRead, ImagesLoadFromVirtualDrives)
{
    mkdir(Path("Maps").c_str(), 0755);
    imagetest::WriteBytes(Path("Maps/grass.tga"), MakeTga(Spec(I3D_TGA_GREY, 2, 1, 8), {}, {4, 5}));
    SlVfsDrive* drive = SlVfsMountFolder('T', (mDir + "/").c_str());
    ASSERT_NE(drive, nullptr);
    // The file was written as Maps/grass.tga: the path is resolved through drive T with
    // backslashes accepted and case ignored.
    I3dImage* img = I3dImageLoadTga("~T:\\MAPS\\Grass.tga", nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Span(img->pixels, 2), Bytes({4, 5}));
    I3dImageFree(img);
    SlVfsUnmount(drive);
    // The file is still on disk, so this failure shows that the path was found through the drive
    // alone.
    EXPECT_EQ(I3dImageLoadTga("~T:\\MAPS\\Grass.tga", nullptr), nullptr);
}

class I3dTgaWrite : public imagetest::ScratchTest
{
};

struct Saved
{
    int format;
    Bytes header;
    Bytes body; // what follows the header: palette, then rows bottom-up
};

TEST_F(I3dTgaWrite, RoundTripWithGoldenBytes)
{
    Bytes palette;
    for (int i = 0; i < I3D_PALETTE_ENTRIES; i++)
    {
        palette.push_back((uint8_t)i);
        palette.push_back((uint8_t)(i + 1));
        palette.push_back((uint8_t)(i + 2));
    }
    // The same colours in file order, since the writer has to swap red and blue. Entry 0 is 0, 1,
    // 2 in memory and 2, 1, 0 in the file; values wrap after 255.
    Bytes paletteBgr;
    for (int i = 0; i < I3D_PALETTE_ENTRIES; i++)
    {
        paletteBgr.push_back((uint8_t)(i + 2));
        paletteBgr.push_back((uint8_t)(i + 1));
        paletteBgr.push_back((uint8_t)i);
    }
    Bytes paletteBody = paletteBgr;
    // The indices follow the palette with the bottom row first.
    for (uint8_t b : Bytes({4, 5, 6, 1, 2, 3}))
        paletteBody.push_back(b);
    // Header bytes 12 to 15 hold width 3 and height 2, low byte first, then come the bits per
    // pixel and a descriptor of 8. For P8, bytes 5 and 6 give 256 map entries and byte 7 their 24
    // bits.
    const Saved cases[] = {
        {I3D_FMT_A8R8G8B8,
         {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8},
         {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {I3D_FMT_R8G8B8,
         {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 8},
         {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {I3D_FMT_P8, {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, 8}, paletteBody},
        {I3D_FMT_L8, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 8, 8}, {4, 5, 6, 1, 2, 3}},
    };
    for (const Saved& c : cases)
    {
        I3dImage* img = I3dImageCreate(3, 2, c.format);
        ASSERT_NE(img, nullptr);
        // Every row starts at the pitch: the rows hold 1, 2, 3 ... and the padding junk that must not be
        // saved.
        memset(img->pixels, 0xAB, (size_t)img->pitch * 2);
        int rowBytes = 3 * img->bytesPerPixel;
        for (int y = 0; y < 2; y++)
            for (int i = 0; i < rowBytes; i++)
                img->pixels[y * img->pitch + i] = (uint8_t)(1 + y * rowBytes + i);
        const std::string path = Path("round.tga");
        ASSERT_EQ(I3dImageSaveTga(img, path.c_str(), palette.data()), 0) << c.format;
        Bytes file = imagetest::ReadBytes(path);
        // An exact size also catches saved padding: the 24-bit rows hold 9 bytes at a pitch of 12,
        // and just 18 may reach the file after the header.
        ASSERT_EQ(file.size(), 18 + c.body.size()) << c.format;
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), c.header) << c.format;
        EXPECT_EQ(Bytes(file.begin() + 18, file.end()), c.body) << c.format;

        Bytes back(I3D_PALETTE_BYTES, 0);
        I3dImage* loaded = I3dImageLoadTga(path.c_str(), back.data());
        ASSERT_NE(loaded, nullptr) << c.format;
        EXPECT_EQ(loaded->format, c.format);
        // Compared without padding, because the source's padding holds junk and the loaded image's
        // does not.
        EXPECT_EQ(ImageRows(loaded), ImageRows(img)) << c.format;
        if (c.format == I3D_FMT_P8)
        {
            EXPECT_EQ(back, palette);
        }
        I3dImageFree(loaded);
        I3dImageFree(img);
    }
}

TEST_F(I3dTgaWrite, ViewSavesOnlyItsRectangle)
{
    I3dImage* img = I3dImageCreate(4, 3, I3D_FMT_L8);
    ASSERT_NE(img, nullptr);
    // Filling by a plain index works because 4 pixels of one byte leave no padding in a row.
    for (int i = 0; i < 12; i++)
        img->pixels[i] = (uint8_t)i;
    I3dImage* view = I3dImageCreateView(img, 1, 1, 2, 2);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(I3dImageSaveTga(view, Path("view.tga").c_str(), nullptr), 0);
    Bytes file = imagetest::ReadBytes(Path("view.tga"));
    ASSERT_EQ(file.size(), 22u);
    EXPECT_EQ(file[12], 2);
    EXPECT_EQ(file[14], 2);
    // The view covers 5, 6 and, below them, 9, 10. The writer must step by the parent's pitch of 4
    // rather than the view's width of 2, and it puts the bottom row first.
    EXPECT_EQ(Bytes(file.begin() + 18, file.end()), Bytes({9, 10, 5, 6}));
    // The view is freed first, while the image it was made from still exists.
    I3dImageFree(view);
    I3dImageFree(img);
}

TEST_F(I3dTgaWrite, RefusedSavesWriteNothing)
{
    const int unwritable[] = {I3D_FMT_X1R5G5B5, I3D_FMT_R5G6B5, I3D_FMT_A8, I3D_FMT_A1R5G5B5,
                              I3D_FMT_A4R4G4B4};
    // Opening a file for writing empties it, so an existing file keeps its contents only if the
    // format is refused before the open.
    const std::string kept = Path("kept.tga");
    imagetest::WriteBytes(kept, {'k', 'e', 'e', 'p'});
    for (int format : unwritable)
    {
        I3dImage* img = I3dImageCreate(2, 2, format);
        ASSERT_NE(img, nullptr);
        I3dImageFill(img, 0);
        EXPECT_EQ(I3dImageSaveTga(img, Path("no.tga").c_str(), nullptr), -1) << format;
        EXPECT_FALSE(imagetest::Exists(Path("no.tga"))) << format;
        EXPECT_EQ(I3dImageSaveTga(img, kept.c_str(), nullptr), -1) << format;
        EXPECT_EQ(imagetest::ReadBytes(kept), Bytes({'k', 'e', 'e', 'p'})) << format;
        I3dImageFree(img);
    }
    I3dImage* indexed = I3dImageCreate(2, 2, I3D_FMT_P8);
    I3dImageFill(indexed, 1);
    // An indexed image cannot be saved without its palette, and this too is found before a file is
    // created.
    EXPECT_EQ(I3dImageSaveTga(indexed, Path("nopal.tga").c_str(), nullptr), -1);
    EXPECT_FALSE(imagetest::Exists(Path("nopal.tga")));
    // A palette is given here, so the missing folder is what makes the save fail.
    EXPECT_EQ(I3dImageSaveTga(indexed, Path("missing/folder.tga").c_str(), imagetest::Bytes(768, 0).data()),
              -1);
    EXPECT_EQ(I3dImageSaveTga(nullptr, Path("null.tga").c_str(), nullptr), -1);
    EXPECT_FALSE(imagetest::Exists(Path("null.tga")));
    I3dImageFree(indexed);
}

TEST_F(I3dTgaWrite, WriteCutShortRemovesTheFile)
{
    // The complete file would be 18 + 32 * 32 * 4 = 4114 bytes, well over the limit of 1024 set
    // below.
    I3dImage* img = I3dImageCreate(32, 32, I3D_FMT_A8R8G8B8);
    ASSERT_NE(img, nullptr);
    I3dImageFill(img, 0x11223344u);
    ClearLog();
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered; a process may raise it again up to the unchanged hard limit.
    small.rlim_cur = 1024;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When ignored, the
    // write fails with an error the writer can handle.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = I3dImageSaveTga(img, Path("big.tga").c_str(), nullptr);
    // The limit holds for the whole process, so it and the signal handler are put back before any
    // check can fail and leave the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(imagetest::Exists(Path("big.tga")));
    EXPECT_NE(Log().find("write failed (1024 of 4114 bytes), file removed"), std::string::npos) << Log();
    // With room again the same save succeeds.
    EXPECT_EQ(I3dImageSaveTga(img, Path("big.tga").c_str(), nullptr), 0);
    EXPECT_EQ(imagetest::ReadBytes(Path("big.tga")).size(), 4114u);
    I3dImageFree(img);
}

} // namespace

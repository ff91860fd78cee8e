/*
 * Feeds byte buffers straight to the DDS and TGA readers, without a device or files on disk, and
 * checks the layouts, pixels and refusals they report. ParseDds and DecodeTga stand between the
 * tests and the readers and also require an error text with each failure. Table-driven tests
 * change a default spec one property at a time, so a failing case names the rule it broke. The
 * memory test measures the decoder's largest allocation through sanitizer hooks, which share one
 * global, or runs it in a capped child process. The last test passes an explicit size limit to the
 * readers.
 */
#include "D3d8Dds.h"
#include "D3d8FileTestSupport.h"
#include "D3d8Format.h"
#include "D3d8Tga.h"

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The sanitizer runtime's allocation hooks, present in the sanitized test build.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace
{
// Holds the size of the largest single block, not a total, since the last reset.
size_t gLargestAllocation = 0;

// Runs inside the allocator for each allocation in the process, so it must not allocate anything
// itself.
void NoteAllocation(const volatile void*, size_t size)
{
    if (size > gLargestAllocation)
        gLargestAllocation = size;
}

void NoteFree(const volatile void*) {}

// 1 when decoding the file reserves no block larger than limit bytes. With the sanitizer's hooks the
// largest block is measured; without them the decoder runs in a child whose address space is capped.
int DecodesWithin(const std::vector<uint8_t>& file, size_t limit)
{
    D3d8Image image;
    std::string error;
    // A weak function that is not linked in has a null address, so this tests whether the
    // sanitizer runtime is present.
    if (__sanitizer_install_malloc_and_free_hooks)
    {
        // The hooks stay installed for the life of the process, and the static makes later calls
        // skip the installation.
        static int installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
        (void)installed;
        // The reset comes right before the decode, so earlier allocations, such as the building of
        // the file, do not count.
        gLargestAllocation = 0;
        D3d8TgaDecode(file.data(), file.size(), &image, &error);
        return gLargestAllocation <= limit;
    }
    // Lowering the address space is confined to the child, so the tests that follow keep their
    // memory.
    pid_t child = fork();
    if (child == 0)
    {
        // The cap is 256 MiB. A 16384 x 4096 picture at 4 bytes a pixel needs 268435456 bytes,
        // exactly that much, and cannot fit beside what the process already maps.
        struct rlimit cap = {256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &cap);
        D3d8TgaDecode(file.data(), file.size(), &image, &error);
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // which would repeat test output.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a child that reached _exit(0) passes; death by a signal or another exit code means the
    // decode did not finish.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t value = 0)
{
    return std::vector<uint8_t>(n, value);
}

// Passes the reader's result through unchanged, 0 for success, and adds a check that a refusal
// comes with a message.
int ParseDds(const std::vector<uint8_t>& file, D3d8Dds* out)
{
    std::string error;
    int result = D3d8DdsParse(file.data(), file.size(), out, &error);
    if (result != 0)
    {
        EXPECT_FALSE(error.empty());
    }
    return result;
}

// The TGA counterpart of ParseDds. It gives no size limit, so the reader's default applies.
int DecodeTga(const std::vector<uint8_t>& file, D3d8Image* out)
{
    std::string error;
    int result = D3d8TgaDecode(file.data(), file.size(), out, &error);
    if (result != 0)
    {
        EXPECT_FALSE(error.empty());
    }
    return result;
}
} // namespace

TEST(D3d8DdsReader, Dxt1ChainLevelSizesUseRoundedUpBlocks)
{
    DdsSpec s;
    s.width = s.height = 256;
    s.mipCount = 9;
    s.fourCc = D3DFMT_DXT1;
    // A DXT1 block is 8 bytes for 4x4 pixels. The 256-pixel level has 64 * 64 blocks, or 32768
    // bytes, and the 2x2 and 1x1 levels still take a whole block of 8 bytes each.
    const size_t sizes[9] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    size_t total = 0;
    for (size_t n : sizes)
        total += n;
    std::vector<uint8_t> file = MakeDds(s, Bytes(total));
    D3d8Dds dds;
    ASSERT_EQ(ParseDds(file, &dds), 0);
    EXPECT_EQ(dds.format, D3DFMT_DXT1);
    ASSERT_EQ(dds.parts.size(), 9u);
    // The levels must lie back to back, starting right after the 128-byte header.
    size_t offset = 128;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(dds.parts[i].size, sizes[i]) << "level " << i;
        EXPECT_EQ(dds.parts[i].offset, offset);
        offset += sizes[i];
    }
    // The part reports the true size of 1 pixel, although its data covers a 4x4 block.
    EXPECT_EQ(dds.parts[8].width, 1);
    file.pop_back();
    EXPECT_EQ(ParseDds(file, &dds), -1) << "one byte short";
}

TEST(D3d8DdsReader, AcceptsAndRejects)
{
    struct Case
    {
        const char* name;
        DdsSpec spec;
        size_t dataBytes;
        D3DFORMAT format; // D3DFMT_UNKNOWN: rejected
    };
    // Takes the default spec, applies one change and returns it, so each table row shows just what
    // differs.
    auto spec = [](auto change)
    {
        DdsSpec s;
        change(s);
        return s;
    };
    // The default 4x4 picture needs 64 bytes, so 63 is one short. It has at most three levels, 4,
    // 2 and 1, so four are refused even with 1024 bytes. The non-square cube gets exactly the 32
    // bytes each of its 4x2 faces needs, which leaves its shape as the reason for refusal.
    const Case cases[] = {
        {"32-bit ARGB", DdsSpec(), 64, D3DFMT_A8R8G8B8},
        {"32-bit without alpha", spec([](DdsSpec& s) { s.pixelFlags = 0x40, s.a = 0; }), 64, D3DFMT_X8R8G8B8},
        {"32-bit ABGR", spec([](DdsSpec& s) { s.r = 0xFF, s.b = 0xFF0000; }), 64, kD3d8FmtA8B8G8R8},
        {"24-bit", spec([](DdsSpec& s) { s.pixelFlags = 0x40, s.bits = 24, s.a = 0; }), 48, kD3d8FmtB8G8R8},
        {"565",
         spec([](DdsSpec& s)
              { s.pixelFlags = 0x40, s.bits = 16, s.r = 0xF800, s.g = 0x7E0, s.b = 0x1F, s.a = 0; }),
         32, D3DFMT_R5G6B5},
        {"4444", spec([](DdsSpec& s) { s.bits = 16, s.r = 0xF00, s.g = 0xF0, s.b = 0xF, s.a = 0xF000; }), 32,
         D3DFMT_A4R4G4B4},
        {"L8", spec([](DdsSpec& s) { s.pixelFlags = 0x20000, s.bits = 8, s.r = 0xFF, s.g = s.b = s.a = 0; }),
         16, D3DFMT_L8},
        {"A8", spec([](DdsSpec& s) { s.pixelFlags = 0x2, s.bits = 8, s.r = s.g = s.b = 0, s.a = 0xFF; }), 16,
         D3DFMT_A8},
        {"DXT5", spec([](DdsSpec& s) { s.fourCc = D3DFMT_DXT5; }), 16, D3DFMT_DXT5},
        {"mip count 0 is one level", spec([](DdsSpec& s) { s.mipCount = 0; }), 64, D3DFMT_A8R8G8B8},
        {"odd masks", spec([](DdsSpec& s) { s.r = 0xFF00; }), 64, D3DFMT_UNKNOWN},
        {"unknown FourCC", spec([](DdsSpec& s) { s.fourCc = MAKEFOURCC('A', 'T', 'I', '2'); }), 64,
         D3DFMT_UNKNOWN},
        {"bad magic", spec([](DdsSpec& s) { s.magic = "DDS!"; }), 64, D3DFMT_UNKNOWN},
        {"bad header size", spec([](DdsSpec& s) { s.headerSize = 100; }), 64, D3DFMT_UNKNOWN},
        {"width 0", spec([](DdsSpec& s) { s.width = 0; }), 64, D3DFMT_UNKNOWN},
        {"huge", spec([](DdsSpec& s) { s.width = s.height = 100000; }), 64, D3DFMT_UNKNOWN},
        {"too many levels", spec([](DdsSpec& s) { s.mipCount = 4; }), 1024, D3DFMT_UNKNOWN},
        {"truncated", DdsSpec(), 63, D3DFMT_UNKNOWN},
        {"volume", spec([](DdsSpec& s) { s.caps2 = 0x200000; }), 64, D3DFMT_UNKNOWN},
        {"cube without all faces", spec([](DdsSpec& s) { s.caps2 = 0x200 | 0x400; }), 64 * 6, D3DFMT_UNKNOWN},
        {"cube not square", spec([](DdsSpec& s) { s.caps2 = 0xFE00, s.height = 2; }), 32 * 6, D3DFMT_UNKNOWN},
        {"cube missing a face's data", spec([](DdsSpec& s) { s.caps2 = 0xFE00; }), 64 * 5, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases)
    {
        D3d8Dds dds;
        int result = ParseDds(MakeDds(c.spec, Bytes(c.dataBytes)), &dds);
        // D3DFMT_UNKNOWN in the table stands for an expected -1, and the format is compared after
        // a successful parse alone.
        EXPECT_EQ(result, c.format == D3DFMT_UNKNOWN ? -1 : 0) << c.name;
        if (result == 0)
        {
            EXPECT_EQ(dds.format, c.format) << c.name;
        }
    }
    D3d8Dds dds;
    EXPECT_EQ(ParseDds(Bytes(100), &dds), -1) << "shorter than the header";
}

TEST(D3d8DdsReader, CubeMapsListSixFacesWithTheirLevels)
{
    DdsSpec s;
    s.caps2 = 0xFE00;
    s.mipCount = 3;
    std::vector<uint8_t> data;
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
        {
            // The three levels take 64, 16 and 4 bytes, so a face is 84 bytes.
            size_t n = (size_t)(4 >> level) * (4 >> level) * 4;
            // The fill byte encodes its place: face 4, level 1 is filled with 4 * 16 + 1 = 65.
            std::vector<uint8_t> part(n, (uint8_t)(face * 16 + level));
            data.insert(data.end(), part.begin(), part.end());
        }
    std::vector<uint8_t> file = MakeDds(s, data);
    D3d8Dds dds;
    ASSERT_EQ(ParseDds(file, &dds), 0);
    EXPECT_EQ(dds.faces, 6);
    ASSERT_EQ(dds.parts.size(), 18u);
    // Parts run through all levels of a face before the next face, so face 4, level 1 is part 13.
    const D3d8DdsPart& p = dds.parts[4 * 3 + 1];
    EXPECT_EQ(p.face, 4);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.width, 2);
    D3d8Image image;
    // Takes the start of the whole file and not of its data, because part offsets include the
    // header. A 2x2 level at 4 bytes a pixel gives the 16 bytes checked below.
    D3d8DdsPartImage(file.data(), dds, p, &image);
    ASSERT_EQ(image.pixels.size(), 16u);
    EXPECT_EQ(image.pixels[0], 4 * 16 + 1);
}

TEST(D3d8TgaReader, TrueColourRowsComeOutTopDown)
{
    TgaSpec s;
    s.width = 3;
    s.height = 2;
    // Bottom-up file: the first row in the file is the bottom row of the picture.
    std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    D3d8Image image;
    ASSERT_EQ(DecodeTga(MakeTga(s, body), &image), 0);
    EXPECT_EQ(image.format, kD3d8FmtB8G8R8);
    // A row is 9 bytes, and the file's second row, 10 to 18, has to come first.
    std::vector<uint8_t> expected = {10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(image.pixels, expected);

    s.descriptor = 0x20; // top-left origin
    ASSERT_EQ(DecodeTga(MakeTga(s, body), &image), 0);
    EXPECT_EQ(image.pixels, body);

    s.descriptor = 0x30; // and right to left
    ASSERT_EQ(DecodeTga(MakeTga(s, body), &image), 0);
    // Pixels change places within a row but keep their byte order: 1 2 3, 4 5 6, 7 8 9 becomes 7 8
    // 9, 4 5 6, 1 2 3.
    std::vector<uint8_t> mirrored = {7, 8, 9, 4, 5, 6, 1, 2, 3, 16, 17, 18, 13, 14, 15, 10, 11, 12};
    EXPECT_EQ(image.pixels, mirrored);
}

TEST(D3d8TgaReader, FormatsByTypeAndDepth)
{
    struct Case
    {
        const char* name;
        TgaSpec spec;
        std::vector<uint8_t> body;
        D3DFORMAT format;
        std::vector<uint8_t> pixels;
    };
    auto spec = [](auto change)
    {
        TgaSpec s;
        change(s);
        return s;
    };
    std::vector<uint8_t> map256(256 * 3, 0);
    map256[5 * 3 + 0] = 0x30, map256[5 * 3 + 1] = 0x20, map256[5 * 3 + 2] = 0x10; // entry 5: B, G, R
    // The map comes before the pixels in the file, so this last byte is the single pixel, an index
    // to entry 5. It must come out as 30 20 10 with an added alpha of FF.
    map256.push_back(5);
    // In the run-length case, 0x81 has its high bit set and repeats one pixel twice, and 0x00
    // introduces one literal pixel, which fills the width of 3. The 128-entry map is all sevens
    // including the index, so entry 7 gives 7, 7, 7.
    const Case cases[] = {
        {"32-bit",
         spec([](TgaSpec& s) { s.depth = 32, s.descriptor = 8; }),
         {1, 2, 3, 4},
         D3DFMT_A8R8G8B8,
         {1, 2, 3, 4}},
        {"16-bit", spec([](TgaSpec& s) { s.depth = 16; }), {0xFF, 0x7F}, D3DFMT_X1R5G5B5, {0xFF, 0x7F}},
        {"16-bit with an alpha bit",
         spec([](TgaSpec& s) { s.depth = 16, s.descriptor = 1; }),
         {0x00, 0x80},
         D3DFMT_A1R5G5B5,
         {0x00, 0x80}},
        {"grey", spec([](TgaSpec& s) { s.imageType = 3, s.depth = 8; }), {0x42}, D3DFMT_L8, {0x42}},
        {"colour-mapped keeps red and blue apart",
         spec([](TgaSpec& s)
              { s.imageType = 1, s.mapType = 1, s.mapLength = 256, s.mapBits = 24, s.depth = 8; }),
         map256,
         D3DFMT_X8R8G8B8,
         {0x30, 0x20, 0x10, 0xFF}},
        {"colour map of 128 entries",
         spec([](TgaSpec& s)
              { s.imageType = 1, s.mapType = 1, s.mapLength = 128, s.mapBits = 24, s.depth = 8; }),
         std::vector<uint8_t>(128 * 3 + 1, 7),
         D3DFMT_X8R8G8B8,
         {7, 7, 7, 0xFF}},
        {"run-length 24-bit",
         spec([](TgaSpec& s) { s.imageType = 10, s.width = 3; }),
         {0x81, 1, 2, 3, 0x00, 4, 5, 6},
         kD3d8FmtB8G8R8,
         {1, 2, 3, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        D3d8Image image;
        ASSERT_EQ(DecodeTga(MakeTga(c.spec, c.body), &image), 0) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name;
        EXPECT_EQ(image.pixels, c.pixels) << c.name;
    }
}

TEST(D3d8TgaReader, RejectsBadFiles)
{
    struct Case
    {
        const char* name;
        TgaSpec spec;
        std::vector<uint8_t> body;
    };
    auto spec = [](auto change)
    {
        TgaSpec s;
        change(s);
        return s;
    };
    // A map of two 3-byte entries takes 6 bytes, and the pixel's index follows it.
    auto mapped = [](TgaSpec& s)
    { s.imageType = 1, s.mapType = 1, s.mapLength = 2, s.mapBits = 24, s.depth = 8; };
    // With the two-entry map, 3 bytes end inside the map, and index 2 is one past the last entry.
    // The run 0x81 writes two pixels into a picture of one, while the literal packet 0x01 promises
    // two pixels and brings one.
    const Case cases[] = {
        {"truncated pixels", spec([](TgaSpec& s) { s.width = 2; }), {1, 2, 3, 4, 5}},
        {"no image type", spec([](TgaSpec& s) { s.imageType = 0; }), {1, 2, 3}},
        {"compressed colour type 32", spec([](TgaSpec& s) { s.imageType = 32; }), {1, 2, 3}},
        {"width 0", spec([](TgaSpec& s) { s.width = 0; }), {}},
        {"15-bit grey", spec([](TgaSpec& s) { s.imageType = 3, s.depth = 15; }), {1, 2}},
        {"colour map past the end", spec(mapped), {1, 2, 3}},
        {"colour index outside the map", spec(mapped), {1, 2, 3, 4, 5, 6, 2}},
        {"mapped without a map", spec([](TgaSpec& s) { s.imageType = 1, s.depth = 8; }), {0}},
        {"run past the image", spec([](TgaSpec& s) { s.imageType = 10; }), {0x81, 1, 2, 3}},
        {"run-length data truncated",
         spec([](TgaSpec& s) { s.imageType = 10, s.width = 2; }),
         {0x01, 1, 2, 3}},
        {"id field past the end", spec([](TgaSpec& s) { s.idLength = 200; }), {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        D3d8Image image;
        EXPECT_EQ(DecodeTga(MakeTga(c.spec, c.body), &image), -1) << c.name;
    }
    D3d8Image image;
    // The header has 18 bytes, so 17 is the longest file that cannot hold it.
    EXPECT_EQ(DecodeTga(std::vector<uint8_t>(17, 0), &image), -1) << "shorter than the header";
}

TEST(D3d8TgaReader, AHeaderClaimingAHugePictureReservesNothing)
{
    // 16384 x 4096 at 32 bits would be 256 MB; the file is the bare 18-byte header.
    struct Case
    {
        const char* name;
        int imageType;
    };
    // Both kinds are tried because the length of run-length data does not follow from the
    // picture's size, as it does for uncompressed pixels.
    const Case cases[] = {{"uncompressed", 2}, {"run-length", 10}};
    for (const Case& c : cases)
    {
        TgaSpec s;
        s.imageType = c.imageType;
        s.width = 16384;
        s.height = 4096;
        s.depth = 32;
        std::vector<uint8_t> header = MakeTga(s, {});
        // Confirms that no pixel byte follows the header, so the claimed size has nothing behind
        // it.
        ASSERT_EQ(header.size(), 18u);
        D3d8Image image;
        EXPECT_EQ(DecodeTga(header, &image), -1) << c.name;
        // Decodes the header a second time, now allowing no block above 1 MiB.
        EXPECT_TRUE(DecodesWithin(header, 1u << 20)) << c.name;
    }
}

// A small file that unpacks into a picture wider than the device's largest texture is refused from its
// header, whatever its kind, before anything is decoded; one that fits is read.
TEST(D3d8Readers, ImagesLargerThanTheLargestTextureAreRefusedFromTheirHeader)
{
    std::vector<uint8_t> png;
    // Holds the whole 8192 x 8 grey picture, one byte a pixel. A single repeated value packs into
    // a small PNG.
    std::vector<uint8_t> row(8192 * 8, 0x40);
    // The callback has to be a plain function pointer and cannot capture, so the vector reaches it
    // through the context pointer.
    ASSERT_NE(stbi_write_png_to_func(
                  [](void* out, void* data, int size)
                  {
                      auto* bytes = static_cast<std::vector<uint8_t>*>(out);
                      bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                                    static_cast<uint8_t*>(data) + size);
                  },
                  &png, 8192, 8, 1, row.data(), 8192),
              0);
    // This picture is tall where the other two are wide, so the height is tested against the limit
    // too.
    TgaSpec tgaSpec;
    tgaSpec.width = 8;
    tgaSpec.height = 8192;
    tgaSpec.depth = 32;
    // The pixel data is complete, so the size limit is the one reason for refusal and the larger
    // limit lets the file decode.
    std::vector<uint8_t> tga = MakeTga(tgaSpec, Bytes(8 * 8192 * 4));
    DdsSpec ddsSpec;
    ddsSpec.width = 8192;
    ddsSpec.height = 4;
    std::vector<uint8_t> dds = MakeDds(ddsSpec, Bytes(8192 * 4 * 4));
    // With 8192 the long side equals the limit exactly, which must still be accepted.
    for (int maxSide : {4096, 8192})
    {
        SCOPED_TRACE(maxSide);
        int fits = maxSide == 8192;
        D3d8Image image;
        D3d8Dds parsed;
        std::string pngError, tgaError, ddsError;
        EXPECT_EQ(D3d8ImageDecodeFile(png.data(), png.size(), &image, &pngError, maxSide), fits ? 0 : -1);
        EXPECT_EQ(D3d8TgaDecode(tga.data(), tga.size(), &image, &tgaError, maxSide), fits ? 0 : -1);
        EXPECT_EQ(D3d8DdsParse(dds.data(), dds.size(), &parsed, &ddsError, maxSide), fits ? 0 : -1);
        if (!fits)
        {
            // The texts are compared whole, so rewording a reader's message means changing it here
            // as well. The PNG text names the picture's size and the limit in force.
            EXPECT_EQ(pngError, "8192 x 8 is larger than the largest texture (4096)");
            EXPECT_EQ(tgaError, "TGA image larger than the largest texture");
            EXPECT_EQ(ddsError, "DDS image larger than the largest texture");
        }
    }
}

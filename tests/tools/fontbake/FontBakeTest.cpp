// The baking tool against the text font's reader: DejaVu Sans baked at 12 pixels, parsed, loaded, measured
// and drawn, every drawn pixel compared with the baked texture.
#include "FontBake.h"
#include "FontTestSupport.h"
#include "SlMem.h"
#include "TestRequire.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using fonttest::Bytes;
using fonttest::kScreenH;
using fonttest::kScreenW;

namespace
{

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives empty Bytes, which ReadTga turns into a texture of width 0.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A 32-bit bottom-up TGA as ARGB, top row first.
struct Texture
{
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[(size_t)y * width + x]; }
};

Texture ReadTga(const Bytes& b)
{
    Texture t;
    // The TGA header is 18 bytes long; type 2 is uncompressed true colour. A file of another kind
    // gives a texture of width 0, which Bake asserts against.
    if (b.size() < 18 || b[2] != 2 || b[16] != 32)
        return t;
    t.width = b[12] | b[13] << 8;
    t.height = b[14] | b[15] << 8;
    // The size has to match exactly, so a file with an id field, a colour map or a footer is
    // refused too.
    if (b.size() != 18 + (size_t)t.width * t.height * 4)
        return Texture();
    t.argb.resize((size_t)t.width * t.height);
    for (int y = 0; y < t.height; y++)
        for (int x = 0; x < t.width; x++)
        {
            // Turns the row order round: in a texture 4 rows high, y 0 is read from the file's row
            // 3. Each texel is stored as blue, green, red, alpha.
            const uint8_t* p = &b[18 + ((size_t)(t.height - 1 - y) * t.width + x) * 4];
            t.argb[(size_t)y * t.width + x] = (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
        }
    return t;
}

// The glyph images of a parsed font inside its texture.
struct GlyphBox
{
    int x, y, w, h;
};

GlyphBox BoxOf(const TextGlyph& g, const Texture& t)
{
    // The glyph holds its edges as fractions of the texture. Rounding recovers the whole texel
    // where truncation could land one short, for example when 37 comes back as 36.9999.
    return {(int)lroundf(g.uLeft * t.width), (int)lroundf(g.vTop * t.height),
            (int)lroundf((g.uRight - g.uLeft) * t.width), (int)lroundf((g.vBottom - g.vTop) * t.height)};
}

const TextGlyph& GlyphOf(const TextFontImage& f, unsigned code)
{
    // The reference points into the font's glyph array, so it must not be used after that array is
    // freed. A code without a glyph of its own gives glyph 0.
    return f.glyphs[TextFontMapLookup(f.map, f.lastCode, f.glyphCount, code)];
}

} // namespace

class FontBakeTest : public fonttest::FontTest
{
  protected:
    int NeedsDevice() const override { return 0; }

    void SetUp() override
    {
        FontTest::SetUp();
        TB_REQUIRE(FileExists(DEJAVU), "DejaVu Sans is not installed");
    }

    // Bakes at 12 pixels into "<dir>/Dejavu12"; the parsed metrics and the texture.
    void Bake(FontBakeOptions options = FontBakeOptions())
    {
        // The caller's font path is replaced, but its pixel size is kept, so the default options
        // have to stand for 12 pixels.
        options.fontPath = DEJAVU;
        std::string error;
        ASSERT_EQ(FontBake(options, Path("Dejavu12"), &error), 0) << error;
        mAbc = ReadAll(Path("Dejavu12.abc"));
        ASSERT_EQ(TextFontParse(mAbc.data(), mAbc.size(), "Dejavu12.abc", &mFont), 0) << Log();
        mTexture = ReadTga(ReadAll(Path("Dejavu12.tga")));
        ASSERT_GT(mTexture.width, 0);
    }

    void TearDown() override
    {
        // Bake leaves the glyph array to the fixture, so it is released here, after the test body
        // has finished with its references.
        SlFree(mFont.glyphs);
        FontTest::TearDown();
    }

    // The colour of the glyph's opaque texels that stands out: 'R', 'G', 'B', 'Y' (red and green) or '?'.
    char ColourOf(unsigned code) const
    {
        GlyphBox box = BoxOf(GlyphOf(mFont, code), mTexture);
        long sum[3] = {};
        // Only fully opaque texels are summed, which keeps blended edges out of the result. The
        // shift picks red, green and blue for c 0, 1 and 2.
        for (int y = box.y; y < box.y + box.h; y++)
            for (int x = box.x; x < box.x + box.w; x++)
                if (mTexture.At(x, y) >> 24 == 0xFF)
                    for (int c = 0; c < 3; c++)
                        sum[c] += mTexture.At(x, y) >> (16 - 8 * c) & 0xFF;
        long r = sum[0], g = sum[1], b = sum[2];
        // Yellow has to be tested first, because one of red and green usually leads a little. Sums
        // of 200, 180 and 40 pass here, while the next test would call them red. Equal sums, as
        // white gives, end at '?'.
        if (r > 2 * b && g > 2 * b && r > g / 2 && g > r / 2)
            return 'Y';
        if (r > g && r > b)
            return 'R';
        if (g > r && g > b)
            return 'G';
        if (b > r && b > g)
            return 'B';
        return '?';
    }

    Bytes mAbc;
    TextFontImage mFont = {};
    Texture mTexture;
};

TEST_F(FontBakeTest, WritesAFontTheReaderAccepts)
{
    Bake();
    EXPECT_EQ(mFont.header3, 12u) << "the pixel size";
    EXPECT_GT(mFont.header2, 8u) << "the baseline lies below most of the cell";
    EXPECT_LT((float)mFont.header2, mFont.cellHeight);
    EXPECT_GE(mFont.cellHeight, 12.0f);
    EXPECT_LE(mFont.cellHeight, 18.0f);
    EXPECT_GE(mFont.lineAdvance, 12.0f);
    EXPECT_EQ(mFont.lastCode, 0x2122) << "the trade mark sign is the highest code";
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 384 & 383 is
    // 256.
    EXPECT_EQ(mTexture.width & (mTexture.width - 1), 0);
    EXPECT_EQ(mTexture.height & (mTexture.height - 1), 0);
    EXPECT_LE(mTexture.height, mTexture.width);
    for (unsigned code : {u'A', u'g', u'.', u'\xE9', u'\xFF', u'\x2026', u'\x20AC'})
    {
        SCOPED_TRACE(code);
        int index = TextFontMapLookup(mFont.map, mFont.lastCode, mFont.glyphCount, code);
        EXPECT_GT(index, 1);
        EXPECT_GT(mFont.glyphs[index].width, 0);
        // The sum of lead and rest is how far the pen moves on, as the drawing test below also
        // counts it.
        EXPECT_GT(mFont.glyphs[index].lead + mFont.glyphs[index].rest, 0);
    }
    const TextGlyph& space = GlyphOf(mFont, u' ');
    // A blank has no image but still moves the pen.
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.lead + space.rest, 0);
    const TextGlyph& newline = GlyphOf(mFont, u'\n');
    EXPECT_EQ(newline.lead + newline.rest, 0) << "a newline adds nothing to the next line's width";
    // This code lies above lastCode, so the lookup has to fall back to the missing glyph.
    EXPECT_EQ(TextFontMapLookup(mFont.map, mFont.lastCode, mFont.glyphCount, 0x4E2D), 0);
    EXPECT_GT(mFont.glyphs[0].width, 0) << "glyph 0 is the missing-glyph box";
    for (int i = 0; i < mFont.glyphCount; i++)
    {
        GlyphBox box = BoxOf(mFont.glyphs[i], mTexture);
        ASSERT_GE(box.x, 0);
        ASSERT_GE(box.y, 0);
        ASSERT_LE(box.x + box.w, mTexture.width);
        ASSERT_LE(box.y + box.h, mTexture.height);
        // A glyph either has no image or has one as tall as the whole cell, so glyphs can be drawn
        // from a common top edge without an offset of their own.
        EXPECT_TRUE(box.w == 0 || box.h == (int)mFont.cellHeight) << "glyph " << i;
    }
}

TEST_F(FontBakeTest, PadSymbolsAreDiscsInTheButtonsColours)
{
    Bake();
    const char colours[] = {'G', 'R', 'B', 'Y'};
    int seen[4] = {};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        // The four symbols have consecutive codes from kTextPadA, in the order of the colours
        // above.
        unsigned code = kTextPadA + (unsigned)i;
        seen[i] = TextFontMapLookup(mFont.map, mFont.lastCode, mFont.glyphCount, code);
        EXPECT_GT(seen[i], 1);
        EXPECT_EQ(ColourOf(code), colours[i]);
        const TextGlyph& g = GlyphOf(mFont, code);
        GlyphBox box = BoxOf(g, mTexture);
        EXPECT_GE(box.w, 5);
        // A disc: its corners clear, its centre solid.
        EXPECT_EQ(mTexture.At(box.x, box.y) >> 24, 0u);
        EXPECT_EQ(mTexture.At(box.x + box.w - 1, box.y) >> 24, 0u);
        // The sample is taken in the middle column but above the middle row: for a box 9 texels
        // wide it is column 4, row 2.
        EXPECT_EQ(mTexture.At(box.x + box.w / 2, box.y + box.w / 2 - box.w / 4) >> 24, 0xFFu);
    }
    EXPECT_TRUE(seen[0] != seen[1] && seen[1] != seen[2] && seen[2] != seen[3]);
}

TEST_F(FontBakeTest, OutlineDarkensTheBorderAndWidensTheGlyph)
{
    Bake();
    // Copied as a number because the glyph it comes from is freed before the second bake.
    int plainWidth = GlyphOf(mFont, u'I').width;
    float plainCell = mFont.cellHeight;
    // The second Bake parses into the same mFont, so the first glyph array is released and the
    // struct cleared beforehand; otherwise the array would leak.
    SlFree(mFont.glyphs);
    mFont = {};
    FontBakeOptions options;
    options.outline = 1;
    Bake(options);
    const TextGlyph& g = GlyphOf(mFont, u'I');
    // An outline of 1 adds one texel on each side, hence 2 in width and 2 in the height of the
    // cell.
    EXPECT_EQ(g.width, plainWidth + 2);
    EXPECT_FLOAT_EQ(mFont.cellHeight, plainCell + 2);
    GlyphBox box = BoxOf(g, mTexture);
    int dark = 0, white = 0;
    for (int y = box.y; y < box.y + box.h; y++)
        for (int x = box.x; x < box.x + box.w; x++)
        {
            uint32_t t = mTexture.At(x, y);
            // The blue channel stands for the brightness, since fill and outline are both expected
            // to be grey tones. The counts below take only texels that are more than half opaque,
            // so faint edges do not pass for outline.
            int grey = (int)(t & 0xFF);
            dark += t >> 24 > 0x80 && grey < 0x40;
            white += t >> 24 > 0x80 && grey > 0xC0;
        }
    EXPECT_GT(dark, 0);
    EXPECT_GT(white, 0);
}

TEST_F(FontBakeTest, DdsTextureInPlaceOfTheTga)
{
    FontBakeOptions options;
    options.fontPath = DEJAVU;
    options.dds = 1;
    std::string error;
    ASSERT_EQ(FontBake(options, Path("Dds12"), &error), 0) << error;
    EXPECT_FALSE(FileExists(Path("Dds12.tga")));
    Bytes dds = ReadAll(Path("Dds12.dds"));
    // A DDS file starts with the 4-byte mark and a 124-byte header; the texels follow from byte
    // 128.
    ASSERT_GT(dds.size(), 128u);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    uint32_t height = dds[12] | dds[13] << 8, width = dds[16] | dds[17] << 8;
    // The exact size means one image at 4 bytes a texel, with no smaller mip levels behind it.
    EXPECT_EQ(dds.size(), 128 + (size_t)width * height * 4);
}

TEST_F(FontBakeTest, RefusesBadRequests)
{
    struct Case
    {
        const char* font;
        int pixels, outline, textureWidth;
        const char* error;
    };
    // Each row breaks one rule, so the expected part of the message shows which check refused it.
    // A width of 100 is no power of two; 8 is one but too narrow for the glyphs. The null font
    // stands for the junk file written below, which exists but holds no font.
    const Case cases[] = {
        {DEJAVU, 3, 0, 0, "pixel size"},
        {DEJAVU, 257, 0, 0, "pixel size"},
        {DEJAVU, 12, 5, 0, "outline"},
        {DEJAVU, 12, -1, 0, "outline"},
        {DEJAVU, 12, 0, 100, "power of two"},
        {DEJAVU, 12, 0, 8, "do not fit"},
        {"/nonexistent/font.ttf", 12, 0, 0, "not a font file"},
        {nullptr, 12, 0, 0, "not a font file"},
    };
    fonttest::WriteBytes(Path("junk.ttf"), Bytes(100, 'x'));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        FontBakeOptions options;
        options.fontPath = c.font ? c.font : Path("junk.ttf");
        options.pixelSize = c.pixels;
        options.outline = c.outline;
        options.textureWidth = c.textureWidth;
        std::string error;
        EXPECT_EQ(FontBake(options, Path("Bad"), &error), -1);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(FileExists(Path("Bad.abc")));
    }
}

class FontBakeDrawTest : public FontBakeTest
{
  protected:
    int NeedsDevice() const override { return 1; }
};

// Loaded through the text font and drawn white on black, every pixel of the frame is the baked texels
// blended in place, and the measured width is where the pen stops.
TEST_F(FontBakeDrawTest, RoundTripMeasuresAndDrawsOnExactPixels)
{
    Bake();
    TextFont font;
    ASSERT_EQ(font.Load(Path("Dejavu12").c_str()), 0) << Log();
    // A hex escape runs on as long as hex digits follow, so a letter from a to f directly after
    // one of these would become part of the code.
    const char16_t* text = u"Hello \x10\xE9!";
    float width = 0.0f, height = 0.0f;
    ASSERT_EQ(font.MeasureText(text, &width, &height, 0), 0);
    EXPECT_GT(width, 30.0f);
    EXPECT_LT(width, 70.0f);
    EXPECT_FLOAT_EQ(height, mFont.cellHeight);
    float hello = font.GetTextWidth(u"Hello");
    EXPECT_GT(hello, 20.0f);
    EXPECT_LT(hello, 45.0f);

    BeginFrame();
    font.DrawText(10.0f, 20.0f, text);
    EndFrame();
    EXPECT_FLOAT_EQ(font.penX, 10.0f + width);

    // Three floats a pixel on a black ground. The blending stays unrounded until the comparison,
    // so that rounding errors do not add up where glyph boxes overlap.
    std::vector<float> expected((size_t)kScreenW * kScreenH * 3, 0.0f);
    // The pen starts at the x given to DrawText, and the 20 added to each row below is its y;
    // these have to change together.
    int pen = 10;
    for (const char16_t* c = text; *c; c++)
    {
        const TextGlyph& g = GlyphOf(mFont, *c);
        GlyphBox box = BoxOf(g, mTexture);
        for (int y = 0; y < box.h; y++)
            for (int x = 0; x < box.w; x++)
            {
                uint32_t t = mTexture.At(box.x + x, box.y + y);
                float a = (float)(t >> 24) / 255.0f;
                // The image starts lead texels right of the pen: with the pen at 10, a lead of 1
                // and a rest of 6, the first column is 11 and the next pen position 17.
                float* dst = &expected[((size_t)(20 + y) * kScreenW + pen + g.lead + x) * 3];
                for (int ch = 0; ch < 3; ch++)
                    dst[ch] = (float)(t >> (16 - 8 * ch) & 0xFF) * a + dst[ch] * (1.0f - a);
            }
        pen += g.lead + g.rest;
    }
    int wrong = 0, lit = 0;
    for (int y = 0; y < kScreenH; y++)
        for (int x = 0; x < kScreenW; x++)
        {
            uint32_t p = Pixel(x, y);
            lit += p != 0;
            for (int ch = 0; ch < 3; ch++)
            {
                int got = (int)(p >> (16 - 8 * ch) & 0xFF);
                int want = (int)lroundf(expected[((size_t)y * kScreenW + x) * 3 + ch]);
                // A difference of up to 2 in a channel is allowed for rounding in the device's own
                // blending.
                wrong += abs(got - want) > 2;
            }
        }
    EXPECT_EQ(wrong, 0);
    // Guards against a pass in which both the expected picture and the frame are black.
    EXPECT_GT(lit, 60);
}

// Loading ".abc" files: the header values, the shared texture, and files that must be refused cleanly.
#include "FontTestSupport.h"
#include "SlMem.h"

#include <cmath>
#include <sys/stat.h>

using fonttest::Bytes;
using fonttest::FontSpec;
using fonttest::FontTest;
using fonttest::MakeAbc;
using fonttest::SyntheticSpec;

namespace
{

// Drops bytes from the end; drop must not exceed the file's size, or the subtraction wraps round.
Bytes Truncated(const FontSpec& s, size_t drop)
{
    Bytes b = MakeAbc(s);
    b.resize(b.size() - drop);
    return b;
}

// Keeps the first bytes; a keep beyond the file's size would pad it with zeros instead.
Bytes Prefix(const FontSpec& s, size_t keep)
{
    Bytes b = MakeAbc(s);
    b.resize(keep);
    return b;
}

// Changes the count written to the file but leaves the synthetic font's six glyph records as they
// are, so the two can disagree.
Bytes WithGlyphCount(int32_t count)
{
    FontSpec s = SyntheticSpec();
    s.glyphCount = count;
    return MakeAbc(s);
}

Bytes WithVersion(int32_t version)
{
    FontSpec s = SyntheticSpec();
    s.version = version;
    return MakeAbc(s);
}

// A map claiming the highest code 0xFFFF in a file that ends after a few entries.
Bytes HugeMap()
{
    Bytes b = MakeAbc(SyntheticSpec());
    // The last two of the 22 header bytes hold the highest code. With both at 0xFF the map would
    // need 65536 entries of two bytes each.
    b[20] = 0xFF;
    b[21] = 0xFF;
    return b;
}

Bytes WithCell(float cell)
{
    FontSpec s = SyntheticSpec();
    s.cellHeight = cell;
    return MakeAbc(s);
}

Bytes WithBadUv()
{
    FontSpec s = SyntheticSpec();
    // NaN compares false with everything, so a range check that looks for values too low or too
    // high would let it through.
    s.glyphs[2].uRight = NAN;
    return MakeAbc(s);
}

} // namespace

class TextFontFileTest : public FontTest
{
  protected:
    // The loads in this fixture fail before a texture is asked for, so no device is needed. Tests
    // that reach the texture use FontTest directly.
    int NeedsDevice() const override { return 0; }
};

TEST_F(TextFontFileTest, BadFilesAreRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    const FontSpec good = SyntheticSpec();
    // The cuts fall just inside a field: 21 of 22 header bytes, then header, map at two bytes a
    // code and 3 of the 4 count bytes. A count of 7 is plausible but one more than the records
    // present, so the file's size refutes it. 0x7FFFFFFF is refused as a number in itself;
    // multiplied by a record size it would overflow 32 bits.
    const Case cases[] = {
        {"empty", {}, "could not read"},
        {"header cut", Prefix(good, 21), "shorter than its header"},
        {"version 4", WithVersion(4), "version 4"},
        {"map past the end", HugeMap(), "character map runs past the end"},
        {"count cut", Prefix(good, 22 + 2 * good.map.size() + 3), "character map runs past the end"},
        {"no glyphs", WithGlyphCount(0), "bad glyph count"},
        {"negative count", WithGlyphCount(-5), "bad glyph count"},
        {"count past the end", WithGlyphCount(7), "glyph records run past the end"},
        {"huge count", WithGlyphCount(0x7FFFFFFF), "bad glyph count"},
        {"last record cut", Truncated(good, 1), "glyph records run past the end"},
        {"zero cell", WithCell(0.0f), "bad cell height"},
        {"infinite cell", WithCell(INFINITY), "bad cell height"},
        {"bad uv", WithBadUv(), "bad texture coordinates"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fonttest::WriteBytes(Path("Bad.abc"), c.bytes);
        // Taken before the font exists and compared after the inner scope has destroyed it, so the
        // check covers Load's failure path and the destructor together.
        int blocks = SlMemAllocCount() + SlMemReleaseCount();
        {
            TextFont font;
            // Load is given the name without its extension and adds ".abc" itself.
            EXPECT_EQ(font.Load(Path("Bad").c_str()), -1);
            EXPECT_EQ(font.IsLoaded(), 0);
            EXPECT_EQ(font.file, nullptr);
            EXPECT_EQ(font.texture, I3D_TEX_NONE);
            EXPECT_NE(TextFont::GetCurrent(), &font);
            // Drawing with a font that failed to load must return without queuing a quad.
            font.DrawText(0.0f, 0.0f, u"AB");
            EXPECT_EQ(font.quadCount, 0);
        }
        EXPECT_EQ(SlMemAllocCount() + SlMemReleaseCount(), blocks) << "every block freed";
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

TEST_F(TextFontFileTest, MissingFileAndOverlongNameFail)
{
    TextFont font;
    EXPECT_EQ(font.Load(Path("Nowhere").c_str()), -1);
    EXPECT_NE(Log().find("could not read"), std::string::npos);
    // A name too long to use is a failure with its own log line, separate from a file that cannot
    // be read.
    EXPECT_EQ(font.Load(std::string(400, 'a').c_str()), -1);
    EXPECT_NE(Log().find("no usable font name"), std::string::npos);
    EXPECT_EQ(font.Load(nullptr), -1);
}

TEST_F(TextFontFileTest, ParserReadsEveryFieldAndMapsStrayEntriesToGlyphZero)
{
    FontSpec s = SyntheticSpec();
    s.map[u'B'] = 200; // beyond the glyph count
    Bytes b = MakeAbc(s);
    TextFontImage image;
    ASSERT_EQ(TextFontParse(b.data(), b.size(), "synthetic", &image), 0);
    EXPECT_FLOAT_EQ(image.cellHeight, 8.0f);
    EXPECT_EQ(image.header2, 7u);
    EXPECT_EQ(image.header3, 12u);
    EXPECT_FLOAT_EQ(image.lineAdvance, 10.0f);
    EXPECT_EQ(image.lastCode, u'I');
    ASSERT_EQ(image.glyphCount, fonttest::kGlyphCount);
    EXPECT_EQ(image.glyphs[1].lead, 1);
    EXPECT_EQ(image.glyphs[1].width, 4);
    // Lead 1 and rest 5 add up to the 6 pixels by which 'A' moves the pen; width is the 4 pixels
    // that are drawn.
    EXPECT_EQ(image.glyphs[1].rest, 5);
    EXPECT_FLOAT_EQ(image.glyphs[1].uRight, 12.0f / 64.0f);
    EXPECT_EQ(TextFontMapLookup(image.map, image.lastCode, image.glyphCount, u'A'), 1);
    // An entry past the glyph count and codes above the last code both end at glyph 0, so a lookup
    // result can index the glyph array without a further check.
    EXPECT_EQ(TextFontMapLookup(image.map, image.lastCode, image.glyphCount, u'B'), 0);
    EXPECT_EQ(TextFontMapLookup(image.map, image.lastCode, image.glyphCount, u'Z'), 0);
    EXPECT_EQ(TextFontMapLookup(image.map, image.lastCode, image.glyphCount, 0xFFFF), 0);
    EXPECT_NE(Log().find("maps 1 codes past its 6 glyphs"), std::string::npos);
    // The parser allocates the glyph array and leaves it to the caller to free.
    SlFree(image.glyphs);
}

// With the device the texture loads, and the font takes its values from the file.
TEST_F(FontTest, LoadTakesTheHeaderSharesTheTextureAndBecomesCurrent)
{
    std::string name = WriteSynthetic();
    TextFont a;
    // These are the values of a font before any load; the file replaces them.
    EXPECT_FLOAT_EQ(a.cellHeight, 36.0f);
    EXPECT_FLOAT_EQ(a.lineAdvance, 36.0f);
    ASSERT_EQ(a.Load(name.c_str()), 0);
    EXPECT_EQ(a.IsLoaded(), 1);
    EXPECT_FLOAT_EQ(a.cellHeight, 8.0f);
    EXPECT_FLOAT_EQ(a.lineAdvance, 10.0f);
    EXPECT_EQ(a.header2, 7u);
    EXPECT_EQ(a.header3, 12u);
    EXPECT_EQ(a.lastCode, u'I');
    EXPECT_EQ(a.glyphCount, fonttest::kGlyphCount);
    EXPECT_EQ(a.mapOwned, 0);
    ASSERT_GE(a.texture, 0);
    EXPECT_STREQ(I3dTexGet(a.texture)->name, "SYNTH");
    EXPECT_EQ(TextFont::GetCurrent(), &a);
    {
        // The second font finds the texture by name and adds a reference instead of loading a
        // copy. It also becomes current, and deleting it leaves no current font at all: the role
        // does not go back to the first one.
        TextFont* b = TextFont::TextFontFromFile(name.c_str());
        EXPECT_EQ(b->texture, a.texture);
        EXPECT_EQ(I3dTexGet(a.texture)->refCount, 2);
        EXPECT_EQ(TextFont::GetCurrent(), b);
        delete b;
        EXPECT_EQ(TextFont::GetCurrent(), nullptr) << "no dangling current font";
        EXPECT_EQ(I3dTexGet(a.texture)->refCount, 1);
    }
    // The handle is kept because the load below clears the font. A new load gives up the old
    // contents first, so a missing file leaves the font empty and not with its earlier glyphs.
    I3dTexture tex = a.texture;
    EXPECT_EQ(a.Load(Path("Nowhere").c_str()), -1);
    EXPECT_EQ(a.IsLoaded(), 0);
    EXPECT_EQ(I3dTexGet(tex)->refCount, 0) << "the old texture is released by a new load";
}

TEST_F(FontTest, TextureFailureFailsTheLoad)
{
    // No picture is written beside the font file, so parsing succeeds and the load fails at the
    // texture.
    fonttest::WriteBytes(Path("NoTex.abc"), MakeAbc(SyntheticSpec()));
    TextFont font;
    EXPECT_EQ(font.Load(Path("NoTex").c_str()), -1);
    EXPECT_EQ(font.IsLoaded(), 0);
    EXPECT_NE(Log().find("no texture for"), std::string::npos);
}

TEST_F(FontTest, AFolderWithADotDoesNotConfuseTheTextureName)
{
    // Looking for the extension in the whole path would cut "v1.2/Dotted" at the folder's dot and
    // ask for a texture named after "v1".
    ASSERT_EQ(mkdir(Path("v1.2").c_str(), 0755), 0);
    fonttest::WriteBytes(Path("v1.2/Dotted.abc"), MakeAbc(SyntheticSpec()));
    fonttest::WriteBytes(Path("v1.2/Dotted.tga"), fonttest::SyntheticTga());
    TextFont font;
    EXPECT_EQ(font.Load(Path("v1.2/Dotted").c_str()), 0);
}

// The engine font: its file checks, and strings drawn in read-back pixels (glyph quads, slant, alignment,
// shadow, long strings).
#include "I3dFont.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "I3dTexFile.h"
#include "TexTestSupport.h"

#include <cstring>

using textest::Bytes;
using textest::DdsSpec;
using textest::DeviceTest;
using textest::MakeDds;
using textest::SCREEN_H;
using textest::SCREEN_W;

namespace
{

// BLACK is what a pixel reads where no glyph was drawn.
constexpr uint32_t RED = 0xFFFF0000, BLUE = 0xFF0000FF, BLACK = 0xFF000000;

// The font file holds a glyph's width as an integer pixel count in the same bytes that hold a
// float once the font is prepared. Copying the bits keeps the integer form; a plain assignment
// would convert the number and store a float.
void PutInt(I3dGlyph* g, int width)
{
    memcpy(&g->width, &width, sizeof(width));
}

// 'A' a full 8 x 8 cell (advance 1 height), 'B' half a cell wide, 'C' no width at all.
I3dFont FontImage()
{
    // Zeroing leaves x, row and page at 0, so the glyphs all start at the top left of page 0.
    I3dFont f = {};
    f.cellHeight = 8;
    f.first = 'A';
    f.count = 3;
    f.pages = 1;
    PutInt(&f.glyphs[0], 8);
    PutInt(&f.glyphs[1], 4);
    PutInt(&f.glyphs[2], 0);
    return f;
}

// With every texel white, texture times vertex colour gives the vertex colour, so the tests can
// compare pixels with exact colours.
Bytes WhitePage()
{
    DdsSpec s;
    s.width = s.height = 8;
    Bytes data;
    textest::Append32(&data, 0xFFFFFFFF, 64);
    return MakeDds(s, data);
}

} // namespace

class I3dFontTest : public DeviceTest
{
  protected:
    I3dFont mFont;

    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked before the device is used here.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(I3dFontInit(), 0);
        mFont = FontImage();
        // I3dFontPrepare takes the page's width and height as arrays with one entry per page. It
        // turns the raw integer widths into fractions, so it must run on the image exactly once
        // before drawing.
        const int size[1] = {8};
        ASSERT_EQ(I3dFontPrepare(&mFont, size, size), 0);
        mFont.pageTex[0] = I3dTexFromDds(-1, Write("page.dds", WhitePage()).c_str(), "PAGE");
        ASSERT_GE(mFont.pageTex[0], 0);
        I3dFontSelect(&mFont);
        I3dFontSetHeight(16.0f);
        I3dFontSetColor(RED);
    }

    void TearDown() override
    {
        // The selected font is a member of this fixture, so it is deselected before it goes away.
        I3dFontSelect(nullptr);
        I3dFontShutdown();
        DeviceTest::TearDown();
    }

    // Pixels with y up from the bottom of the screen, vertex colour times texture.
    void BeginUp()
    {
        Begin();
        Plain2d();
        D3dSetColorOp(0, D3DTOP_MODULATE);
        D3dSetColorArg2(0, D3DTA_DIFFUSE);
        Mat4 up;
        Mat4InitIdentity(&up);
        // Scales and shifts x from 0..SCREEN_W and y from 0..SCREEN_H to the -1..1 of clip space.
        // The offsets sit in row 3 because Direct3D multiplies row vectors.
        up.m[0][0] = 2.0f / SCREEN_W;
        up.m[1][1] = 2.0f / SCREEN_H;
        up.m[3][0] = -1.0f;
        up.m[3][1] = -1.0f;
        D3dSetProjMatrix(&up);
    }

    // The pixel whose centre is (x + 0.5, y + 0.5) in the y-up space.
    uint32_t At(int x, int y) const { return Pixel(x, SCREEN_H - 1 - y); }
};

TEST_F(I3dFontTest, GlyphsAreQuadsOfTheirAdvanceAndUnknownCharactersAreSkipped)
{
    // Widths become fractions of the cell height, 8 / 8 = 1, and texture coordinates become
    // fractions of the page, 4 / 8 = 0.5.
    EXPECT_FLOAT_EQ(mFont.glyphs[0].width, 1.0f);
    EXPECT_FLOAT_EQ(mFont.glyphs[1].uMax, 0.5f);
    // At height 16 an A advances 16 and a B 8, which makes 24. The byte 0xFF in the next string is
    // negative where char is signed, and must be skipped rather than used as an index.
    EXPECT_FLOAT_EQ(I3dFontStringWidth("AB"), 24.0f);
    EXPECT_FLOAT_EQ(I3dFontStringWidth("AzA\xff"), 32.0f);
    BeginUp();
    EXPECT_FLOAT_EQ(I3dFontDraw(10.0f, 40.0f, "AzB"), 24.0f);
    End();
    // The text covers x from 10 to 34 and y from 24 to 40, so the pixels tested are the outermost
    // ones inside and their neighbours outside.
    EXPECT_EQ(At(10, 39), RED) << "top left of A";
    EXPECT_EQ(At(33, 24), RED) << "bottom right of B";
    EXPECT_EQ(At(9, 30), BLACK);
    EXPECT_EQ(At(34, 30), BLACK) << "z drew nothing and moved nothing";
    EXPECT_EQ(At(20, 40), BLACK) << "y is the top";
    EXPECT_EQ(At(20, 23), BLACK);
}

TEST_F(I3dFontTest, SlantShiftsTheTopEdgeByHeightTimesSlant)
{
    // The shift is 16 * 0.5 = 8: the top edge spans 18 to 34 while the bottom edge keeps 10 to 26.
    I3dFontSetSlant(0.5f);
    BeginUp();
    I3dFontDraw(10.0f, 40.0f, "A");
    End();
    EXPECT_EQ(At(11, 24), RED) << "the bottom edge stays";
    EXPECT_EQ(At(26, 24), RED);
    EXPECT_EQ(At(27, 24), BLACK);
    EXPECT_EQ(At(17, 39), BLACK) << "the top edge moves right by 8";
    EXPECT_EQ(At(19, 39), RED);
    EXPECT_EQ(At(33, 39), RED);
    EXPECT_EQ(At(34, 39), BLACK);
}

TEST_F(I3dFontTest, AlignmentCentresOrEndsTheStringAtX)
{
    struct Case
    {
        int align;
        int left, right; // the first and last red column
    };
    // "AB" is 24 wide. Drawn at x = 30 it spans 30 to 54 for align 0, 18 to 42 for align 1 and 6
    // to 30 for align 2; the last red column is one less than the right edge.
    const Case cases[] = {{0, 30, 53}, {1, 18, 41}, {2, 6, 29}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        I3dFontSetAlign(c.align);
        BeginUp();
        I3dFontDraw(30.0f, 40.0f, "AB");
        End();
        EXPECT_EQ(At(c.left, 30), RED);
        EXPECT_EQ(At(c.right, 30), RED);
        EXPECT_EQ(At(c.left - 1, 30), BLACK);
        EXPECT_EQ(At(c.right + 1, 30), BLACK);
    }
}

TEST_F(I3dFontTest, ShadowIsDrawnUnderTheTextAndLongStringsDrawWhole)
{
    I3dFontSetShadow(1);
    // Positive offsets move the shadow right and down: the A covers x 10 to 26 and y 24 to 40, its
    // shadow x 14 to 30 and y 20 to 36.
    I3dFontSetShadowOffset(4.0f, 4.0f);
    I3dFontSetShadowColor(BLUE);
    // 299 glyphs of no width, then one A: 600 quads with the shadow, three batches.
    std::string text(299, 'C');
    // The A comes last, so it shows up only if the final batch is drawn as well. The zero-width
    // glyphs before it leave it at x = 10.
    text += 'A';
    BeginUp();
    EXPECT_FLOAT_EQ(I3dFontDraw(10.0f, 40.0f, text.c_str()), 16.0f);
    End();
    EXPECT_EQ(At(12, 30), RED) << "the text over its shadow";
    EXPECT_EQ(At(27, 22), BLUE) << "the shadow right of and below the text";
    EXPECT_EQ(At(11, 22), BLACK);
}

TEST_F(I3dFontTest, NothingIsDrawnWithoutAFontOrText)
{
    // Without a font both drawing and measuring answer 0. With one selected, an empty or null
    // string does the same.
    I3dFontSelect(nullptr);
    BeginUp();
    EXPECT_EQ(I3dFontDraw(10.0f, 40.0f, "A"), 0.0f);
    EXPECT_EQ(I3dFontStringWidth("A"), 0.0f);
    I3dFontSelect(&mFont);
    EXPECT_EQ(I3dFontDraw(10.0f, 40.0f, ""), 0.0f);
    EXPECT_EQ(I3dFontDraw(10.0f, 40.0f, nullptr), 0.0f);
    End();
    EXPECT_EQ(At(12, 30), BLACK);
}

TEST_F(I3dFontTest, FilesOfTheWrongSizeOrWithBadFieldsAreRefused)
{
    // The page has to exist before the font is loaded, since I3dFontLoad opens it as well.
    Write("fonta.dds", WhitePage());
    // Builds a file of the given size from the leading bytes of the struct; a size beyond the file
    // part is padded with zeros.
    auto fileOf = [](const I3dFont& f, int size)
    {
        Bytes bytes((size_t)size, 0);
        memcpy(bytes.data(), &f, (size_t)std::min(size, I3D_FONT_FILE_SIZE));
        return bytes;
    };
    I3dFont good = FontImage();
    // The fields are good here, so only the length can cause the refusal.
    for (int size : {8227, 8229})
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(I3dFontLoad(Write("font.fnt", fileOf(good, size)).c_str()), nullptr);
    }
    I3dFont* loaded = I3dFontLoad(Write("font.fnt", fileOf(good, I3D_FONT_FILE_SIZE)).c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->scale, 1.0f);
    EXPECT_GE(loaded->pageTex[0], 0);
    EXPECT_FLOAT_EQ(loaded->glyphs[1].width, 0.5f);
    // Selected on purpose before it is freed: I3dFontFree has to clear the current font, or later
    // draws would use a dangling pointer.
    I3dFontSelect(loaded);
    I3dFontFree(loaded);
    EXPECT_EQ(I3dFontCurrent(), nullptr) << "a freed font is no longer current";

    struct Case
    {
        const char* what;
        void (*spoil)(I3dFont*);
    };
    // Each case spoils one field of a fresh good image, so the refusal comes from that field. Row
    // 1 would cover texel rows 8 to 16 of an 8-high page, and x = 5 with width 4 ends at 9. The
    // 0x7FFFFFFF cases would wrap in 32-bit arithmetic and could slip past a check on the sum or
    // product.
    const Case cases[] = {
        {"cell height 0", [](I3dFont* f) { f->cellHeight = 0; }},
        {"257 glyphs", [](I3dFont* f) { f->count = 257; }},
        {"no glyphs", [](I3dFont* f) { f->count = 0; }},
        {"five pages", [](I3dFont* f) { f->pages = 5; }},
        {"no pages", [](I3dFont* f) { f->pages = 0; }},
        {"glyph on a missing page", [](I3dFont* f) { f->glyphs[1].page = 1; }},
        {"second page file missing", [](I3dFont* f) { f->pages = 2; }},
        // Every glyph's rectangle lies on its 8 x 8 page.
        {"row below the page", [](I3dFont* f) { f->glyphs[1].row = 1; }},
        {"row whose top overflows", [](I3dFont* f) { f->glyphs[1].row = 0x7FFFFFFF; }},
        {"glyph past the right edge", [](I3dFont* f) { f->glyphs[1].x = 5; }},
        {"x whose right edge overflows", [](I3dFont* f) { f->glyphs[0].x = 0x7FFFFFFF; }},
        {"cell taller than the page", [](I3dFont* f) { f->cellHeight = 9; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        I3dFont bad = FontImage();
        c.spoil(&bad);
        EXPECT_EQ(I3dFontLoad(Write("font.fnt", fileOf(bad, I3D_FONT_FILE_SIZE)).c_str()), nullptr);
    }
}

TEST_F(I3dFontTest, LinesBreakAtBlanksAndWrappedTextStopsAtTheBottom)
{
    // Advances: A 16, B 8; the blank is not in the font and takes no room.
    EXPECT_EQ(I3dFontCharsThatFit("AAAA", 40.0f), 2);
    // The result counts the characters that belong to the line, a trailing blank or dash included.
    // "AB AAB" reaches exactly 40 after its second A and overflows on the third letter of that
    // stretch or sooner, so it falls back to the blank and gives 3.
    EXPECT_EQ(I3dFontBreak("AB B", 40.0f), 4) << "all of it fits";
    EXPECT_EQ(I3dFontBreak("AB AAB", 40.0f), 3) << "after the blank";
    EXPECT_EQ(I3dFontBreak("A-AAA", 40.0f), 2) << "after the dash";
    EXPECT_EQ(I3dFontBreak("A\nA", 40.0f), 1) << "a newline ends the line";
    EXPECT_EQ(I3dFontBreak("AAAA", 40.0f), 2) << "a long word is cut";
    BeginUp();
    // Width 20 holds one A per line, and the last argument skips the first line. The two drawn
    // lines cover y from 47 down to 15; a third would reach -1 and need 48 of the 40 available,
    // which is why the pixel at y = 10 must stay black.
    EXPECT_EQ(I3dFontDrawWrapped(0.0f, 47.0f, 20.0f, 40.0f, "A A A A", 1), 2) << "two lines of 16 fit in 40";
    I3dFontSetCursor(40.0f, 47.0f);
    I3dFontPrintf("%c", 'B');
    End();
    EXPECT_EQ(At(1, 40), RED) << "the second line drawn first";
    EXPECT_EQ(At(41, 40), RED) << "printed at the cursor";
    EXPECT_EQ(At(1, 10), BLACK) << "no third line";
}

// Text drawn with the synthetic font through the engine's device, checked in read-back pixels. Rows are
// written one letter per pixel: the glyph letter of its colour, ' ' for black (FontTestSupport.h).
#include "FontTestSupport.h"

#include <string>

using fonttest::FontTest;
using fonttest::kScreenW;

// Loads a fresh font for each test, so alignment, scale, colour and pen set in one test do not
// reach the next.
class TextFontDrawTest : public FontTest
{
  protected:
    TextFont* mFont = nullptr;

    void SetUp() override
    {
        FontTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the font is loaded.
        if (IsSkipped() || HasFatalFailure())
            return;
        mFont = new TextFont();
        ASSERT_EQ(mFont->Load(WriteSynthetic().c_str()), 0);
    }

    void TearDown() override
    {
        // Also runs when SetUp stopped early; mFont is then still null and the delete does
        // nothing.
        delete mFont;
        FontTest::TearDown();
    }

    void Draw(float x, float y, const char16_t* text)
    {
        BeginFrame();
        mFont->DrawText(x, y, text);
        EndFrame();
    }
};

TEST_F(TextFontDrawTest, GlyphsLandOnExactPixels)
{
    // The pen is floored to (10, 5). 'A' has a lead of 1 and lights columns 11 to 14, 'B' starts
    // at pen 16 and lights 17 to 20, the dot 22 and 23, and 'Z' falls back to glyph 0 at 24. The
    // advances 6 + 6 + 2 + 4 leave the pen at 28.
    Draw(10.6f, 5.9f, u"AB.Z");
    for (int y = 5; y <= 12; y++)
        EXPECT_EQ(Row(y, 8, 30), "   AAAA  BBBB ..000    ") << "row " << y;
    EXPECT_EQ(Row(4, 0, kScreenW - 1), std::string(kScreenW, ' '));
    EXPECT_EQ(Row(13, 0, kScreenW - 1), std::string(kScreenW, ' '));
    EXPECT_FLOAT_EQ(mFont->penX, 28.0f) << "the pen stays after the text";
    EXPECT_FLOAT_EQ(mFont->penY, 5.0f);
    EXPECT_EQ(mFont->quadCount, 0);
    EXPECT_EQ(mFont->batchDepth, 0);
}

TEST_F(TextFontDrawTest, TwoCentredLinesEachOnItsOwnWidth)
{
    mFont->hAlign = TEXT_ALIGN_CENTRE;
    // "AB" is 12 wide and starts at 64 - 6 = 58, so its first lit column is 59. The second line is
    // centred on its 'A' alone: 64 - 3 = 61, lit from 62. The newline's own advance, which
    // MeasureText counts, must not shift it.
    Draw(64.0f, 20.0f, u"AB\nA");
    EXPECT_EQ(Row(20, 56, 70), "   AAAA  BBBB  ");
    EXPECT_EQ(Row(27, 56, 70), "   AAAA  BBBB  ");
    EXPECT_EQ(Row(30, 56, 70), "      AAAA     ");
    EXPECT_EQ(Row(37, 56, 70), "      AAAA     ");
    // Column 60 is lit by the first line alone and column 63 by the second alone, so the two row
    // ranges can be read separately.
    EXPECT_EQ(Rows(60), std::make_pair(20, 27));
    EXPECT_EQ(Rows(63), std::make_pair(30, 37));
}

TEST_F(TextFontDrawTest, AlignmentMovesThePenOffTheAnchor)
{
    struct Case
    {
        TextAlign h, v;
        int firstColumn, firstRow;
    };
    // The text is 12 x 8 and 'A' has a lead of 1. Centred, the pen goes to (64 - 6, 40 - 4), which
    // lights column 59 from row 36; right and bottom give 64 - 12 + 1 = 53 and 40 - 8 = 32.
    const Case cases[] = {
        {TEXT_ALIGN_LEFT, TEXT_ALIGN_TOP, 65, 40},
        {TEXT_ALIGN_CENTRE, TEXT_ALIGN_CENTRE, 59, 36},
        {TEXT_ALIGN_RIGHT, TEXT_ALIGN_BOTTOM, 53, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.h * 3 + c.v);
        mFont->hAlign = c.h;
        mFont->vAlign = c.v;
        Draw(64.0f, 40.0f, u"AB");
        EXPECT_EQ(Row(c.firstRow, c.firstColumn - 1, c.firstColumn + 10), " AAAA  BBBB ");
        EXPECT_EQ(Rows(c.firstColumn), std::make_pair(c.firstRow, c.firstRow + 7));
    }
}

TEST_F(TextFontDrawTest, CutOffEndsWithDotsAndNothingAfter)
{
    struct Case
    {
        const char16_t* text;
        float maxWidth;
        TextAlign h;
        float x;
        const char* row; // columns 10..32, or 56..66 for the centred case
    };
    // The three dots take 6 pixels. At 17.5 two letters and the dots advance 18, yet both letters
    // stay: their lit pixels end at 11, which with the dots makes 17. At 11 one letter still fits,
    // as 5 + 6 = 11. The centred "AB" starts at 64 - 6 = 58 and its dots stay there; aligned on
    // their own width they would start at 61.
    const Case cases[] = {
        {u"AAAAAA", 20, TEXT_ALIGN_LEFT, 10, " AAAA  AAAA ......     "},
        {u"AAAAAA\nBB", 20, TEXT_ALIGN_LEFT, 10, " AAAA  AAAA ......     "},
        {u"AAA", 18, TEXT_ALIGN_LEFT, 10, " AAAA  AAAA  AAAA      "}, // fits exactly: whole
        {u"AAA", 17.5f, TEXT_ALIGN_LEFT, 10, " AAAA  AAAA ......     "},
        {u"AB", 0, TEXT_ALIGN_LEFT, 10, " AAAA  BBBB            "}, // 0: no cut-off
        {u"AB", -4, TEXT_ALIGN_LEFT, 10, " AAAA  BBBB            "},
        {u"AB", 11, TEXT_ALIGN_LEFT, 10, " AAAA ......           "},
        // Narrower than the dots themselves: the dots alone, and the call returns.
        {u"AB", 5.9f, TEXT_ALIGN_LEFT, 10, "......                 "},
        {u"AB", 1, TEXT_ALIGN_LEFT, 10, "......                 "},
        {u"AB", 0.01f, TEXT_ALIGN_LEFT, 10, "......                 "},
        // The dots follow the cut text where it stands, not aligned again.
        {u"AB", 1, TEXT_ALIGN_CENTRE, 64, "  ......   "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxWidth);
        mFont->maxWidth = c.maxWidth;
        mFont->hAlign = c.h;
        Draw(c.x, 5.0f, c.text);
        int x0 = c.h == TEXT_ALIGN_CENTRE ? 56 : 10;
        EXPECT_EQ(Row(5, x0, x0 + (int)strlen(c.row) - 1), c.row);
        // The count covers the whole screen, so a 'B' drawn on a later line after the cut is
        // caught too, which the single row above would miss.
        EXPECT_EQ(CountOf('B') > 0, strchr(c.row, 'B') != nullptr) << "nothing after the dots";
    }
}

TEST_F(TextFontDrawTest, DotsStayOnTheLineOfACentredText)
{
    mFont->vAlign = TEXT_ALIGN_CENTRE;
    mFont->maxWidth = 20.0f;
    Draw(10.0f, 20.0f, u"AAAAAA");
    // Centring moves the 8-pixel line from 20 up to 16. Dots aligned a second time would land at
    // row 12, so a letter column and a dot column must report the same rows.
    EXPECT_EQ(Rows(11), std::make_pair(16, 23));
    EXPECT_EQ(Rows(22), std::make_pair(16, 23));
    EXPECT_EQ(Row(16, 10, 28), " AAAA  AAAA ...... ");
}

TEST_F(TextFontDrawTest, NineHundredGlyphsInOneCallAreAllDrawn)
{
    std::u16string text;
    for (int line = 0; line < 9; line++)
        text += std::u16string(100, u'I') + (line < 8 ? u"\n" : u"");
    Draw(0.0f, 0.0f, text.c_str());
    // An 'I' is one pixel wide and 8 high, and the newlines light nothing.
    EXPECT_EQ(CountOf('I'), 900 * 8);
    for (int line = 0; line < 9; line++)
        EXPECT_EQ(Row(line * 10 + 7, 0, 100), std::string(100, 'I') + " ") << "line " << line;
    EXPECT_EQ(mFont->quadCount, 0);
}

TEST_F(TextFontDrawTest, ABatchCollectsTextsUntilItsOutermostEnd)
{
    BeginFrame();
    mFont->Begin();
    mFont->Begin();
    mFont->DrawText(10.0f, 5.0f, u"A");
    mFont->DrawText(30.0f, 5.0f, u"B");
    // quadCount is the number of glyph quads still waiting to be drawn, here one for each letter.
    EXPECT_EQ(mFont->quadCount, 2);
    EXPECT_EQ(mFont->End(), 0);
    EXPECT_EQ(mFont->quadCount, 2) << "the inner End draws nothing";
    EXPECT_EQ(mFont->End(), 0);
    EXPECT_EQ(mFont->quadCount, 0);
    // Begin and End are counted in pairs; an End with no batch open reports -1.
    EXPECT_EQ(mFont->End(), -1);
    EndFrame();
    EXPECT_EQ(Row(5, 10, 35), " AAAA                BBBB ");
}

TEST_F(TextFontDrawTest, FlushDrawsWhatWaitsAndKeepsTheBatchOpen)
{
    BeginFrame();
    mFont->Begin();
    mFont->DrawText(10.0f, 5.0f, u"A");
    mFont->Flush();
    EXPECT_EQ(mFont->quadCount, 0);
    EXPECT_EQ(mFont->batchDepth, 1);
    mFont->DrawText(30.0f, 5.0f, u"B");
    EXPECT_EQ(mFont->End(), 0);
    // With the batch closed and nothing waiting, a further Flush must leave the picture as it is.
    mFont->Flush();
    EndFrame();
    EXPECT_EQ(Row(5, 10, 35), " AAAA                BBBB ");
}

TEST_F(TextFontDrawTest, ColourModulatesTheGlyphAndItsAlphaBlends)
{
    BeginFrame();
    mFont->DrawTextColored(10.0f, 5.0f, 0xFF00FFFF, u"I"); // yellow x cyan = green
    mFont->DrawTextColored(20.0f, 5.0f, 0x80FFFFFF, u"A"); // half red over black
    EndFrame();
    // Row names pixels by colour, so the green 'I' reads as 'B' although no B was drawn.
    EXPECT_EQ(Row(5, 9, 11), " B ");
    // The colour passed to the last call stays set in the font.
    EXPECT_EQ(mFont->color, 0x80FFFFFFu);
    // Column 22 lies inside the 'A', whose lit columns are 21 to 24. Red 255 at alpha 0x80 over
    // black gives 128, with 2 allowed for rounding.
    uint32_t half = Pixel(22, 8);
    EXPECT_NEAR((int)(half >> 16), 0x80, 2);
    EXPECT_EQ(half & 0xFFFF, 0u);
}

TEST_F(TextFontDrawTest, ScaleWidensAndHeightensTheQuads)
{
    // Twice the size puts the lead at 2 and the quad on columns 12 to 19 and rows 5 to 20. The
    // four single pixels read below lie just outside its edges.
    mFont->SetScale(2.0f, 2.0f);
    Draw(10.0f, 5.0f, u"A");
    for (int y = 5; y <= 20; y++)
        EXPECT_EQ(Row(y, 14, 17), "AAAA") << "row " << y;
    EXPECT_EQ(Pixel(15, 4), 0u);
    EXPECT_EQ(Pixel(15, 21), 0u);
    EXPECT_EQ(Pixel(11, 10), 0u);
    EXPECT_EQ(Pixel(20, 10), 0u);
    EXPECT_FLOAT_EQ(mFont->penX, 22.0f);
}

TEST_F(TextFontDrawTest, SpacingSlantsTheTopWithoutMovingThePen)
{
    mFont->SetSpacing(3.0f);
    Draw(10.0f, 5.0f, u"A");
    EXPECT_EQ(Pixel(12, 5), 0u) << "the top edge starts 3 pixels right";
    // Unslanted, the top row would light columns 11 to 14, so a lit column 15 comes from the
    // slant.
    EXPECT_NE(Pixel(15, 5), 0u);
    EXPECT_NE(Pixel(12, 12), 0u) << "the bottom edge stays at the lead";
    EXPECT_FLOAT_EQ(mFont->penX, 16.0f);
}

TEST_F(TextFontDrawTest, NarrowTextsAndThePen)
{
    BeginFrame();
    mFont->DrawTextNarrow(10.0f, 5.0f, "A");
    // Continues from the pen at 16 that the previous call left, so 'B' is lit from column 17.
    mFont->PrintNarrow("B");
    mFont->SetPos(10.0f, 20.0f);
    mFont->PrintColored(0xFFFFFFFF, u"..");
    EndFrame();
    EXPECT_EQ(Row(5, 10, 21), " AAAA  BBBB ");
    EXPECT_EQ(Row(20, 10, 14), ".... ");
}

// The fonts live through device resets: their shared index buffer is managed, the shared dynamic buffers
// are made again by the application.
TEST_F(TextFontDrawTest, FontsOutliveADeviceReset)
{
    Draw(10.0f, 5.0f, u"AB");
    // Direct3D refuses a reset while dynamic buffers in the default pool still exist, so they are
    // freed first. The reset also returns the device to its default state, so remembered bindings
    // and cached states have to be dropped before anything is drawn again.
    D3dFreeDynamicBuffers();
    ASSERT_EQ(D3dResetDevice(), 0);
    D3dForgetBufferBindings();
    D3dResetStateCache();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    Draw(10.0f, 5.0f, u"BA");
    EXPECT_EQ(Row(5, 10, 21), " BBBB  AAAA ");
}

// Measuring and line breaking with the synthetic font: 'A' and 'B' advance 6, '.' 2, 'I' 1, ' ' 3, and
// glyph 0 (also the newline's, which is unmapped) 4.
#include "FontTestSupport.h"

#include <string>

using fonttest::FontTest;

class TextFontTest : public FontTest
{
  protected:
    TextFont* mFont = nullptr;

    void SetUp() override
    {
        FontTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFont = new TextFont();
        ASSERT_EQ(mFont->Load(WriteSynthetic().c_str()), 0);
    }

    void TearDown() override
    {
        delete mFont;
        FontTest::TearDown();
    }
};

TEST_F(TextFontTest, MeasureText)
{
    struct Case
    {
        const char16_t* text;
        float scaleX, scaleY;
        int firstLineOnly;
        float width, height;
    };
    const Case cases[] = {
        {u"", 1, 1, 0, 0, 8},        {u"", 2, 3, 0, 0, 24},
        {u"AB", 1, 1, 0, 12, 8},     {u"A.I Z", 1, 1, 0, 16, 8}, // 'Z' lies above the last code: glyph 0
        {u"AB\nA", 1, 1, 0, 12, 18},                             // the second line is 4 + 6
        {u"A\nA", 1, 1, 0, 10, 18}, // the newline's advance belongs to the second line
        {u"AB\nA", 1, 1, 1, 12, 8}, // first line only
        {u"\n\n", 1, 1, 0, 4, 28},   {u"AB\nA", 0.5f, 2, 0, 6, 36},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::u16string(c.text).size());
        mFont->SetScale(c.scaleX, c.scaleY);
        float w = -1.0f, h = -1.0f;
        ASSERT_EQ(mFont->MeasureText(c.text, &w, &h, c.firstLineOnly), 0);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
        if (!c.firstLineOnly)
        {
            EXPECT_FLOAT_EQ(mFont->GetTextWidth(c.text), c.width);
        }
    }
    float w, h;
    EXPECT_EQ(mFont->MeasureText(nullptr, &w, &h, 0), E_INVALIDARG);
    EXPECT_EQ(mFont->MeasureText(u"A", nullptr, &h, 0), E_INVALIDARG);
    EXPECT_EQ(mFont->MeasureText(u"A", &w, nullptr, 0), E_INVALIDARG);
    EXPECT_FLOAT_EQ(mFont->GetTextWidth(nullptr), 0.0f);
}

TEST_F(TextFontTest, CharactersAndNarrowTexts)
{
    EXPECT_FLOAT_EQ(mFont->GetCharWidth(u'A'), 6.0f);
    EXPECT_FLOAT_EQ(mFont->GetCharWidth(u'.'), 2.0f);
    EXPECT_FLOAT_EQ(mFont->GetCharWidth(0x4E2D), 4.0f);
    mFont->SetScale(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(mFont->GetCharWidth(u'I'), 2.0f);
    mFont->SetScale(1.0f, 1.0f);
    EXPECT_EQ(TextFont::IsSpace(u' '), 1);
    EXPECT_EQ(TextFont::IsSpace(u'\t'), 0);
    EXPECT_EQ(TextFont::IsSpace(0xA0), 0);
    // Narrow bytes are Latin-1 characters: 0xE9 is above the last code and draws glyph 0.
    EXPECT_FLOAT_EQ(mFont->GetTextWidthNarrow("AB\xE9"), 16.0f);
    std::string longText(3000, 'I');
    EXPECT_FLOAT_EQ(mFont->GetTextWidthNarrow(longText.c_str()), 2047.0f)
        << "converted up to 2047 characters";
    EXPECT_FLOAT_EQ(mFont->GetTextWidthNarrow(nullptr), 0.0f);
}

TEST_F(TextFontTest, FindLineBreak)
{
    struct Case
    {
        const char16_t* text;
        float maxWidth;
        int expected;
    };
    const Case cases[] = {
        {u"", 10, 0},         {u"AB", 100, 2}, // the end
        {u"AB\nAB", 100, 2},                   // a newline
        {u"\nAB", 100, 0},                     // a leading newline is the break
        {u"AB AB", 12, 2},                     // the sum passes 12 at the space itself
        {u"AB AB", 16, 2},                     // back to the space
        {u"AB AB AB", 28, 5},                  // the last space before the overflow
        {u"ABAB", 13, 2},                      // no space: the overflowing character
        {u"ABAB", 1, 1},                       // the first character alone overflows: still one character
        {u" ABAB", 1, 1},                      // a leading blank is no break
        {u" ABAB", 8, 1},                      // nor later, when only the first place holds a space
        {u"AB", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxWidth);
        EXPECT_EQ(mFont->FindLineBreak(c.text, c.maxWidth), c.expected);
    }
    EXPECT_EQ(mFont->FindLineBreak(nullptr, 10), 0);
}

// A wrapping loop that cuts at each break and goes on after it ends on any text and any width.
TEST_F(TextFontTest, WrappingLoopsAlwaysEnd)
{
    const char16_t* texts[] = {u"  AB  ABAB   A", u"ABABABAB", u"\n\n A\n", u"   ", u"A B A B A B"};
    const float widths[] = {-5.0f, 0.0f, 1.0f, 6.0f, 13.0f, 1000.0f};
    for (const char16_t* text : texts)
        for (float width : widths)
        {
            std::u16string rest(text);
            int lines = 0;
            while (!rest.empty() && lines <= (int)std::u16string(text).size())
            {
                size_t p = (size_t)mFont->FindLineBreak(rest.c_str(), width);
                ASSERT_LE(p, rest.size());
                if (p == rest.size())
                    rest.clear();
                else
                {
                    ASSERT_TRUE(p > 0 || rest[0] == u'\n');
                    rest.erase(0, p + (rest[p] == u' ' || rest[p] == u'\n'));
                }
                lines++;
            }
            EXPECT_TRUE(rest.empty()) << "width " << width;
        }
}

TEST_F(TextFontTest, PenSetters)
{
    mFont->SetPos(10.7f, -3.2f);
    EXPECT_FLOAT_EQ(mFont->penX, 10.0f);
    EXPECT_FLOAT_EQ(mFont->penY, -4.0f);
    mFont->SetX(5.9f);
    EXPECT_FLOAT_EQ(mFont->penX, 5.0f);
    mFont->NewLine();
    EXPECT_FLOAT_EQ(mFont->penY, 6.0f);
    mFont->SetSpacing(1.5f);
    EXPECT_FLOAT_EQ(mFont->spacing, 1.5f);
}

// Formatting is bounded, and printing leaves the pen after the text.
TEST_F(TextFontTest, PrintfIsCutAndMovesThePen)
{
    std::string longText(3000, 'I');
    mFont->SetPos(0.0f, 0.0f);
    mFont->Begin();
    TextFont::Printf(mFont, "%s", longText.c_str());
    EXPECT_FLOAT_EQ(mFont->penX, 2047.0f);
    mFont->SetPos(0.0f, 0.0f);
    TextFont::Printf(nullptr, "A%iB", 7); // the current font: glyph 0 for the '7'
    EXPECT_FLOAT_EQ(mFont->penX, 16.0f);
    mFont->PrintNarrow("AB");
    EXPECT_FLOAT_EQ(mFont->penX, 28.0f);
    mFont->Print(u"..");
    EXPECT_FLOAT_EQ(mFont->penX, 32.0f);
    EXPECT_EQ(mFont->End(), 0);
    EXPECT_EQ(mFont->End(), -1) << "no batch left open";
}

/*
 * Wraps text into lines, draws them over an optional backdrop and fades between two texts.
 * mBuffers holds the shown text at mCurrent and the next one in the other slot. SetBoxText fills
 * the hidden slot and starts the fade-out; Update swaps the slots once that ends and fades the new
 * text in. Flip swaps at once. Font and width must be set before SetBoxText, since lines are not
 * wrapped again later.
 */
#include "StaticTextBox.h"

#include "MenuDraw.h"
#include "MenuPage.h"
#include "TextFont.h"
#include "Utf16Text.h"

#include <cstring>

namespace
{
int IsBreakBlank(char16_t c)
{
    return c == u'\n' || TextFont::IsSpace(c);
}
} // namespace

StaticTextBox::~StaticTextBox()
{
    MenuHelpBoxGone(this);
}

int StaticTextBox::SetColor(void* p)
{
    if (!p)
        return 0;
    memcpy(&mColor, p, sizeof(mColor));
    return 1;
}

// Each line ends in a terminator of its own; a break at a blank or newline drops that character, a break
// inside a word keeps it for the next line. Every line takes at least one character, so the loop ends.
int StaticTextBox::Wrap(const char16_t* text, char16_t* out) const
{
    char16_t source[kTextBoxSize];
    Utf16Copy(source, text ? text : u"", kTextBoxSize);
    int in = 0, used = 0, lines = 0;
    do
    {
        const char16_t* rest = source + in;
        // Without a font nothing can be measured, so the whole text becomes one line.
        int cut = mFont ? mFont->FindLineBreak(rest, width) : (int)Utf16Length(rest);
        if (cut <= 0 && rest[0] && rest[0] != u'\n')
            cut = 1;
        // Breaks inside words add terminators, so the output can outgrow the source. The line is
        // then cut to leave room for its terminator, and the rest of the text is dropped.
        if (used + cut + 1 > kTextBoxSize)
            cut = kTextBoxSize - 1 - used;
        memcpy(out + used, rest, (size_t)cut * sizeof(char16_t));
        used += cut;
        out[used++] = 0;
        ++lines;
        in += cut;
        // "AB CD" cut at 2 gives "AB" and "CD" with the blank dropped. Only one character goes, so
        // a second newline yields an empty line.
        if (source[in] && IsBreakBlank(source[in]))
            ++in;
    } while (source[in] && used < kTextBoxSize);
    return lines;
}

void StaticTextBox::SetBoxText(const char16_t* text)
{
    int back = 1 - mCurrent;
    // The hidden buffer is cleared before the text is read, so text must not point into it.
    memset(mBuffers[back], 0, sizeof(mBuffers[back]));
    mLineCounts[back] = Wrap(text, mBuffers[back]);
    // During a fade-out only the waiting text is replaced; the fade runs on undisturbed.
    if (mFade == TEXTBOX_FADING_OUT)
        return;
    mFade = TEXTBOX_FADING_OUT;
    // Keeps the alpha steady when a fade-in is interrupted: with 0.2 of 0.5 left alpha is 0.6, and
    // 0.3 left of a fade-out is also 0.6. From the shown state it gives the full time.
    mTimeLeft = mFadeTime - mTimeLeft;
}

void StaticTextBox::Flip()
{
    mCurrent = 1 - mCurrent;
    mFade = TEXTBOX_SHOWN;
    mTimeLeft = 0.0f;
    mAlpha = 1.0f;
}

const char16_t* StaticTextBox::Line(int buffer, int i) const
{
    if (buffer < 0 || buffer > 1 || i < 0 || i >= mLineCounts[buffer])
        return nullptr;
    const char16_t* line = mBuffers[buffer];
    // Lines lie end to end, each with its own terminator, so line i is reached by stepping over
    // the i lines before it.
    for (int n = 0; n < i; ++n)
        line += Utf16Length(line) + 1;
    return line;
}

int StaticTextBox::Update(float dt, int)
{
    if (mFade == TEXTBOX_FADING_OUT)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
        {
            // The swap happens at zero alpha, so the change of text is not seen.
            mCurrent = 1 - mCurrent;
            mFade = TEXTBOX_FADING_IN;
            mTimeLeft = mFadeTime;
            mAlpha = 0.0f;
        }
        else
            mAlpha = mTimeLeft / mFadeTime;
    }
    else if (mFade == TEXTBOX_FADING_IN)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
        {
            mFade = TEXTBOX_SHOWN;
            mTimeLeft = 0.0f;
            mAlpha = 1.0f;
        }
        else
            mAlpha = 1.0f - mTimeLeft / mFadeTime;
    }
    return 1;
}

void StaticTextBox::DrawBackdrop(float blockHeight, float alpha) const
{
    float advance = LineAdvance();
    float left = AlignedLeft(mPos.x, width);
    float top = mPos.y;
    if (vertAlign == TEXT_ALIGN_BOTTOM)
        top = mPos.y - (blockHeight + advance);
    else if (vertAlign == TEXT_ALIGN_CENTRE)
        top = mPos.y - blockHeight * 0.5f;
    float right = left + width, bottom = top + blockHeight;
    // SPAN replaces only the left and right edges and keeps the height of the text; modes other
    // than WIDTH and SPAN take all four stored edges.
    if (mBackdropMode == TEXTBOX_BACKDROP_SPAN)
    {
        left = mBackdropLeft;
        right = mBackdropRight;
    }
    else if (mBackdropMode != TEXTBOX_BACKDROP_WIDTH)
    {
        left = mBackdropLeft;
        top = mBackdropTop;
        right = mBackdropRight;
        bottom = mBackdropBottom;
    }
    MenuDrawBox(left, top, right, bottom, 0.0f, MenuScaleAlpha(mBackdropColor, alpha));
}

int StaticTextBox::Render()
{
    const char16_t* first = mBuffers[mCurrent];
    if (!mVisible || !mFont || !first[0])
        return 1;
    float a = mAlpha * ScreenAlpha();
    float advance = LineAdvance();
    float h = (float)mLineCounts[mCurrent] * advance;
    if (mBackdropMode != TEXTBOX_BACKDROP_NONE)
        DrawBackdrop(h, a);
    TextFont* font = PrepareFont();
    font->color = MenuScaleAlpha(mColor, a);
    // mPos.y is the top, bottom or middle of the block: three lines of 16 centred on 240 start at
    // 216.
    float y = mPos.y;
    if (vertAlign == TEXT_ALIGN_BOTTOM)
        y -= h;
    else if (vertAlign == TEXT_ALIGN_CENTRE)
        y -= h * 0.5f;
    for (int i = 0; i < mLineCounts[mCurrent]; ++i, y += advance)
    {
        float x = mLineX ? mLineX(y) + kTextBoxLineXOffset : mPos.x;
        font->DrawText(x, y, Line(mCurrent, i));
    }
    return 1;
}

/*
 * Keeps a fixed table of labels with a current index, and draws the chosen label alone or, in
 * prefix mode, after the control's text. SetLabel maintains the count, Current clamps the index on
 * each read, and Step moves it and posts CTL_ACTIVATED. In prefix mode Render and Focus both take
 * their x from Shown, which keeps the highlight in line with the text.
 */
#include "MultiState.h"

#include "MenuDraw.h"
#include "MenuFocus.h"
#include "MenuSound.h"
#include "SlInput.h"
#include "TextFont.h"
#include "Utf16Format.h"
#include "Utf16Text.h"

#include <algorithm>

int MultiState::SetLabel(int index, const char16_t* text)
{
    if (index < 0 || index >= kMultiStateLabels)
        return 0;
    if (text)
    {
        Utf16Copy(mLabels[index], text, kMultiStateLabelSize);
        // The count follows the highest index set, so gaps are entries too: setting only label 2
        // gives three labels, two of them empty.
        mCount = std::max(mCount, index + 1);
    }
    else
    {
        mLabels[index][0] = 0;
        int last = -1;
        for (int i = 0; i < kMultiStateLabels; ++i)
            if (mLabels[i][0])
                last = i;
        if (last >= 0)
            mCount = last + 1;
        // A selection beyond the last label returns to the first; otherwise SetCurrent would clamp
        // it to the new last one.
        if (mCurrentLabel > last)
            mCurrentLabel = 0;
    }
    SetCurrent(mCurrentLabel);
    return 1;
}

int MultiState::SetLabel(int index, const char* text)
{
    if (!text)
        return SetLabel(index, (const char16_t*)nullptr);
    char16_t wide[kMultiStateLabelSize];
    Utf16FromData(wide, kMultiStateLabelSize, text);
    return SetLabel(index, wide);
}

void MultiState::SetCurrent(int index)
{
    mCurrentLabel = mCount > 0 ? std::clamp(index, 0, mCount - 1) : 0;
}

int MultiState::Current() const
{
    return mCount > 0 ? std::clamp(mCurrentLabel, 0, mCount - 1) : 0;
}

int MultiState::Update(float, int)
{
    return 1;
}

// The result points either into mLabels or into the caller's buffer, so the buffer must live as
// long as the result is used.
const char16_t* MultiState::Shown(char16_t* buffer, int size, float* x) const
{
    const char16_t* label = mCount > 0 ? mLabels[Current()] : u"";
    *x = mPos.x;
    if (!mPrefixMode)
        return label;
    Utf16Format(buffer, (size_t)size, u"%s%s", mText, label);
    float whole = TextWidth(buffer);
    // With x 300, a text 80 wide and a label 40 wide, right alignment starts at 180, centre at
    // 240, and label-at-x at 220 so that the label begins at 300.
    if (horizAlign == TEXT_ALIGN_RIGHT)
        *x -= whole;
    else if (horizAlign == TEXT_ALIGN_CENTRE)
        *x -= whole * 0.5f;
    else if (horizAlign == kMultiStateAlignLabelAtX)
        *x -= TextWidth(mText);
    return buffer;
}

int MultiState::Render()
{
    TextFont* font = mVisible ? PrepareFont() : nullptr;
    if (!font)
        return 0;
    char16_t buffer[kCtlTextSize + kMultiStateLabelSize];
    float x;
    const char16_t* shown = Shown(buffer, (int)(sizeof(buffer) / sizeof(buffer[0])), &x);
    // Shown has already moved x for the alignment in prefix mode; aligning again in the font would
    // shift the string twice.
    if (mPrefixMode || horizAlign == kMultiStateAlignLabelAtX)
        font->hAlign = TEXT_ALIGN_LEFT;
    font->color = StateColor(0);
    float e = mState == CTL_PRESSED ? kCtlPressedOffset * LineAdvance() : 0.0f;
    font->DrawText(x + e, mPos.y + e, shown);
    return 1;
}

void MultiState::Focus()
{
    Ctl3Base::Focus();
    if (!mFont)
        return;
    char16_t buffer[kCtlTextSize + kMultiStateLabelSize];
    float x;
    if (mPrefixMode)
    {
        // Called only for x: the highlight spans the prefix text and leaves the label out.
        Shown(buffer, (int)(sizeof(buffer) / sizeof(buffer[0])), &x);
        SetFocusHighlightTarget(x, mPos.y, x + TextWidth(mText), mPos.y + LineAdvance());
        return;
    }
    const char16_t* label = mCount > 0 ? mLabels[Current()] : u"";
    UnderlineText(mPos.x, mPos.y, TextWidth(label));
}

void MultiState::Step(int delta)
{
    if (mCount <= 0)
        return;
    // Adding mCount keeps the sum from going negative: with 4 labels, stepping left from 0 gives
    // (0 - 1 + 4) % 4 = 3.
    mCurrentLabel = (Current() + delta + mCount) % mCount;
    Post(CTL_ACTIVATED);
}

int MultiState::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MOUSEMOVE || e->type == SL_KEYDOWN || e->type == SL_PADSTATE || !HasFocus())
        return 1;
    switch (e->type)
    {
    case SL_MENUUP:
    case SL_MENUDOWN:
        Navigate(e);
        break;
    case SL_MENULEFT:
    case SL_MENURIGHT:
        if (mCount > 0)
            MenuPlaySound(MENU_SOUND_ITEM);
        Step(e->type == SL_MENULEFT ? -1 : 1);
        break;
    case SL_MENUSELECT:
        mState = CTL_PRESSED;
        break;
    // Accept steps on release; the press only changes the look.
    case SL_MENUSELECTUP:
        Step(1);
        mState = CTL_FOCUSED;
        break;
    }
    Neutralise(e);
    return 0;
}

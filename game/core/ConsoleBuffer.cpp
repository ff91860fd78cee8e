/*
 * Stores history lines in a ring and builds the typed line one character event at a time. Enter
 * moves the edit line to a one-line mailbox that TakeLine empties; a second Enter before that
 * replaces the waiting line.
 */
#include "ConsoleBuffer.h"

#include "SlInput.h"
#include "SlStr.h"

#include <cstring>

namespace
{
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
} // namespace

void ConsoleBuffer::AddLine(const char* text)
{
    SlStrCopy(mLines[mIndex], text ? text : "", kConsoleLineWidth);
    mIndex = (mIndex + 1) % kConsoleLineCount;
}

const char* ConsoleBuffer::GetLine(int i) const
{
    if (i < 0 || i >= kConsoleLineCount)
        return nullptr;
    // mIndex is the next slot to write. The added count keeps the remainder from going negative:
    // mIndex 0 and i 0 give -1, then 39.
    int at = ((mIndex - i - 1) % kConsoleLineCount + kConsoleLineCount) % kConsoleLineCount;
    return mLines[at];
}

int ConsoleBuffer::OnChar(const SlInputEvent* e)
{
    if (!e || e->type != SL_CHAR)
        return 0;
    intptr_t c = e->a;
    if (c == kConsoleCharEnter)
    {
        memcpy(mCompleted, mEdit, sizeof mCompleted);
        mLineReady = 1;
        mEdit[0] = 0;
        mEditLength = 0;
        return 1;
    }
    if (c == kConsoleCharBackspace)
    {
        if (mEditLength > 0)
            mEdit[--mEditLength] = 0;
        return 1;
    }
    if (c >= kFirstPrintable && c <= kLastPrintable && mEditLength < kConsoleLineWidth - 1)
    {
        mEdit[mEditLength++] = (char)c;
        mEdit[mEditLength] = 0;
    }
    return 1;
}

const char* ConsoleBuffer::TakeLine()
{
    if (!mLineReady)
        return nullptr;
    mLineReady = 0;
    return mCompleted;
}

/*
 * Plays a byte stream onto a fixed grid of cells. Feed sends plain characters to PutChar and
 * escape sequences to FeedEscape, which parses the numbers and passes them to ApplySgr or
 * ApplyCup. Those two change only the pen and the cursor; PutChar reads both when it stores a
 * cell, so a colour change leaves earlier cells alone. Input the grid cannot take is counted in
 * mFaults and playing goes on.
 */
#include "TerminalGrid.h"

#include <algorithm>

namespace
{
constexpr int kDefaultColour = 7;
constexpr int kBright = 8;

// Terminal colour numbers are red, green, blue from the lowest bit; console attributes blue, green, red.
int ConsoleBits(int terminalColour)
{
    // Swaps the lowest and the highest bit and keeps the middle one: 1 becomes 4, 3 becomes 6, and
    // 2 stays 2.
    return ((terminalColour & 1) ? 4 : 0) | (terminalColour & 2) | ((terminalColour & 4) ? 1 : 0);
}

// Expects digits and semicolons only, which FeedEscape ensures. An omitted number comes out as -1,
// so "1;;31" gives 1, -1, 31 and an empty text gives a single -1.
std::vector<int> ParseParams(const std::string& text)
{
    std::vector<int> params;
    int value = -1;
    for (char c : text)
    {
        if (c == ';')
        {
            params.push_back(value);
            value = -1;
            continue;
        }
        value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
    params.push_back(value);
    return params;
}
} // namespace

TerminalGrid::TerminalGrid(int rows, int columns, char fill, int colour)
    : mRows(rows), mColumns(columns), mCells((size_t)(rows * columns), Cell{fill, colour})
{
}

// The row is not checked against the grid; callers keep y within 0 to mRows - 1.
std::string TerminalGrid::Row(int y) const
{
    std::string row;
    for (int x = 0; x < mColumns; x++)
        row.push_back(mCells[(size_t)(y * mColumns + x)].ch);
    return row;
}

int TerminalGrid::ColourAt(int x, int y) const
{
    return mCells[(size_t)(y * mColumns + x)].colour;
}

int TerminalGrid::Colour() const
{
    int foreground = mForeground < 0 ? kDefaultColour : ConsoleBits(mForeground);
    // Bold and the bright foreground codes set the same bit, so "1;31" and "91" both give 12, and
    // bold on the default foreground gives 15.
    if (mBold || mBrightForeground)
        foreground |= kBright;
    int background = mBackground < 0 ? 0 : ConsoleBits(mBackground);
    if (mBackground >= 0 && mBrightBackground)
        background |= kBright;
    return foreground | (background << 4);
}

void TerminalGrid::Feed(const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        char c = bytes[at];
        if (c == '\x1b')
        {
            at = FeedEscape(bytes, at);
            continue;
        }
        PutChar(c);
        at++;
    }
}

size_t TerminalGrid::FeedEscape(const std::string& bytes, size_t at)
{
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[')
    {
        mFaults++;
        // Only the escape byte is skipped; what follows is played as ordinary characters.
        return at + 1;
    }
    size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        end++;
    if (end >= bytes.size())
    {
        mFaults++;
        return end;
    }
    std::vector<int> params = ParseParams(bytes.substr(at + 2, end - at - 2));
    if (bytes[end] == 'm')
        ApplySgr(params);
    else if (bytes[end] == 'H' || bytes[end] == 'f')
        ApplyCup(params);
    else
        mFaults++;
    return end + 1;
}

void TerminalGrid::ApplySgr(const std::vector<int>& params)
{
    for (int p : params)
    {
        // An omitted number counts as 0, so a sequence without numbers resets the pen as well.
        if (p <= 0)
        {
            mForeground = mBackground = -1;
            mBold = mBrightForeground = mBrightBackground = false;
        }
        else if (p == 1)
            mBold = true;
        else if (p == 22)
            mBold = false;
        else if (p >= 30 && p <= 37)
            mForeground = p - 30, mBrightForeground = false;
        else if (p == 39)
            mForeground = -1, mBrightForeground = false;
        else if (p >= 40 && p <= 47)
            mBackground = p - 40, mBrightBackground = false;
        else if (p == 49)
            mBackground = -1, mBrightBackground = false;
        else if (p >= 90 && p <= 97)
            mForeground = p - 90, mBrightForeground = true;
        else if (p >= 100 && p <= 107)
            mBackground = p - 100, mBrightBackground = true;
        else
            mFaults++;
    }
}

void TerminalGrid::ApplyCup(const std::vector<int>& params)
{
    // The sequence names the row first and counts from 1: "3;4" puts the cursor at y 2, x 3.
    // Omitted or zero values mean 1, and values past the edge stop at the last row or column.
    int row = params.size() > 0 && params[0] > 0 ? params[0] : 1;
    int column = params.size() > 1 && params[1] > 0 ? params[1] : 1;
    if (params.size() > 2)
        mFaults++;
    mCursorY = std::min(row, mRows) - 1;
    mCursorX = std::min(column, mColumns) - 1;
}

void TerminalGrid::PutChar(char c)
{
    if (c == '\r')
    {
        mCursorX = 0;
        return;
    }
    // There is no wrapping: a full row leaves the cursor at mColumns, and one more character is a
    // fault. The cast keeps bytes from 0x80 up from counting as control characters where char is
    // signed.
    if ((unsigned char)c < 0x20 || c == 0x7f || mCursorX >= mColumns)
    {
        mFaults++;
        return;
    }
    mCells[(size_t)(mCursorY * mColumns + mCursorX)] = Cell{c, Colour()};
    mCursorX++;
}

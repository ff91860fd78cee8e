/*
 * Serves the same drawing calls in two ways: as VT escape sequences sent to a stream, or as rows
 * of text kept in memory. TerminalWriter leaves colour and cursor to the terminal, while
 * PlainTextWriter ignores colour, tracks the position itself and prints its rows in Close, so a
 * caller must end with Close or that text is lost. ConsoleWriterOpenStdOut picks the writer by
 * asking whether standard output is a terminal.
 */
#include "ConsoleWriter.h"

#include <unistd.h>

namespace
{
constexpr int kAttributeMask = 0xFF;
constexpr int kSgrForeground = 30;
constexpr int kSgrBrightForeground = 90;
constexpr int kSgrBackground = 40;
constexpr int kSgrBrightBackground = 100;

// Console colour bits are blue, green, red from the lowest; terminal colour numbers are red, green, blue.
int TerminalColour(int consoleBits)
{
    int colour = 0;
    if (consoleBits & FOREGROUND_RED)
        colour |= 1;
    if (consoleBits & FOREGROUND_GREEN)
        colour |= 2;
    if (consoleBits & FOREGROUND_BLUE)
        colour |= 4;
    return colour;
}

int SgrForeground(int foreground)
{
    // Intensity selects the base rather than a colour bit: 0x0C, red with intensity, gives 90 + 1
    // = 91.
    int base = (foreground & FOREGROUND_INTENSITY) ? kSgrBrightForeground : kSgrForeground;
    return base + TerminalColour(foreground);
}

int SgrBackground(int background)
{
    // The caller has shifted the background bits down by four, so the foreground constants fit
    // them too.
    int base = (background & FOREGROUND_INTENSITY) ? kSgrBrightBackground : kSgrBackground;
    return base + TerminalColour(background);
}
} // namespace

int TerminalWriter::SetTextAttribute(int attribute)
{
    int foreground = attribute & 0x0F;
    int background = (attribute & kAttributeMask) >> 4;
    // Every attribute starts from the reset state, as a console attribute replaces the whole colour.
    std::string sgr = "\x1b[0";
    // The ordinary colour adds no code and leaves the terminal's own default; 0x0C sends
    // "\x1b[0;91m".
    if (foreground != CONSOLE_ORDINARY_COLOUR)
        sgr += ";" + std::to_string(SgrForeground(foreground));
    if (background != 0)
        sgr += ";" + std::to_string(SgrBackground(background));
    sgr += "m";
    return fputs(sgr.c_str(), mOut) < 0 ? -1 : 0;
}

int TerminalWriter::SetCursorPosition(short x, short y)
{
    if (x < 0 || y < 0)
        return -1;
    // Terminal positions count from 1 with the row first, so x 5, y 1 is sent as "2;6".
    return fprintf(mOut, "\x1b[%d;%dH", y + 1, x + 1) < 0 ? -1 : 0;
}

int TerminalWriter::Write(const char* text)
{
    if (!text)
        return -1;
    return fputs(text, mOut) < 0 ? -1 : 0;
}

int TerminalWriter::Flush()
{
    return fflush(mOut) == 0 ? 0 : -1;
}

int TerminalWriter::Close()
{
    return Flush();
}

int PlainTextWriter::SetTextAttribute(int)
{
    return 0;
}

int PlainTextWriter::SetCursorPosition(short x, short y)
{
    if (x < 0 || y < 0)
        return -1;
    mX = (size_t)x;
    mY = (size_t)y;
    return 0;
}

void PlainTextWriter::PutChar(char c)
{
    if (c == '\n')
    {
        mX = 0;
        mY++;
        return;
    }
    // Rows skipped on the way down come into being empty and print as blank lines.
    if (mRows.size() <= mY)
        mRows.resize(mY + 1);
    std::string& row = mRows[mY];
    // A gap left of the position is filled with spaces; a position inside the row overwrites what
    // is there.
    if (row.size() < mX)
        row.resize(mX, ' ');
    if (mX < row.size())
        row[mX] = c;
    else
        row.push_back(c);
    mX++;
}

int PlainTextWriter::Write(const char* text)
{
    if (!text)
        return -1;
    for (const char* c = text; *c; c++)
        PutChar(*c);
    return 0;
}

int PlainTextWriter::Flush()
{
    return 0;
}

int PlainTextWriter::Close()
{
    int result = 0;
    for (const std::string& row : mRows)
    {
        if (fputs(row.c_str(), mOut) < 0 || fputc('\n', mOut) == EOF)
            result = -1;
    }
    // Dropping the rows keeps a second Close from printing them again.
    mRows.clear();
    if (fflush(mOut) != 0)
        result = -1;
    return result;
}

std::unique_ptr<ConsoleWriter> ConsoleWriterOpenStdOut()
{
    if (isatty(fileno(stdout)))
        return std::make_unique<TerminalWriter>(stdout);
    return std::make_unique<PlainTextWriter>(stdout);
}

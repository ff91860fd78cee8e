/*
 * Pins down the two console writers step by step. What TerminalWriter puts out is mostly replayed
 * through a TerminalGrid, so the tests compare the resulting screen and not the exact escape
 * bytes. What PlainTextWriter puts out is compared as text by PlainOutput, which plays a list of
 * Placed steps through PrintAt.
 */
#include "ConsoleBanner.h"
#include "MemoryStream.h"
#include "TerminalGrid.h"

#include <gtest/gtest.h>

namespace
{
struct Placed
{
    const char* text;
    short x;
    short y;
};

std::string PlainOutput(const std::vector<Placed>& steps)
{
    MemoryStream out;
    PlainTextWriter writer(out.File());
    for (const Placed& step : steps)
        PrintAt(writer, step.text, step.x, step.y, CONSOLE_ORDINARY_COLOUR);
    // A later step may fill an upper row, so the text is read only after the writer has been
    // closed.
    writer.Close();
    return out.Text();
}
} // namespace

TEST(TerminalWriter, EveryAttributeComesBackFromTheTerminal)
{
    // The low four bits are the foreground and the high four the background: 0x47 is colour 7 on
    // colour 4, and 0xC9 has the bright bit set in both halves.
    for (int attribute : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x17, 0x1F, 0x47, 0xC9, 0xF0})
    {
        MemoryStream out;
        TerminalWriter writer(out.File());
        PrintAt(writer, "A", 3, 2, attribute);
        TerminalGrid grid(4, 8, ' ', CONSOLE_ORDINARY_COLOUR);
        grid.Feed(out.Text());
        EXPECT_EQ(grid.Faults(), 0) << attribute;
        EXPECT_EQ(grid.Row(2), "   A    ") << attribute;
        EXPECT_EQ(grid.ColourAt(3, 2), attribute) << attribute;
    }
}

TEST(TerminalWriter, EachStepReachesTheStreamAtOnce)
{
    MemoryStream out;
    // With full buffering the short text would stay in the stream's buffer, so Flushed sees it
    // only if the writer flushes after the step. The mode has to be set before anything is
    // written.
    ASSERT_EQ(setvbuf(out.File(), nullptr, _IOFBF, 4096), 0);
    TerminalWriter writer(out.File());
    PrintAt(writer, "abc", 5, 0, BANNER_RED);
    std::string first = out.Flushed();
    EXPECT_NE(first.find("abc"), std::string::npos);
    PrintAt(writer, "xyz", 0, 1, BANNER_BLUE);
    // The search starts behind the first step's bytes, so only new output can satisfy it.
    EXPECT_NE(out.Flushed().find("xyz", first.size()), std::string::npos);
}

TEST(TerminalWriter, RefusedPositionLeavesTheCursorWhereItWas)
{
    MemoryStream out;
    TerminalWriter writer(out.File());
    EXPECT_EQ(writer.SetCursorPosition(1, 1), 0);
    EXPECT_EQ(writer.SetCursorPosition(-1, 0), -1);
    EXPECT_EQ(writer.SetCursorPosition(0, -3), -1);
    writer.Write("ab");
    writer.Close();
    TerminalGrid grid(3, 6, ' ', CONSOLE_ORDINARY_COLOUR);
    grid.Feed(out.Text());
    EXPECT_EQ(grid.Faults(), 0);
    EXPECT_EQ(grid.Row(1), " ab   ");
}

TEST(PlainTextWriter, RowsComeOutAsTheScreenWouldShowThem)
{
    struct Case
    {
        const char* name;
        std::vector<Placed> steps;
        const char* expected;
    };
    // In the refused case "ab" ends at column 3 of row 1, the position -1 is turned down, and "cd"
    // continues there to give " abcd".
    const Case cases[] = {
        {"nothing written", {{"", 0, 6}}, ""},
        {"overwrite inside a row", {{"abcdef", 0, 0}, {"XY", 2, 0}}, "abXYef\n"},
        {"longer text over a shorter one", {{"ab", 0, 0}, {"WXYZ", 1, 0}}, "aWXYZ\n"},
        {"gap before the text and an empty row", {{"a", 3, 1}}, "\n   a\n"},
        {"upper row written later", {{"bottom", 0, 2}, {"top", 0, 0}}, "top\n\nbottom\n"},
        {"newline in a text", {{"ab\ncd", 1, 0}}, " ab\ncd\n"},
        {"refused position keeps the cursor", {{"ab", 1, 1}, {"cd", -1, 0}}, "\n abcd\n"},
        {"cursor left below the rows", {{"row", 0, 0}, {"", 0, 4}}, "row\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainOutput(c.steps), c.expected) << c.name;
}

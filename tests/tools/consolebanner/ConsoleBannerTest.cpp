/*
 * Checks the banner both in process, by drawing into a memory stream, and from outside, by
 * starting the built program on a pseudo-terminal or a pipe. Escape output is replayed through a
 * TerminalGrid and compared cell by cell with kRows and ExpectedColour, while plain output is
 * compared as text with PlainBanner. RunOnPty and RunOnPipe drain the child's output before they
 * wait for it and hand both results back in a ProgramRun.
 */
#include "ConsoleBanner.h"
#include "MemoryStream.h"
#include "TerminalGrid.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// One row more than the drawing, so that the cursor's resting place at row 6 is inside the grid
// and a stray write below the drawing shows up.
constexpr int kGridRows = 7;
constexpr int kGridColumns = 44;
constexpr int kDrawingRows = 6;
constexpr int kReadTimeoutMs = 30000;

const std::string kRows[kDrawingRows] = {
    R"(  ____ ______  _______  ______)",
    R"(_(^.^ )\____ \_\_____ \_|     \  _______)",
    R"(|      | __/  /_| __/  /_     _\/_     /_)",
    R"(|      |_\      \ \      \     \/        \)",
    R"(|_____  /_\      \_\      \____||         \)",
    R"(      \/   \______\ \______\    |__________\)",
};

int ExpectedColour(int x, int y, int fillColour)
{
    // The test on y comes first because it guards the index into kRows. Blanks inside a row belong
    // to the drawing and take its colour; cells past the row's end keep the fill.
    if (y >= kDrawingRows || x >= (int)kRows[y].size())
        return fillColour;
    if (y == 1 && (x == 2 || x == 4))
        return 12;
    if (y == 1 && x == 3)
        return 5;
    return 9;
}

void ExpectBanner(const TerminalGrid& grid, char fill, int fillColour)
{
    EXPECT_EQ(grid.Faults(), 0);
    for (int y = 0; y < kGridRows; y++)
    {
        std::string row = y < kDrawingRows ? kRows[y] : std::string();
        row.resize(kGridColumns, fill);
        EXPECT_EQ(grid.Row(y), row) << "row " << y;
        for (int x = 0; x < kGridColumns; x++)
            EXPECT_EQ(grid.ColourAt(x, y), ExpectedColour(x, y, fillColour))
                << "column " << x << " row " << y;
    }
    EXPECT_EQ(grid.CursorX(), 0);
    EXPECT_EQ(grid.CursorY(), 6);
    // The pen has to be back at 7 even when the grid was filled with another colour.
    EXPECT_EQ(grid.Colour(), 7);
}

std::string BannerEscapes()
{
    MemoryStream out;
    TerminalWriter writer(out.File());
    DrawBanner(writer);
    writer.Close();
    return out.Text();
}

std::string PlainBanner()
{
    std::string text;
    for (const std::string& row : kRows)
        text += row + "\n";
    return text;
}

struct ProgramRun
{
    std::string output;
    // Stays -1 when the program could not be started, which ExitedWithZero reports as a failure.
    int status = -1;
};

// Reads until the other side is gone; on a pseudo-terminal that shows as EIO.
std::string ReadAll(int fd)
{
    std::string output;
    char buffer[512];
    pollfd wait = {fd, POLLIN, 0};
    while (poll(&wait, 1, kReadTimeoutMs) > 0)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, (size_t)n);
    }
    return output;
}

[[noreturn]] void ExecProgram()
{
    // An ignored signal stays ignored across exec, so the default is restored to give the program
    // the same start whatever the test runner has set.
    signal(SIGPIPE, SIG_DFL);
    execl(TB_CONSOLEBANNER_PATH, "consolebanner", (char*)nullptr);
    // Leaves without running the exit handlers and stdio buffers that fork copied from the test
    // process; 127 makes the status check fail.
    _exit(127);
}

ProgramRun RunOnPty()
{
    ProgramRun run;
    int master = -1;
    winsize size = {24, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0)
        ExecProgram();
    if (pid < 0)
        return run;
    run.output = ReadAll(master);
    waitpid(pid, &run.status, 0);
    close(master);
    return run;
}

// Runs the program with standard output on a pipe; closeReader drops the reading end first.
ProgramRun RunOnPipe(bool closeReader)
{
    ProgramRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    // Closed before the fork, so that the child inherits no reading end of its own that would keep
    // the pipe alive.
    if (closeReader)
        close(fds[0]);
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        ExecProgram();
    }
    // While the parent holds a writing end, ReadAll would not see the end of the output.
    close(fds[1]);
    if (!closeReader)
    {
        run.output = ReadAll(fds[0]);
        close(fds[0]);
    }
    // After a failed fork pid is -1, and waitpid would take that as any child.
    if (pid > 0)
        waitpid(pid, &run.status, 0);
    return run;
}

bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(ConsoleBanner, DrawsTheBannerOnAFreshScreen)
{
    TerminalGrid grid(kGridRows, kGridColumns, ' ', 7);
    grid.Feed(BannerEscapes());
    ExpectBanner(grid, ' ', 7);
}

TEST(ConsoleBanner, OverwritesOnlyWhereTheDrawingHasCharacters)
{
    // A fill that is neither a blank nor the default colour reveals a writer that pads the rows or
    // clears the screen.
    TerminalGrid grid(kGridRows, kGridColumns, '#', 10);
    grid.Feed(BannerEscapes());
    ExpectBanner(grid, '#', 10);
}

TEST(ConsoleBanner, WithoutATerminalPrintsTheRowsAsPlainLines)
{
    MemoryStream out;
    PlainTextWriter writer(out.File());
    DrawBanner(writer);
    writer.Close();
    EXPECT_EQ(out.Text(), PlainBanner());
}

TEST(ConsoleBannerProgram, DrawsOnAPseudoTerminalAndExitsWithZero)
{
    ProgramRun run = RunOnPty();
    EXPECT_TRUE(ExitedWithZero(run.status)) << run.status;
    TerminalGrid grid(kGridRows, kGridColumns, ' ', 7);
    grid.Feed(run.output);
    ExpectBanner(grid, ' ', 7);
}

TEST(ConsoleBannerProgram, PrintsPlainLinesToAPipe)
{
    ProgramRun run = RunOnPipe(false);
    EXPECT_TRUE(ExitedWithZero(run.status)) << run.status;
    EXPECT_EQ(run.output, PlainBanner());
}

TEST(ConsoleBannerProgram, ExitsWithZeroWhenNobodyReads)
{
    ProgramRun run = RunOnPipe(true);
    EXPECT_TRUE(ExitedWithZero(run.status)) << run.status;
}

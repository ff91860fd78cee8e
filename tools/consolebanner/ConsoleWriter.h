// The console calls of the banner: text attribute, cursor position and text, on a terminal through
// VT escape sequences, elsewhere as plain lines.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr int FOREGROUND_BLUE = 0x0001;
constexpr int FOREGROUND_GREEN = 0x0002;
constexpr int FOREGROUND_RED = 0x0004;
constexpr int FOREGROUND_INTENSITY = 0x0008;
constexpr int BACKGROUND_BLUE = 0x0010;
constexpr int BACKGROUND_GREEN = 0x0020;
constexpr int BACKGROUND_RED = 0x0040;
constexpr int BACKGROUND_INTENSITY = 0x0080;
constexpr int CONSOLE_ORDINARY_COLOUR = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// Results are 0 for success and -1 for failure; a failed call changes nothing.
class ConsoleWriter
{
  public:
    virtual ~ConsoleWriter() = default;
    virtual int SetTextAttribute(int attribute) = 0;
    virtual int SetCursorPosition(short x, short y) = 0;
    virtual int Write(const char* text) = 0;
    virtual int Flush() = 0;
    // Ends the output: a writer that holds rows back writes them now.
    virtual int Close() = 0;
};

class TerminalWriter : public ConsoleWriter
{
  public:
    explicit TerminalWriter(FILE* out) : mOut(out) {}
    int SetTextAttribute(int attribute) override;
    int SetCursorPosition(short x, short y) override;
    int Write(const char* text) override;
    int Flush() override;
    int Close() override;

  private:
    FILE* mOut;
};

// Without a terminal there is no cursor to move: the rows are kept and written as lines at the end.
class PlainTextWriter : public ConsoleWriter
{
  public:
    explicit PlainTextWriter(FILE* out) : mOut(out) {}
    int SetTextAttribute(int attribute) override;
    int SetCursorPosition(short x, short y) override;
    int Write(const char* text) override;
    int Flush() override;
    int Close() override;

  private:
    void PutChar(char c);

    FILE* mOut;
    std::vector<std::string> mRows;
    size_t mX = 0;
    size_t mY = 0;
};

// The writer for standard output: escapes when it is a terminal, plain lines when it is not.
std::unique_ptr<ConsoleWriter> ConsoleWriterOpenStdOut();

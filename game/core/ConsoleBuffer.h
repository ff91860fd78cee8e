// The text of the game console: a ring of history lines and the line being typed.
#pragma once

#include <cstdint>

struct SlInputEvent;

constexpr int kConsoleLineCount = 40;
// Characters per line with the terminator: 79 are kept.
constexpr int kConsoleLineWidth = 80;
constexpr int kConsoleCharEnter = 13;
constexpr int kConsoleCharBackspace = 8;

class ConsoleBuffer
{
  public:
    ConsoleBuffer() = default;
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

    // Overwrites the oldest line once all are written; cut at 79 characters. NULL adds an empty line.
    void AddLine(const char* text);
    // The line i steps back from the newest (0 is the newest); NULL for i outside 0..39.
    const char* GetLine(int i) const;
    // 0 for an event that is no character. Characters answer 1: Enter completes the edit line, backspace
    // takes its last character away, printable characters are appended up to 79, others are ignored.
    int OnChar(const SlInputEvent* e);
    // The completed line, once (the next call gives NULL until another line is completed).
    const char* TakeLine();
    const char* GetEditLine() const { return mEdit; }

  private:
    char mLines[kConsoleLineCount][kConsoleLineWidth] = {};
    int32_t mIndex = 0;
    uint8_t mLineReady = 0;
    char mCompleted[kConsoleLineWidth] = {};
    char mEdit[kConsoleLineWidth] = {};
    int32_t mEditLength = 0;
};

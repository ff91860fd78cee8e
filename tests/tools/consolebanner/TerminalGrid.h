// A small terminal screen for the tests: characters and colours of a fixed grid, driven by cursor
// positioning (CUP) and colour (SGR) sequences. Colours are kept as console attributes.
#pragma once

#include <string>
#include <vector>

class TerminalGrid
{
  public:
    TerminalGrid(int rows, int columns, char fill, int colour);

    void Feed(const std::string& bytes);
    std::string Row(int y) const;
    int ColourAt(int x, int y) const;

    int CursorX() const { return mCursorX; }
    int CursorY() const { return mCursorY; }
    // The colour that the next character would get.
    int Colour() const;
    // Sequences the grid does not know, control characters and characters past the edge.
    int Faults() const { return mFaults; }

  private:
    struct Cell
    {
        char ch;
        int colour;
    };

    size_t FeedEscape(const std::string& bytes, size_t at);
    void ApplySgr(const std::vector<int>& params);
    void ApplyCup(const std::vector<int>& params);
    void PutChar(char c);

    int mRows;
    int mColumns;
    std::vector<Cell> mCells;
    int mCursorX = 0;
    int mCursorY = 0;
    int mForeground = -1; // terminal colour number 0..7, -1 the default
    int mBackground = -1;
    bool mBold = false;
    bool mBrightForeground = false;
    bool mBrightBackground = false;
    int mFaults = 0;
};

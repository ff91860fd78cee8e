// The editor's console: an output list and an input line whose text "Enter" adds to the list.
#pragma once

#include <string>
#include <vector>

// The input line holds at most 255 characters.
constexpr int kEditorConsoleLineSize = 256;

class EditorConsole
{
  public:
    // The first line of text, at most 255 characters and terminated, goes into the list.
    void Enter(const char* text);
    int Count() const { return (int)mLines.size(); }
    const char* Line(int i) const { return mLines[(size_t)i].c_str(); }
    char* Input() { return mInput; }

  private:
    std::vector<std::string> mLines;
    char mInput[kEditorConsoleLineSize] = "Input";
};

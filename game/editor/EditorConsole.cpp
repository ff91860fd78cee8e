/*
 * Copies text up to its first line break into a bounded buffer and appends it, even when empty.
 */
#include "EditorConsole.h"

#include <cstring>

void EditorConsole::Enter(const char* text)
{
    if (!text)
        return;
    char line[kEditorConsoleLineSize];
    size_t n = strcspn(text, "\r\n");
    if (n > sizeof line - 1)
        n = sizeof line - 1;
    memcpy(line, text, n);
    line[n] = 0;
    mLines.emplace_back(line);
}

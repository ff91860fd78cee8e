#include "EditorLayout.h"

namespace
{
int AtLeastOne(int v)
{
    return v < 1 ? 1 : v;
}

EditorRect Rect(int x, int y, int w, int h, int top)
{
    return {x, y + top, AtLeastOne(w), AtLeastOne(h)};
}
} // namespace

EditorLayout EditorLayoutFor(int w, int h, int top)
{
    h -= top;
    int left = w - (kEditorSidePanelWidth + kEditorSideGap);
    int bottom = h - kEditorConsoleHeight;
    EditorLayout l;
    l.sidePanel = Rect(left, 0, kEditorSidePanelWidth, h, top);
    l.gameView = Rect(0, 0, left, bottom, top);
    l.console = Rect(0, bottom, (w - kEditorSidePanelWidth) / 2, kEditorConsoleHeight, top);
    l.params = Rect(left / 2, bottom, left / 2, kEditorConsoleHeight, top);
    return l;
}

int EditorRectContains(const EditorRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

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
    // The game's menus are laid out on a 4:3 screen: the view is the largest 4:3 rectangle of the area left
    // of the side panel and above the console, centred across it.
    int viewW = left, viewH = bottom;
    if (viewW * 3 > viewH * 4)
        viewW = viewH * 4 / 3;
    else
        viewH = viewW * 3 / 4;
    l.gameView = Rect((left - viewW) / 2, 0, viewW, viewH, top);
    l.console = Rect(0, bottom, (w - kEditorSidePanelWidth) / 2, kEditorConsoleHeight, top);
    l.params = Rect(left / 2, bottom, left / 2, kEditorConsoleHeight, top);
    return l;
}

int EditorRectContains(const EditorRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

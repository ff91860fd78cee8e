// Where the editor's panels and the game view lie in the window's client area (below the menu bar).
#pragma once

// Wide enough for the panel's labels and page tabs in the interface font (which runs wider than the 8-point
// dialog font the panel was laid out for at 224).
constexpr int kEditorSidePanelWidth = 256;
constexpr int kEditorConsoleHeight = 240;
// The side panel stands this far from the game view's right edge.
constexpr int kEditorSideGap = 4;
constexpr int kEditorWindowWidth = 1024;
constexpr int kEditorWindowHeight = 768;

struct EditorRect
{
    int x;
    int y;
    int w;
    int h;
};

struct EditorLayout
{
    EditorRect sidePanel;
    EditorRect gameView;
    EditorRect console;
    EditorRect params;
};

// The panels of a client area of w x h whose top top pixels the menu bar takes; the game view keeps 4:3.
// Every size is at least 1, however small the window.
EditorLayout EditorLayoutFor(int w, int h, int top);
// 1 when (x, y), in client coordinates, lies inside r.
int EditorRectContains(const EditorRect& r, int x, int y);

// The controls of the editor's panels, drawn between UiBeginFrame and UiEndFrame. Texts are UTF-8; an id
// after "##" in a label is not shown.
#pragma once

#include <cstddef>

// The menu bar: 1 while it is open (then UiEndMenuBar).
int UiBeginMenuBar();
void UiEndMenuBar();
int UiBeginMenu(const char* label);
void UiEndMenu();
// 1 when chosen this frame.
int UiMenuItem(const char* label);
void UiSeparator();

// A fixed panel at a rectangle of the window's client area, without title or resizing.
void UiBeginPanel(const char* id, int x, int y, int w, int h);
void UiEndPanel();
// A scrolling region inside a panel (h 0: to the panel's bottom).
void UiBeginChild(const char* id, int h);
void UiEndChild();
// Keeps the next control on the same line.
void UiSameLine();
void UiText(const char* text);
void UiTextDisabled(const char* text);

// Tabs: UiBeginTabs, then UiTab for each (1 when it is the shown one, then UiEndTab), then UiEndTabs.
int UiBeginTabs(const char* id);
void UiEndTabs();
int UiTab(const char* label);
void UiEndTab();

int UiButton(const char* label);
// 1 when clicked this frame; *value follows the box.
int UiCheckbox(const char* label, int* value);
// A box that shows a value and cannot be changed.
void UiCheckboxShown(const char* label, int value);

// A tree item: 1 when open (then UiTreePop). *clicked = 1 when it was clicked this frame. open < 0 leaves
// it as the user left it, 0 / 1 close / open it.
int UiTreeItem(const void* id, const char* text, int selected, int leaf, int open, int* clicked);
void UiTreePop();
// Scrolls the panel so that the last control is seen.
void UiScrollToLast();

// An edit line of size bytes: 1 when its text changed this frame. *left = 1 when the line lost the focus
// this frame. width < 0 fills the rest of the line.
int UiEditLine(const char* id, char* text, size_t size, int width, int* left);
// A line that Enter ends: 1 when Enter was pressed.
int UiInputLine(const char* id, char* text, size_t size);
// A slider over min..max: 1 when *value changed this frame.
int UiSlider(const char* id, int* value, int min, int max, int width);
// A list of lines (count of them, text(i, user) gives each).
// h > 0: that many pixels high; h <= 0: the rest of the panel less -h pixels.
void UiLines(const char* id, int count, const char* (*text)(int i, void* user), void* user, int h);
// The height of one row of framed controls (a button, an input line) with the spacing under it.
int UiFrameRowHeight();
// The next control at this height of the panel or region (it scrolls with it).
void UiSetCursorY(int y);
// Keeps the next control on the same line, at x from the line's start.
void UiSameLineAt(int x);
// A radio button that shows whether it is active; 1 when clicked.
int UiRadio(const char* label, int active);

// The editor's panels inside the game window: an immediate-mode user interface drawn over each presented
// frame, fed by the window's events. One context at a time.
#pragma once

#include "Win32.h"

// 0, or -1 without a window (or when the interface cannot start).
int UiOpen(HWND window);
void UiClose();
int UiIsOpen();

// One frame of panels: UiBeginFrame, the controls of UiWidgets.h, UiEndFrame; the next Present draws it.
// UiBeginFrame answers 0 when nothing can be drawn.
int UiBeginFrame();
void UiEndFrame();

// The interface wants the mouse (the cursor is over a panel or a control is held) / the keyboard (a text
// line is being edited).
int UiWantsMouse();
int UiWantsKeyboard();
// A menu or another popup is open: it takes the next press wherever it falls, even over the game view.
int UiPopupOpen();
// The cursor in the window's client coordinates; 0 when it is not over the window.
int UiMousePos(int* x, int* y);
// 1 while Ctrl is held.
int UiCtrlHeld();
// Height in pixels of the menu bar at the window's top.
int UiMenuBarHeight();

// The size of the game's window and back buffer: what the configuration asks for, brought within what the
// display can show and the device can take.
#pragma once

// The smallest window the game opens: the menus' virtual screen, where the settings table's resolution range
// starts as well.
constexpr int kWindowMinWidth = 640;
constexpr int kWindowMinHeight = 480;

// Brings a client size within a display of displayWidth x displayHeight: each side at least the minimum and
// at most the display's; a display smaller than the minimum wins, and a side of no size counts as the
// minimum. 1 when a side changed, else 0.
int WindowFitToDisplay(int* width, int* height, int displayWidth, int displayHeight);

// Cuts a back-buffer size to the largest the device takes; a limit of no size limits nothing. 1 when a side
// changed, else 0.
int WindowFitToDevice(int* width, int* height, int maxWidth, int maxHeight);

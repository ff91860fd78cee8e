// Virtual-key codes of the window messages, from SDL scancodes. Inside the stand-in only.
#pragma once

#include "Win32.h"

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B

UINT Win32VirtualKey(int sdlScancode);

// The character a control key types (Backspace, Tab, Enter, Escape), or 0.
WPARAM Win32ControlChar(UINT virtualKey);

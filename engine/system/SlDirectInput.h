// The DirectInput 8 object, the keyboard and the mouse, through "dinput8.dll" loaded at run time. The
// keyboard and mouse readers feed the input event ring.
#pragma once

#include "DInput.h"

constexpr DWORD SL_DI_KEYBOARD_BUFFER = 8;

// One use of the object per device; the last release frees it and the library. 0 or -1.
int SlInitDiObject();
void SlReleaseDiObject();
IDirectInput8* SlDiObject();
// The data formats the library exports (NULL until the object exists).
const DIDATAFORMAT* SlDiKeyboardFormat();
const DIDATAFORMAT* SlDiMouseFormat();
const DIDATAFORMAT* SlDiJoystickFormat();

int SlDiKbdStart();
int SlDiKbdIsStarted();
// Buffered key changes into the key state and, with mask bit 0, the ring. Keys that the device reports
// released without a buffered key-up (buffer overflow, input lost) are released and posted too.
void SlDiKbdAddEvents();
int SlDiKbdGrab(HWND window);
void SlDiKbdStop();

// windowed 1: the first level tried is non-exclusive foreground, otherwise exclusive foreground; the level
// in force is non-exclusive background.
int SlDiMouseStart(int windowed);
int SlDiMouseIsStarted();
int SlMouseCapture(int capture);
void SlDiMouseAddEvents();
void SlDiMouseStop();

// 1 acquires, any other value unacquires, when the device was started. The mouse call returns the
// DirectInput result (0 when not started).
void SlKbdAcquire(int acquire);
int SlMouseAcquire(int acquire);

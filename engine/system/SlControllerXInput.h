// XInput pads read into the pad slots, through "XInput9_1_0.dll" loaded at run time.
#pragma once

#include "SlController.h"

struct XINPUT_STATE;

// 0, or -1 when the library or its entry points are missing (the game then reads no XInput pads).
int SlXInputLoad();
void SlXInputUnload();
int SlXInputIsLoaded();
// Every pad that answers fills its slot (connected and read set).
void SlXInputRead();
void SlXInputSetMotors(int pad, uint16_t left, uint16_t right);

// A thumb value (-32768..32767) to -1..1 with the dead zone removed.
float SlXInputThumb(int value);
void SlXInputToController(const XINPUT_STATE* state, SlController* out);

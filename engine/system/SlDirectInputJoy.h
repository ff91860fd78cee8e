// DirectInput joysticks: up to four, filling the pad slots that XInput leaves free, each through a mapping
// chosen by its product name; force-feedback effects for those that support them.
#pragma once

#include "DInput.h"
#include "SlController.h"

constexpr int SL_DI_JOY_MAX = 4;
constexpr int SL_DI_JOY_EFFECT_MAX = 16;
constexpr LONG SL_DI_AXIS_RANGE = 1024;

// 0, or -1 when the DirectInput object or the enumeration failed.
int SlDiJoyStart();
void SlDiJoyRead();
void SlDiJoyStop();
int SlDiJoyCount();
// NULL unless joystick n is valid.
const char* SlDiJoyName(int n);
// 0 when joystick n supports force feedback, -1 otherwise.
int SlDiJoyHasForceFeedback(int n);
// 1 acquires, any other value unacquires joystick n when it was started.
void SlControllerAcquire(int joystick, int acquire);

// An axis value (-1024..1024) to -1..1 with the dead zone removed.
float SlDiAxis(LONG value);
typedef void (*SlDiJoyMapFn)(const DIJOYSTATE2* state, SlController* out);
// The mapping for an exact product name; the default one for any other.
SlDiJoyMapFn SlDiJoyFindMapping(const char* productName);
// Hundredths of degrees to the four D-pad floats; values off the eight directions leave them as they are.
void SlDiJoyApplyHat(DWORD pov, SlController* out);

// A constant force of magnitude sqrt(x * x + y * y) in direction (x, y), for seconds (negative: without end).
// The effect's index, or -1.
int SlControllerCreateFFConstantForce(int joystick, int x, int y, float seconds);
// Loads the effects of an effect file onto the joystick, each created on the device, until it holds 16.
// The number loaded, or -1 when the joystick is not valid, has no force feedback or the file cannot be
// read.
int SlControllerLoadFFEffects(int joystick, const char* fileName);
int SlControllerStartFFEffect(int joystick, int effect, int iterations);
int SlControllerStopFFEffect(int joystick, int effect);
int SlControllerUnloadFFEffect(int joystick, int effect);

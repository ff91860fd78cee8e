// The part of XInput the engine calls, on SDL2 game controllers: pads 0 to 3 and their rumble motors.
// The engine reaches it through LoadLibrary("XInput9_1_0.dll").
#pragma once

#include "Win32.h"

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0u
#endif
#ifndef ERROR_BAD_ARGUMENTS
#define ERROR_BAD_ARGUMENTS 160u
#endif
#ifndef ERROR_DEVICE_NOT_CONNECTED
#define ERROR_DEVICE_NOT_CONNECTED 1167u
#endif

#define XUSER_MAX_COUNT 4

#define XINPUT_GAMEPAD_DPAD_UP 0x0001
#define XINPUT_GAMEPAD_DPAD_DOWN 0x0002
#define XINPUT_GAMEPAD_DPAD_LEFT 0x0004
#define XINPUT_GAMEPAD_DPAD_RIGHT 0x0008
#define XINPUT_GAMEPAD_START 0x0010
#define XINPUT_GAMEPAD_BACK 0x0020
#define XINPUT_GAMEPAD_LEFT_THUMB 0x0040
#define XINPUT_GAMEPAD_RIGHT_THUMB 0x0080
#define XINPUT_GAMEPAD_LEFT_SHOULDER 0x0100
#define XINPUT_GAMEPAD_RIGHT_SHOULDER 0x0200
#define XINPUT_GAMEPAD_A 0x1000
#define XINPUT_GAMEPAD_B 0x2000
#define XINPUT_GAMEPAD_X 0x4000
#define XINPUT_GAMEPAD_Y 0x8000

#define XINPUT_FLAG_GAMEPAD 0x00000001u
#define XINPUT_DEVTYPE_GAMEPAD 0x01
#define XINPUT_DEVSUBTYPE_GAMEPAD 0x01
#define XINPUT_CAPS_FFB_SUPPORTED 0x0001

struct XINPUT_GAMEPAD
{
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    int16_t sThumbLX;
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};

struct XINPUT_STATE
{
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION
{
    WORD wLeftMotorSpeed;
    WORD wRightMotorSpeed;
};

struct XINPUT_CAPABILITIES
{
    BYTE Type;
    BYTE SubType;
    WORD Flags;
    XINPUT_GAMEPAD Gamepad;
    XINPUT_VIBRATION Vibration;
};

// The entry points as found with GetProcAddress.
typedef DWORD(WINAPI* XInputGetStateFn)(DWORD user, XINPUT_STATE* state);
typedef DWORD(WINAPI* XInputSetStateFn)(DWORD user, XINPUT_VIBRATION* vibration);
typedef DWORD(WINAPI* XInputGetCapabilitiesFn)(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps);

// What the stand-in adds for the Linux build.

#define XINPUT_MODULE_NAME "XInput9_1_0.dll"

// Test hooks: a pad is an SDL virtual game controller; it takes the first free slot when XInput next looks.
// Hooks answer -1 for an unknown handle. The rumble read back is what last reached the device.
int XInputTestAttachPad(const char* name);
int XInputTestSetPad(int pad, const XINPUT_GAMEPAD* state);
int XInputTestGetRumble(int pad, WORD* low, WORD* high);
int XInputTestDetachPad(int pad);

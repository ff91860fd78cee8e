/*
 * Loads the XInput library at run time and copies its pads into the slots of the same number.
 * SlXInputLoad resolves the entry points, SlXInputRead converts each answering pad through
 * SlXInputToController, and SlXInputSetMotors drives vibration. The function pointers double as
 * the loaded state: reading and motor calls do nothing while theirs are null.
 */
#include "SlControllerXInput.h"

#include "Win32.h"
#include "XInput.h"

namespace
{
// Brings a trigger byte to 0..1: 255 * 0.003921569 is about 1.0. No dead zone is applied to
// triggers.
constexpr float kTriggerScale = 0.003921569f;

HMODULE gModule;
XInputGetStateFn gGetState;
XInputSetStateFn gSetState;
XInputGetCapabilitiesFn gGetCapabilities;

float Button(WORD buttons, WORD bit)
{
    return (buttons & bit) ? 1.0f : 0.0f;
}
} // namespace

int SlXInputLoad()
{
    if (gModule)
        return 0;
    HMODULE module = LoadLibrary(XINPUT_MODULE_NAME);
    if (!module)
        return -1;
    gGetCapabilities = (XInputGetCapabilitiesFn)GetProcAddress(module, "XInputGetCapabilities");
    gGetState = (XInputGetStateFn)GetProcAddress(module, "XInputGetState");
    gSetState = (XInputSetStateFn)GetProcAddress(module, "XInputSetState");
    // The capabilities entry point is optional; a library without it is still accepted.
    if (!gGetState || !gSetState)
    {
        FreeLibrary(module);
        gGetState = nullptr;
        gSetState = nullptr;
        gGetCapabilities = nullptr;
        return -1;
    }
    gModule = module;
    // Stops motors that may still be running from before the load. gSetState is already set here,
    // which the call needs.
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        SlXInputSetMotors(pad, 0, 0);
    return 0;
}

void SlXInputUnload()
{
    if (!gModule)
        return;
    FreeLibrary(gModule);
    gModule = nullptr;
    gGetState = nullptr;
    gSetState = nullptr;
    gGetCapabilities = nullptr;
}

int SlXInputIsLoaded()
{
    return gModule != nullptr;
}

void SlXInputRead()
{
    if (!gGetState)
        return;
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
    {
        XINPUT_STATE state;
        // A pad that does not answer leaves its slot untouched, including connected, which this
        // function sets but does not reset.
        if (gGetState((DWORD)pad, &state) != ERROR_SUCCESS)
            continue;
        SlController* c = SlControllerGet(pad);
        SlXInputToController(&state, c);
        c->read = 1;
        c->connected = 1;
    }
}

void SlXInputSetMotors(int pad, uint16_t left, uint16_t right)
{
    if (!gSetState)
        return;
    XINPUT_VIBRATION v = {left, right};
    gSetState((DWORD)pad, &v);
}

float SlXInputThumb(int value)
{
    // The half step makes the uneven integer range symmetric: -32768 gives -32767.5 * 2 / 65535 =
    // -1 and 32767 gives exactly 1.
    return SlControllerApplyDeadZone((float)((value + 0.5) * 2.0 / 65535.0));
}

void SlXInputToController(const XINPUT_STATE* state, SlController* c)
{
    const XINPUT_GAMEPAD& g = state->Gamepad;
    c->packet = state->dwPacketNumber;
    c->leftX = SlXInputThumb(g.sThumbLX);
    c->leftY = SlXInputThumb(g.sThumbLY);
    c->rightX = SlXInputThumb(g.sThumbRX);
    c->rightY = SlXInputThumb(g.sThumbRY);
    c->leftTrigger = g.bLeftTrigger * kTriggerScale;
    c->rightTrigger = g.bRightTrigger * kTriggerScale;
    c->a = Button(g.wButtons, XINPUT_GAMEPAD_A);
    c->b = Button(g.wButtons, XINPUT_GAMEPAD_B);
    c->x = Button(g.wButtons, XINPUT_GAMEPAD_X);
    c->y = Button(g.wButtons, XINPUT_GAMEPAD_Y);
    c->rightShoulder = Button(g.wButtons, XINPUT_GAMEPAD_RIGHT_SHOULDER);
    c->leftShoulder = Button(g.wButtons, XINPUT_GAMEPAD_LEFT_SHOULDER);
    c->start = Button(g.wButtons, XINPUT_GAMEPAD_START);
    c->back = Button(g.wButtons, XINPUT_GAMEPAD_BACK);
    c->leftThumb = Button(g.wButtons, XINPUT_GAMEPAD_LEFT_THUMB);
    c->rightThumb = Button(g.wButtons, XINPUT_GAMEPAD_RIGHT_THUMB);
    c->dpadUp = Button(g.wButtons, XINPUT_GAMEPAD_DPAD_UP);
    c->dpadDown = Button(g.wButtons, XINPUT_GAMEPAD_DPAD_DOWN);
    c->dpadLeft = Button(g.wButtons, XINPUT_GAMEPAD_DPAD_LEFT);
    c->dpadRight = Button(g.wButtons, XINPUT_GAMEPAD_DPAD_RIGHT);
}

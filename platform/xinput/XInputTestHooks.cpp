// Virtual game controllers for tests.
#include "XInput.h"

#include <SDL.h>
#include <vector>

namespace
{
// SDL keeps the address of this struct as callback data, so a pad stays at one heap address from
// attach to detach.
struct TestPad
{
    SDL_Joystick* joystick;
    WORD low, high;
};

// A handle is an index into this list. Detached pads leave a null slot, so the other handles keep
// their meaning.
std::vector<TestPad*> gPads;

int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high)
{
    TestPad* pad = (TestPad*)userdata;
    pad->low = low;
    pad->high = high;
    return 0;
}

// Gives null for a handle out of range and, through the null slot, for a pad already detached.
TestPad* Find(int handle)
{
    if (handle < 0 || handle >= (int)gPads.size())
        return nullptr;
    return gPads[handle];
}

// A game controller's trigger rests at the low end of its raw axis.
Sint16 TriggerAxis(BYTE value)
{
    // Multiplying by 257 stretches 0..255 over 0..65535, so 0 gives -32768, 128 gives 128 and 255
    // gives 32767.
    return (Sint16)(value * 257 - 32768);
}
} // namespace

int XInputTestAttachPad(const char* name)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return -1;
    TestPad* pad = new TestPad{};
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Full counts let the SDL_CONTROLLER_ values serve directly as raw axis and button numbers in
    // XInputTestSetPad.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    desc.userdata = pad;
    desc.Rumble = OnRumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    pad->joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad->joystick)
    {
        delete pad;
        return -1;
    }
    gPads.push_back(pad);
    return (int)gPads.size() - 1;
}

int XInputTestSetPad(int handle, const XINPUT_GAMEPAD* g)
{
    TestPad* pad = Find(handle);
    if (!pad || !g)
        return -1;
    SDL_Joystick* j = pad->joystick;
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, g->sThumbLX);
    // XInput's Y grows upwards and SDL's downwards. Subtracting from -1 keeps the flip in range:
    // -32768 becomes 32767, where plain negation would give 32768, which does not fit.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, (Sint16)(-1 - g->sThumbLY));
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, g->sThumbRX);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, (Sint16)(-1 - g->sThumbRY));
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, TriggerAxis(g->bLeftTrigger));
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, TriggerAxis(g->bRightTrigger));
    const struct
    {
        SDL_GameControllerButton button;
        WORD bit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    // Released buttons are written too, so a call replaces the previous state of these buttons
    // instead of adding to it.
    for (const auto& b : buttons)
        SDL_JoystickSetVirtualButton(j, b.button, (g->wButtons & b.bit) ? SDL_PRESSED : SDL_RELEASED);
    return 0;
}

int XInputTestGetRumble(int handle, WORD* low, WORD* high)
{
    TestPad* pad = Find(handle);
    if (!pad)
        return -1;
    // SDL ends timed rumble during an update, so an effect that has run out reads back as zero.
    SDL_JoystickUpdate();
    if (low)
        *low = pad->low;
    if (high)
        *high = pad->high;
    return 0;
}

int XInputTestDetachPad(int handle)
{
    TestPad* pad = Find(handle);
    if (!pad)
        return -1;
    // Device indices shift as joysticks come and go, so the pad is looked up again by its instance
    // id, which is read while the joystick is still open.
    SDL_JoystickID id = SDL_JoystickInstanceID(pad->joystick);
    SDL_JoystickClose(pad->joystick);
    int result = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            result = SDL_JoystickDetachVirtual(i) == 0 ? 0 : -1;
    // Freed after the detach, because SDL's virtual device holds this pointer as its userdata.
    delete pad;
    gPads[handle] = nullptr;
    return result;
}

// Pads 0 to 3 are SDL game controllers, each keeping its slot while attached; a new one takes the lowest free
// slot. XInput's vibration lasts until changed, SDL's rumble for a duration, so a running rumble is sent
// again before it runs out.
//
// Asking SDL whether a joystick is a game controller searches its controller mappings every time; asked for
// every joystick on every read, it took a large share of a split-screen frame. So the slots are looked over
// only when SDL reports a device added or removed, and SDL's state of the open pads is brought up to date
// once per poll: the engine reads the users in increasing order, so a read of the same or a lower user than
// the last one begins the next poll.
#include "XInput.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
constexpr Uint32 kRumbleMs = 60000;
constexpr Uint32 kRumbleRenewMs = 30000;

struct Slot
{
    SDL_GameController* pad;
    SDL_JoystickID id;
    DWORD packet;
    XINPUT_GAMEPAD last;
    XINPUT_VIBRATION vibration;
    Uint32 rumbleSentAt;
};

Slot gSlots[XUSER_MAX_COUNT];
int gSdlState; // 0 not started, 1 running, -1 failed
// Set by SDL's device events, which may arrive on whichever thread pushes them; 1 so that the first call
// looks for the pads already plugged in.
std::atomic<int> gDevicesChanged{1};
DWORD gLastUserRead = XUSER_MAX_COUNT;

int SDLCALL OnDeviceEvent(void*, SDL_Event* e)
{
    switch (e->type)
    {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        gDevicesChanged = 1;
        break;
    default:
        break;
    }
    return 0;
}

int EnsureSdl()
{
    if (gSdlState == 0)
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        gSdlState = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : -1;
        if (gSdlState > 0)
            SDL_AddEventWatch(OnDeviceEvent, nullptr);
    }
    return gSdlState > 0;
}

int Claimed(SDL_JoystickID id)
{
    for (const Slot& s : gSlots)
        if (s.pad && s.id == id)
            return 1;
    return 0;
}

void Close(Slot& s)
{
    SDL_GameControllerClose(s.pad);
    memset(&s, 0, sizeof(s));
}

Slot* FreeSlot()
{
    for (Slot& s : gSlots)
        if (!s.pad)
            return &s;
    return nullptr;
}

int Claim(int index)
{
    Slot* s = FreeSlot();
    if (!s)
        return 0;
    s->pad = SDL_GameControllerOpen(index);
    if (s->pad)
        s->id = SDL_JoystickGetDeviceInstanceID(index);
    return s->pad != nullptr;
}

void Rumble(Slot& s)
{
    SDL_GameControllerRumble(s.pad, s.vibration.wLeftMotorSpeed, s.vibration.wRightMotorSpeed, kRumbleMs);
    s.rumbleSentAt = SDL_GetTicks();
}

// Frees the slots of pads pulled out and gives free slots to controllers plugged in, when SDL reported a
// device added or removed since the last look. Joysticks already in a slot are not asked about again.
void RefreshSlots()
{
    if (!gDevicesChanged.exchange(0))
        return;
    for (Slot& s : gSlots)
        if (s.pad && !SDL_GameControllerGetAttached(s.pad))
            Close(s);
    int claimed = 0;
    for (int i = 0; i < SDL_NumJoysticks() && FreeSlot(); ++i)
        if (!Claimed(SDL_JoystickGetDeviceInstanceID(i)) && SDL_IsGameController(i))
            claimed |= Claim(i);
    // A controller just opened reads its triggers as released until the next update.
    if (claimed)
        SDL_GameControllerUpdate();
}

void RenewRumble()
{
    for (Slot& s : gSlots)
    {
        int running = s.vibration.wLeftMotorSpeed || s.vibration.wRightMotorSpeed;
        if (s.pad && running && SDL_GetTicks() - s.rumbleSentAt >= kRumbleRenewMs)
            Rumble(s);
    }
}

// The update also lets SDL notice devices plugged in or pulled out, whose events the next look acts on.
void BeginPollIfNew(DWORD user)
{
    if (user <= gLastUserRead)
    {
        SDL_GameControllerUpdate();
        RenewRumble();
    }
    gLastUserRead = user;
}

// NULL when the pad is missing.
Slot* Connected(DWORD user)
{
    if (user >= XUSER_MAX_COUNT || !EnsureSdl())
        return nullptr;
    RefreshSlots();
    return gSlots[user].pad ? &gSlots[user] : nullptr;
}

int16_t Thumb(SDL_GameController* pad, SDL_GameControllerAxis axis, int flip)
{
    int v = SDL_GameControllerGetAxis(pad, axis);
    // SDL's y grows downwards, XInput's upwards; -1 - v maps the full range onto itself.
    return (int16_t)(flip ? -1 - v : v);
}

BYTE Trigger(SDL_GameController* pad, SDL_GameControllerAxis axis)
{
    int v = std::clamp((int)SDL_GameControllerGetAxis(pad, axis), 0, 32767);
    return (BYTE)((v * 255 + 16383) / 32767);
}

struct ButtonBit
{
    SDL_GameControllerButton button;
    WORD bit;
};

const ButtonBit kButtons[] = {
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

XINPUT_GAMEPAD Read(SDL_GameController* pad)
{
    XINPUT_GAMEPAD g;
    memset(&g, 0, sizeof(g));
    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerGetButton(pad, b.button))
            g.wButtons |= b.bit;
    g.bLeftTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    g.bRightTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    g.sThumbLX = Thumb(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    g.sThumbLY = Thumb(pad, SDL_CONTROLLER_AXIS_LEFTY, 1);
    g.sThumbRX = Thumb(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    g.sThumbRY = Thumb(pad, SDL_CONTROLLER_AXIS_RIGHTY, 1);
    return g;
}

DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state)
{
    if (!state || user >= XUSER_MAX_COUNT)
        return ERROR_BAD_ARGUMENTS;
    if (!EnsureSdl())
        return ERROR_DEVICE_NOT_CONNECTED;
    BeginPollIfNew(user);
    Slot* s = Connected(user);
    if (!s)
        return ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_GAMEPAD now = Read(s->pad);
    if (memcmp(&now, &s->last, sizeof(now)) != 0)
        ++s->packet;
    s->last = now;
    state->dwPacketNumber = s->packet;
    state->Gamepad = now;
    return ERROR_SUCCESS;
}

DWORD WINAPI XInputSetState(DWORD user, XINPUT_VIBRATION* vibration)
{
    if (!vibration || user >= XUSER_MAX_COUNT)
        return ERROR_BAD_ARGUMENTS;
    Slot* s = Connected(user);
    if (!s)
        return ERROR_DEVICE_NOT_CONNECTED;
    // The game sets its motors every frame; a pad's rumble is a device write, made only for a change (a
    // running one is renewed by the poll).
    int same = s->vibration.wLeftMotorSpeed == vibration->wLeftMotorSpeed &&
               s->vibration.wRightMotorSpeed == vibration->wRightMotorSpeed;
    s->vibration = *vibration;
    if (!same)
        Rumble(*s);
    return ERROR_SUCCESS;
}

DWORD WINAPI XInputGetCapabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps)
{
    if (!caps || user >= XUSER_MAX_COUNT || (flags & ~XINPUT_FLAG_GAMEPAD))
        return ERROR_BAD_ARGUMENTS;
    Slot* s = Connected(user);
    if (!s)
        return ERROR_DEVICE_NOT_CONNECTED;
    memset(caps, 0, sizeof(*caps));
    caps->Type = XINPUT_DEVTYPE_GAMEPAD;
    caps->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerHasButton(s->pad, b.button))
            caps->Gamepad.wButtons |= b.bit;
    caps->Gamepad.bLeftTrigger =
        SDL_GameControllerHasAxis(s->pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) ? 0xFF : 0;
    caps->Gamepad.bRightTrigger =
        SDL_GameControllerHasAxis(s->pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) ? 0xFF : 0;
    caps->Gamepad.sThumbLX = caps->Gamepad.sThumbLY = (int16_t)0xFFC0;
    caps->Gamepad.sThumbRX = caps->Gamepad.sThumbRY = (int16_t)0xFFC0;
    if (SDL_GameControllerHasRumble(s->pad))
    {
        caps->Flags = XINPUT_CAPS_FFB_SUPPORTED;
        caps->Vibration.wLeftMotorSpeed = caps->Vibration.wRightMotorSpeed = 0xFFFF;
    }
    return ERROR_SUCCESS;
}

struct Registration
{
    Registration()
    {
        const Win32Export exports[] = {
            {"XInputGetState", reinterpret_cast<FARPROC>(&XInputGetState)},
            {"XInputSetState", reinterpret_cast<FARPROC>(&XInputSetState)},
            {"XInputGetCapabilities", reinterpret_cast<FARPROC>(&XInputGetCapabilities)},
        };
        Win32RegisterModule(XINPUT_MODULE_NAME, exports, (int)(sizeof(exports) / sizeof(exports[0])));
    }
} gRegistration;
} // namespace

// Named by the library's link options so that linking the library always brings the module in.
extern "C" const int XInputModuleAnchor = 1;

// Test input pushed through SDL's event queue, and SDL virtual joysticks.
#include "DInputDevice.h"

#include <vector>

namespace
{
// A handle is an index into this list. Detaching leaves a null entry instead of erasing it, so the
// other handles keep their meaning.
std::vector<SDL_Joystick*> gJoysticks;

void EnsureEvents()
{
    // The static initialiser runs on the first call only, so repeated pushes start the events
    // subsystem once.
    static int started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    (void)started;
}

// Zero means no window has keyboard focus; the event is then sent without a window.
Uint32 FocusWindowId()
{
    SDL_Window* w = SDL_GetKeyboardFocus();
    return w ? SDL_GetWindowID(w) : 0;
}

void Push(SDL_Event& e)
{
    EnsureEvents();
    // SDL runs event watches during the push, so registered keyboards and mice receive the input
    // before this returns, even if the queue is drained later.
    SDL_PushEvent(&e);
}

// Null covers both a handle out of range and a joystick already detached, and the callers turn it
// into -1.
SDL_Joystick* Find(int handle)
{
    if (handle < 0 || handle >= (int)gJoysticks.size())
        return nullptr;
    return gJoysticks[handle];
}

// Takes DirectInput's angle in hundredths of a degree clockwise from up, so 4500 is up and right.
// Only the eight directions and -1 for centred are accepted; 4600 gives -1 and the hat stays
// unchanged.
int HatFromPov(int pov)
{
    switch (pov)
    {
    case -1:
        return SDL_HAT_CENTERED;
    case 0:
        return SDL_HAT_UP;
    case 4500:
        return SDL_HAT_RIGHTUP;
    case 9000:
        return SDL_HAT_RIGHT;
    case 13500:
        return SDL_HAT_RIGHTDOWN;
    case 18000:
        return SDL_HAT_DOWN;
    case 22500:
        return SDL_HAT_LEFTDOWN;
    case 27000:
        return SDL_HAT_LEFT;
    case 31500:
        return SDL_HAT_LEFTUP;
    default:
        return -1;
    }
}
} // namespace

void DInputTestKey(int dik, int down, int repeat)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = FocusWindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A repeat is marked as SDL marks a key held down, so receivers can tell it from a first
    // press.
    e.key.repeat = (Uint8)(repeat != 0);
    e.key.keysym.scancode = (SDL_Scancode)DInputScancodeFromKey(dik);
    Push(e);
}

void DInputTestMouseMove(int dx, int dy)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = FocusWindowId();
    // Just the relative motion is filled in; the absolute position stays zero.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
}

void DInputTestMouseWheel(int notches)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = FocusWindowId();
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

void DInputTestMouseButton(int button, int down)
{
    const Uint8 sdl[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    // The size in bytes equals the number of entries because each is one byte. Index 4 is sent as
    // X2, which the mouse's ButtonIndex does not map, so it exercises an ignored button.
    if (button < 0 || button >= (int)sizeof(sdl))
        return;
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = FocusWindowId();
    e.button.button = sdl[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
}

int DInputTestAttachJoystick(const char* name, int axes, int buttons, int hats)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return -1;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = (Uint16)axes;
    desc.nbuttons = (Uint16)buttons;
    desc.nhats = (Uint16)hats;
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    // The virtual setters need an open joystick, so the handle stays open until
    // DInputTestDetachJoystick closes it.
    SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!j)
        return -1;
    gJoysticks.push_back(j);
    return (int)gJoysticks.size() - 1;
}

int DInputTestSetJoystickAxis(int joystick, int axis, int value)
{
    SDL_Joystick* j = Find(joystick);
    // Clamped before the cast, so 40000 becomes 32767 instead of wrapping to a negative value.
    Sint16 v = (Sint16)(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
    // SDL stores the value and reports it at its next joystick update, not at once.
    return j && SDL_JoystickSetVirtualAxis(j, axis, v) == 0 ? 0 : -1;
}

int DInputTestSetJoystickButton(int joystick, int button, int down)
{
    SDL_Joystick* j = Find(joystick);
    return j && SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED) == 0 ? 0 : -1;
}

int DInputTestSetJoystickHat(int joystick, int hat, int pov)
{
    SDL_Joystick* j = Find(joystick);
    int bits = HatFromPov(pov);
    return j && bits >= 0 && SDL_JoystickSetVirtualHat(j, hat, (Uint8)bits) == 0 ? 0 : -1;
}

int DInputTestDetachJoystick(int joystick)
{
    SDL_Joystick* j = Find(joystick);
    if (!j)
        return -1;
    // The id has to be read before the close, after which the pointer may no longer be used.
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    gJoysticks[joystick] = nullptr;
    // SDL detaches by device index, which may have moved since the attach, so the current one is
    // looked up by instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return SDL_JoystickDetachVirtual(i) == 0 ? 0 : -1;
    return -1;
}

/*
 * Runs the system keyboard and mouse through DirectInput. Both devices share one library handle
 * and one DirectInput object, kept alive by a use count: each start function takes a use and the
 * matching stop gives it back. The keyboard is read as buffered changes that update the key state
 * and post events, whereas the mouse is read as a snapshot and compared with the buttons last
 * posted. Keys whose release was missed are repaired after a reacquire or a buffer overflow. A
 * device must be released before its use of the object, because the last use unloads the library.
 */
#include "SlDirectInput.h"

#include "SlInput.h"
#include "SlLog.h"
#include "SlSystem.h"

#include <cstring>

namespace
{
constexpr BYTE kKeyDown = 0x80;
constexpr int kMouseButtons = 4;
const int kMouseDown[kMouseButtons] = {SL_MOUSE0DOWN, SL_MOUSE1DOWN, SL_MOUSE2DOWN, SL_MOUSE3DOWN};
const int kMouseUp[kMouseButtons] = {SL_MOUSE0UP, SL_MOUSE1UP, SL_MOUSE2UP, SL_MOUSE3UP};

HMODULE gModule;
IDirectInput8* gObject;
// Number of outstanding SlInitDiObject successes; gObject and the formats are valid while it is
// above 0.
int gUses;
const DIDATAFORMAT* gKeyboardFormat;
const DIDATAFORMAT* gMouseFormat;
const DIDATAFORMAT* gJoystickFormat;

IDirectInputDevice8* gKeyboard;
int gKeyboardStarted;
IDirectInputDevice8* gMouse;
int gMouseStarted;
// Button state as last posted, so that SlDiMouseAddEvents reports changes rather than held
// buttons.
BYTE gMouseButtons[kMouseButtons];

void ForgetLibrary()
{
    if (gModule)
        FreeLibrary(gModule);
    gModule = nullptr;
    // The formats point into the library's own data and would dangle once it is freed.
    gKeyboardFormat = gMouseFormat = gJoystickFormat = nullptr;
}

int OpenLibrary()
{
    gModule = LoadLibrary(DINPUT_MODULE_NAME);
    if (!gModule)
        return -1;
    // These exports are data, not functions: the address found is that of the format structure
    // itself.
    gKeyboardFormat = (const DIDATAFORMAT*)GetProcAddress(gModule, "_c_dfDIKeyboard");
    gMouseFormat = (const DIDATAFORMAT*)GetProcAddress(gModule, "_c_dfDIMouse");
    gJoystickFormat = (const DIDATAFORMAT*)GetProcAddress(gModule, "_c_dfDIJoystick2");
    DirectInput8CreateFn create = (DirectInput8CreateFn)GetProcAddress(gModule, "DirectInput8Create");
    void* object = nullptr;
    // The library is used completely or not at all, so code that has the object can rely on all
    // three formats as well.
    if (!create || !gKeyboardFormat || !gMouseFormat || !gJoystickFormat ||
        FAILED(create(SlGetInstance(), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr)))
    {
        ForgetLibrary();
        return -1;
    }
    gObject = (IDirectInput8*)object;
    return 0;
}

// Takes the pointer by reference to null it, which makes a second call harmless and lets failure
// paths call it before a device was created.
void Release(IDirectInputDevice8*& device)
{
    if (!device)
        return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

// Keys the key state holds down but the device reports up lost their key-up: release them.
void ReleaseLostKeys()
{
    BYTE state[SL_KEY_COUNT];
    // Without a device state nothing can be judged lost, so the key state stays as it is.
    if (FAILED(gKeyboard->GetDeviceState(sizeof(state), state)))
        return;
    for (int code = 0; code < SL_KEY_COUNT; ++code)
    {
        // Works in one direction: a key the device reports down but the key state holds up is left
        // alone, and no key-down is made up.
        if (!SlKeyDown(code) || (state[code] & kKeyDown))
            continue;
        SlKeySetState(code, 0);
        if (SlEventGetMask() & SL_EVENT_MASK_KEYBOARD)
            SlEventPost(SL_KEYUP, code, 0);
    }
}

void Reacquire()
{
    // Key-ups that happened while the device was not acquired are not delivered later, hence the
    // comparison right after acquiring.
    if (SUCCEEDED(gKeyboard->Acquire()))
        ReleaseLostKeys();
}

int KeyboardSetUp()
{
    // The data format, buffer size and cooperative level have to be set before Acquire, since
    // DirectInput refuses to change them on an acquired device. Without a buffer size
    // GetDeviceData would deliver nothing, as the default is 0.
    DIPROPDWORD buffer;
    memset(&buffer, 0, sizeof(buffer));
    buffer.diph.dwSize = sizeof(buffer);
    buffer.diph.dwHeaderSize = sizeof(buffer.diph);
    buffer.diph.dwHow = DIPH_DEVICE;
    buffer.dwData = SL_DI_KEYBOARD_BUFFER;
    if (FAILED(gKeyboard->SetDataFormat(gKeyboardFormat)))
        return -1;
    if (FAILED(gKeyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph)))
        return -1;
    if (FAILED(gKeyboard->SetCooperativeLevel(SlGetWindow(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return -1;
    return FAILED(gKeyboard->Acquire()) ? -1 : 0;
}

// Common exit for SlDiMouseStart after it has taken a use of the object: undoes the device, if
// there is one, and the use.
int MouseFail(const char* message)
{
    SlLog(SL_LOG_GENERAL, "%s", message);
    Release(gMouse);
    SlReleaseDiObject();
    return -1;
}
} // namespace

int SlInitDiObject()
{
    if (gUses > 0)
    {
        ++gUses;
        return 0;
    }
    if (OpenLibrary() != 0)
        return -1;
    gUses = 1;
    return 0;
}

void SlReleaseDiObject()
{
    // An unmatched call is ignored, and any use but the last just lowers the count. With the
    // keyboard and mouse both started, stopping one goes from 2 to 1 and keeps the object.
    if (gUses <= 0 || --gUses > 0)
        return;
    // The object's code lives in the library, so it has to go before ForgetLibrary unloads it.
    gObject->Release();
    gObject = nullptr;
    ForgetLibrary();
}

IDirectInput8* SlDiObject()
{
    return gObject;
}

const DIDATAFORMAT* SlDiKeyboardFormat()
{
    return gKeyboardFormat;
}

const DIDATAFORMAT* SlDiMouseFormat()
{
    return gMouseFormat;
}

const DIDATAFORMAT* SlDiJoystickFormat()
{
    return gJoystickFormat;
}

int SlDiKbdStart()
{
    if (gKeyboardStarted)
        return 0;
    if (SlInitDiObject() != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlDiKbdStart()::SlInitDiObject FAILED\n");
        return -1;
    }
    // KeyboardSetUp runs only once the device exists, because || stops at the first failure.
    if (FAILED(gObject->CreateDevice(GUID_SysKeyboard, &gKeyboard, nullptr)) || KeyboardSetUp() != 0)
    {
        Release(gKeyboard);
        SlReleaseDiObject();
        return -1;
    }
    gKeyboardStarted = 1;
    return 0;
}

int SlDiKbdIsStarted()
{
    return gKeyboardStarted;
}

void SlDiKbdAddEvents()
{
    if (!gKeyboardStarted)
        return;
    DIDEVICEOBJECTDATA items[SL_DI_KEYBOARD_BUFFER];
    DWORD count = SL_DI_KEYBOARD_BUFFER;
    // On entry count is the capacity of items, on return the number filled in. The flags value 0
    // also removes the entries from the device buffer, so each change is handled once.
    HRESULT hr = gKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, &count, 0);
    if (hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST)
    {
        SlLog(SL_LOG_GENERAL, hr == DIERR_NOTACQUIRED ? "SlDiKbdAddEvents(): not acquired!\n"
                                                      : "SlDiKbdAddEvents(): input lost!\n");
        Reacquire();
        return;
    }
    if (hr == DIERR_INVALIDPARAM)
        SlLog(SL_LOG_GENERAL, "SlDiKbdAddEvents(): invalid parameter!\n");
    if (FAILED(hr))
        return;
    for (DWORD i = 0; i < count; ++i)
    {
        // In the keyboard format the offset of an entry is its key code, and the mask keeps it
        // within 0..255.
        int code = (int)(items[i].dwOfs & 0xFF);
        int down = items[i].dwData == kKeyDown;
        // The key state follows the device even when the event mask keeps the event out of the
        // ring.
        SlKeySetState(code, down);
        if (SlEventGetMask() & SL_EVENT_MASK_KEYBOARD)
            SlEventPost(down ? SL_KEYDOWN : SL_KEYUP, code, 0);
    }
    // An overflow is a success code, so the entries that did arrive were applied above. Changes
    // that did not fit are lost, and stuck keys are released from the current state.
    if (hr == DI_BUFFEROVERFLOW)
        ReleaseLostKeys();
}

int SlDiKbdGrab(HWND window)
{
    if (!gKeyboardStarted)
        return -1;
    // DirectInput rejects a new cooperative level while the device is acquired.
    gKeyboard->Unacquire();
    if (FAILED(gKeyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    {
        SlLog(SL_LOG_GENERAL, "SlDiKbdGrab()::SetCooperativeLevel() FAILED!\n");
        return -1;
    }
    Reacquire();
    return 0;
}

void SlDiKbdStop()
{
    if (!gKeyboardStarted)
        return;
    Release(gKeyboard);
    gKeyboardStarted = 0;
    SlReleaseDiObject();
}

int SlDiMouseStart(int windowed)
{
    if (gMouseStarted)
        return 0;
    if (SlInitDiObject() != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlDiMouseStart()::SlInitDiObject FAILED!\n");
        return -1;
    }
    if (FAILED(gObject->CreateDevice(GUID_SysMouse, &gMouse, nullptr)))
        return MouseFail("SlDiMouseStart()::CreateDevice FAILED!\n");
    if (FAILED(gMouse->SetDataFormat(gMouseFormat)))
        return MouseFail("SlDiMouseStart()::SetDataFormat FAILED!\n");
    DWORD first = windowed == 1 ? DISCL_NONEXCLUSIVE | DISCL_FOREGROUND : DISCL_EXCLUSIVE | DISCL_FOREGROUND;
    // The outcome of this first call is not checked; the next one decides whether the start
    // succeeds.
    gMouse->SetCooperativeLevel(SlGetWindow(), first);
    if (FAILED(gMouse->SetCooperativeLevel(SlGetWindow(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return MouseFail("SlDiMouseStart()::SetCooperativeLevel FAILED!\n");
    gMouse->Acquire();
    // Starts from all buttons up, so a button already held at the first read is posted as a press.
    memset(gMouseButtons, 0, sizeof(gMouseButtons));
    gMouseStarted = 1;
    return 0;
}

int SlDiMouseIsStarted()
{
    return gMouseStarted;
}

int SlMouseCapture(int capture)
{
    if (!gMouseStarted)
        return -1;
    gMouse->Unacquire();
    DWORD level = capture ? DISCL_EXCLUSIVE | DISCL_FOREGROUND : DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    if (FAILED(gMouse->SetCooperativeLevel(SlGetWindow(), level)))
    {
        SlLog(SL_LOG_GENERAL, "SlMouseCapture():SetCooperativeLevel FAILED!\n");
        return -1;
    }
    gMouse->Acquire();
    return 0;
}

void SlDiMouseAddEvents()
{
    // With mouse events masked out the device is not read either. A button change that persists
    // until the mask is set again is posted then, because gMouseButtons still holds the old state.
    if (!gMouseStarted || !(SlEventGetMask() & SL_EVENT_MASK_MOUSE))
        return;
    DIMOUSESTATE state;
    HRESULT hr = gMouse->GetDeviceState(sizeof(state), &state);
    // Lost input is given one reacquire and one more read in the same call before it is logged.
    if (hr == DIERR_INPUTLOST && SUCCEEDED(gMouse->Acquire()))
        hr = gMouse->GetDeviceState(sizeof(state), &state);
    if (FAILED(hr))
    {
        if (hr == DIERR_NOTACQUIRED)
            SlLog(SL_LOG_GENERAL, "SlDiMouseAddEvents(): not acquired!\n");
        else if (hr == DIERR_INPUTLOST)
            SlLog(SL_LOG_GENERAL, "SlDiMouseAddEvents(): input lost!\n");
        else if (hr == DIERR_INVALIDPARAM)
            SlLog(SL_LOG_GENERAL, "SlDiMouseAddEvents(): invalid parameter!\n");
        return;
    }
    // The axes are relative, so the event carries the movement since the last read and not a
    // position.
    if (state.lX || state.lY)
        SlEventPost(SL_MOUSEMOVE, state.lX, state.lY);
    if (state.lZ)
        SlEventPost(SL_MOUSEWHEEL, state.lZ, 0);
    for (int i = 0; i < kMouseButtons; ++i)
    {
        if (state.rgbButtons[i] == gMouseButtons[i])
            continue;
        SlEventPost(state.rgbButtons[i] ? kMouseDown[i] : kMouseUp[i], 0, 0);
        gMouseButtons[i] = state.rgbButtons[i];
    }
}

void SlDiMouseStop()
{
    if (!gMouseStarted)
        return;
    // Must precede SlReleaseDiObject, which may unload the library that the device's code comes
    // from.
    Release(gMouse);
    gMouseStarted = 0;
    SlReleaseDiObject();
}

void SlKbdAcquire(int acquire)
{
    if (!gKeyboardStarted)
        return;
    if (acquire == 1)
        Reacquire();
    else
        gKeyboard->Unacquire();
}

int SlMouseAcquire(int acquire)
{
    if (!gMouseStarted)
        return 0;
    return (int)(acquire == 1 ? gMouse->Acquire() : gMouse->Unacquire());
}

// The system mouse: motion and wheel add up between reads, the four buttons are their current state. An
// exclusive mouse holds SDL's relative mode while acquired, so the pointer neither shows nor leaves the
// window.
#include "DInputDevice.h"

#include <cstring>

namespace
{
constexpr int kButtons = 4;
// DirectInput marks a pressed button by the high bit of its byte.
constexpr BYTE kDown = 0x80;
constexpr LONG kWheelStep = 120;

// Gives the position in rgbButtons. SDL numbers the middle button before the right one, so its
// numbers cannot serve as indexes; other buttons give -1 and are ignored.
int ButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

// The watch lasts as long as the object, not just while it is acquired, so OnEvent has to check
// Receiving itself.
struct Mouse : DInputDevice
{
    explicit Mouse(DInputObject* owner) : DInputDevice(owner, &c_dfDIMouse) { DInputWatchAdd(this); }
    ~Mouse() override { DInputWatchRemove(this); }

    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    void OnEvent(const SDL_Event& e) override;

  protected:
    HRESULT OnAcquire() override;
    void OnUnacquire() override;
    int AcceptsLevel(DWORD flags) const override;

  private:
    // Changed by events and cleared by reads, so it is used under the DInput lock.
    DIMOUSESTATE mState = {};
    // Set when this mouse itself turned relative mode on, so that releasing a non-exclusive mouse
    // leaves the mode alone.
    int mRelative = 0;
};

HRESULT Mouse::GetCapabilities(DIDEVCAPS* caps)
{
    // The caller must fill in dwSize before the call; another size is refused before anything is
    // written.
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_MOUSE;
    caps->dwAxes = 3;
    caps->dwButtons = kButtons;
    return DI_OK;
}

// An exclusive mouse that reads in the background would take the pointer from every other program.
int Mouse::AcceptsLevel(DWORD flags) const
{
    if ((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND))
        return 0;
    return DInputDevice::AcceptsLevel(flags);
}

HRESULT Mouse::OnAcquire()
{
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    const Uint8 order[kButtons] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    DInputLock();
    // Motion from before the acquire is dropped, while buttons already held are taken from SDL,
    // since their press events have passed.
    memset(&mState, 0, sizeof(mState));
    for (int i = 0; i < kButtons; ++i)
        mState.rgbButtons[i] = (held & SDL_BUTTON(order[i])) ? kDown : 0;
    DInputUnlock();
    if (mLevel & DISCL_EXCLUSIVE)
    {
        // The mode is recorded only after SDL accepts it. A refusal fails the acquire, and
        // OnUnacquire then has nothing to undo.
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
            return DIERR_OTHERAPPHASPRIO;
        mRelative = 1;
    }
    return DI_OK;
}

void Mouse::OnUnacquire()
{
    if (!mRelative)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    mRelative = 0;
}

void Mouse::OnEvent(const SDL_Event& e)
{
    // Runs with the lock held by OnSdlEvent. Input that arrives while the device is not receiving
    // is discarded, not saved for later.
    if (!Receiving())
        return;
    if (e.type == SDL_MOUSEMOTION)
    {
        mState.lX += e.motion.xrel;
        mState.lY += e.motion.yrel;
    }
    else if (e.type == SDL_MOUSEWHEEL)
    {
        // A flipped wheel reports the opposite sign, so it is turned back first. With normal
        // direction, 2 notches add 240 to lZ; flipped, a y of -2 gives the same.
        LONG notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        mState.lZ += notches * kWheelStep;
    }
    else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
    {
        int i = ButtonIndex(e.button.button);
        if (i >= 0)
            mState.rgbButtons[i] = e.type == SDL_MOUSEBUTTONDOWN ? kDown : 0;
    }
}

HRESULT Mouse::GetDeviceState(DWORD size, void* data)
{
    // Pumping runs the event watch, which updates mState through OnEvent, so the copy below
    // includes input that was still waiting.
    SDL_PumpEvents();
    HRESULT hr = CheckReadable(size, data);
    if (FAILED(hr))
        return hr;
    DInputLock();
    memcpy(data, &mState, sizeof(mState));
    // Copy and clear share one lock, so motion arriving between them cannot be lost. Moves of 3
    // and 4 read as 7, then 0; the buttons keep their state.
    mState.lX = mState.lY = mState.lZ = 0;
    DInputUnlock();
    return DI_OK;
}
} // namespace

IDirectInputDevice8* DInputCreateMouse(DInputObject* owner)
{
    return new Mouse(owner);
}

/*
 * Carries what the devices here have in common: lifetime, the checks around acquisition, and the
 * reading of effect files. A caller must set the data format first, because Acquire refuses
 * without it, and neither format nor cooperative level can change while the device is acquired.
 * Derived devices hook in through OnAcquire and OnUnacquire and pass their reads through
 * CheckReadable, which drops the acquisition when focus is gone. mAcquired changes under the event
 * lock, since keyboard events consult it through Receiving.
 */
#include "DInputDevice.h"

#include <cstdio>
#include <cstring>

DInputDevice::DInputDevice(DInputObject* owner, const DIDATAFORMAT* format)
    : mOwner(owner), mExpectedFormat(format)
{
    // The owner must outlive this device, so a reference is held until the destructor gives it
    // back.
    DInputObjectAddRef(owner);
}

DInputDevice::~DInputDevice()
{
    DInputObjectRelease(mOwner);
}

ULONG DInputDevice::AddRef()
{
    return (ULONG)++mRefs;
}

ULONG DInputDevice::Release()
{
    int left = --mRefs;
    if (left > 0)
        return (ULONG)left;
    // Done before delete, while the object is still whole, so that OnUnacquire reaches a derived
    // override.
    Unacquire();
    delete this;
    return 0;
}

HRESULT DInputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    if (mAcquired)
        return DIERR_ACQUIRED;
    // Formats are compared by address, so a copy with equal contents is refused.
    if (format != mExpectedFormat)
        return DIERR_INVALIDPARAM;
    mFormatSet = 1;
    return DI_OK;
}

int DInputDevice::AcceptsLevel(DWORD flags) const
{
    // Exactly one flag of each pair must be set: exclusive with foreground passes, but exclusive
    // alone leaves focus at 0 and fails, and so do both flags of a pair.
    DWORD share = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    return (share == DISCL_EXCLUSIVE || share == DISCL_NONEXCLUSIVE) &&
           (focus == DISCL_FOREGROUND || focus == DISCL_BACKGROUND);
}

HRESULT DInputDevice::SetCooperativeLevel(HWND hwnd, DWORD flags)
{
    if (mAcquired)
        return DIERR_ACQUIRED;
    if (!AcceptsLevel(flags))
        return DIERR_INVALIDPARAM;
    if (!IsWindow(hwnd))
        return DIERR_INVALIDPARAM;
    mLevel = flags;
    mWindow = hwnd;
    mLevelSet = 1;
    return DI_OK;
}

// A foreground device reads only while its window has the keyboard focus.
int DInputDevice::Receiving() const
{
    if (!mAcquired)
        return 0;
    if (!(mLevel & DISCL_FOREGROUND))
        return 1;
    SDL_Window* native = (SDL_Window*)Win32NativeWindow(mWindow);
    // SDL reports null when no window has focus, so without the null check an unknown window would
    // match it.
    return native && SDL_GetKeyboardFocus() == native;
}

HRESULT DInputDevice::Acquire()
{
    if (!mFormatSet)
        return DIERR_INVALIDPARAM;
    if (mAcquired)
        return DI_NOEFFECT;
    if ((mLevel & DISCL_FOREGROUND) && SDL_GetKeyboardFocus() != Win32NativeWindow(mWindow))
        return DIERR_OTHERAPPHASPRIO;
    // The hook runs before mAcquired is set, so a failure leaves the device unacquired.
    HRESULT hr = OnAcquire();
    if (FAILED(hr))
        return hr;
    DInputLock();
    mAcquired = 1;
    DInputUnlock();
    return DI_OK;
}

HRESULT DInputDevice::Unacquire()
{
    if (!mAcquired)
        return DI_NOEFFECT;
    DInputLock();
    mAcquired = 0;
    DInputUnlock();
    OnUnacquire();
    return DI_OK;
}

HRESULT DInputDevice::CheckReadable(DWORD size, const void* data)
{
    if (!data || size != mExpectedFormat->dwDataSize)
        return DIERR_INVALIDPARAM;
    if (!mAcquired)
        return DIERR_NOTACQUIRED;
    if (!Receiving())
    {
        // The first read after losing focus gives DIERR_INPUTLOST, later ones DIERR_NOTACQUIRED
        // until the caller acquires again.
        Unacquire();
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

HRESULT DInputDevice::SetProperty(const GUID*, const DIPROPHEADER* header)
{
    return header ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
}

HRESULT DInputDevice::GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD)
{
    return DIERR_NOTBUFFERED;
}

HRESULT DInputDevice::CreateEffect(REFGUID, const DIEFFECT*, IDirectInputEffect** out, void*)
{
    if (out)
        *out = nullptr;
    return DIERR_UNSUPPORTED;
}

namespace
{
// Milliseconds -1 never end.
DWORD DurationFromMs(long ms)
{
    if (ms < 0)
        return INFINITE;
    // Comparing before multiplying keeps the product from overflowing; 250 ms, if below the cap,
    // becomes 250000 microseconds.
    return ms < (long)(DINPUT_LONGEST_DURATION / 1000u) ? (DWORD)ms * 1000u : DINPUT_LONGEST_DURATION;
}

// One line of an effect file into the effect's description; 0 when it does not read as one.
int ReadEffectLine(const char* line, DIFILEEFFECT* out, DIEFFECT* params, DICONSTANTFORCE* force,
                   LONG* direction)
{
    char name[MAX_PATH];
    long magnitude = 0, x = 0, y = 0, ms = 0;
    char rest = 0;
    // The sixth conversion catches trailing text: "Push 5000 1 0 250" gives five and is read,
    // while an extra word makes six and is refused.
    if (sscanf(line, " %259s %ld %ld %ld %ld %c", name, &magnitude, &x, &y, &ms, &rest) != 5)
        return 0;
    if (name[0] == ';' || name[0] == '#' || ms < -1)
        return 0;
    memset(out, 0, sizeof(*out));
    memset(params, 0, sizeof(*params));
    out->dwSize = sizeof(*out);
    out->GuidEffect = GUID_ConstantForce;
    out->lpDiEffect = params;
    snprintf(out->szFriendlyName, sizeof(out->szFriendlyName), "%s", name);
    force->lMagnitude = (LONG)magnitude;
    direction[0] = (LONG)x;
    direction[1] = (LONG)y;
    params->dwSize = sizeof(*params);
    params->dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    params->dwDuration = DurationFromMs(ms);
    params->dwGain = DI_FFNOMINALMAX;
    params->dwTriggerButton = 0xFFFFFFFFu;
    params->cAxes = 2;
    params->rglDirection = direction;
    params->cbTypeSpecificParams = sizeof(*force);
    params->lpvTypeSpecificParams = force;
    return 1;
}
} // namespace

HRESULT DInputDevice::EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback,
                                        void* ref, DWORD)
{
    if (!fileName || !callback)
        return DIERR_INVALIDPARAM;
    FILE* file = fopen(fileName, "r");
    if (!file)
        return DIERR_NOTFOUND;
    char line[512];
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    while (fgets(line, sizeof line, file))
    {
        // These live for one pass of the loop and point at each other, so the callback must copy
        // what it wants to keep.
        DIFILEEFFECT effect;
        DIEFFECT params;
        DICONSTANTFORCE force;
        LONG direction[2];
        if (!ReadEffectLine(line, &effect, &params, &force, direction))
            continue;
        params.rgdwAxes = axes;
        if (callback(&effect, ref) == DIENUM_STOP)
            break;
    }
    fclose(file);
    return DI_OK;
}

HRESULT DInputDevice::Poll()
{
    return mAcquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}

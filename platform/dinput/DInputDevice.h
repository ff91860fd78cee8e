// The devices behind IDirectInputDevice8. Inside the stand-in only.
#pragma once

#include "DInput.h"

#include <SDL.h>

struct DInputObject;

// What every device shares: reference count, data format, cooperative level and acquisition.
struct DInputDevice : IDirectInputDevice8
{
    explicit DInputDevice(DInputObject* owner, const DIDATAFORMAT* format);
    virtual ~DInputDevice();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;
    HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out,
                         void* outer) override;
    HRESULT EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback, void* ref,
                              DWORD flags) override;
    HRESULT Poll() override;

    // Called with the event lock held, for keyboard and mouse events.
    virtual void OnEvent(const SDL_Event&) {}

  protected:
    // DI_OK when reading may go on; loses the acquisition of a foreground device whose window lost focus.
    HRESULT CheckReadable(DWORD size, const void* data);
    virtual HRESULT OnAcquire() { return DI_OK; }
    virtual void OnUnacquire() {}
    virtual int AcceptsLevel(DWORD flags) const;
    int Receiving() const;

    DInputObject* mOwner;
    const DIDATAFORMAT* mExpectedFormat;
    int mRefs = 1;
    int mFormatSet = 0;
    int mAcquired = 0;
    int mLevelSet = 0;
    DWORD mLevel = 0;
    HWND mWindow = nullptr;
};

// The object's use of SDL: the event watch that feeds keyboards and mice, and the subsystems.
void DInputWatchAdd(DInputDevice* device);
void DInputWatchRemove(DInputDevice* device);
// Serialises the devices' buffers against the event watch; never held while calling SDL.
void DInputLock();
void DInputUnlock();

void DInputObjectAddRef(DInputObject* object);
void DInputObjectRelease(DInputObject* object);
// 0 when the joystick and game-controller subsystems run; haptic is optional.
int DInputObjectStartJoysticks(DInputObject* object);
int DInputObjectHasHaptic(DInputObject* object);

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick2;

IDirectInputDevice8* DInputCreateKeyboard(DInputObject* owner);
IDirectInputDevice8* DInputCreateMouse(DInputObject* owner);
// NULL when no attached joystick has that instance identifier.
IDirectInputDevice8* DInputCreateJoystick(DInputObject* owner, const GUID& instance);
// The instance identifier of the joystick with that SDL instance id, and back (-1 for none).
GUID DInputJoystickGuid(SDL_JoystickID id);
SDL_JoystickID DInputJoystickIdFromGuid(const GUID& guid);
// The POV value of SDL hat bits (hundredths of degrees, 0xFFFFFFFF centred).
DWORD DInputPovFromHat(Uint8 hat);

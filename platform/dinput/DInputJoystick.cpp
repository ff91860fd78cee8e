// Joysticks on SDL. A plain joystick gives its axes in order as X, Y, Z, Rx, Ry, Rz and the two sliders,
// its buttons and hats. A game controller (a pad that XInput serves) shows the layout Windows gives such a
// pad here: sticks on X/Y and Rx/Ry, both triggers on Z, ten buttons, the D-pad as hat 0.
// Force feedback is SDL haptic.
#include "DInputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// These limits match the arrays of DIJOYSTATE2; the counts below are cut to them so that reads
// stay inside the structure.
constexpr int kAxes = 8;
constexpr int kPovs = 4;
constexpr int kButtons = 128;
constexpr int kPadButtons = 10;
constexpr DWORD kPovCentred = 0xFFFFFFFFu;
constexpr BYTE kDown = 0x80;
constexpr LONG kDefaultMin = 0;
constexpr LONG kDefaultMax = 65535;

// The index is the button number the program sees, so A is 0 and the right stick is 9; reordering
// would renumber the buttons.
const SDL_GameControllerButton kPadButtonOrder[kPadButtons] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

const BYTE kGuidMark[8] = {'T', 'B', 'J', 'O', 'Y', 'S', 'T', 'K'};

// An SDL axis value (-32768..32767) in a DirectInput range.
LONG Scale(int value, LONG lo, LONG hi)
{
    // The ends land exactly on lo and hi. With the default range a centred 0 lies 32768 / 65535 of
    // the way, which gives 32768. Doubles keep hi - lo from overflowing on very wide ranges.
    double t = (std::clamp(value, -32768, 32767) + 32768.0) / 65535.0;
    return (LONG)std::lround(lo + t * ((double)hi - lo));
}

struct Joystick;

// A constant force on one joystick. It is uploaded to the haptic device at the first Start, not at
// creation, and holds a reference that keeps the joystick and its haptic handle open.
struct Effect final : IDirectInputEffect
{
    Effect(Joystick* owner, const SDL_HapticEffect& desc);
    ~Effect();
    ULONG Release() override;
    HRESULT Start(DWORD iterations, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Unload() override;

    Joystick* mOwner;
    // Kept for the effect's whole life so that Start can upload it again after Unload.
    SDL_HapticEffect mDesc;
    // SDL's effect id; negative while nothing is uploaded.
    int mId = -1;
    int mRefs = 1;
};

// One open SDL joystick, read as a pad or as a plain stick depending on mPad, with a range for
// each axis.
struct Joystick : DInputDevice
{
    Joystick(DInputObject* owner, SDL_Joystick* joystick, SDL_GameController* pad);
    ~Joystick() override;

    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out,
                         void* outer) override;
    HRESULT Poll() override;

    SDL_Haptic* Haptic() const { return mHaptic; }
    int ExclusivelyAcquired() const { return mAcquired && (mLevel & DISCL_EXCLUSIVE); }

  protected:
    HRESULT OnAcquire() override;

  private:
    int AxisCount() const;
    int ButtonCount() const;
    int PovCount() const;
    void ReadPad(DIJOYSTATE2* state) const;
    void ReadPlain(DIJOYSTATE2* state) const;

    SDL_Joystick* mJoystick;
    // When set, it owns mJoystick; null means a plain joystick.
    SDL_GameController* mPad;
    SDL_Haptic* mHaptic = nullptr;
    // Indexed in state order: X, Y, Z, Rx, Ry, Rz, then the two sliders.
    LONG mMin[kAxes];
    LONG mMax[kAxes];
};

Joystick::Joystick(DInputObject* owner, SDL_Joystick* joystick, SDL_GameController* pad)
    : DInputDevice(owner, &c_dfDIJoystick2), mJoystick(joystick), mPad(pad)
{
    for (int i = 0; i < kAxes; ++i)
    {
        mMin[i] = kDefaultMin;
        mMax[i] = kDefaultMax;
    }
    if (DInputObjectHasHaptic(owner) && SDL_JoystickIsHaptic(joystick) == 1)
        mHaptic = SDL_HapticOpenFromJoystick(joystick);
}

Joystick::~Joystick()
{
    if (mHaptic)
        SDL_HapticClose(mHaptic);
    // Closing the controller also closes the joystick it opened, so just one of the two is closed
    // here.
    if (mPad)
        SDL_GameControllerClose(mPad);
    else
        SDL_JoystickClose(mJoystick);
}

int Joystick::AxisCount() const
{
    return mPad ? 5 : std::min(SDL_JoystickNumAxes(mJoystick), kAxes);
}

int Joystick::ButtonCount() const
{
    return mPad ? kPadButtons : std::min(SDL_JoystickNumButtons(mJoystick), kButtons);
}

int Joystick::PovCount() const
{
    return mPad ? 1 : std::min(SDL_JoystickNumHats(mJoystick), kPovs);
}

HRESULT Joystick::GetCapabilities(DIDEVCAPS* caps)
{
    // The size is checked first because the memset below clears the full structure.
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = (SDL_JoystickGetAttached(mJoystick) ? DIDC_ATTACHED : 0) | DIDC_POLLEDDEVICE |
                    (mHaptic ? DIDC_FORCEFEEDBACK : 0);
    caps->dwDevType = mPad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
    caps->dwAxes = (DWORD)AxisCount();
    caps->dwButtons = (DWORD)ButtonCount();
    caps->dwPOVs = (DWORD)PovCount();
    return DI_OK;
}

// Ranges apply to the whole device, or to the axis at a state offset (lX, lY, ... rglSlider[1]).
HRESULT Joystick::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    if (property != DIPROP_RANGE)
        return DInputDevice::SetProperty(property, header);
    if (!header || header->dwSize != sizeof(DIPROPRANGE))
        return DIERR_INVALIDPARAM;
    const DIPROPRANGE* range = (const DIPROPRANGE*)header;
    if (range->lMin >= range->lMax)
        return DIERR_INVALIDPARAM;
    int first = 0, last = kAxes - 1;
    if (header->dwHow == DIPH_BYOFFSET)
    {
        // The axes are the first eight LONGs of the state, so an offset divided by 4 is the index:
        // 12 selects Rx, 10 is misaligned and 32 lies past the second slider.
        if (header->dwObj % sizeof(LONG) != 0 || header->dwObj >= kAxes * sizeof(LONG))
            return DIERR_NOTFOUND;
        first = last = (int)(header->dwObj / sizeof(LONG));
    }
    else if (header->dwHow != DIPH_DEVICE)
        return DIERR_INVALIDPARAM;
    for (int i = first; i <= last; ++i)
    {
        mMin[i] = range->lMin;
        mMax[i] = range->lMax;
    }
    return DI_OK;
}

HRESULT Joystick::OnAcquire()
{
    return SDL_JoystickGetAttached(mJoystick) ? DI_OK : DIERR_UNPLUGGED;
}

HRESULT Joystick::Poll()
{
    if (!mAcquired)
        return DIERR_NOTACQUIRED;
    // GetDeviceState does not refresh SDL's values itself, so this call is what brings them up to
    // date for programs that pump no events.
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(mJoystick))
        return DI_OK;
    Unacquire();
    return DIERR_INPUTLOST;
}

void Joystick::ReadPad(DIJOYSTATE2* s) const
{
    auto axis = [this](SDL_GameControllerAxis a) { return (int)SDL_GameControllerGetAxis(mPad, a); };
    s->lX = Scale(axis(SDL_CONTROLLER_AXIS_LEFTX), mMin[0], mMax[0]);
    s->lY = Scale(axis(SDL_CONTROLLER_AXIS_LEFTY), mMin[1], mMax[1]);
    // Triggers run from 0 to 32767 and share one axis: both at rest, or both fully pressed, give
    // the centre, left alone moves towards the maximum and right alone towards the minimum.
    s->lZ = Scale(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), mMin[2],
                  mMax[2]);
    s->lRx = Scale(axis(SDL_CONTROLLER_AXIS_RIGHTX), mMin[3], mMax[3]);
    s->lRy = Scale(axis(SDL_CONTROLLER_AXIS_RIGHTY), mMin[4], mMax[4]);
    for (int i = 0; i < kPadButtons; ++i)
        s->rgbButtons[i] = SDL_GameControllerGetButton(mPad, kPadButtonOrder[i]) ? kDown : 0;
    // The D-pad buttons are folded into SDL hat bits to share DInputPovFromHat; up with right
    // gives 4500.
    Uint8 hat = SDL_HAT_CENTERED;
    if (SDL_GameControllerGetButton(mPad, SDL_CONTROLLER_BUTTON_DPAD_UP))
        hat |= SDL_HAT_UP;
    if (SDL_GameControllerGetButton(mPad, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
        hat |= SDL_HAT_DOWN;
    if (SDL_GameControllerGetButton(mPad, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
        hat |= SDL_HAT_LEFT;
    if (SDL_GameControllerGetButton(mPad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
        hat |= SDL_HAT_RIGHT;
    s->rgdwPOV[0] = DInputPovFromHat(hat);
}

void Joystick::ReadPlain(DIJOYSTATE2* s) const
{
    // The order must match mMin and mMax and the offsets SetProperty accepts.
    LONG* axes[kAxes] = {&s->lX,  &s->lY,  &s->lZ,           &s->lRx,
                         &s->lRy, &s->lRz, &s->rglSlider[0], &s->rglSlider[1]};
    for (int i = 0; i < AxisCount(); ++i)
        *axes[i] = Scale(SDL_JoystickGetAxis(mJoystick, i), mMin[i], mMax[i]);
    for (int i = 0; i < ButtonCount(); ++i)
        s->rgbButtons[i] = SDL_JoystickGetButton(mJoystick, i) ? kDown : 0;
    for (int i = 0; i < PovCount(); ++i)
        s->rgdwPOV[i] = DInputPovFromHat(SDL_JoystickGetHat(mJoystick, i));
}

HRESULT Joystick::GetDeviceState(DWORD size, void* data)
{
    HRESULT hr = CheckReadable(size, data);
    if (FAILED(hr))
        return hr;
    if (!SDL_JoystickGetAttached(mJoystick))
    {
        // Unplugging ends the acquisition, and OnAcquire then answers DIERR_UNPLUGGED.
        Unacquire();
        return DIERR_INPUTLOST;
    }
    DIJOYSTATE2* state = (DIJOYSTATE2*)data;
    memset(state, 0, sizeof(*state));
    // For a POV 0 means up, so the hats must be set to centred after the memset.
    for (DWORD& pov : state->rgdwPOV)
        pov = kPovCentred;
    if (mPad)
        ReadPad(state);
    else
        ReadPlain(state);
    return DI_OK;
}

// Only constant forces, in Cartesian directions over the X and Y axes.
HRESULT Joystick::CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out, void*)
{
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (!mHaptic || !(SDL_HapticQuery(mHaptic) & SDL_HAPTIC_CONSTANT) || effect != GUID_ConstantForce)
        return DIERR_UNSUPPORTED;
    if (!params || params->dwSize != sizeof(DIEFFECT) || params->cAxes < 1 || params->cAxes > 2 ||
        !params->rglDirection || params->cbTypeSpecificParams != sizeof(DICONSTANTFORCE) ||
        !params->lpvTypeSpecificParams)
        return DIERR_INVALIDPARAM;
    SDL_HapticEffect desc;
    memset(&desc, 0, sizeof(desc));
    desc.type = SDL_HAPTIC_CONSTANT;
    desc.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    desc.constant.direction.dir[0] = params->rglDirection[0];
    // With a single axis rglDirection may hold just one entry, so the second is not read.
    desc.constant.direction.dir[1] = params->cAxes > 1 ? params->rglDirection[1] : 0;
    // DirectInput counts microseconds and SDL milliseconds: 1500000 becomes 1500. INFINITE has to
    // be caught before the division, which would turn it into a finite length.
    desc.constant.length = params->dwDuration == INFINITE
                               ? SDL_HAPTIC_INFINITY
                               : (Uint32)std::min<DWORD>(params->dwDuration / 1000, 0x7FFFFFFF);
    // SDL keeps the delay in 16 bits, so anything above 65535 ms is cut to that.
    desc.constant.delay = (Uint16)std::min<DWORD>(params->dwStartDelay / 1000, 0xFFFF);
    LONG magnitude = ((const DICONSTANTFORCE*)params->lpvTypeSpecificParams)->lMagnitude;
    double gain = std::min<DWORD>(params->dwGain, DI_FFNOMINALMAX) / (double)DI_FFNOMINALMAX;
    // Magnitude and gain are both limited to 10000 before scaling, so the result fits Sint16:
    // magnitude 4000 at gain 5000 gives 2000, then 6553.
    double level = std::clamp((double)magnitude, -(double)DI_FFNOMINALMAX, (double)DI_FFNOMINALMAX) * gain;
    desc.constant.level = (Sint16)std::lround(level * 32767.0 / DI_FFNOMINALMAX);
    *out = new Effect(this, desc);
    return DI_OK;
}

Effect::Effect(Joystick* owner, const SDL_HapticEffect& desc) : mOwner(owner), mDesc(desc)
{
    owner->AddRef();
}

Effect::~Effect()
{
    // The upload must go before the reference, since that Release may destroy the joystick and
    // close the haptic device.
    Unload();
    mOwner->Release();
}

ULONG Effect::Release()
{
    int left = --mRefs;
    if (left > 0)
        return (ULONG)left;
    delete this;
    return 0;
}

HRESULT Effect::Start(DWORD iterations, DWORD flags)
{
    if (!mOwner->ExclusivelyAcquired())
        return DIERR_NOTEXCLUSIVEACQUIRED;
    // Uploads once; later starts reuse the id until Unload clears it.
    if (mId < 0)
        mId = SDL_HapticNewEffect(mOwner->Haptic(), &mDesc);
    if (mId < 0)
        return DIERR_GENERIC;
    // Stops the others before the run; afterwards it would stop this effect too.
    if (flags & DIES_SOLO)
        SDL_HapticStopAll(mOwner->Haptic());
    Uint32 runs = iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations;
    return SDL_HapticRunEffect(mOwner->Haptic(), mId, runs) == 0 ? DI_OK : DIERR_GENERIC;
}

HRESULT Effect::Stop()
{
    if (mId < 0)
        return DIERR_NOTDOWNLOADED;
    return SDL_HapticStopEffect(mOwner->Haptic(), mId) == 0 ? DI_OK : DIERR_GENERIC;
}

HRESULT Effect::Unload()
{
    // Destroying also stops a running effect. Resetting the id lets Unload be called again, as the
    // destructor does, without destroying twice.
    if (mId >= 0)
        SDL_HapticDestroyEffect(mOwner->Haptic(), mId);
    mId = -1;
    return DI_OK;
}
} // namespace

DWORD DInputPovFromHat(Uint8 hat)
{
    // Angles run clockwise from up, so right is 9000. Contradictory bits, such as up with down,
    // match no case and count as centred.
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

GUID DInputJoystickGuid(SDL_JoystickID id)
{
    GUID g = {};
    // The instance id travels in Data1 and the mark fills Data4; Data2 and Data3 stay 0, which the
    // reverse function checks.
    g.Data1 = (DWORD)id;
    memcpy(g.Data4, kGuidMark, sizeof(g.Data4));
    return g;
}

SDL_JoystickID DInputJoystickIdFromGuid(const GUID& guid)
{
    if (guid.Data2 || guid.Data3 || memcmp(guid.Data4, kGuidMark, sizeof(kGuidMark)) != 0)
        return -1;
    return (SDL_JoystickID)guid.Data1;
}

IDirectInputDevice8* DInputCreateJoystick(DInputObject* owner, const GUID& instance)
{
    SDL_JoystickID id = DInputJoystickIdFromGuid(instance);
    // The joystick subsystem must run before SDL can list devices, so it is started here.
    if (id < 0 || DInputObjectStartJoysticks(owner) != 0)
        return nullptr;
    // Device indexes shift as joysticks come and go while instance ids do not, so the list is
    // searched for the id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_JoystickGetDeviceInstanceID(i) != id)
            continue;
        // A controller that fails to open is still tried as a plain joystick.
        SDL_GameController* pad = SDL_IsGameController(i) ? SDL_GameControllerOpen(i) : nullptr;
        SDL_Joystick* joystick = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(i);
        if (!joystick)
            return nullptr;
        // The new device takes over the handles and closes them in its destructor.
        return new Joystick(owner, joystick, pad);
    }
    return nullptr;
}

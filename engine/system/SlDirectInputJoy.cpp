/*
 * Reads DirectInput game controllers into the pad slots and plays force feedback effects on them.
 * SlDiJoyStart enumerates attached devices into a table, choosing a mapping function by product
 * name. On each poll SlDiJoyRead hands working joysticks to slots that are not connected yet, so
 * it belongs after any reader whose pads should come first. A joystick's number is its table index
 * and stays fixed until SlDiJoyStop, even if the device fails; effects are likewise addressed by
 * their index within the joystick. The start holds one use of the shared DirectInput object.
 */
#include "SlDirectInputJoy.h"

#include "SlControllerXInput.h"
#include "SlDirectInput.h"
#include "SlLog.h"
#include "SlSystem.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Together with the half added in SlDiAxis, a raw value of 1024 becomes 1024.5 * 0.0009760859,
// about 1.0.
constexpr float kAxisScale = 0.0009760859f;
constexpr DWORD kPovCentred = 0xFFFFFFFFu;
constexpr int kNameSize = 260;

// One enumerated device. The whole record is zeroed before use and after release, so null pointers
// and zero counts mean there is nothing to free.
struct Joystick
{
    IDirectInputDevice8* device;
    char name[kNameSize];
    int forceFeedback;
    // The first effectCount entries are live and owned by this record until ReleaseJoystick.
    IDirectInputEffect* effects[SL_DI_JOY_EFFECT_MAX];
    int effectCount;
    GUID instance;
    // Cleared when setup fails or the device is unplugged. Nothing sets it again before the next
    // enumeration, so a replugged device needs a stop and a start.
    int valid;
    DIJOYSTATE2 state;
    int buttons;
    int slot;
    SlDiJoyMapFn map;
};

Joystick gJoysticks[SL_DI_JOY_MAX];
// Number of table entries in use, including those no longer valid.
int gCount;
int gStarted;

float Button(const DIJOYSTATE2* s, int i)
{
    return (s->rgbButtons[i] & 0x80) ? 1.0f : 0.0f;
}

// Shared by MapDefault and MapSideWinder. It does not write back or the thumb buttons, which keep
// what the slot held before.
void DefaultButtons(const DIJOYSTATE2* s, SlController* c)
{
    c->leftTrigger = Button(s, 6);
    c->rightTrigger = Button(s, 7);
    c->a = Button(s, 0);
    c->b = Button(s, 1);
    c->rightShoulder = Button(s, 2);
    c->x = Button(s, 3);
    c->y = Button(s, 4);
    c->leftShoulder = Button(s, 5);
    c->start = Button(s, 8);
}

void MapDefault(const DIJOYSTATE2* s, SlController* c)
{
    c->leftX = SlDiAxis(s->lX);
    // DirectInput's Y axis grows downward while the slot has up positive, hence the minus sign
    // here and in the other mappings.
    c->leftY = -SlDiAxis(s->lY);
    c->rightX = SlDiAxis(s->lRz);
    c->rightY = -SlDiAxis(s->rglSlider[0]);
    DefaultButtons(s, c);
    SlDiJoyApplyHat(s->rgdwPOV[0], c);
}

void MapRumblePad2(const DIJOYSTATE2* s, SlController* c)
{
    c->leftX = SlDiAxis(s->lX);
    c->leftY = -SlDiAxis(s->lY);
    c->rightX = SlDiAxis(s->lZ);
    c->rightY = -SlDiAxis(s->lRz);
    c->leftTrigger = Button(s, 6);
    c->rightTrigger = Button(s, 7);
    c->a = Button(s, 1);
    c->b = Button(s, 2);
    c->x = Button(s, 0);
    c->y = Button(s, 3);
    c->leftShoulder = Button(s, 4);
    c->rightShoulder = Button(s, 5);
    c->back = Button(s, 8);
    c->start = Button(s, 9);
    c->leftThumb = Button(s, 10);
    c->rightThumb = Button(s, 11);
    SlDiJoyApplyHat(s->rgdwPOV[0], c);
}

void MapGamecube(const DIJOYSTATE2* s, SlController* c)
{
    c->leftX = SlDiAxis(s->lX);
    c->leftY = -SlDiAxis(s->lY);
    c->rightX = SlDiAxis(s->lRz);
    c->rightY = -SlDiAxis(s->lZ);
    // Each trigger is a full axis: -SL_DI_AXIS_RANGE gives 0, the middle 0.5 and +SL_DI_AXIS_RANGE
    // 1.
    c->leftTrigger = (s->lRy + SL_DI_AXIS_RANGE) / (2.0f * SL_DI_AXIS_RANGE);
    c->rightTrigger = (s->lRx + SL_DI_AXIS_RANGE) / (2.0f * SL_DI_AXIS_RANGE);
    c->a = Button(s, 0);
    c->b = Button(s, 1);
    c->x = Button(s, 2);
    c->y = Button(s, 3);
    c->leftShoulder = Button(s, 6);
    c->start = Button(s, 7);
    // The d-pad arrives as four ordinary buttons here, so no hat is applied.
    c->dpadLeft = Button(s, 8);
    c->dpadRight = Button(s, 9);
    c->dpadDown = Button(s, 10);
    c->dpadUp = Button(s, 11);
}

void XboxSticks(const DIJOYSTATE2* s, SlController* c)
{
    c->leftX = SlDiAxis(s->lX);
    c->leftY = -SlDiAxis(s->lY);
    c->rightX = SlDiAxis(s->lRx);
    c->rightY = -SlDiAxis(s->lRy);
    c->a = Button(s, 0);
    c->b = Button(s, 1);
    c->x = Button(s, 2);
    c->y = Button(s, 3);
}

void MapXbcd(const DIJOYSTATE2* s, SlController* c)
{
    XboxSticks(s, c);
    // Each trigger has an axis of its own on this device, unlike MapXbox360.
    c->leftTrigger = s->lZ / (float)SL_DI_AXIS_RANGE;
    c->rightTrigger = s->lRz / (float)SL_DI_AXIS_RANGE;
    c->rightShoulder = Button(s, 4);
    c->leftShoulder = Button(s, 5);
    c->start = Button(s, 6);
    c->back = Button(s, 7);
    c->leftThumb = Button(s, 8);
    c->rightThumb = Button(s, 9);
    SlDiJoyApplyHat(s->rgdwPOV[0], c);
}

void MapXbox360(const DIJOYSTATE2* s, SlController* c)
{
    XboxSticks(s, c);
    // Both triggers share one axis: the positive half is the left one, the negative half the right
    // one. At minus half the range the left reads 0 and the right 0.5, and the two cannot be
    // nonzero together.
    c->leftTrigger = s->lZ >= 0 ? s->lZ / (float)SL_DI_AXIS_RANGE : 0.0f;
    c->rightTrigger = s->lZ < 0 ? -s->lZ / (float)SL_DI_AXIS_RANGE : 0.0f;
    c->leftShoulder = Button(s, 4);
    c->rightShoulder = Button(s, 5);
    c->back = Button(s, 6);
    c->start = Button(s, 7);
    c->leftThumb = Button(s, 8);
    c->rightThumb = Button(s, 9);
    SlDiJoyApplyHat(s->rgdwPOV[0], c);
}

void MapSideWinder(const DIJOYSTATE2* s, SlController* c)
{
    c->leftX = SlDiAxis(s->lX);
    c->leftY = -SlDiAxis(s->lY);
    DefaultButtons(s, c);
}

struct Mapping
{
    const char* productName;
    SlDiJoyMapFn map;
};

// Names must match exactly, so the trailing space in the Gamecube entry has to stay.
const Mapping kMappings[] = {
    {"Default", MapDefault},
    {"Logitech WingMan RumblePad USB", MapDefault},
    {"Logitech RumblePad 2 USB", MapRumblePad2},
    {"Gamecube USB Adaptor ", MapGamecube},
    {"XBCD XBox Gamepad", MapXbcd},
    {"XBOX 360 For Windows (Controller)", MapXbox360},
    {"Microsoft SideWinder Game Pad Pro", MapSideWinder},
};

// Upper-cases a copy to make the search independent of case: "Xbox 360 pad" matches as "XBOX 360
// PAD". Names too long for the buffer are cut, which keeps the terminator inside it.
int ReadByXInput(const char* productName)
{
    char upper[kNameSize];
    size_t i = 0;
    for (; productName[i] && i + 1 < sizeof(upper); ++i)
        upper[i] = (char)toupper((unsigned char)productName[i]);
    upper[i] = 0;
    return strstr(upper, "XBOX 360") != nullptr;
}

int SetUpDevice(Joystick& j)
{
    IDirectInputDevice8* d = j.device;
    if (FAILED(d->SetDataFormat(SlDiJoystickFormat())))
        return -1;
    // Force feedback needs exclusive access. Background keeps the device readable when the window
    // loses focus.
    if (FAILED(d->SetCooperativeLevel(SlGetWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND)))
        return -1;
    DIDEVCAPS caps;
    memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(caps);
    if (FAILED(d->GetCapabilities(&caps)))
        return -1;
    j.buttons = (int)caps.dwButtons;
    j.forceFeedback = (caps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
    DIPROPRANGE range;
    memset(&range, 0, sizeof(range));
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwHow = DIPH_DEVICE;
    range.lMin = -SL_DI_AXIS_RANGE;
    range.lMax = SL_DI_AXIS_RANGE;
    // DIPH_DEVICE applies the range to every axis at once. The mappings depend on it when they
    // divide by SL_DI_AXIS_RANGE.
    return FAILED(d->SetProperty(DIPROP_RANGE, &range.diph)) ? -1 : 0;
}

BOOL CALLBACK OnJoystick(const DIDEVICEINSTANCE* inst, void*)
{
    if (gCount >= SL_DI_JOY_MAX)
        return DIENUM_STOP;
    // XInput already delivers such pads; listing them here too would let one pad fill two slots.
    // This works only if XInput was loaded before the enumeration.
    if (SlXInputIsLoaded() && ReadByXInput(inst->tszProductName))
        return DIENUM_CONTINUE;
    Joystick& j = gJoysticks[gCount];
    // The entry is claimed before the device is created. After a failed setup it stays in the
    // table as invalid, and the next device gets the next index.
    j.slot = gCount++;
    j.map = SlDiJoyFindMapping(inst->tszProductName);
    snprintf(j.name, sizeof(j.name), "%s", inst->tszProductName);
    j.instance = inst->guidInstance;
    j.valid = 1;
    if (SUCCEEDED(SlDiObject()->CreateDevice(inst->guidInstance, &j.device, nullptr)) && SetUpDevice(j) == 0)
        return DIENUM_CONTINUE;
    // The device is null if CreateDevice failed and set if SetUpDevice did, so only the second
    // case has something to release.
    if (j.device)
        j.device->Release();
    j.device = nullptr;
    j.valid = 0;
    return DIENUM_CONTINUE;
}

void ReleaseJoystick(Joystick& j)
{
    // Effects belong to the device and are released before it.
    for (int e = 0; e < j.effectCount; ++e)
        j.effects[e]->Release();
    if (j.device)
    {
        j.device->Unacquire();
        j.device->Release();
    }
    memset(&j, 0, sizeof(j));
}

// The device is gone for good: its slot should read as empty, not hold the last stick position.
void ReadInto(Joystick& j, SlController* c)
{
    // A failed poll usually means the device is not acquired, so it is acquired for the next poll.
    // Unless it turns out to be unplugged, the slot still counts as connected, but no new state is
    // mapped into it this time.
    if (FAILED(j.device->Poll()))
    {
        if (j.device->Acquire() == DIERR_UNPLUGGED)
            j.valid = 0;
    }
    else if (SUCCEEDED(j.device->GetDeviceState(sizeof(j.state), &j.state)))
        j.map(&j.state, c);
    if (!j.valid)
        return;
    c->connected = 1;
    c->read = 1;
}

// Common gate for the public functions: a number outside the table or a joystick that has failed
// gives null.
Joystick* Valid(int n)
{
    if (n < 0 || n >= gCount || !gJoysticks[n].valid)
        return nullptr;
    return &gJoysticks[n];
}

Joystick* WithForceFeedback(int n)
{
    Joystick* j = Valid(n);
    return j && j->forceFeedback ? j : nullptr;
}

// A negative time never ends.
DWORD EffectDuration(float seconds)
{
    if (seconds < 0.0f)
        return INFINITE;
    // DirectInput counts in microseconds, so 1.5 seconds become 1500000. The limit is compared as
    // a double, before the conversion, because a large value would not fit a DWORD.
    double us = (double)seconds * DI_SECONDS;
    return us < DINPUT_LONGEST_DURATION ? (DWORD)us : DINPUT_LONGEST_DURATION;
}

IDirectInputEffect* FindEffect(int joystick, int effect)
{
    Joystick* j = WithForceFeedback(joystick);
    if (!j || effect < 0 || effect >= j->effectCount)
        return nullptr;
    return j->effects[effect];
}
} // namespace

// Scales a raw axis, removes the dead zone and stretches the rest. With a dead zone of 0.25, a
// value of 640 scales to about 0.625 and returns (0.625 - 0.25) / 0.75, about 0.5.
float SlDiAxis(LONG value)
{
    float s = (value + 0.5f) * kAxisScale;
    float d = SlControllerGetDeadZone();
    if (s > d)
        return (s - d) / (1.0f - d);
    if (s < -d)
        return (s + d) / (1.0f - d);
    return 0.0f;
}

SlDiJoyMapFn SlDiJoyFindMapping(const char* productName)
{
    for (const Mapping& m : kMappings)
        if (productName && strcmp(m.productName, productName) == 0)
            return m.map;
    // Unknown and null names both get the default layout, so a mapping is always returned.
    return MapDefault;
}

void SlDiJoyApplyHat(DWORD pov, SlController* c)
{
    int up, right, down, left;
    // The hat angle is in hundredths of a degree clockwise from up: 4500 is 45 degrees and sets
    // both up and right.
    switch (pov)
    {
    case 0:
        up = 1, right = 0, down = 0, left = 0;
        break;
    case 4500:
        up = 1, right = 1, down = 0, left = 0;
        break;
    case 9000:
        up = 0, right = 1, down = 0, left = 0;
        break;
    case 13500:
        up = 0, right = 1, down = 1, left = 0;
        break;
    case 18000:
        up = 0, right = 0, down = 1, left = 0;
        break;
    case 22500:
        up = 0, right = 0, down = 1, left = 1;
        break;
    case 27000:
        up = 0, right = 0, down = 0, left = 1;
        break;
    case 31500:
        up = 1, right = 0, down = 0, left = 1;
        break;
    case kPovCentred:
        up = 0, right = 0, down = 0, left = 0;
        break;
    default:
        // An angle between the eight directions leaves the d-pad fields as they are.
        return;
    }
    c->dpadUp = (float)up;
    c->dpadRight = (float)right;
    c->dpadDown = (float)down;
    c->dpadLeft = (float)left;
}

int SlDiJoyStart()
{
    if (gStarted)
        return 0;
    if (SlInitDiObject() != 0)
        return -1;
    // OnJoystick appends at gCount and expects zeroed entries, so both resets must precede the
    // enumeration.
    memset(gJoysticks, 0, sizeof(gJoysticks));
    gCount = 0;
    if (FAILED(SlDiObject()->EnumDevices(DI8DEVCLASS_GAMECTRL, OnJoystick, nullptr, DIEDFL_ATTACHEDONLY)))
    {
        // gStarted is still 0, so this frees the devices found so far but keeps the use of the
        // object, which is given back separately.
        SlDiJoyStop();
        SlReleaseDiObject();
        return -1;
    }
    gStarted = 1;
    return 0;
}

void SlDiJoyRead()
{
    // Not reset between slots, so each joystick feeds at most one of them. With slot 0 already
    // connected and joystick 0 invalid, joystick 1 goes to slot 1 and joystick 2 to slot 2.
    int next = 0;
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
    {
        SlController* c = SlControllerGet(pad);
        if (c->connected)
            continue;
        while (next < gCount && !gJoysticks[next].valid)
            ++next;
        if (next >= gCount)
            return;
        ReadInto(gJoysticks[next++], c);
    }
}

void SlDiJoyStop()
{
    // Devices go first, because the release at the end may free the DirectInput object and its
    // library. Going through the whole table is harmless, as unused entries are zero.
    for (Joystick& j : gJoysticks)
        ReleaseJoystick(j);
    gCount = 0;
    if (!gStarted)
        return;
    gStarted = 0;
    SlReleaseDiObject();
}

int SlDiJoyCount()
{
    return gCount;
}

const char* SlDiJoyName(int n)
{
    Joystick* j = Valid(n);
    return j ? j->name : nullptr;
}

int SlDiJoyHasForceFeedback(int n)
{
    // The result is a status and not a truth value: 0 means supported, -1 not supported or no such
    // joystick.
    return WithForceFeedback(n) ? 0 : -1;
}

void SlControllerAcquire(int joystick, int acquire)
{
    Joystick* j = Valid(joystick);
    if (!j)
        return;
    if (acquire == 1)
        j->device->Acquire();
    else
        j->device->Unacquire();
}

int SlControllerCreateFFConstantForce(int joystick, int x, int y, float seconds)
{
    Joystick* j = WithForceFeedback(joystick);
    if (!j || j->effectCount >= SL_DI_JOY_EFFECT_MAX)
        return -1;
    DICONSTANTFORCE force;
    // The strength is the length of the vector, so x = 3000 and y = 4000 give 5000. Squaring as
    // double avoids integer overflow.
    force.lMagnitude = (LONG)std::sqrt((double)x * x + (double)y * y);
    SlLog(SL_LOG_GENERAL, "cf = %i\n", (int)force.lMagnitude);
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {x, y};
    DIEFFECT params;
    memset(&params, 0, sizeof(params));
    params.dwSize = sizeof(params);
    // The direction is given as the x and y components, and the two axes are named by their
    // offsets in the joystick state.
    params.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    params.dwDuration = EffectDuration(seconds);
    params.dwGain = DI_FFNOMINALMAX;
    params.dwTriggerButton = 0xFFFFFFFFu;
    params.cAxes = 2;
    params.rgdwAxes = axes;
    params.rglDirection = direction;
    params.cbTypeSpecificParams = sizeof(force);
    params.lpvTypeSpecificParams = &force;
    IDirectInputEffect* effect = nullptr;
    if (FAILED(j->device->CreateEffect(GUID_ConstantForce, &params, &effect, nullptr)) || !effect)
        return -1;
    j->effects[j->effectCount] = effect;
    // The index returned is the number the start, stop and unload calls take. Entries are not
    // removed singly, so it stays valid until the joystick is released.
    return j->effectCount++;
}

namespace
{
// Carries the target joystick through the enumeration callback and counts what this one file
// added, as effectCount may include earlier effects.
struct EffectLoad
{
    Joystick* joystick;
    int loaded;
};

BOOL CALLBACK LoadFileEffect(const DIFILEEFFECT* effect, void* ref)
{
    EffectLoad* load = static_cast<EffectLoad*>(ref);
    Joystick* j = load->joystick;
    if (j->effectCount >= SL_DI_JOY_EFFECT_MAX)
        return DIENUM_STOP;
    IDirectInputEffect* created = nullptr;
    // An effect that cannot be created is logged and skipped; the remaining ones in the file are
    // still tried.
    if (effect && effect->lpDiEffect &&
        SUCCEEDED(j->device->CreateEffect(effect->GuidEffect, effect->lpDiEffect, &created, nullptr)) &&
        created)
    {
        j->effects[j->effectCount++] = created;
        ++load->loaded;
    }
    else
        SlLog(SL_LOG_GENERAL, "SlControllerLoadFFEffects: effect \"%s\" not created\n",
              effect ? effect->szFriendlyName : "");
    // Ends the enumeration as soon as the table is full, without visiting another effect.
    return j->effectCount < SL_DI_JOY_EFFECT_MAX ? DIENUM_CONTINUE : DIENUM_STOP;
}
} // namespace

int SlControllerLoadFFEffects(int joystick, const char* fileName)
{
    Joystick* j = WithForceFeedback(joystick);
    if (!j || !fileName)
        return -1;
    EffectLoad load = {j, 0};
    if (FAILED(j->device->EnumEffectsInFile(fileName, LoadFileEffect, &load, 0)))
    {
        SlLog(SL_LOG_GENERAL, "SlControllerLoadFFEffects: cannot read %s\n", fileName);
        return -1;
    }
    // New effects are appended: if the joystick had 2 and this returns 3, they have the indexes 2,
    // 3 and 4.
    return load.loaded;
}

int SlControllerStartFFEffect(int joystick, int effect, int iterations)
{
    // Checked apart from force feedback so that a missing joystick fails silently, while one
    // without force feedback is logged.
    if (!Valid(joystick))
        return -1;
    if (!WithForceFeedback(joystick))
    {
        SlLog(SL_LOG_GENERAL, "SlControllerStartFFEffect(%i, %i, %i): device does not support FF\n", joystick,
              effect, iterations);
        return -1;
    }
    IDirectInputEffect* e = FindEffect(joystick, effect);
    // Any negative count repeats the effect until it is stopped.
    DWORD runs = iterations < 0 ? INFINITE : (DWORD)iterations;
    return e && SUCCEEDED(e->Start(runs, 0)) ? 0 : -1;
}

int SlControllerStopFFEffect(int joystick, int effect)
{
    IDirectInputEffect* e = FindEffect(joystick, effect);
    return e && SUCCEEDED(e->Stop()) ? 0 : -1;
}

int SlControllerUnloadFFEffect(int joystick, int effect)
{
    IDirectInputEffect* e = FindEffect(joystick, effect);
    // Takes the effect off the device but keeps the object and its index, so a later start can
    // download it again.
    return e && SUCCEEDED(e->Unload()) ? 0 : -1;
}

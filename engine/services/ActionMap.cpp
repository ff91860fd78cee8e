#include "ActionMap.h"

#include "SlInput.h"
#include "SlKeyNames.h"
#include "SlLog.h"

#include <cstring>

namespace
{
constexpr int kNoPress = 0;

constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;
constexpr int kScanLeftCtrl = 29;
constexpr int kScanRightCtrl = 157;
constexpr int kScanLeftAlt = 56;
constexpr int kScanRightAlt = 184;

constexpr int kHatUp = 1079;
constexpr int kHatRight = 1075;
constexpr int kHatDown = 1073;
constexpr int kHatLeft = 1077;
constexpr int kHatCentred = 1081;

struct MouseButtonEvent
{
    int down;
    int up;
};

const MouseButtonEvent kMouseButtons[] = {
    {SL_MOUSE0DOWN, SL_MOUSE0UP},
    {SL_MOUSE1DOWN, SL_MOUSE1UP},
    {SL_MOUSE2DOWN, SL_MOUSE2UP},
    {SL_MOUSE3DOWN, SL_MOUSE3UP},
};

// squared: through the dead zone and the squared response; else a / 1024.
struct AxisCode
{
    int type;
    int code;
    int squared;
};

const AxisCode kAxisCodes[] = {
    {SL_JOYAXIS, 1071, 1},  {SL_JOYAXIS1, 1072, 1}, {SL_JOYAXIS2, 1248, 0}, {SL_JOYAXIS3, 1097, 1},
    {SL_JOYAXIS3, 1170, 1}, {SL_JOYAXIS4, 1171, 1}, {SL_JOYAXIS5, 1250, 0}, {SL_JOYAXIS6, 1251, 0},
};

int ValidCode(int code)
{
    return code >= kActionMapCodeMin && code <= kActionMapCodeMax;
}

int SlotOfName(int keyCode, int layer)
{
    int device = SlKeyCodeDevice(keyCode);
    int index = SlKeyCodeIndex(keyCode);
    if (layer > 0)
        return kActionMapKeySlots * layer + index;
    if (device == SL_KEY_DEVICE_KEYBOARD)
        return index;
    if (device == SL_KEY_DEVICE_MOUSE)
        return kActionMapMouseSlot + index;
    if (device == SL_KEY_DEVICE_PAD)
        return kActionMapPadSlot + index;
    return -1;
}
} // namespace

ActionMap::ActionMap()
{
    for (uint16_t& code : mCodes)
        code = kActionMapUnbound;
    memset(mPressedCodes, 0, sizeof(mPressedCodes));
    mScale = 1.0f;
    SetDeadZone(kActionMapDeadZone);
}

int ActionMap::BindKey(const char* keyName, int layer, int code)
{
    int keyCode = SlKeyCodeFromName(keyName);
    if (keyCode < 0)
    {
        SlLog(SL_LOG_WARNING, "ActionMap::BindKey(): no key named \"%s\"\n", keyName ? keyName : "(null)");
        return -1;
    }
    if (layer < 0 || layer >= kActionMapLayers || !ValidCode(code))
    {
        SlLog(SL_LOG_WARNING, "ActionMap::BindKey(): \"%s\" not bound to %i in layer %i\n", keyName, code,
              layer);
        return -1;
    }
    int slot = SlotOfName(keyCode, layer);
    if (slot < 0 || slot >= kActionMapSlots)
        return -1;
    mCodes[slot] = (uint16_t)code;
    return 0;
}

void ActionMap::SetDeadZone(int n)
{
    if (n < 0)
        n = 0;
    if (n > kActionMapAxisMax - 1)
        n = kActionMapAxisMax - 1;
    mDeadZone = n;
    mSpan = (float)(kActionMapAxisMax - n);
}

void ActionMap::SetScale(float s)
{
    mScale = s;
}

int ActionMap::GetCode(int slot) const
{
    if (slot < 0 || slot >= kActionMapSlots)
        return kActionMapUnbound;
    return mCodes[slot];
}

float ActionMap::AxisValue(intptr_t a) const
{
    float r;
    if (a > -mDeadZone && a < mDeadZone)
        r = 0.0f;
    else if (a >= mDeadZone)
        r = a < kActionMapAxisMax ? mScale * (float)(a - mDeadZone) / mSpan : mScale;
    else
        r = a > -kActionMapAxisMax ? mScale * (float)(a + mDeadZone) / mSpan : -mScale;
    float v = r * r;
    return a >= 0 ? v : -v;
}

void ActionMap::TranslateEvent(const SlInputEvent* e)
{
    if (!e)
        return;
    if (e->type == SL_KEYDOWN || e->type == SL_KEYUP)
    {
        PostKey(e->a, e->type == SL_KEYUP);
        return;
    }
    for (int button = 0; button < (int)(sizeof(kMouseButtons) / sizeof(kMouseButtons[0])); ++button)
    {
        if (e->type == kMouseButtons[button].down || e->type == kMouseButtons[button].up)
        {
            Post(kActionMapMouseSlot + button, e->type == kMouseButtons[button].up);
            return;
        }
    }
    if (e->type == SL_JOYBUTTONDOWN || e->type == SL_JOYBUTTONUP)
    {
        if (e->a >= 0 && e->a < kActionMapPadButtons)
            Post(kActionMapPadSlot + (int)e->a, e->type == SL_JOYBUTTONUP);
        return;
    }
    if (e->type == SL_JOYPOV)
    {
        PostHat(e->a);
        return;
    }
    TranslateAxis(e->type, e->a);
}

int ActionMap::KeyLayer() const
{
    if (SlKeyDown(kScanLeftShift) || SlKeyDown(kScanRightShift))
        return 1;
    if (SlKeyDown(kScanLeftCtrl) || SlKeyDown(kScanRightCtrl))
        return 2;
    if (SlKeyDown(kScanLeftAlt) || SlKeyDown(kScanRightAlt))
        return 3;
    return 0;
}

void ActionMap::Post(int slot, int release) const
{
    int code = mCodes[slot];
    if (code == kActionMapUnbound)
        return;
    SlEventPost(release ? code + 1 : code, 0, 0);
}

void ActionMap::PostKey(intptr_t scanCode, int release)
{
    if (scanCode < 0 || scanCode >= kActionMapKeySlots)
        return;
    int key = (int)scanCode;
    int code = mCodes[kActionMapKeySlots * KeyLayer() + key];
    if (!release)
    {
        mPressedCodes[key] = (uint16_t)code;
    }
    else
    {
        if (mPressedCodes[key] != kNoPress)
            code = mPressedCodes[key];
        mPressedCodes[key] = kNoPress;
    }
    if (code != kActionMapUnbound)
        SlEventPost(release ? code + 1 : code, 0, 0);
}

void ActionMap::PostHat(intptr_t hundredths) const
{
    int code = kHatCentred;
    if (hundredths == 0)
        code = kHatUp;
    else if (hundredths == 4500 || hundredths == 9000)
        code = kHatRight;
    else if (hundredths == 13500 || hundredths == 18000 || hundredths == 22500)
        code = kHatDown;
    else if (hundredths == 27000 || hundredths == 31500)
        code = kHatLeft;
    SlEventPost(code, 0, 0);
}

void ActionMap::PostAnalog(int code, float value) const
{
    SlEventPost(code, SlEventFloatToValue(value), 0);
}

void ActionMap::TranslateAxis(int type, intptr_t a) const
{
    for (const AxisCode& axis : kAxisCodes)
    {
        if (axis.type != type)
            continue;
        float value = axis.squared ? AxisValue(a) : (float)a / (float)kActionMapAxisMax;
        PostAnalog(axis.code, value);
    }
}

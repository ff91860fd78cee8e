// Key, mouse-button and joystick bindings that turn device events into game-function events: a bound
// code is posted when its key is pressed and the code + 1 when it is released.
#pragma once

#include <cstdint>

struct SlInputEvent;

// A slot holding this code is unbound; it is never posted.
constexpr int kActionMapUnbound = 1000;
// Bindable codes: the game functions from 1000 up. Lower codes are engine event types, which the map
// itself would translate again.
constexpr int kActionMapCodeMin = 1000;
constexpr int kActionMapCodeMax = 0xFFFF;

constexpr int kActionMapLayers = 4; // plain, Shift, Ctrl, Alt
constexpr int kActionMapKeySlots = 256;
constexpr int kActionMapPadSlot = 1024;
constexpr int kActionMapPadButtons = 64;
constexpr int kActionMapMouseSlot = 1088;
constexpr int kActionMapMouseButtons = 8;
constexpr int kActionMapSlots = 1096;

constexpr int kActionMapDeadZone = 20;
constexpr int kActionMapAxisMax = 1024;

class ActionMap
{
  public:
    ActionMap();

    // Binds a name of the key-name table (any case) in layer 0..3. Layer 0 binds keys, mouse buttons and
    // pad buttons; layers 1 to 3 bind the keyboard slot of the name's index whatever its device.
    // -1 for an unknown name, a layer outside 0..3 or a code outside the game functions.
    int BindKey(const char* keyName, int layer, int code);
    // 0..1023; span = 1024 - deadZone.
    void SetDeadZone(int n);
    void SetScale(float s);
    // Writes the built-in binding set over the slots it names (plain keys for driving, views and the
    // developer switches, Ctrl keys for scripts and the time scale, Alt+X to quit, pad buttons 1 to 9).
    // The game binds through its scripts instead.
    void LoadDefaults();
    // Posts the game-function events of one device event; the event itself is left as it is.
    void TranslateEvent(const SlInputEvent* e);

    // kActionMapUnbound for a slot outside the table.
    int GetCode(int slot) const;
    // The squared response of an axis position -1024..1024 beyond the dead zone.
    float AxisValue(intptr_t a) const;

  private:
    int KeyLayer() const;
    void Post(int slot, int release) const;
    void PostKey(intptr_t scanCode, int release);
    void PostHat(intptr_t hundredths) const;
    void PostAnalog(int code, float value) const;
    void TranslateAxis(int type, intptr_t a) const;

    uint16_t mCodes[kActionMapSlots];
    // The code each key's press posted, so that its release ends that function even when the modifiers
    // changed in between; 0 for a key whose press the map did not see.
    uint16_t mPressedCodes[kActionMapKeySlots];
    int mDeadZone;
    float mScale;
    float mSpan;
};

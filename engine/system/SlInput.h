// The input event ring, the key state, and the input start, stop and per-frame poll.
#pragma once

#include <cstdint>

constexpr int SL_EVENT_RING_SIZE = 30;
constexpr int SL_KEY_COUNT = 256;

// Event mask bits: which device events enter the ring (the key state is kept either way).
constexpr int SL_EVENT_MASK_KEYBOARD = 0x1;
constexpr int SL_EVENT_MASK_MOUSE = 0x2;
constexpr int SL_EVENT_MASK_ALL = 0xffff;

// The application passes this as the first argument of SlInputStart; it is not interpreted.
constexpr int SL_INPUT_START_RESERVED = 20;

enum SlEventType
{
    SL_NONE = 0,
    SL_VOID = 1,
    SL_KEYDOWN = 2,
    SL_KEYUP = 3,
    SL_CHAR = 4,
    SL_MOUSE0UP = 6,
    SL_MOUSE0DOWN = 7,
    SL_MOUSE1UP = 9,
    SL_MOUSE1DOWN = 10,
    SL_MOUSE2UP = 12,
    SL_MOUSE2DOWN = 13,
    SL_MOUSE3UP = 15,
    SL_MOUSE3DOWN = 16,
    SL_MOUSEMOVE = 18,
    SL_MOUSEWHEEL = 19,
    SL_JOYBUTTONDOWN = 20,
    SL_JOYBUTTONUP = 21,
    SL_JOYPOV = 22,
    SL_MENUCONTROL = 26,
    SL_JOYAXIS = 29,
    SL_JOYAXIS1 = 30,
    SL_JOYAXIS2 = 32,
    SL_JOYAXIS3 = 35,
    SL_JOYAXIS4 = 36,
    SL_MENUSTART = 37,
    SL_MENUSTARTUP = 38,
    SL_MENUUP = 39,
    SL_MENUUPUP = 40,
    SL_MENUDOWN = 41,
    SL_MENUDOWNUP = 42,
    SL_MENULEFT = 43,
    SL_MENULEFTUP = 44,
    SL_MENURIGHT = 45,
    SL_MENURIGHTUP = 46,
    SL_MENUSELECT = 47,
    SL_MENUSELECTUP = 48,
    SL_MENUBACK = 49,
    SL_MENUBACKUP = 50,
    SL_JOYAXIS5 = 107,
    SL_JOYAXIS6 = 108,
    SL_PADSTATE = 109,
};

// type: an SlEventType below 1000 or a game-function code from 1000 on. a and b are wide enough for the
// pointer of SL_PADSTATE; analog game-function events carry a float in a (SlEventFloatToValue).
struct SlInputEvent
{
    int type;
    intptr_t a;
    intptr_t b;
    uint32_t time; // low 32 bits of SlTimeMs when posted
};

// Never fails: when the ring is full the oldest unread event is dropped (and logged). Returns the count.
int SlEventPost(int type, intptr_t a, intptr_t b);
// Reads the keyboard and mouse first. 0 with the oldest event in out; -1 with out->type = SL_NONE when empty.
int SlEventGet(SlInputEvent* out);
void SlEventFlush();
int SlEventCount();
// Waits for the next key or mouse-button release; NULL at once when no keyboard or mouse is started.
const SlInputEvent* SlEventWaitRelease();
int SlEventSetMask(int mask);
int SlEventGetMask();

intptr_t SlEventFloatToValue(float f);
float SlEventValueToFloat(intptr_t value);

// 1 while the key with that DirectInput scan code is down; 0 for codes outside 0..255.
int SlKeyDown(int scanCode);
// Written by the keyboard reader.
void SlKeySetState(int scanCode, int down);
void SlKeyClearAll();

// Which devices SlInputStart starts (all three on at first).
void SlInputSetEnabled(int keyboard, int mouse, int joysticks);
// Loads XInput and starts the enabled devices; windowed (0 or 1) chooses the mouse's first level. A second
// start stops the devices of the first. Returns 0.
int SlInputStart(int reserved, int windowed);
int SlInputStop();
int SlInputIsStarted();
// Once per frame before the ring is drained: fills the pad slots and their edges.
void SlInputPoll();

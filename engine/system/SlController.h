// Game pads in four slots: analog sticks with a dead zone, sixteen buttons, a 24-bit digital state with
// pressed and released edges, and the menu navigation events derived from it.
#pragma once

#include <cstdint>

constexpr int SL_PAD_COUNT = 4;
constexpr float SL_PAD_DEAD_ZONE_DEFAULT = 0.25f;
// Dead zones are kept below 1 so that the rescale 1 / (1 - d) stays finite.
constexpr float SL_PAD_DEAD_ZONE_MAX = 0.99f;
// A stick direction counts as a digital press beyond this.
constexpr float SL_PAD_STICK_THRESHOLD = 0.85f;

// Digital bits.
constexpr uint32_t SL_PAD_LEFT_UP = 0x1;
constexpr uint32_t SL_PAD_LEFT_DOWN = 0x2;
constexpr uint32_t SL_PAD_LEFT_RIGHT = 0x4;
constexpr uint32_t SL_PAD_LEFT_LEFT = 0x8;
constexpr uint32_t SL_PAD_RIGHT_UP = 0x10;
constexpr uint32_t SL_PAD_RIGHT_DOWN = 0x20;
constexpr uint32_t SL_PAD_RIGHT_RIGHT = 0x40;
constexpr uint32_t SL_PAD_RIGHT_LEFT = 0x80;
constexpr uint32_t SL_PAD_A = 0x100;
constexpr uint32_t SL_PAD_B = 0x200;
constexpr uint32_t SL_PAD_X = 0x400;
constexpr uint32_t SL_PAD_Y = 0x800;
constexpr uint32_t SL_PAD_RIGHT_SHOULDER = 0x1000;
constexpr uint32_t SL_PAD_LEFT_SHOULDER = 0x2000;
constexpr uint32_t SL_PAD_LEFT_TRIGGER = 0x4000;
constexpr uint32_t SL_PAD_RIGHT_TRIGGER = 0x8000;
constexpr uint32_t SL_PAD_START = 0x10000;
constexpr uint32_t SL_PAD_BACK = 0x20000;
constexpr uint32_t SL_PAD_LEFT_THUMB = 0x40000;
constexpr uint32_t SL_PAD_RIGHT_THUMB = 0x80000;
constexpr uint32_t SL_PAD_DPAD_UP = 0x100000;
constexpr uint32_t SL_PAD_DPAD_DOWN = 0x200000;
constexpr uint32_t SL_PAD_DPAD_LEFT = 0x400000;
constexpr uint32_t SL_PAD_DPAD_RIGHT = 0x800000;

struct SlController
{
    int connected; // a device filled the slot during the last SlInputPoll
    int inUse;     // assigned to a local player
    uint32_t lastEventTime;
    int read; // a device state was stored in the slot once
    int reserved;
    uint32_t packet;
    uint32_t bits;
    uint32_t previousBits;
    uint32_t pressed;
    uint32_t released;
    float leftX, leftY, rightX, rightY; // -1..1 after the dead zone, up and right positive
    float a, b, x, y;
    float rightShoulder, leftShoulder;
    float leftTrigger, rightTrigger; // 0..1
    float start, back, leftThumb, rightThumb;
    float dpadUp, dpadDown, dpadLeft, dpadRight;
};

// Out of range: the all-zero record, which is never written.
SlController* SlControllerGet(int pad);
SlController* SlControllerGetNull();
int SlControllerIsConnected(int pad);
void SlControllerSetInUse(int pad, int flag);
void SlControllerSetAllInUse(int flag);
int SlControllerIsInUse(int pad);
void SlControllerStamp(int pad);
// The last pad that posted a navigation event, -1 before any.
int SlControllerGetLast();

void SlControllerSetDeadZone(float d);
float SlControllerGetDeadZone();
// A value already scaled to -1..1 with the dead zone removed and the rest rescaled to 0..1.
float SlControllerApplyDeadZone(float s);

// The digital bits of the slot's analog state.
uint32_t SlControllerDigitalBits(const SlController* c);
// previousBits = bits, bits = the digital bits, and the pressed and released edges.
void SlControllerUpdateBits(SlController* c);
// Menu navigation events from the slot's new presses and releases; nothing for a slot not connected.
void SlControllerPostEvents(int pad);
// Motor levels are clamped to 0..1; only for a slot read at least once, while XInput is loaded.
void SlControllerSetVibration(int pad, float left, float right);

void SlControllerClear(SlController* c);
void SlControllerClearAll();
// The slot of the n-th connected pad (from 0), -1 when fewer are connected.
int SlControllerFindConnected(int n);

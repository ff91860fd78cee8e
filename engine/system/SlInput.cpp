/*
 * Device events wait in a fixed ring that SlEventPost fills and SlEventGet empties oldest first,
 * with gCount telling a full ring from an empty one. The held state of the keys lives apart in
 * gKeys, so flushing the ring does not release a key. SlInputStart starts the enabled devices and
 * leaves an empty ring and a full event mask. Pads take another path: SlInputPoll refreshes their
 * slots, while the keyboard and mouse are read inside SlEventGet.
 */
#include "SlInput.h"

#include "SlController.h"
#include "SlControllerXInput.h"
#include "SlDirectInput.h"
#include "SlDirectInputJoy.h"
#include "SlLog.h"
#include "SlTime.h"
#include "Win32.h"

#include <cstring>

namespace
{
SlInputEvent gRing[SL_EVENT_RING_SIZE];
int gRead;
int gWrite;
int gCount;
// SlEventPost does not consult the mask; it queues whatever it is given.
int gMask = SL_EVENT_MASK_ALL;
unsigned char gKeys[SL_KEY_COUNT];
int gKeyboardOn = 1;
int gMouseOn = 1;
int gJoysticksOn = 1;
int gStarted;

// Wraps at the end of the ring: 28 gives 29, and 29 gives 0.
int Next(int index)
{
    return index + 1 < SL_EVENT_RING_SIZE ? index + 1 : 0;
}

int IsRelease(int type)
{
    return type == SL_KEYUP || type == SL_MOUSE0UP || type == SL_MOUSE1UP || type == SL_MOUSE2UP ||
           type == SL_MOUSE3UP || type == SL_JOYBUTTONUP;
}
} // namespace

int SlEventPost(int type, intptr_t a, intptr_t b)
{
    // Overwriting the oldest entry while counting on would hand out stale events later.
    if (gCount == SL_EVENT_RING_SIZE)
    {
        SlLog(SL_LOG_WARNING, "SlEventPost(): event ring full, dropped event %i\n", gRing[gRead].type);
        gRead = Next(gRead);
        --gCount;
    }
    SlInputEvent& e = gRing[gWrite];
    e.type = type;
    e.a = a;
    e.b = b;
    e.time = (uint32_t)SlTimeMs();
    gWrite = Next(gWrite);
    return ++gCount;
}

int SlEventGet(SlInputEvent* out)
{
    if (!out)
        return -1;
    // The readers run before the empty test, so input that arrives during a drain loop is still
    // handed out by that loop.
    SlDiKbdAddEvents();
    SlDiMouseAddEvents();
    if (gCount == 0)
    {
        out->type = SL_NONE;
        return -1;
    }
    *out = gRing[gRead];
    gRead = Next(gRead);
    --gCount;
    return 0;
}

void SlEventFlush()
{
    gRead = gWrite = gCount = 0;
}

int SlEventCount()
{
    return gCount;
}

const SlInputEvent* SlEventWaitRelease()
{
    static SlInputEvent event;
    SlEventFlush();
    event.type = SL_NONE;
    // With neither device started the loop below might never see a release, so it is not entered.
    if (!SlDiKbdIsStarted() && !SlDiMouseIsStarted())
        return nullptr;
    for (;;)
    {
        if (SlEventGet(&event) == 0)
        {
            // Events of other types are taken from the ring and lost to later readers.
            if (IsRelease(event.type))
                return &event;
            continue;
        }
        Sleep(1);
    }
}

int SlEventSetMask(int mask)
{
    int previous = gMask;
    gMask = mask;
    return previous;
}

int SlEventGetMask()
{
    return gMask;
}

intptr_t SlEventFloatToValue(float f)
{
    // Going through an unsigned 32-bit value keeps the upper half of a 64-bit intptr_t zero: -1.0f
    // travels as 0xBF800000, not as a negative number.
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return (intptr_t)bits;
}

float SlEventValueToFloat(intptr_t value)
{
    uint32_t bits = (uint32_t)value;
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

int SlKeyDown(int scanCode)
{
    if (scanCode < 0 || scanCode >= SL_KEY_COUNT)
        return 0;
    return gKeys[scanCode];
}

void SlKeySetState(int scanCode, int down)
{
    if (scanCode >= 0 && scanCode < SL_KEY_COUNT)
        gKeys[scanCode] = down ? 1 : 0;
}

void SlKeyClearAll()
{
    memset(gKeys, 0, sizeof(gKeys));
}

void SlInputSetEnabled(int keyboard, int mouse, int joysticks)
{
    gKeyboardOn = keyboard;
    gMouseOn = mouse;
    gJoysticksOn = joysticks;
}

int SlInputStart(int, int windowed)
{
    // Stopping first keeps a restart from starting devices that are already running.
    if (gStarted)
        SlInputStop();
    SlKeyClearAll();
    SlControllerSetDeadZone(SL_PAD_DEAD_ZONE_DEFAULT);
    SlXInputLoad();
    if (gKeyboardOn)
        SlDiKbdStart();
    if (gMouseOn)
        SlDiMouseStart(windowed);
    if (gJoysticksOn)
        SlDiJoyStart();
    gMask = SL_EVENT_MASK_ALL;
    SlEventFlush();
    gStarted = 1;
    return 0;
}

int SlInputStop()
{
    SlDiKbdStop();
    SlDiMouseStop();
    SlDiJoyStop();
    SlXInputUnload();
    gStarted = 0;
    return 0;
}

int SlInputIsStarted()
{
    return gStarted;
}

void SlInputPoll()
{
    // A slot that neither reader marks as connected again is skipped by the bit update below.
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        SlControllerGet(pad)->connected = 0;
    if (SlXInputIsLoaded())
        SlXInputRead();
    SlDiJoyRead();
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
    {
        SlController* c = SlControllerGet(pad);
        if (c->connected)
            SlControllerUpdateBits(c);
    }
}

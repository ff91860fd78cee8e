/*
 * Keeps the state of four pad slots and turns it into menu events. Device readers write a slot's
 * analog fields, SlControllerUpdateBits reduces them to digital bits with pressed and released
 * edges, and SlControllerPostEvents posts navigation events from those edges. That order matters:
 * the edges compare the current bits with those of the previous update, so a second update without
 * new input erases them. The dead zone is shared by all slots, and each posted event also records
 * the pad as the last one used and stamps its time.
 */
#include "SlController.h"

#include "SlControllerXInput.h"
#include "SlInput.h"
#include "SlTime.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
SlController gPads[SL_PAD_COUNT];
SlController gNull;
int gLastPad = -1;
float gDeadZone = SL_PAD_DEAD_ZONE_DEFAULT;
// Cached so that rescaling a stick value costs one multiplication; it must change together with
// gDeadZone. At 0.25 it is 1 / 0.75, about 1.333.
float gDeadZoneScale = 1.0f / (1.0f - SL_PAD_DEAD_ZONE_DEFAULT);

int ValidPad(int pad)
{
    return pad >= 0 && pad < SL_PAD_COUNT;
}

float Clamp01(float v)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

void Post(int pad, int type)
{
    SlEventPost(type, pad, 0);
    gLastPad = pad;
    SlControllerStamp(pad);
}

// Both comparisons are strict and each axis is tested separately, so a diagonal can set two bits,
// while exactly the threshold sets none.
uint32_t StickBits(float x, float y, uint32_t up, uint32_t down, uint32_t right, uint32_t left)
{
    uint32_t bits = 0;
    if (y > SL_PAD_STICK_THRESHOLD)
        bits |= up;
    if (y < -SL_PAD_STICK_THRESHOLD)
        bits |= down;
    if (x > SL_PAD_STICK_THRESHOLD)
        bits |= right;
    if (x < -SL_PAD_STICK_THRESHOLD)
        bits |= left;
    return bits;
}

void PostVertical(int pad, uint32_t n)
{
    // A d-pad press counts here unless left or right was pressed in the same poll; the left stick
    // has no such restriction. Since n holds new presses, up and right together post nothing, but
    // right pressed while up is already held still posts SL_MENURIGHT.
    uint32_t across = SL_PAD_DPAD_LEFT | SL_PAD_DPAD_RIGHT;
    if ((n & SL_PAD_LEFT_UP) || ((n & SL_PAD_DPAD_UP) && !(n & across)))
        Post(pad, SL_MENUUP);
    else if ((n & SL_PAD_LEFT_DOWN) || ((n & SL_PAD_DPAD_DOWN) && !(n & across)))
        Post(pad, SL_MENUDOWN);
}

void PostHorizontal(int pad, uint32_t n, uint32_t r)
{
    uint32_t along = SL_PAD_DPAD_UP | SL_PAD_DPAD_DOWN;
    if ((n & SL_PAD_LEFT_RIGHT) || ((n & SL_PAD_DPAD_RIGHT) && !(n & along)))
        Post(pad, SL_MENURIGHT);
    else if ((n & SL_PAD_LEFT_LEFT) || ((n & SL_PAD_DPAD_LEFT) && !(n & along)))
        Post(pad, SL_MENULEFT);
    uint32_t rights = SL_PAD_LEFT_RIGHT | SL_PAD_DPAD_RIGHT;
    uint32_t lefts = SL_PAD_LEFT_LEFT | SL_PAD_DPAD_LEFT;
    // One release event at most is posted per poll; when both sides are let go together, right
    // wins.
    if (r & (rights | lefts))
        Post(pad, (r & rights) ? SL_MENURIGHTUP : SL_MENULEFTUP);
}
} // namespace

SlController* SlControllerGet(int pad)
{
    if (!ValidPad(pad))
    {
        memset(&gNull, 0, sizeof(gNull));
        return &gNull;
    }
    return &gPads[pad];
}

SlController* SlControllerGetNull()
{
    memset(&gNull, 0, sizeof(gNull));
    return &gNull;
}

int SlControllerIsConnected(int pad)
{
    return ValidPad(pad) && gPads[pad].connected ? 1 : 0;
}

void SlControllerSetInUse(int pad, int flag)
{
    if (ValidPad(pad))
        gPads[pad].inUse = flag;
}

void SlControllerSetAllInUse(int flag)
{
    for (SlController& c : gPads)
        c.inUse = flag;
}

int SlControllerIsInUse(int pad)
{
    return ValidPad(pad) && gPads[pad].inUse ? 1 : 0;
}

void SlControllerStamp(int pad)
{
    if (ValidPad(pad))
        gPads[pad].lastEventTime = (uint32_t)SlTimeMs();
}

int SlControllerGetLast()
{
    return gLastPad;
}

void SlControllerSetDeadZone(float d)
{
    if (!(d > 0.0f))
        d = 0.0f;
    if (d > SL_PAD_DEAD_ZONE_MAX)
        d = SL_PAD_DEAD_ZONE_MAX;
    gDeadZone = d;
    gDeadZoneScale = 1.0f / (1.0f - d);
}

float SlControllerGetDeadZone()
{
    return gDeadZone;
}

float SlControllerApplyDeadZone(float s)
{
    // With a dead zone of 0.25, an input of -0.625 gives (0.625 - 0.25) * 1.333 = 0.5, and the
    // sign is put back to return -0.5. Output starts at 0 at the edge of the zone, so there is no
    // jump.
    float magnitude = (std::fabs(s) - gDeadZone) * gDeadZoneScale;
    if (!(magnitude > 0.0f))
        return 0.0f;
    return s < 0.0f ? -magnitude : magnitude;
}

uint32_t SlControllerDigitalBits(const SlController* c)
{
    uint32_t bits =
        StickBits(c->leftX, c->leftY, SL_PAD_LEFT_UP, SL_PAD_LEFT_DOWN, SL_PAD_LEFT_RIGHT, SL_PAD_LEFT_LEFT);
    bits |= StickBits(c->rightX, c->rightY, SL_PAD_RIGHT_UP, SL_PAD_RIGHT_DOWN, SL_PAD_RIGHT_RIGHT,
                      SL_PAD_RIGHT_LEFT);
    const struct
    {
        float value;
        uint32_t bit;
    } buttons[] = {
        {c->a, SL_PAD_A},
        {c->b, SL_PAD_B},
        {c->x, SL_PAD_X},
        {c->y, SL_PAD_Y},
        {c->rightShoulder, SL_PAD_RIGHT_SHOULDER},
        {c->leftShoulder, SL_PAD_LEFT_SHOULDER},
        {c->leftTrigger, SL_PAD_LEFT_TRIGGER},
        {c->rightTrigger, SL_PAD_RIGHT_TRIGGER},
        {c->start, SL_PAD_START},
        {c->back, SL_PAD_BACK},
        {c->leftThumb, SL_PAD_LEFT_THUMB},
        {c->rightThumb, SL_PAD_RIGHT_THUMB},
        {c->dpadUp, SL_PAD_DPAD_UP},
        {c->dpadDown, SL_PAD_DPAD_DOWN},
        {c->dpadLeft, SL_PAD_DPAD_LEFT},
        {c->dpadRight, SL_PAD_DPAD_RIGHT},
    };
    for (const auto& button : buttons)
        if (button.value > 0.0f)
            bits |= button.bit;
    return bits;
}

void SlControllerUpdateBits(SlController* c)
{
    c->previousBits = c->bits;
    c->bits = SlControllerDigitalBits(c);
    // A bit set now and clear before is a press, the reverse a release: from 0x100 to 0x300,
    // pressed is 0x200 and released is 0.
    c->pressed = c->bits & ~c->previousBits;
    c->released = c->previousBits & ~c->bits;
}

// A slot that no device filled this poll keeps its last bits; posting from them again would repeat the
// edges of an older poll every frame.
void SlControllerPostEvents(int pad)
{
    if (!SlControllerIsConnected(pad))
        return;
    const SlController& c = gPads[pad];
    uint32_t n = c.bits & ~c.previousBits;
    uint32_t r = c.previousBits & ~c.bits;
    if (n & SL_PAD_START)
        Post(pad, SL_MENUSTART);
    if (r & SL_PAD_START)
        Post(pad, SL_MENUSTARTUP);
    if (n & SL_PAD_A)
        Post(pad, SL_MENUSELECT);
    if (r & SL_PAD_A)
        Post(pad, SL_MENUSELECTUP);
    if (n & (SL_PAD_B | SL_PAD_BACK))
        Post(pad, SL_MENUBACK);
    PostVertical(pad, n);
    PostHorizontal(pad, n, r);
}

void SlControllerSetVibration(int pad, float left, float right)
{
    // SlXInputSetMotors passes its pad number on unchecked, so the range test has to happen here.
    if (!ValidPad(pad) || gPads[pad].read != 1 || !SlXInputIsLoaded())
        return;
    SlXInputSetMotors(pad, (uint16_t)(Clamp01(left) * 65535.0f), (uint16_t)(Clamp01(right) * 65535.0f));
}

void SlControllerClear(SlController* c)
{
    if (!c)
        return;
    c->packet = c->bits = c->previousBits = 0;
    // Relies on leftX being the first of the analog fields and on these ending the struct. The
    // connected, inUse and read fields lie before it and survive.
    memset(&c->leftX, 0, sizeof(SlController) - offsetof(SlController, leftX));
}

void SlControllerClearAll()
{
    for (SlController& c : gPads)
        SlControllerClear(&c);
}

int SlControllerFindConnected(int n)
{
    // The && lets n count down at connected slots alone. With slots 1 and 3 connected and n = 1,
    // slot 1 lowers n to 0 and slot 3 is returned. A negative n finds nothing.
    for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
        if (gPads[pad].connected && n-- == 0)
            return pad;
    return -1;
}

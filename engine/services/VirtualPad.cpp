/*
 * Turns held keys into pad flags, smooths the analogue ones and merges the result into a bound
 * controller slot. OnInputEvent changes the flags and rebuilds the slot; Update moves the
 * smoothers and then makes the current flags the previous ones. Edges are the difference between
 * the two flag sets, so a rebuild has to come between a key change and the next Update for its
 * edge to be seen. Rebuild compares the slot with its own last write to tell whether the pad was
 * polled since.
 */
#include "VirtualPad.h"

#include "SlInput.h"

namespace
{
struct KeyFlag
{
    int scanCode;
    uint32_t flag;
};

// Several keys may share a flag, but each scan code appears once, since the lookup stops at the
// first match.
const KeyFlag kKeyFlags[] = {
    {72, SL_PAD_RIGHT_TRIGGER},
    {200, SL_PAD_RIGHT_TRIGGER},
    {80, SL_PAD_LEFT_TRIGGER},
    {208, SL_PAD_LEFT_TRIGGER},
    {76, SL_PAD_LEFT_TRIGGER},
    {77, SL_PAD_LEFT_RIGHT},
    {205, SL_PAD_LEFT_RIGHT},
    {75, SL_PAD_LEFT_LEFT},
    {203, SL_PAD_LEFT_LEFT},
    {17, SL_PAD_RIGHT_UP},
    {31, SL_PAD_RIGHT_DOWN},
    {32, SL_PAD_RIGHT_RIGHT},
    {30, SL_PAD_RIGHT_LEFT},
    {45, SL_PAD_A},
    {18, SL_PAD_B},
    {16, SL_PAD_X},
    {19, SL_PAD_Y},
    {35, SL_PAD_RIGHT_SHOULDER},
    {15, SL_PAD_LEFT_SHOULDER},
    {25, SL_PAD_START},
};

uint32_t FlagOfKey(intptr_t scanCode)
{
    for (const KeyFlag& k : kKeyFlags)
        if (k.scanCode == scanCode)
            return k.flag;
    // For an unknown key 0 leaves mFlags unchanged, both when setting and when clearing.
    return 0;
}

// -1, +1, or 0 when neither or both of the two flags are set.
float Axis(uint32_t flags, uint32_t negative, uint32_t positive)
{
    int n = (flags & negative) ? 1 : 0;
    int p = (flags & positive) ? 1 : 0;
    return (float)(p - n);
}

float Clamp(float v, float low, float high)
{
    // Only NaN differs from itself. It would fail both comparisons below and come out as high, a
    // full throttle for instance.
    if (v != v)
        return 0.0f;
    if (v < low)
        return low;
    return v < high ? v : high;
}

float Button(uint32_t flags, uint32_t flag)
{
    return (flags & flag) ? 1.0f : 0.0f;
}

struct ButtonField
{
    uint32_t flag;
    float SlController::*field;
};

// Sticks and triggers are absent because they pass through the smoothers.
const ButtonField kButtons[] = {
    {SL_PAD_A, &SlController::a},
    {SL_PAD_B, &SlController::b},
    {SL_PAD_X, &SlController::x},
    {SL_PAD_Y, &SlController::y},
    {SL_PAD_RIGHT_SHOULDER, &SlController::rightShoulder},
    {SL_PAD_LEFT_SHOULDER, &SlController::leftShoulder},
    {SL_PAD_START, &SlController::start},
};

// Every value the virtual pad writes into a slot.
float SlController::*const kShareFloats[] = {
    &SlController::leftX,
    &SlController::rightX,
    &SlController::rightY,
    &SlController::leftTrigger,
    &SlController::rightTrigger,
    &SlController::a,
    &SlController::b,
    &SlController::x,
    &SlController::y,
    &SlController::rightShoulder,
    &SlController::leftShoulder,
    &SlController::start,
};

void CopyShare(SlController* to, const SlController* from)
{
    for (float SlController::*field : kShareFloats)
        to->*field = from->*field;
    to->pressed = from->pressed;
    to->released = from->released;
}

// Other fields (the event stamp, the in-use flag) may change between polls without a new pad state.
int SameShare(const SlController* a, const SlController* b)
{
    for (float SlController::*field : kShareFloats)
        if (a->*field != b->*field)
            return 0;
    // The connected state is compared though CopyShare leaves it alone, so plugging a pad in or
    // out counts as a new state.
    return a->pressed == b->pressed && a->released == b->released && a->connected == b->connected;
}
} // namespace

VirtualPad::VirtualPad() : mTarget(nullptr), mPolled(), mWritten(), mWrote(0)
{
    Reset();
}

void VirtualPad::Reset()
{
    mSteer.Reset(0.0f);
    mSteer.SetSmoothTime(kVirtualPadSteerTime);
    mThrottle.Reset(0.0f);
    mThrottle.SetSmoothTime(kVirtualPadThrottleTime);
    mBrake.Reset(0.0f);
    mBrake.SetSmoothTime(kVirtualPadBrakeTime);
    mRightX.Reset(0.0f);
    mRightX.SetSmoothTime(kVirtualPadRightStickTime);
    mRightY.Reset(0.0f);
    mRightY.SetSmoothTime(kVirtualPadRightStickTime);
    // Clearing both sets means that keys held at a reset produce no release edge.
    mFlags = 0;
    mPreviousFlags = 0;
}

void VirtualPad::BindPad(int pad)
{
    SlController* target = pad >= 0 && pad < SL_PAD_COUNT ? SlControllerGet(pad) : nullptr;
    if (target == mTarget)
        return;
    // This works on the old mTarget, so it must run before the new one is stored.
    GiveBackSlot();
    mTarget = target;
    // mWritten belongs to the old slot; clearing this makes the next Rebuild take the new slot's
    // values as polled.
    mWrote = 0;
}

void VirtualPad::OnInputEvent(const SlInputEvent* e)
{
    if (!e)
        return;
    if (e->type == SL_KEYDOWN)
        mFlags |= FlagOfKey(e->a);
    else if (e->type == SL_KEYUP)
        mFlags &= ~FlagOfKey(e->a);
    // Values that Update has moved reach the slot only through this call, so events without a key
    // matter too.
    Rebuild();
}

void VirtualPad::Update(float dt)
{
    mSteer.Update(dt);
    mThrottle.Update(dt);
    mBrake.Update(dt);
    mRightX.Update(dt);
    mRightY.Update(dt);
    // Edges end here: until then, each Rebuild reports the same press or release again.
    mPreviousFlags = mFlags;
}

void VirtualPad::SetTargets()
{
    mSteer.SetTarget(Axis(mFlags, SL_PAD_LEFT_LEFT, SL_PAD_LEFT_RIGHT));
    mThrottle.SetTarget(Button(mFlags, SL_PAD_RIGHT_TRIGGER));
    mBrake.SetTarget(Button(mFlags, SL_PAD_LEFT_TRIGGER));
    mRightX.SetTarget(Axis(mFlags, SL_PAD_RIGHT_LEFT, SL_PAD_RIGHT_RIGHT));
    mRightY.SetTarget(Axis(mFlags, SL_PAD_RIGHT_DOWN, SL_PAD_RIGHT_UP));
}

void VirtualPad::Rebuild()
{
    // Done before the slot check, so the smoothers follow the keys even with no pad bound.
    SetTargets();
    if (!mTarget)
        return;
    // With a polled leftX of 0.3 and a steer value of 0.5 the slot gets 0.8. If no poll follows,
    // the next rebuild starts from 0.3 again, not from 0.8.
    if (!mWrote || !SameShare(mTarget, &mWritten))
        mPolled = *mTarget;
    // Starting from the live slot keeps the fields outside the share as they are now.
    SlController c = *mTarget;
    CopyShare(&c, &mPolled);
    if (c.connected)
        AddOnto(&c);
    else
        WriteOver(&c);
    *mTarget = c;
    mWritten = c;
    mWrote = 1;
}

void VirtualPad::AddOnto(SlController* c) const
{
    c->leftX = Clamp(c->leftX + mSteer.GetValue(), -1.0f, 1.0f);
    c->rightTrigger = Clamp(c->rightTrigger + mThrottle.GetValue(), 0.0f, 1.0f);
    c->leftTrigger = Clamp(c->leftTrigger + mBrake.GetValue(), 0.0f, 1.0f);
    c->rightX = Clamp(c->rightX + mRightX.GetValue(), -1.0f, 1.0f);
    c->rightY = Clamp(c->rightY + mRightY.GetValue(), -1.0f, 1.0f);
    // Buttons are only raised here, so an idle key does not release a button held on the real pad.
    for (const ButtonField& b : kButtons)
        if (mFlags & b.flag)
            c->*b.field = 1.0f;
    // A flag set now but not before is a press, and the reverse a release; both join the pad's own
    // edges.
    c->pressed |= mFlags & ~mPreviousFlags;
    c->released |= mPreviousFlags & ~mFlags;
}

void VirtualPad::WriteOver(SlController* c) const
{
    c->leftX = Clamp(mSteer.GetValue(), -1.0f, 1.0f);
    c->rightTrigger = Clamp(mThrottle.GetValue(), 0.0f, 1.0f);
    c->leftTrigger = Clamp(mBrake.GetValue(), 0.0f, 1.0f);
    c->rightX = Clamp(mRightX.GetValue(), -1.0f, 1.0f);
    c->rightY = Clamp(mRightY.GetValue(), -1.0f, 1.0f);
    // Here zeros are written too, since no real pad supplies the buttons and a released key must
    // clear its field.
    for (const ButtonField& b : kButtons)
        c->*b.field = Button(mFlags, b.flag);
    c->pressed = mFlags & ~mPreviousFlags;
    c->released = mPreviousFlags & ~mFlags;
}

// A slot left behind would keep the keyboard's last throttle or buttons for whoever reads it next.
void VirtualPad::GiveBackSlot()
{
    // A slot that no longer matches was polled since and holds no keyboard share, so restoring the
    // older values would undo that poll.
    if (mTarget && mWrote && SameShare(mTarget, &mWritten))
        CopyShare(mTarget, &mPolled);
}

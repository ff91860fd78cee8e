/*
 * Drives a VirtualPad with hand-made key events and compares the controller slot it writes with
 * the expected axes, triggers, buttons and edges. Key events go straight to OnInputEvent; Frame
 * then sends a pad-state event and ticks the smoothers, so a smoothed value reaches the slot one
 * frame after the tick that made it. The second fixture also attaches a test XInput pad and polls
 * it before each frame, so that both sources meet in slot 0. Slots, event queue and dead zone are
 * global, which is why the fixtures reset them around each test.
 */
#include "VirtualPad.h"

#include "SlControllerXInput.h"
#include "SlInput.h"
#include "Smoothing.h"
#include "XInput.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// A power of two, so 64 frames are exactly one second and the 128-frame loops below give the
// smoothers two seconds to settle.
constexpr float kDt = 1.0f / 64.0f;

// kUp drives the right trigger and kDown the left one, while kLeft and kRight pull leftX towards
// -1 and 1.
constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr int kLeft = 203;
constexpr int kRight = 205;

class VirtualPadTest : public ::testing::Test
{
  protected:
    VirtualPad mPad;

    void SetUp() override
    {
        SlEventFlush();
        SlControllerClearAll();
        // With connected at 0 no real pad feeds a slot, so whatever the base tests find there was
        // written by the virtual pad.
        for (int i = 0; i < SL_PAD_COUNT; ++i)
            SlControllerGet(i)->connected = 0;
        mPad.BindPad(0);
    }

    void TearDown() override { SlControllerClearAll(); }

    // Bypasses the event queue. The two checks hold the pad to reading the event without changing
    // its type or scan code.
    void Key(int scanCode, int down)
    {
        SlInputEvent e = {down ? SL_KEYDOWN : SL_KEYUP, scanCode, 0, 0};
        mPad.OnInputEvent(&e);
        EXPECT_EQ(e.type, down ? SL_KEYDOWN : SL_KEYUP);
        EXPECT_EQ(e.a, scanCode);
    }

    // Feeds an event that is neither a key nor a pad state, to show what the slot keeps between
    // ticks.
    void Event(int type)
    {
        SlInputEvent e = {type, 0, 0, 0};
        mPad.OnInputEvent(&e);
    }

    // The frame's pad-state event reaches the virtual pad first; it ticks after the world.
    void Frame(int pad = 0)
    {
        // A pad-state event carries the slot's address in a and its index in b. It goes out before
        // Update, so the slot shows the smoothers as the previous tick left them.
        SlInputEvent e = {SL_PADSTATE, (intptr_t)SlControllerGet(pad), pad, 0};
        mPad.OnInputEvent(&e);
        mPad.Update(kDt);
    }

    const SlController* Slot(int pad = 0) { return SlControllerGet(pad); }
};

// What each key does to the pad's slot once the smoothers have settled; every other value stays at rest, and
// everything is back at rest after the key is let go.
TEST_F(VirtualPadTest, EachKeyDrivesItsOwnSlotValue)
{
    // Every value a key can drive is listed, so each case also proves that its key leaves the
    // other eleven alone.
    float SlController::*const all[] = {&SlController::leftX,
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
                                        &SlController::start};
    // Rows with a null field are keys the pad must ignore: no entry of the list equals nullptr, so
    // all twelve values are expected to be 0.
    const struct
    {
        int scanCode;
        float SlController::*field;
        float value;
    } cases[] = {
        {72, &SlController::rightTrigger, 1},
        {200, &SlController::rightTrigger, 1},
        {80, &SlController::leftTrigger, 1},
        {208, &SlController::leftTrigger, 1},
        {76, &SlController::leftTrigger, 1},
        {77, &SlController::leftX, 1},
        {205, &SlController::leftX, 1},
        {75, &SlController::leftX, -1},
        {203, &SlController::leftX, -1},
        {17, &SlController::rightY, 1},
        {31, &SlController::rightY, -1},
        {32, &SlController::rightX, 1},
        {30, &SlController::rightX, -1},
        {45, &SlController::a, 1},
        {18, &SlController::b, 1},
        {16, &SlController::x, 1},
        {19, &SlController::y, 1},
        {35, &SlController::rightShoulder, 1},
        {15, &SlController::leftShoulder, 1},
        {25, &SlController::start, 1},
        {44, nullptr, 0},
        {57, nullptr, 0},
        {1, nullptr, 0},
        {300, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        Key(c.scanCode, 1);
        for (int frame = 0; frame < 128; ++frame)
            Frame();
        for (float SlController::*field : all)
            EXPECT_NEAR(Slot()->*field, field == c.field ? c.value : 0.0f, 1e-3f) << c.scanCode;
        Key(c.scanCode, 0);
        for (int frame = 0; frame < 128; ++frame)
            Frame();
        for (float SlController::*field : all)
            EXPECT_NEAR(Slot()->*field, 0.0f, 1e-3f) << c.scanCode << " let go";
        // The held-button flags must be empty again here, both for the next row and for the flag
        // checks after the loop.
        EXPECT_EQ(mPad.GetFlags(), 0u) << c.scanCode;
    }
    mPad.SetFlags(SL_PAD_A | SL_PAD_B);
    mPad.ClearFlags(SL_PAD_A);
    EXPECT_EQ(mPad.GetFlags(), SL_PAD_B);
}

// The slot follows the smoothers frame by frame while the key is held, without further key events.
TEST_F(VirtualPadTest, HeldThrottleRampsUpAndFallsBackInAnEmptySlot)
{
    Key(kUp, 1);
    EXPECT_EQ(Slot()->rightTrigger, 0.0f);
    // A reference smoother runs beside the pad. The comparison comes before the step because the
    // slot lags one tick: frame 0 shows 0, frame 1 the result of the first step, and so on.
    float value = 0.0f, velocity = 0.0f;
    for (int frame = 0; frame < 13; ++frame)
    {
        Frame();
        EXPECT_FLOAT_EQ(Slot()->rightTrigger, value) << frame;
        value = SmoothScalar(value, 1.0f, &velocity, kVirtualPadThrottleTime, kDt);
    }
    // This 14th frame shows the result of 13 ticks, about 0.2 seconds of holding the key.
    Frame();
    EXPECT_GT(Slot()->rightTrigger, 0.55f);
    for (int frame = 0; frame < 64; ++frame)
        Frame();
    EXPECT_GT(Slot()->rightTrigger, 0.99f);
    EXPECT_LE(Slot()->rightTrigger, 1.0f);
    Key(kUp, 0);
    float held = Slot()->rightTrigger;
    // Two frames are needed: the first still writes the value ticked while the key was down, the
    // second writes the first falling one.
    Frame();
    Frame();
    EXPECT_LT(Slot()->rightTrigger, held);
    for (int frame = 0; frame < 64; ++frame)
        Frame();
    EXPECT_LT(Slot()->rightTrigger, 0.01f);
    // Together with the upper limit of 1 checked above, this rules out overshoot at either end of
    // the ramp.
    EXPECT_GE(Slot()->rightTrigger, 0.0f);
}

TEST_F(VirtualPadTest, AxesFromKeyPairs)
{
    const struct
    {
        std::vector<int> keys;
        float leftX, rightX, rightY, leftTrigger, rightTrigger;
    } cases[] = {
        {{kLeft}, -1, 0, 0, 0, 0},     {{kRight}, 1, 0, 0, 0, 0}, {{kLeft, kRight}, 0, 0, 0, 0, 0},
        {{75, 205}, 0, 0, 0, 0, 0},    {{30}, 0, -1, 0, 0, 0},    {{32}, 0, 1, 0, 0, 0},
        {{30, 32}, 0, 0, 0, 0, 0},     {{17}, 0, 0, 1, 0, 0},     {{31}, 0, 0, -1, 0, 0},
        {{17, 31}, 0, 0, 0, 0, 0},     {{kDown}, 0, 0, 0, 1, 0},  {{76}, 0, 0, 0, 1, 0},
        {{kUp, kDown}, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases)
    {
        // A new pad per row starts with its smoothers at rest and no keys held. It uses slot 1,
        // away from the fixture's pad in slot 0.
        VirtualPad pad;
        pad.BindPad(1);
        for (int key : c.keys)
        {
            SlInputEvent e = {SL_KEYDOWN, key, 0, 0};
            pad.OnInputEvent(&e);
        }
        // The ticks alone move the smoothers; the one pad-state event after the loop carries the
        // settled values into the slot.
        for (int frame = 0; frame < 128; ++frame)
            pad.Update(kDt);
        SlInputEvent tick = {SL_PADSTATE, (intptr_t)SlControllerGet(1), 1, 0};
        pad.OnInputEvent(&tick);
        const SlController* s = Slot(1);
        EXPECT_NEAR(s->leftX, c.leftX, 1e-4f) << c.keys[0];
        EXPECT_NEAR(s->rightX, c.rightX, 1e-4f) << c.keys[0];
        EXPECT_NEAR(s->rightY, c.rightY, 1e-4f) << c.keys[0];
        EXPECT_NEAR(s->leftTrigger, c.leftTrigger, 1e-4f) << c.keys[0];
        EXPECT_NEAR(s->rightTrigger, c.rightTrigger, 1e-4f) << c.keys[0];
        // Both keys of a pair held: exactly centred, not a drift.
        if (c.leftX == 0)
        {
            EXPECT_EQ(s->leftX, 0.0f) << c.keys[0];
        }
        // Leaving the slot makes the pad take its values back out, so the unbinding comes before
        // the clear that readies slot 1 for the next row.
        pad.BindPad(-1);
        SlControllerClear(SlControllerGet(1));
    }
}

TEST_F(VirtualPadTest, ButtonsAndTheirEdgesLastOneFrame)
{
    const struct
    {
        int scanCode;
        uint32_t flag;
        float SlController::*field;
    } cases[] = {
        {45, SL_PAD_A, &SlController::a},
        {18, SL_PAD_B, &SlController::b},
        {16, SL_PAD_X, &SlController::x},
        {19, SL_PAD_Y, &SlController::y},
        {35, SL_PAD_RIGHT_SHOULDER, &SlController::rightShoulder},
        {15, SL_PAD_LEFT_SHOULDER, &SlController::leftShoulder},
        {25, SL_PAD_START, &SlController::start},
    };
    for (const auto& c : cases)
    {
        // Buttons are not smoothed: the key event itself writes the value and its edge, so both
        // are checked before any frame has run.
        Key(c.scanCode, 1);
        EXPECT_EQ(Slot()->*c.field, 1.0f) << c.scanCode;
        EXPECT_EQ(Slot()->pressed, c.flag) << c.scanCode;
        Event(SL_MOUSEMOVE);
        EXPECT_EQ(Slot()->pressed, c.flag) << c.scanCode;
        // The edge ends with a tick, and the first frame's pad-state event precedes its tick. The
        // second frame's event is the one that writes the slot without the edge.
        Frame();
        Frame();
        EXPECT_EQ(Slot()->*c.field, 1.0f) << c.scanCode;
        EXPECT_EQ(Slot()->pressed, 0u) << c.scanCode;
        Key(c.scanCode, 0);
        EXPECT_EQ(Slot()->*c.field, 0.0f) << c.scanCode;
        EXPECT_EQ(Slot()->released, c.flag) << c.scanCode;
        Frame();
        Frame();
        EXPECT_EQ(Slot()->released, 0u) << c.scanCode;
        // No menu navigation comes from the keyboard's pad.
        EXPECT_EQ(Slot()->bits, 0u) << c.scanCode;
        EXPECT_EQ(Slot()->previousBits, 0u) << c.scanCode;
    }
}

// One smoothed key and one button are held, since the two reach a slot at different moments, and
// neither may turn up in any slot.
TEST_F(VirtualPadTest, PadsOutsideTheSlotsAreNotWritten)
{
    const int bad[] = {-1, SL_PAD_COUNT, 100};
    for (int pad : bad)
    {
        mPad.BindPad(pad);
        EXPECT_EQ(mPad.GetTarget(), nullptr) << pad;
        Key(kUp, 1);
        Key(45, 1);
        // These events name slot 0, which SetUp had bound, so a pad that wrote to whatever slot an
        // event names would fail here.
        for (int frame = 0; frame < 20; ++frame)
            Frame(0);
        for (int slot = 0; slot < SL_PAD_COUNT; ++slot)
        {
            EXPECT_EQ(Slot(slot)->rightTrigger, 0.0f) << pad;
            EXPECT_EQ(Slot(slot)->a, 0.0f) << pad;
        }
        Key(kUp, 0);
        Key(45, 0);
    }
}

// The split-screen menus move the keyboard to another player's slot; the old slot must not keep its keys.
TEST_F(VirtualPadTest, RebindingGivesTheOldSlotBack)
{
    Key(kUp, 1);
    Key(45, 1);
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    ASSERT_GT(Slot(0)->rightTrigger, 0.5f);
    // The old slot must be back at rest as soon as BindPad returns, before any further event or
    // tick.
    mPad.BindPad(2);
    EXPECT_EQ(Slot(0)->rightTrigger, 0.0f);
    EXPECT_EQ(Slot(0)->a, 0.0f);
    // Held keys and smoother state survive the move: slot 2 receives them from its first pad-state
    // event, with no new key press.
    Frame(2);
    EXPECT_GT(Slot(2)->rightTrigger, 0.5f);
    EXPECT_EQ(Slot(2)->a, 1.0f);
    EXPECT_EQ(Slot(0)->rightTrigger, 0.0f);
}

class VirtualPadRealPadTest : public VirtualPadTest
{
  protected:
    // Handle of the attached test pad, or -1 when there is none; a test that unplugs the pad
    // itself sets it back to -1.
    int mHandle = -1;

    void SetUp() override
    {
        // This variable can make SlXInputLoad fail by naming its library as missing, so it must be
        // gone before the load below.
        unsetenv("TURFBLITZ_MISSING_MODULES");
        VirtualPadTest::SetUp();
        for (int i = 0; i < SL_PAD_COUNT; ++i)
            SlControllerGet(i)->read = 0;
        SlControllerSetDeadZone(SL_PAD_DEAD_ZONE_DEFAULT);
        mHandle = XInputTestAttachPad("Virtual Pad Test");
        ASSERT_GE(mHandle, 0);
        ASSERT_EQ(SlXInputLoad(), 0);
    }

    void TearDown() override
    {
        SlXInputUnload();
        XInputTestDetachPad(mHandle);
        VirtualPadTest::TearDown();
    }

    void Stick(int16_t lx, WORD buttons = 0)
    {
        // The state starts from zero, so each call replaces the whole pad: buttons not passed
        // again count as let go.
        XINPUT_GAMEPAD g = {};
        g.sThumbLX = lx;
        g.wButtons = buttons;
        XInputTestSetPad(mHandle, &g);
    }

    // One frame as the game core runs it: poll, pad events, the drain, the tick.
    void PolledFrame(int extraEvents = 0)
    {
        // The poll rewrites the slot from the real pad, so the keyboard's share has to be added
        // afresh by the events that follow. The flush drops menu events that nothing here reads.
        SlInputPoll();
        SlControllerPostEvents(0);
        SlEventFlush();
        for (int i = 0; i < extraEvents; ++i)
            Event(SL_CHAR);
        Frame();
    }
};

TEST_F(VirtualPadRealPadTest, KeyboardShareIsAddedOnceOntoThePolledState)
{
    Stick(32767);
    PolledFrame();
    ASSERT_EQ(Slot()->connected, 1);
    EXPECT_FLOAT_EQ(Slot()->leftX, 1.0f);
    Key(kLeft, 1);
    // The frames carry 0, 1 and 2 extra events in turn. If each event added the share again, the
    // sum of 1 and -1 would not stay at 0.
    for (int frame = 0; frame < 200; ++frame)
        PolledFrame(frame % 3);
    ASSERT_NEAR(mPad.GetSteer(), -1.0f, 1e-5f);
    EXPECT_NEAR(Slot()->leftX, 0.0f, 1e-5f);
    // Later events of the same frame, and a stamp between them, do not add the share again.
    Event(SL_CHAR);
    SlControllerSetInUse(0, 1);
    SlControllerStamp(0);
    Event(SL_MOUSEMOVE);
    Event(SL_MOUSEMOVE);
    EXPECT_NEAR(Slot()->leftX, 0.0f, 1e-5f);

    Key(kLeft, 0);
    Key(kRight, 1);
    for (int frame = 0; frame < 200; ++frame)
        PolledFrame(1);
    // Stick and key both give 1 here; the sum of 2 has to be limited to the axis range.
    EXPECT_FLOAT_EQ(Slot()->leftX, 1.0f);

    Key(kRight, 0);
    for (int frame = 0; frame < 200; ++frame)
        PolledFrame();
    Stick(-16384);
    PolledFrame(2);
    // After 200 frames the released key's steer has all but faded, and GetSteer accounts for
    // whatever is left of it.
    EXPECT_FLOAT_EQ(Slot()->leftX, SlXInputThumb(-16384) + mPad.GetSteer());
}

TEST_F(VirtualPadRealPadTest, HeldKeysAddButtonsAndEdgesToThePadsOwn)
{
    Stick(0, XINPUT_GAMEPAD_B);
    PolledFrame();
    EXPECT_EQ(Slot()->pressed, SL_PAD_B);
    PolledFrame();
    EXPECT_EQ(Slot()->b, 1.0f);
    EXPECT_EQ(Slot()->pressed, 0u);
    Key(45, 1);
    EXPECT_EQ(Slot()->a, 1.0f);
    EXPECT_EQ(Slot()->pressed, SL_PAD_A);
    // The key's press belongs to the frame until the tick.
    Stick(0, XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_Y);
    // The poll works out the edges anew and finds Y alone; the key's A must be joined to it
    // because no tick has passed since the key went down.
    PolledFrame();
    EXPECT_EQ(Slot()->a, 1.0f);
    EXPECT_EQ(Slot()->y, 1.0f);
    EXPECT_EQ(Slot()->pressed, SL_PAD_Y | SL_PAD_A);
    PolledFrame();
    EXPECT_EQ(Slot()->a, 1.0f);
    EXPECT_EQ(Slot()->pressed, 0u);
    Key(45, 0);
    EXPECT_EQ(Slot()->a, 0.0f);
    EXPECT_EQ(Slot()->released, SL_PAD_A);
    EXPECT_EQ(Slot()->b, 1.0f);

    // Unplugged, the slot becomes the keyboard's alone.
    Key(kUp, 1);
    // The pad goes away with B and Y held. Its values must leave the slot, although a slot without
    // a virtual pad keeps its last state after unplugging.
    XInputTestDetachPad(mHandle);
    mHandle = -1;
    for (int frame = 0; frame < 100; ++frame)
        PolledFrame();
    EXPECT_EQ(Slot()->connected, 0);
    EXPECT_EQ(Slot()->b, 0.0f);
    EXPECT_EQ(Slot()->leftX, 0.0f);
    EXPECT_GT(Slot()->rightTrigger, 0.99f);
}
} // namespace

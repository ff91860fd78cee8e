/*
 * Checks the way from raw XInput state to menu events: stick scaling, the digital bits derived
 * from analog values, and the events posted for changes in those bits, with the key name table
 * beside them. The early tests fill in records by hand, while the last fixture runs the whole
 * chain with an attached test pad. Slots, the event queue and the dead zone are shared by all
 * tests, so a test that changes them resets them or relies on the fixture to do so.
 */
#include "SlController.h"
#include "SlControllerXInput.h"
#include "SlInput.h"
#include "SlKeyNames.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Empties the queue as it reads, so each case starts without events from the one before.
// SlEventGet returns 0 for as long as it delivers an event.
std::vector<int> PostedTypes()
{
    std::vector<int> types;
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
        types.push_back(e.type);
    return types;
}

TEST(SlControllerThumb, DeadZoneIsRemovedAndTheRestRescaled)
{
    SlControllerSetDeadZone(0.25f);
    EXPECT_EQ(SlXInputThumb(8191), 0.0f);
    // The expected value fits (8192 + 0.5) / 32767.5 = 0.250019: the 0.000019 beyond the zone,
    // divided by the remaining 0.75, is 0.000025. The same half step leaves -8192 just inside the
    // zone and makes both ends reach exactly 1 and -1.
    EXPECT_NEAR(SlXInputThumb(8192), 0.000025f, 0.000002f);
    EXPECT_FLOAT_EQ(SlXInputThumb(32767), 1.0f);
    EXPECT_FLOAT_EQ(SlXInputThumb(-32768), -1.0f);
    EXPECT_EQ(SlXInputThumb(0), 0.0f);
    EXPECT_EQ(SlXInputThumb(-8192), 0.0f);
}

TEST(SlControllerThumb, ADeadZoneOfOneStaysFinite)
{
    // A zone of 1 leaves no range to rescale, so a plain division by 1 minus the zone would divide
    // by zero.
    SlControllerSetDeadZone(1.0f);
    EXPECT_TRUE(std::isfinite(SlXInputThumb(32767)));
    EXPECT_LE(std::fabs(SlXInputThumb(32767)), 1.0f);
    EXPECT_EQ(SlXInputThumb(16000), 0.0f);
    SlControllerSetDeadZone(-3.0f);
    EXPECT_EQ(SlControllerGetDeadZone(), 0.0f);
    // The dead zone is global, so the default is put back for the tests that follow.
    SlControllerSetDeadZone(SL_PAD_DEAD_ZONE_DEFAULT);
}

TEST(SlControllerSlots, OutOfRangePadsGetTheNullRecord)
{
    SlController* null = SlControllerGetNull();
    EXPECT_EQ(SlControllerGet(-1), null);
    EXPECT_EQ(SlControllerGet(4), null);
    // The write lands in the shared null record, yet the next fetch must show 0, so a stray write
    // never reaches a later caller.
    SlControllerGet(9)->a = 1.0f;
    EXPECT_EQ(SlControllerGetNull()->a, 0.0f);
    SlControllerSetInUse(12, 1);
    EXPECT_EQ(SlControllerIsInUse(12), 0);
    SlControllerSetInUse(2, 1);
    EXPECT_EQ(SlControllerIsInUse(2), 1);
    SlControllerSetAllInUse(0);
    EXPECT_EQ(SlControllerIsInUse(2), 0);
    EXPECT_EQ(SlControllerIsConnected(-5), 0);
    SlControllerPostEvents(7);
    EXPECT_EQ(SlEventCount(), 0);
}

TEST(SlControllerBits, AnalogStateGivesTheDigitalBits)
{
    SlController c;
    memset(&c, 0, sizeof(c));
    // Stick directions need more than 0.85: 0.86 counts and -0.85 does not. For the trigger 0.01
    // is already enough.
    c.leftY = 0.86f;
    c.leftX = -0.9f;
    c.rightY = -0.85f;
    c.rightX = 1.0f;
    c.a = 1.0f;
    c.leftTrigger = 0.01f;
    c.back = 1.0f;
    c.dpadRight = 1.0f;
    EXPECT_EQ(SlControllerDigitalBits(&c), SL_PAD_LEFT_UP | SL_PAD_LEFT_LEFT | SL_PAD_RIGHT_RIGHT | SL_PAD_A |
                                               SL_PAD_LEFT_TRIGGER | SL_PAD_BACK | SL_PAD_DPAD_RIGHT);
    // The update moves bits into previousBits, so this 0 is overwritten by B. The new bits come
    // from the analog values, where b is 0, so B counts as released and everything else as
    // pressed.
    c.previousBits = 0;
    c.bits = SL_PAD_B;
    SlControllerUpdateBits(&c);
    EXPECT_EQ(c.previousBits, SL_PAD_B);
    EXPECT_EQ(c.pressed & SL_PAD_B, 0u);
    EXPECT_EQ(c.released, SL_PAD_B);
    EXPECT_EQ(c.pressed, c.bits);
}

TEST(SlControllerEvents, NavigationEventsFollowThePressesAndReleases)
{
    // Events are listed in posting order. Two D-pad directions pressed at once post nothing, but
    // one added to a held one does. Stick directions may combine, up wins over down, and letting
    // go of B or up posts nothing.
    const struct
    {
        uint32_t previous, now;
        std::vector<int> events;
    } cases[] = {
        {0, SL_PAD_START, {SL_MENUSTART}},
        {SL_PAD_START, 0, {SL_MENUSTARTUP}},
        {0, SL_PAD_A, {SL_MENUSELECT}},
        {SL_PAD_A, 0, {SL_MENUSELECTUP}},
        {0, SL_PAD_B, {SL_MENUBACK}},
        {0, SL_PAD_BACK | SL_PAD_B, {SL_MENUBACK}},
        {SL_PAD_B, SL_PAD_B, {}},
        {SL_PAD_B, 0, {}},
        {0, SL_PAD_DPAD_UP | SL_PAD_DPAD_RIGHT, {}},
        {SL_PAD_DPAD_UP, SL_PAD_DPAD_UP | SL_PAD_DPAD_RIGHT, {SL_MENURIGHT}},
        {0, SL_PAD_DPAD_DOWN, {SL_MENUDOWN}},
        {0, SL_PAD_LEFT_UP | SL_PAD_LEFT_DOWN, {SL_MENUUP}},
        {0, SL_PAD_LEFT_UP | SL_PAD_LEFT_RIGHT, {SL_MENUUP, SL_MENURIGHT}},
        {0, SL_PAD_DPAD_LEFT, {SL_MENULEFT}},
        {SL_PAD_DPAD_UP, 0, {}},
        {SL_PAD_DPAD_RIGHT, 0, {SL_MENURIGHTUP}},
        {SL_PAD_LEFT_LEFT, 0, {SL_MENULEFTUP}},
        {SL_PAD_LEFT_LEFT | SL_PAD_DPAD_RIGHT, 0, {SL_MENURIGHTUP}},
        {SL_PAD_A, SL_PAD_START, {SL_MENUSTART, SL_MENUSELECTUP}},
    };
    SlEventFlush();
    SlController* c = SlControllerGet(1);
    for (const auto& k : cases)
    {
        // Both bit sets are written directly and pressed and released stay untouched, so the edges
        // must come from comparing previousBits with bits.
        c->connected = 1;
        c->previousBits = k.previous;
        c->bits = k.now;
        SlControllerPostEvents(1);
        EXPECT_EQ(PostedTypes(), k.events) << std::hex << k.previous << " -> " << k.now;
    }
    // A marker event: it must be the one thing in the queue after a disconnected pad has been
    // asked to post.
    SlEventPost(SL_NONE, 0, 0);
    c->previousBits = 0;
    c->bits = SL_PAD_A;
    c->connected = 0;
    SlControllerPostEvents(1);
    SlInputEvent e;
    ASSERT_EQ(SlEventGet(&e), 0);
    EXPECT_EQ(SlEventGet(&e), -1);
    // The same bits now post, which shows that connected alone held the event back. The event
    // carries the pad index in a.
    c->connected = 1;
    SlControllerPostEvents(1);
    ASSERT_EQ(SlEventGet(&e), 0);
    EXPECT_EQ(e.type, SL_MENUSELECT);
    EXPECT_EQ(e.a, 1);
    EXPECT_EQ(e.b, 0);
    EXPECT_EQ(SlControllerGetLast(), 1);
    c->connected = 0;
}

TEST(SlKeyNames, NamesGiveTheirDeviceAndIndex)
{
    // A code holds the index in the upper 16 bits and the device below, with 0 for the keyboard.
    // Pad names count from 1 but indices from 0, so PadButton11 gives index 10; unknown, empty and
    // null names give -1.
    const struct
    {
        const char* name;
        int code;
    } cases[] = {
        {"crl", 29 << 16},
        {"LCTRL", 29 << 16},
        {"Esc", 1 << 16},
        {"0", 11 << 16},
        {"\\", 43 << 16},
        {"kp-", 74 << 16},
        {"ExRight", 205 << 16},
        {"winmenu", 221 << 16},
        {"MouseLeft", 0 << 16 | SL_KEY_DEVICE_MOUSE},
        {"MouseWheelDown", 4 << 16 | SL_KEY_DEVICE_MOUSE},
        {"PadButton1", 0 << 16 | SL_KEY_DEVICE_PAD},
        {"PadButton11", 10 << 16 | SL_KEY_DEVICE_PAD},
        {"PadButton12", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(SlKeyCodeFromName(k.name), k.code) << (k.name ? k.name : "(null)");
    EXPECT_EQ(SlKeyCodeIndex(SlKeyCodeFromName("RAlt")), 184);
    EXPECT_EQ(SlKeyCodeDevice(SlKeyCodeFromName("MouseSide")), SL_KEY_DEVICE_MOUSE);
    const SlKeyName* table = SlKeyNameTable();
    for (int i = 0; i < SL_KEY_NAME_COUNT; ++i)
        EXPECT_NE(table[i].name[0], 0) << i;
    // The table has one entry more than the count, with an empty name that marks its end.
    EXPECT_EQ(table[SL_KEY_NAME_COUNT].name[0], 0);
}

// Attaches a test pad but leaves SlXInputLoad to each test, because one of them needs the load to
// fail.
class SlXInputPadTest : public ::testing::Test
{
  protected:
    int mPad = -1;

    void SetUp() override
    {
        unsetenv("TURFBLITZ_MISSING_MODULES");
        SlEventFlush();
        SlControllerSetDeadZone(SL_PAD_DEAD_ZONE_DEFAULT);
        SlControllerClearAll();
        for (int i = 0; i < SL_PAD_COUNT; ++i)
            SlControllerGet(i)->read = 0;
        mPad = XInputTestAttachPad("Virtual Pad");
        ASSERT_GE(mPad, 0);
    }

    void TearDown() override
    {
        SlXInputUnload();
        XInputTestDetachPad(mPad);
        unsetenv("TURFBLITZ_MISSING_MODULES");
        SlEventFlush();
    }

    void Press(WORD buttons)
    {
        XINPUT_GAMEPAD g = {};
        g.wButtons = buttons;
        XInputTestSetPad(mPad, &g);
    }

    // One frame of the game core's pad handling.
    std::vector<int> Frame()
    {
        // Bits must be polled before events are posted from them. Draining the queue keeps one
        // frame's events out of the next result.
        SlInputPoll();
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerPostEvents(pad);
        return PostedTypes();
    }
};

TEST_F(SlXInputPadTest, PadStateReachesTheSlot)
{
    ASSERT_EQ(SlXInputLoad(), 0);
    XINPUT_GAMEPAD g = {};
    g.wButtons = XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_DPAD_DOWN;
    g.bRightTrigger = 255;
    g.sThumbLX = 32767;
    g.sThumbLY = -32768;
    g.sThumbRY = 8191;
    XInputTestSetPad(mPad, &g);
    SlInputPoll();
    SlController* c = SlControllerGet(0);
    ASSERT_EQ(c->connected, 1);
    EXPECT_EQ(c->read, 1);
    EXPECT_FLOAT_EQ(c->leftX, 1.0f);
    EXPECT_FLOAT_EQ(c->leftY, -1.0f);
    EXPECT_EQ(c->rightY, 0.0f);
    EXPECT_NEAR(c->rightTrigger, 1.0f, 1e-6f);
    EXPECT_EQ(c->leftTrigger, 0.0f);
    EXPECT_EQ(c->y, 1.0f);
    EXPECT_EQ(c->leftShoulder, 1.0f);
    EXPECT_EQ(c->dpadDown, 1.0f);
    EXPECT_EQ(c->a, 0.0f);
    EXPECT_EQ(c->bits, SL_PAD_LEFT_RIGHT | SL_PAD_LEFT_DOWN | SL_PAD_RIGHT_TRIGGER | SL_PAD_Y |
                           SL_PAD_LEFT_SHOULDER | SL_PAD_DPAD_DOWN);
    // The slot was cleared before this first poll, so every bit that is set is also a new press.
    EXPECT_EQ(c->pressed, c->bits);
    EXPECT_EQ(SlControllerIsConnected(1), 0);
    EXPECT_EQ(SlControllerFindConnected(0), 0);
    EXPECT_EQ(SlControllerFindConnected(1), -1);
}

TEST_F(SlXInputPadTest, HeldButtonsPostOnceAndDpadPressesAPollApartPostBoth)
{
    ASSERT_EQ(SlXInputLoad(), 0);
    // Reads the pad at rest first, so the press that follows is a change against a known state.
    Frame();
    Press(XINPUT_GAMEPAD_B);
    EXPECT_EQ(Frame(), (std::vector<int>{SL_MENUBACK}));
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    Press(0);
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    Press(XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT);
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    // Both directions end in the same poll, yet one event comes: letting go of right has an event,
    // letting go of up has none.
    Press(0);
    EXPECT_EQ(Frame(), (std::vector<int>{SL_MENURIGHTUP}));
    Press(XINPUT_GAMEPAD_DPAD_UP);
    EXPECT_EQ(Frame(), (std::vector<int>{SL_MENUUP}));
    Press(XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT);
    EXPECT_EQ(Frame(), (std::vector<int>{SL_MENURIGHT}));
}

TEST_F(SlXInputPadTest, AnUnpluggedPadStopsPostingAndKeepsItsValues)
{
    ASSERT_EQ(SlXInputLoad(), 0);
    Frame();
    Press(XINPUT_GAMEPAD_A);
    EXPECT_EQ(Frame(), (std::vector<int>{SL_MENUSELECT}));
    XInputTestDetachPad(mPad);
    mPad = -1;
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    EXPECT_EQ(SlControllerIsConnected(0), 0);
    // Unplugging freezes the last state without posting a release, so code that reads a slot must
    // look at connected before trusting its values.
    EXPECT_EQ(SlControllerGet(0)->a, 1.0f);
}

TEST_F(SlXInputPadTest, VibrationIsClampedBeforeConversion)
{
    ASSERT_EQ(SlXInputLoad(), 0);
    // Set before the first poll, the vibration must not reach the pad. Both variables start at 1
    // so that the zeros are known to come from the read.
    SlControllerSetVibration(0, 1.0f, 1.0f);
    WORD low = 1, high = 1;
    XInputTestGetRumble(mPad, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    SlInputPoll();
    // Values are limited to 0 to 1, scaled by 65535 and cut off: 0.5 gives 32767.5 and so 32767.
    // The limit comes first because converting a float outside the target's range is undefined;
    // NaN counts as 0.
    const struct
    {
        float left, right;
        WORD low, high;
    } cases[] = {
        {1.0f, 0.5f, 65535, 32767},
        {1.7f, 2.0f, 65535, 65535},
        {-0.5f, 0.0f, 0, 0},
        {NAN, 0.25f, 0, 16383},
    };
    for (const auto& k : cases)
    {
        SlControllerSetVibration(0, k.left, k.right);
        XInputTestGetRumble(mPad, &low, &high);
        EXPECT_EQ(low, k.low) << k.left;
        EXPECT_EQ(high, k.high) << k.right;
    }
    // Slot 4 is out of range; the call simply has to return.
    SlControllerSetVibration(4, 1.0f, 1.0f);
}

TEST_F(SlXInputPadTest, WithoutTheLibraryNoPadIsRead)
{
    // Must be set before the load, which looks for the library; TearDown removes it so that later
    // tests can load again.
    setenv("TURFBLITZ_MISSING_MODULES", "XInput9_1_0.dll", 1);
    EXPECT_EQ(SlXInputLoad(), -1);
    EXPECT_EQ(SlXInputIsLoaded(), 0);
    Press(XINPUT_GAMEPAD_A);
    EXPECT_EQ(Frame(), (std::vector<int>{}));
    EXPECT_EQ(SlControllerIsConnected(0), 0);
}
} // namespace

/*
 * Tests the input layer from raw DirectInput numbers up to whole devices. The first tests feed
 * hand-made joystick states straight to the axis, layout and hat mapping functions. SlDeviceTest
 * then starts the input system on simulated devices, injects keys, mouse changes and pad states,
 * and reads back events, key states, controller slots and log lines. SlWheelTest builds on it by
 * replacing one export of the DirectInput module, so that a force-feedback wheel with recorded
 * effects is joystick 0. Input system, log settings and module table belong to the process, so
 * both fixtures undo in TearDown what they set, stopping input before the things it uses go away.
 */
#include "SlDirectInput.h"
#include "DInput.h"
#include "SlController.h"
#include "SlControllerXInput.h"
#include "SlDirectInputJoy.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "TestRequire.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A neutral stick: axes at 0, buttons up, hats centred. Zeroing alone would not do, because a hat
// reading of 0 means up, as the first row of the hat test shows; 0xFFFFFFFF is the value that
// clears the four directions.
DIJOYSTATE2 CentredState()
{
    DIJOYSTATE2 s;
    memset(&s, 0, sizeof(s));
    for (DWORD& pov : s.rgdwPOV)
        pov = 0xFFFFFFFFu;
    return s;
}

// Looks up a layout by product name and runs it over a cleared controller, so a field that the
// layout does not write stays 0, or 0.5 in the case of dpadLeft.
SlController MapWith(const char* name, const DIJOYSTATE2& s)
{
    SlController c;
    // Clears any padding too, since EachProductNameMapsItsLayout compares whole structs with
    // memcmp.
    memset(&c, 0, sizeof(c));
    c.dpadLeft = 0.5f; // a marker for "left as it was"
    SlDiJoyFindMapping(name)(&s, &c);
    return c;
}

// A raw value x becomes (x + 0.5) * 0.0009760859, then the dead zone is taken off and the rest
// stretched back to full range. The half step makes the scale lopsided: 1024 gives 1.0 but -1024
// gives about -0.9987. With a dead zone of 0.25, 255 scales to 0.2494 and reads 0, while 512
// scales to 0.5002 and gives about 0.3337.
TEST(SlDiAxis, ValuesOutsideTheDeadZoneAreRescaled)
{
    // The dead zone is a setting kept outside SlDiAxis, so it has to be in place before the first
    // expectation.
    SlControllerSetDeadZone(0.25f);
    EXPECT_NEAR(SlDiAxis(1024), 1.0f, 1e-5f);
    EXPECT_NEAR(SlDiAxis(-1024), (-1023.5f * 0.0009760859f + 0.25f) / 0.75f, 1e-6f);
    EXPECT_EQ(SlDiAxis(0), 0.0f);
    EXPECT_EQ(SlDiAxis(255), 0.0f);
    EXPECT_EQ(SlDiAxis(-256), 0.0f);
    EXPECT_NEAR(SlDiAxis(512), (512.5f * 0.0009760859f - 0.25f) / 0.75f, 1e-6f);
}

// One state is run through the layouts, and the differing results show which inputs each layout
// reads. Changing a value in the shared state changes the expectations of several layouts at once.
TEST(SlDiJoyMapping, EachProductNameMapsItsLayout)
{
    DIJOYSTATE2 s = CentredState();
    // The signs are mixed so that a result points back to its source. An axis at 1024 gives 1.0
    // and one at -1024 about -0.999, so a result of 0.999 must be a negated axis held at -1024,
    // and -1.0 a negated axis held at 1024.
    s.lX = 1024;
    s.lY = 1024;
    s.lZ = -1024;
    s.lRx = 1024;
    s.lRy = -1024;
    s.lRz = 1024;
    s.rglSlider[0] = -1024;
    s.rgdwPOV[0] = 9000;
    // DirectInput marks a pressed button by the high bit of its byte.
    s.rgbButtons[0] = 0x80;
    s.rgbButtons[4] = 0x80;
    s.rgbButtons[7] = 0x80;
    s.rgbButtons[9] = 0x80;
    s.rgbButtons[11] = 0x80;

    SlController d = MapWith("Default", s);
    EXPECT_NEAR(d.leftX, 1.0f, 1e-5f);
    EXPECT_NEAR(d.leftY, -1.0f, 1e-5f);
    EXPECT_NEAR(d.rightX, 1.0f, 1e-5f);
    EXPECT_NEAR(d.rightY, 0.999f, 1e-3f);
    EXPECT_EQ(d.a, 1.0f);
    EXPECT_EQ(d.y, 1.0f);
    EXPECT_EQ(d.rightTrigger, 1.0f);
    EXPECT_EQ(d.start, 0.0f);
    EXPECT_EQ(d.dpadRight, 1.0f);
    EXPECT_EQ(d.dpadLeft, 0.0f);

    // Names are matched exactly. The lower-case RumblePad name and the Gamecube name without its
    // trailing space both fall back to the default layout, as do unknown and empty names.
    for (const char* other : {"Logitech WingMan RumblePad USB", "logitech rumblepad 2 usb",
                              "Gamecube USB Adaptor", "Something Else", ""})
    {
        SlController o = MapWith(other, s);
        EXPECT_EQ(memcmp(&o, &d, sizeof(o)), 0) << other;
    }

    SlController r = MapWith("Logitech RumblePad 2 USB", s);
    // The default layout gave 1.0 here; -0.999 means that this layout takes the right stick from
    // an axis held at -1024.
    EXPECT_NEAR(r.rightX, -0.999f, 1e-3f);
    EXPECT_NEAR(r.rightY, -1.0f, 1e-5f);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.a, 0.0f);
    EXPECT_EQ(r.leftShoulder, 1.0f);
    EXPECT_EQ(r.start, 1.0f);
    EXPECT_EQ(r.rightThumb, 1.0f);

    // The trailing space belongs to the name; without it the lookup gives the default layout, as
    // checked above.
    SlController g = MapWith("Gamecube USB Adaptor ", s);
    EXPECT_NEAR(g.rightX, 1.0f, 1e-5f);
    EXPECT_NEAR(g.rightY, 0.999f, 1e-3f);
    EXPECT_EQ(g.leftTrigger, 0.0f);
    EXPECT_EQ(g.rightTrigger, 1.0f);
    EXPECT_EQ(g.start, 1.0f);
    // The hat stands at 9000, which on its own gives right 1 and up 0, so this 1 has to come from
    // another input than the hat.
    EXPECT_EQ(g.dpadUp, 1.0f);
    EXPECT_EQ(g.dpadRight, 1.0f);
    EXPECT_EQ(g.dpadLeft, 0.0f);

    SlController x = MapWith("XBCD XBox Gamepad", s);
    EXPECT_NEAR(x.rightX, 1.0f, 1e-5f);
    EXPECT_NEAR(x.rightY, 0.999f, 1e-3f);
    // Exactly -1.0, where SlDiAxis would give about -0.999 for -1024: this trigger is scaled
    // without the dead-zone formula and may go negative.
    EXPECT_EQ(x.leftTrigger, -1.0f);
    EXPECT_EQ(x.rightTrigger, 1.0f);
    EXPECT_EQ(x.rightShoulder, 1.0f);
    EXPECT_EQ(x.back, 1.0f);
    EXPECT_EQ(x.rightThumb, 1.0f);

    // Both triggers share the axis lZ here. Its negative half drives the right trigger and its
    // positive half the left, so -1024 gives right 1 and left 0.
    SlController w = MapWith("XBOX 360 For Windows (Controller)", s);
    EXPECT_EQ(w.leftTrigger, 0.0f);
    EXPECT_EQ(w.rightTrigger, 1.0f);
    EXPECT_EQ(w.leftShoulder, 1.0f);
    EXPECT_EQ(w.start, 1.0f);
    EXPECT_EQ(w.rightThumb, 1.0f);
    // Now the positive half: 512 / 1024 gives left 0.5, and right drops to 0.
    s.lZ = 512;
    w = MapWith("XBOX 360 For Windows (Controller)", s);
    EXPECT_EQ(w.leftTrigger, 0.5f);
    EXPECT_EQ(w.rightTrigger, 0.0f);

    SlController m = MapWith("Microsoft SideWinder Game Pad Pro", s);
    EXPECT_EQ(m.rightX, 0.0f);
    EXPECT_EQ(m.rightY, 0.0f);
    // The 0.5 from MapWith is still there and dpadRight is 0 although the hat points right, so
    // this layout does not use the hat.
    EXPECT_EQ(m.dpadLeft, 0.5f);
    EXPECT_EQ(m.dpadRight, 0.0f);
    EXPECT_EQ(m.a, 1.0f);
}

// Hat angles are hundredths of a degree, clockwise from up, and a diagonal sets two directions:
// 4500 gives up and right. The centred value writes four zeros, but an angle that is not one of
// the eight steps, such as 1000 or 36000, writes nothing.
TEST(SlDiJoyMapping, HatAnglesSetAllFourDpadFloats)
{
    const struct
    {
        DWORD pov;
        float up, right, down, left;
    } cases[] = {
        {0, 1, 0, 0, 0},           {4500, 1, 1, 0, 0},  {9000, 0, 1, 0, 0},  {13500, 0, 1, 1, 0},
        {18000, 0, 0, 1, 0},       {22500, 0, 0, 1, 1}, {27000, 0, 0, 0, 1}, {31500, 1, 0, 0, 1},
        {0xFFFFFFFFu, 0, 0, 0, 0}, {1000, 7, 7, 7, 7},  {36000, 7, 7, 7, 7},
    };
    for (const auto& k : cases)
    {
        SlController c;
        memset(&c, 0, sizeof(c));
        // 7 is a value the mapping does not produce, so a field that was left alone can be told
        // from one set to 0 or 1.
        c.dpadUp = c.dpadRight = c.dpadDown = c.dpadLeft = 7.0f;
        SlDiJoyApplyHat(k.pov, &c);
        EXPECT_EQ(c.dpadUp, k.up) << k.pov;
        EXPECT_EQ(c.dpadRight, k.right) << k.pov;
        EXPECT_EQ(c.dpadDown, k.down) << k.pov;
        EXPECT_EQ(c.dpadLeft, k.left) << k.pov;
    }
}

// Indices below, at and above the limits must be turned down with nullptr or -1 and not used to
// reach into a table. SlControllerAcquire gives no result to compare, so for it the test is that
// the call returns.
TEST(SlDiJoystick, IndicesAreChecked)
{
    EXPECT_EQ(SlDiJoyName(-1), nullptr);
    EXPECT_EQ(SlDiJoyName(SL_DI_JOY_MAX), nullptr);
    EXPECT_EQ(SlDiJoyHasForceFeedback(99), -1);
    EXPECT_EQ(SlControllerStartFFEffect(99, 0, 1), -1);
    EXPECT_EQ(SlControllerStopFFEffect(0, 99), -1);
    EXPECT_EQ(SlControllerUnloadFFEffect(-3, -3), -1);
    EXPECT_EQ(SlControllerCreateFFConstantForce(5, 100, 100, 1.0f), -1);
    EXPECT_EQ(SlControllerLoadFFEffects(7, "Effects.txt"), -1);
    SlControllerAcquire(42, 1);
}

// Starts each test with a window, an initialised system and a private log file, but leaves
// SlInputStart to the test, because devices and missing modules have to be arranged before it.
class SlDeviceTest : public ::testing::Test
{
  protected:
    HWND mHwnd = nullptr;
    std::string mLogFile;
    // Handles of attached devices. A test adds them here at once so that TearDown detaches them
    // even when an assertion ends the test early.
    std::vector<int> mSticks;
    std::vector<int> mPads;
    int mSavedMask = 0, mSavedOutputs = 0;
    std::string mSavedFile;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        // A value left over from outside would make modules look missing; tests that want that set
        // it again themselves before starting input.
        unsetenv("TURFBLITZ_MISSING_MODULES");
        TB_REQUIRE(Win32HasDisplay(), "no display");
        WNDCLASSEX wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SlDeviceTest";
        // The result is left unchecked, since a further test in the same process registers the
        // same name again. The assertion on the window is the check that counts.
        RegisterClassEx(&wc);
        mHwnd = CreateWindowEx(0, "SlDeviceTest", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        SlInit(mHwnd, GetModuleHandle(nullptr));
        // mkstemp writes the final name into this array, so it must be writable and not a string
        // literal. The descriptor is closed at once because the log is given the file by name.
        char name[] = "/tmp/slinputlogXXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        mLogFile = name;
        // These are saved right after mLogFile is set, with no step between that can end SetUp.
        // TearDown relies on this and takes a non-empty mLogFile to mean that there are settings
        // to restore.
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile(mLogFile.c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
        SlInputSetEnabled(1, 1, 1);
    }

    // Input is stopped first, while its devices and window still exist. The log is pointed back to
    // its old file before the temporary one is removed.
    void TearDown() override
    {
        SlInputStop();
        for (int s : mSticks)
            DInputTestDetachJoystick(s);
        for (int p : mPads)
            XInputTestDetachPad(p);
        if (!mLogFile.empty())
        {
            SlLogSetMask(mSavedMask);
            SlLogSetOutputs(mSavedOutputs);
            SlLogSetFile(mSavedFile.c_str());
        }
        if (!mLogFile.empty())
            remove(mLogFile.c_str());
        if (IsWindow(mHwnd))
            DestroyWindow(mHwnd);
        unsetenv("TURFBLITZ_MISSING_MODULES");
        // The controller slots are shared between tests, so a slot still marked connected would
        // show up in the next one.
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerGet(pad)->connected = 0;
    }

    // Reads the log from its beginning on each call, so a line found may come from any earlier
    // step of the same test.
    std::string LogText() const
    {
        std::ifstream in(mLogFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // SlEventGet returns 0 for as long as it delivers an event. The key and mouse tests call this
    // directly after injecting changes, with no SlInputPoll between, and look at SlKeyDown
    // afterwards.
    static std::vector<SlInputEvent> Drain()
    {
        std::vector<SlInputEvent> all;
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
            all.push_back(e);
        return all;
    }

    // Keeps what can be compared with a literal list and drops the other fields, so order and
    // number of events are still checked.
    static std::vector<std::pair<int, int>> TypesAndA(const std::vector<SlInputEvent>& events)
    {
        std::vector<std::pair<int, int>> out;
        for (const SlInputEvent& e : events)
            out.push_back({e.type, (int)e.a});
        return out;
    }
};

// The three calls for A give one down and one up: the call whose last argument is 1, made while
// the key is held, adds no event. The key codes appear as plain numbers in the events, 30 for
// DIK_A and 205 for DIK_RIGHT.
TEST_F(SlDeviceTest, KeysReachTheRingAndTheKeyState)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlDiKbdIsStarted(), 1);
    DInputTestKey(DIK_A, 1, 0);
    DInputTestKey(DIK_A, 1, 1);
    DInputTestKey(DIK_A, 0, 0);
    DInputTestKey(DIK_RIGHT, 1, 0);
    std::vector<std::pair<int, int>> want = {{SL_KEYDOWN, 30}, {SL_KEYUP, 30}, {SL_KEYDOWN, 205}};
    EXPECT_EQ(TypesAndA(Drain()), want);
    EXPECT_EQ(SlKeyDown(DIK_A), 0);
    EXPECT_EQ(SlKeyDown(DIK_RIGHT), 1);

    // The mask holds back events but not state: with mouse events alone let through, the ring
    // stays empty while SlKeyDown still follows both changes.
    SlEventSetMask(SL_EVENT_MASK_MOUSE);
    DInputTestKey(DIK_RIGHT, 0, 0);
    DInputTestKey(DIK_SPACE, 1, 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(SlKeyDown(DIK_RIGHT), 0);
    EXPECT_EQ(SlKeyDown(DIK_SPACE), 1);
}

// A key-up already posted to the ring must not end the wait; the release returned is the one of B
// from the keyboard. Both B changes are injected beforehand because the call runs on this same
// thread and nothing could inject them later.
TEST_F(SlDeviceTest, WaitReleaseSkipsToTheNextRelease)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    SlEventPost(SL_KEYUP, 99, 0);
    DInputTestKey(DIK_B, 1, 0);
    DInputTestKey(DIK_B, 0, 0);
    const SlInputEvent* e = SlEventWaitRelease();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, SL_KEYUP);
    EXPECT_EQ(e->a, DIK_B);
}

// Four keys pressed and released make eight changes, which must come through complete. The second
// round makes thirteen, seven presses and six releases, and checks what remains after an overflow.
TEST_F(SlDeviceTest, EightChangesAreAllDeliveredAndAnOverflowLeavesNoKeyStuck)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 0), 0);
    const int keys[] = {DIK_Q, DIK_W, DIK_E, DIK_R};
    for (int k : keys)
    {
        DInputTestKey(k, 1, 0);
        DInputTestKey(k, 0, 0);
    }
    EXPECT_EQ(Drain().size(), 8u);

    const int more[] = {DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B, DIK_N};
    for (int k : more)
    {
        DInputTestKey(k, 1, 0);
        DInputTestKey(k, 0, 0);
    }
    DInputTestKey(DIK_UP, 1, 0);
    std::vector<SlInputEvent> events = Drain();
    int downs = 0, ups = 0;
    // Whatever is not a key-down counts as an up, which holds because the test injects nothing but
    // keys.
    for (const SlInputEvent& e : events)
        (e.type == SL_KEYDOWN ? downs : ups) += 1;
    // Equal counts although UP is still held: no press may be delivered whose release was lost.
    EXPECT_EQ(downs, ups);
    for (int k : more)
        EXPECT_EQ(SlKeyDown(k), 0) << k;
}

// A release that happens while the keyboard is given up is not seen as a change, so taking it back
// has to compare the key state and post the missing key-up. Otherwise Shift would stay down.
TEST_F(SlDeviceTest, ReacquiringReleasesKeysLetGoMeanwhile)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    DInputTestKey(DIK_LSHIFT, 1, 0);
    Drain();
    ASSERT_EQ(SlKeyDown(DIK_LSHIFT), 1);
    SlKbdAcquire(0);
    DInputTestKey(DIK_LSHIFT, 0, 0);
    SlKbdAcquire(1);
    std::vector<std::pair<int, int>> want = {{SL_KEYUP, DIK_LSHIFT}};
    EXPECT_EQ(TypesAndA(Drain()), want);
    EXPECT_EQ(SlKeyDown(DIK_LSHIFT), 0);
}

// Moves made before a drain are added into one event, so (4, -2) and (1, 1) arrive as (5, -1). One
// wheel notch arrives as 120, and a button has its own event type for down and for up.
TEST_F(SlDeviceTest, MouseMotionWheelAndButtonsBecomeEvents)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlDiMouseIsStarted(), 1);
    // Clears whatever starting has put in the ring, so that the counts below cover just the
    // injected changes.
    Drain();
    DInputTestMouseMove(4, -2);
    DInputTestMouseMove(1, 1);
    DInputTestMouseWheel(1);
    DInputTestMouseButton(0, 1);
    DInputTestMouseButton(2, 1);
    std::vector<SlInputEvent> events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, SL_MOUSEMOVE);
    EXPECT_EQ(events[0].a, 5);
    EXPECT_EQ(events[0].b, -1);
    EXPECT_EQ(events[1].type, SL_MOUSEWHEEL);
    EXPECT_EQ(events[1].a, 120);
    EXPECT_EQ(events[2].type, SL_MOUSE0DOWN);
    EXPECT_EQ(events[3].type, SL_MOUSE2DOWN);
    DInputTestMouseButton(0, 0);
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SL_MOUSE0UP);

    SlEventSetMask(SL_EVENT_MASK_KEYBOARD);
    DInputTestMouseMove(3, 3);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(SlMouseAcquire(0), DI_OK);
    // Giving up a mouse that is already given up reports DI_NOEFFECT, not an error.
    EXPECT_EQ(SlMouseAcquire(0), DI_NOEFFECT);
}

// XInput pads take the first controller slots and joysticks the ones after them, so the stick is
// joystick 0 but controller 1. Functions named SlDiJoy count joysticks, SlControllerGet counts
// slots.
TEST_F(SlDeviceTest, AJoystickFillsTheSlotAfterAnXInputPad)
{
    mPads.push_back(XInputTestAttachPad("Virtual Pad"));
    int stick = DInputTestAttachJoystick("Logitech RumblePad 2 USB", 6, 12, 1);
    ASSERT_GE(stick, 0);
    mSticks.push_back(stick);
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlDiJoyCount(), 1);
    EXPECT_STREQ(SlDiJoyName(0), "Logitech RumblePad 2 USB");
    // The result is 0 for a device with force feedback and -1 without, so it cannot be used as a
    // plain true or false; the wheel fixture expects 0.
    EXPECT_EQ(SlDiJoyHasForceFeedback(0), -1);
    EXPECT_EQ(SlControllerStartFFEffect(0, 0, 1), -1);
    EXPECT_NE(LogText().find("SlControllerStartFFEffect(0, 0, 1): device does not support FF\n"),
              std::string::npos);
    EXPECT_EQ(SlControllerLoadFFEffects(0, "Effects.txt"), -1) << "no effects without force feedback";

    // In the RumblePad 2 layout button 1 is a, whereas button 0 was x in the layout test.
    DInputTestSetJoystickButton(stick, 1, 1);
    DInputTestSetJoystickAxis(stick, 1, -32768);
    DInputTestSetJoystickHat(stick, 0, 0);
    XINPUT_GAMEPAD g = {};
    g.wButtons = XINPUT_GAMEPAD_B;
    XInputTestSetPad(mPads[0], &g);
    SlInputPoll();
    SlInputPoll();
    SlController* pad = SlControllerGet(0);
    SlController* joy = SlControllerGet(1);
    EXPECT_EQ(pad->connected, 1);
    EXPECT_EQ(pad->b, 1.0f);
    EXPECT_EQ(pad->a, 0.0f);
    EXPECT_EQ(joy->connected, 1);
    EXPECT_EQ(joy->read, 1);
    EXPECT_EQ(joy->a, 1.0f);
    // The axis at its lowest end stands for -1024, which the 0.25 dead zone turns into about
    // -0.9987; the layout then flips the sign.
    EXPECT_NEAR(joy->leftY, 0.9987f, 1e-4f);
    EXPECT_EQ(joy->dpadUp, 1.0f);
    EXPECT_EQ(SlControllerIsConnected(2), 0);

    // Unplugged while input runs. The list is cleared so that TearDown does not detach the stick
    // again, and the pad in slot 0 must keep its place.
    ASSERT_EQ(DInputTestDetachJoystick(stick), 0);
    mSticks.clear();
    SlInputPoll();
    SlInputPoll();
    EXPECT_EQ(SlControllerIsConnected(1), 0);
    EXPECT_EQ(SlControllerIsConnected(0), 1);
}

// The module has to be marked missing before SlInputStart. The pad then comes in through
// DirectInput under its own product name and takes slot 0, and pressing the right trigger alone
// must leave the left one at 0.
TEST_F(SlDeviceTest, WithoutXInputItsPadsAreReadAsDirectInputJoysticks)
{
    setenv("TURFBLITZ_MISSING_MODULES", XINPUT_MODULE_NAME, 1);
    mPads.push_back(XInputTestAttachPad("Virtual Pad"));
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    EXPECT_EQ(SlXInputIsLoaded(), 0);
    ASSERT_EQ(SlDiJoyCount(), 1);
    EXPECT_STREQ(SlDiJoyName(0), DINPUT_XINPUT_PRODUCT_NAME);
    XINPUT_GAMEPAD g = {};
    g.wButtons = XINPUT_GAMEPAD_START;
    g.bRightTrigger = 255;
    XInputTestSetPad(mPads[0], &g);
    SlInputPoll();
    SlInputPoll();
    SlController* c = SlControllerGet(0);
    EXPECT_EQ(c->connected, 1);
    EXPECT_EQ(c->start, 1.0f);
    EXPECT_NEAR(c->rightTrigger, 1.0f, 1e-3f);
    EXPECT_EQ(c->leftTrigger, 0.0f);
}

// Starting still succeeds without DirectInput, with no keyboard, no mouse and one log line for
// each. Later calls must cope: injected keys go nowhere and acquiring the mouse returns 0.
TEST_F(SlDeviceTest, MissingDirectInputStartsNoDevice)
{
    setenv("TURFBLITZ_MISSING_MODULES", DINPUT_MODULE_NAME, 1);
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    EXPECT_EQ(SlDiKbdIsStarted(), 0);
    EXPECT_EQ(SlDiMouseIsStarted(), 0);
    EXPECT_EQ(SlDiObject(), nullptr);
    std::string log = LogText();
    EXPECT_NE(log.find("SlDiKbdStart()::SlInitDiObject FAILED\n"), std::string::npos);
    EXPECT_NE(log.find("SlDiMouseStart()::SlInitDiObject FAILED!\n"), std::string::npos);
    DInputTestKey(DIK_A, 1, 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(SlKeyDown(DIK_A), 0);
    EXPECT_EQ(SlMouseAcquire(1), 0);
}

// Two starts are undone by a single stop: the shared DirectInput object must be gone afterwards,
// so no use of it may stay counted from the first start.
TEST_F(SlDeviceTest, StartingTwiceAndStoppingReleasesEveryUse)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 0), 0);
    EXPECT_NE(SlDiObject(), nullptr);
    SlInputStop();
    EXPECT_EQ(SlDiObject(), nullptr);
    EXPECT_EQ(SlDiKbdIsStarted(), 0);
    EXPECT_EQ(SlInputIsStarted(), 0);
}

// A force-feedback wheel before the stand-in's joysticks: the module's DirectInput8Create is wrapped so that
// its object lists the wheel first. The wheel takes every effect and keeps what it was given; its effect
// files are read by a keyboard of the stand-in's, so that the file format is the stand-in's own.
const GUID kWheelGuid = {0x57484545, 0x4c31, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr char kWheelName[] = "Test Wheel";

// Records what an effect was given and how it was started. Release does not delete, because
// Wheel::effects owns the object and the test reads it later. The first four fields have no value
// until CreateEffect fills them.
struct WheelEffect final : IDirectInputEffect
{
    ULONG Release() override { return 0; }
    HRESULT Start(DWORD n, DWORD) override
    {
        ++starts;
        iterations = n;
        return DI_OK;
    }
    HRESULT Stop() override { return DI_OK; }
    HRESULT Unload() override { return DI_OK; }

    LONG magnitude, x, y;
    DWORD duration;
    int starts = 0;
    DWORD iterations = 0;
};

// The device itself. Its reference counts are constant because it is a member of the fixture and
// must not be deleted by a Release.
struct Wheel final : IDirectInputDevice8
{
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The force-feedback flag is what tells the input system that effects can be made.
    HRESULT GetCapabilities(DIDEVCAPS* caps) override
    {
        caps->dwFlags = DIDC_ATTACHED | DIDC_FORCEFEEDBACK;
        caps->dwButtons = 4;
        return DI_OK;
    }
    HRESULT SetProperty(const GUID*, const DIPROPHEADER*) override { return DI_OK; }
    HRESULT Acquire() override { return DI_OK; }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        memset(data, 0, size);
        return DI_OK;
    }
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return DIERR_NOTBUFFERED; }
    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    // Copies the values out of the caller's structure, so that the test does not depend on how
    // long that lives. It reads the parameters as a constant force and takes two direction
    // entries, so it fits effects of that kind with at least two axes.
    HRESULT CreateEffect(REFGUID, const DIEFFECT* p, IDirectInputEffect** out, void*) override
    {
        auto effect = std::make_unique<WheelEffect>();
        effect->magnitude = static_cast<const DICONSTANTFORCE*>(p->lpvTypeSpecificParams)->lMagnitude;
        effect->x = p->rglDirection[0];
        effect->y = p->rglDirection[1];
        effect->duration = p->dwDuration;
        *out = effect.get();
        // The raw pointer handed out stays valid through the move and as the vector grows, since
        // just the unique_ptr changes place. Effects stay in creation order, so their index
        // matches the effect number.
        effects.push_back(std::move(effect));
        return DI_OK;
    }
    HRESULT EnumEffectsInFile(const char* file, LPDIENUMEFFECTSINFILECALLBACK callback, void* ref,
                              DWORD flags) override
    {
        return files->EnumEffectsInFile(file, callback, ref, flags);
    }
    HRESULT Poll() override { return DI_OK; }

    // Keyboard device that reads effect files for the wheel. WheelObject creates it and releases
    // it.
    IDirectInputDevice8* files = nullptr;
    std::vector<std::unique_ptr<WheelEffect>> effects;
};

// Points to the fixture's wheel. It must be set before input starts and until it has stopped,
// because WheelObject uses it without a check.
Wheel* gWheel;
DirectInput8CreateFn gStandInCreate;

// Wraps the real DirectInput object and passes on whatever does not concern the wheel. It takes
// over the caller's reference to the wrapped object and starts with one reference of its own.
struct WheelObject final : IDirectInput8
{
    explicit WheelObject(IDirectInput8* standIn) : mStandIn(standIn)
    {
        mStandIn->CreateDevice(GUID_SysKeyboard, &gWheel->files, nullptr);
    }
    ULONG AddRef() override { return (ULONG)++mRefs; }
    ULONG Release() override
    {
        if (--mRefs > 0)
            return (ULONG)mRefs;
        // At the last reference the keyboard goes before the object that created it, and the
        // wrapper deletes itself last.
        if (gWheel->files)
            gWheel->files->Release();
        gWheel->files = nullptr;
        mStandIn->Release();
        delete this;
        return 0;
    }
    HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8** out, void* outer) override
    {
        if (!(instance == kWheelGuid))
            return mStandIn->CreateDevice(instance, out, outer);
        *out = gWheel;
        return DI_OK;
    }
    // Offers the wheel first, whatever kind of device was asked for, and goes on to the other
    // devices unless the callback stops. This is what makes the wheel joystick 0.
    HRESULT EnumDevices(DWORD kind, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD flags) override
    {
        DIDEVICEINSTANCE wheel = {};
        wheel.dwSize = sizeof(wheel);
        wheel.guidInstance = kWheelGuid;
        wheel.dwDevType = DI8DEVTYPE_JOYSTICK;
        snprintf(wheel.tszProductName, sizeof(wheel.tszProductName), "%s", kWheelName);
        if (callback(&wheel, ref) == DIENUM_STOP)
            return DI_OK;
        return mStandIn->EnumDevices(kind, callback, ref, flags);
    }

  private:
    IDirectInput8* mStandIn;
    int mRefs = 1;
};

// Takes the place of the module's export. A failed creation is passed through unwrapped, so there
// is no null object to wrap.
HRESULT WINAPI CreateWithWheel(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer)
{
    HRESULT result = gStandInCreate(instance, version, iid, out, outer);
    if (SUCCEEDED(result))
        *out = static_cast<IDirectInput8*>(new WheelObject(static_cast<IDirectInput8*>(*out)));
    return result;
}

class SlWheelTest : public SlDeviceTest
{
  protected:
    void SetUp() override
    {
        SlDeviceTest::SetUp();
        HMODULE module = LoadLibrary(DINPUT_MODULE_NAME);
        ASSERT_NE(module, nullptr);
        // Fetches the current exports by name so that TearDown can register them again. Entry 0
        // must stay DirectInput8Create, as the lines below use it by index.
        for (Win32Export& e : mStandIn)
            e.proc = GetProcAddress(module, e.name);
        gStandInCreate = (DirectInput8CreateFn)mStandIn[0].proc;
        ASSERT_NE(gStandInCreate, nullptr);
        Win32Export withWheel[4] = {mStandIn[0], mStandIn[1], mStandIn[2], mStandIn[3]};
        withWheel[0].proc = (FARPROC)&CreateWithWheel;
        // Has to come before SlInputStart, which looks up the export and creates the object. The
        // other three entries keep their own addresses.
        Win32RegisterModule(DINPUT_MODULE_NAME, withWheel, 4);
        gWheel = &mWheel;
        ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
        ASSERT_STREQ(SlDiJoyName(0), kWheelName);
        ASSERT_EQ(SlDiJoyHasForceFeedback(0), 0);
    }

    // Stopping comes first, because the last Release of WheelObject still reaches through gWheel.
    // The original exports are put back just when SetUp had got as far as reading them.
    void TearDown() override
    {
        SlInputStop();
        gWheel = nullptr;
        if (gStandInCreate)
            Win32RegisterModule(DINPUT_MODULE_NAME, mStandIn, 4);
        gStandInCreate = nullptr;
        SlDeviceTest::TearDown();
    }

    Win32Export mStandIn[4] = {
        {"DirectInput8Create", nullptr},
        {"_c_dfDIKeyboard", nullptr},
        {"_c_dfDIMouse", nullptr},
        {"_c_dfDIJoystick2", nullptr},
    };
    Wheel mWheel;
};

// The effects of a file come after those the wheel already has, in file order, each with its force,
// direction and duration; a line that does not read is left out, and each effect starts by its number.
TEST_F(SlWheelTest, TheEffectsOfAFileAreAddedAfterTheWheelsOwnAndStartByTheirNumbers)
{
    const std::string path = ::testing::TempDir() + "wheel-effects" + std::to_string(getpid()) + ".txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded. A line holds a name, force, x, y and milliseconds; Broken has too few numbers.
    std::ofstream(path) << "; kerbs\nKerb 2000 1 0 150\nBroken 1 2\nGravel 6000 0 -1 -1\n";
    // The two components 300 and 400 combine to a force of 500, and 0.5 seconds become 500000
    // microseconds. The result is the number of the new effect, here 0.
    ASSERT_EQ(SlControllerCreateFFConstantForce(0, 300, 400, 0.5f), 0);
    // Returns how many effects were added, not the number of one.
    EXPECT_EQ(SlControllerLoadFFEffects(0, path.c_str()), 2);
    ASSERT_EQ(mWheel.effects.size(), 3u);
    const WheelEffect& own = *mWheel.effects[0];
    EXPECT_EQ(own.magnitude, 500);
    EXPECT_EQ(own.duration, 500000u);
    const WheelEffect& kerb = *mWheel.effects[1];
    EXPECT_EQ(kerb.magnitude, 2000);
    EXPECT_EQ(kerb.x, 1);
    EXPECT_EQ(kerb.y, 0);
    EXPECT_EQ(kerb.duration, 150000u);
    const WheelEffect& gravel = *mWheel.effects[2];
    EXPECT_EQ(gravel.magnitude, 6000);
    EXPECT_EQ(gravel.y, -1);
    EXPECT_EQ(gravel.duration, INFINITE);

    // Number 2 is Gravel: 0 is the force made above, 1 is Kerb, and the unreadable line took no
    // number.
    EXPECT_EQ(SlControllerStartFFEffect(0, 2, 3), 0);
    EXPECT_EQ(gravel.starts, 1);
    EXPECT_EQ(gravel.iterations, 3u);
    EXPECT_EQ(kerb.starts, 0);
    EXPECT_EQ(SlControllerStartFFEffect(0, 3, 1), -1) << "no fourth effect";
    unlink(path.c_str());
}

// An hour of force still fits 32 bits of microseconds; longer ones end at the longest duration that ends
// instead of wrapping round to a few minutes, and a negative time never ends.
TEST_F(SlWheelTest, AForceTooLongFor32BitsOfMicrosecondsEndsAtTheLongestDuration)
{
    // 5000 seconds are 5000000000 microseconds and would wrap to 705032704, under twelve minutes.
    // The limit is 4294967294 because the next value, 4294967295, is INFINITE.
    const struct
    {
        float seconds;
        DWORD duration;
    } cases[] = {{3600.0f, 3600000000u}, {5000.0f, 4294967294u}, {1e30f, 4294967294u}, {-1.0f, INFINITE}};
    for (const auto& c : cases)
    {
        int effect = SlControllerCreateFFConstantForce(0, 0, 100, c.seconds);
        ASSERT_GE(effect, 0) << c.seconds;
        // The returned number serves directly as an index because the wheel keeps its effects in
        // creation order.
        EXPECT_EQ(mWheel.effects[effect]->duration, c.duration) << c.seconds;
    }
}
} // namespace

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
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
DIJOYSTATE2 CentredState()
{
    DIJOYSTATE2 s;
    memset(&s, 0, sizeof(s));
    for (DWORD& pov : s.rgdwPOV)
        pov = 0xFFFFFFFFu;
    return s;
}

SlController MapWith(const char* name, const DIJOYSTATE2& s)
{
    SlController c;
    memset(&c, 0, sizeof(c));
    c.dpadLeft = 0.5f; // a marker for "left as it was"
    SlDiJoyFindMapping(name)(&s, &c);
    return c;
}

TEST(SlDiAxis, ValuesOutsideTheDeadZoneAreRescaled)
{
    SlControllerSetDeadZone(0.25f);
    EXPECT_NEAR(SlDiAxis(1024), 1.0f, 1e-5f);
    EXPECT_NEAR(SlDiAxis(-1024), (-1023.5f * 0.0009760859f + 0.25f) / 0.75f, 1e-6f);
    EXPECT_EQ(SlDiAxis(0), 0.0f);
    EXPECT_EQ(SlDiAxis(255), 0.0f);
    EXPECT_EQ(SlDiAxis(-256), 0.0f);
    EXPECT_NEAR(SlDiAxis(512), (512.5f * 0.0009760859f - 0.25f) / 0.75f, 1e-6f);
}

TEST(SlDiJoyMapping, EachProductNameMapsItsLayout)
{
    DIJOYSTATE2 s = CentredState();
    s.lX = 1024;
    s.lY = 1024;
    s.lZ = -1024;
    s.lRx = 1024;
    s.lRy = -1024;
    s.lRz = 1024;
    s.rglSlider[0] = -1024;
    s.rgdwPOV[0] = 9000;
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

    for (const char* other : {"Logitech WingMan RumblePad USB", "logitech rumblepad 2 usb",
                              "Gamecube USB Adaptor", "Something Else", ""})
    {
        SlController o = MapWith(other, s);
        EXPECT_EQ(memcmp(&o, &d, sizeof(o)), 0) << other;
    }

    SlController r = MapWith("Logitech RumblePad 2 USB", s);
    EXPECT_NEAR(r.rightX, -0.999f, 1e-3f);
    EXPECT_NEAR(r.rightY, -1.0f, 1e-5f);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.a, 0.0f);
    EXPECT_EQ(r.leftShoulder, 1.0f);
    EXPECT_EQ(r.start, 1.0f);
    EXPECT_EQ(r.rightThumb, 1.0f);

    SlController g = MapWith("Gamecube USB Adaptor ", s);
    EXPECT_NEAR(g.rightX, 1.0f, 1e-5f);
    EXPECT_NEAR(g.rightY, 0.999f, 1e-3f);
    EXPECT_EQ(g.leftTrigger, 0.0f);
    EXPECT_EQ(g.rightTrigger, 1.0f);
    EXPECT_EQ(g.start, 1.0f);
    EXPECT_EQ(g.dpadUp, 1.0f);
    EXPECT_EQ(g.dpadRight, 1.0f);
    EXPECT_EQ(g.dpadLeft, 0.0f);

    SlController x = MapWith("XBCD XBox Gamepad", s);
    EXPECT_NEAR(x.rightX, 1.0f, 1e-5f);
    EXPECT_NEAR(x.rightY, 0.999f, 1e-3f);
    EXPECT_EQ(x.leftTrigger, -1.0f);
    EXPECT_EQ(x.rightTrigger, 1.0f);
    EXPECT_EQ(x.rightShoulder, 1.0f);
    EXPECT_EQ(x.back, 1.0f);
    EXPECT_EQ(x.rightThumb, 1.0f);

    SlController w = MapWith("XBOX 360 For Windows (Controller)", s);
    EXPECT_EQ(w.leftTrigger, 0.0f);
    EXPECT_EQ(w.rightTrigger, 1.0f);
    EXPECT_EQ(w.leftShoulder, 1.0f);
    EXPECT_EQ(w.start, 1.0f);
    EXPECT_EQ(w.rightThumb, 1.0f);
    s.lZ = 512;
    w = MapWith("XBOX 360 For Windows (Controller)", s);
    EXPECT_EQ(w.leftTrigger, 0.5f);
    EXPECT_EQ(w.rightTrigger, 0.0f);

    SlController m = MapWith("Microsoft SideWinder Game Pad Pro", s);
    EXPECT_EQ(m.rightX, 0.0f);
    EXPECT_EQ(m.rightY, 0.0f);
    EXPECT_EQ(m.dpadLeft, 0.5f);
    EXPECT_EQ(m.dpadRight, 0.0f);
    EXPECT_EQ(m.a, 1.0f);
}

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
        c.dpadUp = c.dpadRight = c.dpadDown = c.dpadLeft = 7.0f;
        SlDiJoyApplyHat(k.pov, &c);
        EXPECT_EQ(c.dpadUp, k.up) << k.pov;
        EXPECT_EQ(c.dpadRight, k.right) << k.pov;
        EXPECT_EQ(c.dpadDown, k.down) << k.pov;
        EXPECT_EQ(c.dpadLeft, k.left) << k.pov;
    }
}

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

class SlDeviceTest : public ::testing::Test
{
  protected:
    HWND mHwnd = nullptr;
    std::string mLogFile;
    std::vector<int> mSticks;
    std::vector<int> mPads;
    int mSavedMask = 0, mSavedOutputs = 0;
    std::string mSavedFile;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        unsetenv("TURFBLITZ_MISSING_MODULES");
        TB_REQUIRE(Win32HasDisplay(), "no display");
        WNDCLASSEX wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "SlDeviceTest";
        RegisterClassEx(&wc);
        mHwnd = CreateWindowEx(0, "SlDeviceTest", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        SlInit(mHwnd, GetModuleHandle(nullptr));
        char name[] = "/tmp/slinputlogXXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        mLogFile = name;
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile(mLogFile.c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
        SlInputSetEnabled(1, 1, 1);
    }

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
        for (int pad = 0; pad < SL_PAD_COUNT; ++pad)
            SlControllerGet(pad)->connected = 0;
    }

    std::string LogText() const
    {
        std::ifstream in(mLogFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<SlInputEvent> Drain()
    {
        std::vector<SlInputEvent> all;
        SlInputEvent e;
        while (SlEventGet(&e) == 0)
            all.push_back(e);
        return all;
    }

    static std::vector<std::pair<int, int>> TypesAndA(const std::vector<SlInputEvent>& events)
    {
        std::vector<std::pair<int, int>> out;
        for (const SlInputEvent& e : events)
            out.push_back({e.type, (int)e.a});
        return out;
    }
};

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

    SlEventSetMask(SL_EVENT_MASK_MOUSE);
    DInputTestKey(DIK_RIGHT, 0, 0);
    DInputTestKey(DIK_SPACE, 1, 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(SlKeyDown(DIK_RIGHT), 0);
    EXPECT_EQ(SlKeyDown(DIK_SPACE), 1);
}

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
    for (const SlInputEvent& e : events)
        (e.type == SL_KEYDOWN ? downs : ups) += 1;
    EXPECT_EQ(downs, ups);
    for (int k : more)
        EXPECT_EQ(SlKeyDown(k), 0) << k;
}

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

TEST_F(SlDeviceTest, MouseMotionWheelAndButtonsBecomeEvents)
{
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlDiMouseIsStarted(), 1);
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
    EXPECT_EQ(SlMouseAcquire(0), DI_NOEFFECT);
}

TEST_F(SlDeviceTest, AJoystickFillsTheSlotAfterAnXInputPad)
{
    mPads.push_back(XInputTestAttachPad("Virtual Pad"));
    int stick = DInputTestAttachJoystick("Logitech RumblePad 2 USB", 6, 12, 1);
    ASSERT_GE(stick, 0);
    mSticks.push_back(stick);
    ASSERT_EQ(SlInputStart(SL_INPUT_START_RESERVED, 1), 0);
    ASSERT_EQ(SlDiJoyCount(), 1);
    EXPECT_STREQ(SlDiJoyName(0), "Logitech RumblePad 2 USB");
    EXPECT_EQ(SlDiJoyHasForceFeedback(0), -1);
    EXPECT_EQ(SlControllerStartFFEffect(0, 0, 1), -1);
    EXPECT_NE(LogText().find("SlControllerStartFFEffect(0, 0, 1): device does not support FF\n"),
              std::string::npos);
    EXPECT_EQ(SlControllerLoadFFEffects(0, "Effects.txt"), -1) << "no effects without force feedback";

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
    EXPECT_NEAR(joy->leftY, 0.9987f, 1e-4f);
    EXPECT_EQ(joy->dpadUp, 1.0f);
    EXPECT_EQ(SlControllerIsConnected(2), 0);

    ASSERT_EQ(DInputTestDetachJoystick(stick), 0);
    mSticks.clear();
    SlInputPoll();
    SlInputPoll();
    EXPECT_EQ(SlControllerIsConnected(1), 0);
    EXPECT_EQ(SlControllerIsConnected(0), 1);
}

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
} // namespace

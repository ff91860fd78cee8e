#include "XInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
struct Api
{
    XInputGetStateFn getState;
    XInputSetStateFn setState;
    XInputGetCapabilitiesFn getCaps;
};

Api Load()
{
    HMODULE m = LoadLibrary(XINPUT_MODULE_NAME);
    return {(XInputGetStateFn)GetProcAddress(m, "XInputGetState"),
            (XInputSetStateFn)GetProcAddress(m, "XInputSetState"),
            (XInputGetCapabilitiesFn)GetProcAddress(m, "XInputGetCapabilities")};
}

class XInputTest : public ::testing::Test
{
  protected:
    Api mApi = {};
    int mPads[4] = {-1, -1, -1, -1};

    void SetUp() override
    {
        unsetenv("TURFBLITZ_MISSING_MODULES");
        mApi = Load();
        ASSERT_NE(mApi.getState, nullptr);
        ASSERT_NE(mApi.setState, nullptr);
        ASSERT_NE(mApi.getCaps, nullptr);
    }

    void TearDown() override
    {
        for (int p : mPads)
            if (p >= 0)
                XInputTestDetachPad(p);
    }

    DWORD Get(DWORD user, XINPUT_STATE* out = nullptr)
    {
        XINPUT_STATE s;
        return mApi.getState(user, out ? out : &s);
    }
};

TEST_F(XInputTest, MissingModuleIsNotFound)
{
    setenv("TURFBLITZ_MISSING_MODULES", XINPUT_MODULE_NAME, 1);
    EXPECT_EQ(LoadLibrary(XINPUT_MODULE_NAME), nullptr);
    unsetenv("TURFBLITZ_MISSING_MODULES");
}

TEST_F(XInputTest, WithoutPadsNothingIsConnected)
{
    XINPUT_VIBRATION v = {100, 100};
    XINPUT_CAPABILITIES caps;
    for (DWORD user = 0; user < 4; ++user)
    {
        EXPECT_EQ(Get(user), ERROR_DEVICE_NOT_CONNECTED);
        EXPECT_EQ(mApi.setState(user, &v), ERROR_DEVICE_NOT_CONNECTED);
        EXPECT_EQ(mApi.getCaps(user, XINPUT_FLAG_GAMEPAD, &caps), ERROR_DEVICE_NOT_CONNECTED);
    }
    EXPECT_EQ(Get(4), ERROR_BAD_ARGUMENTS);
    EXPECT_EQ(mApi.getState(0, nullptr), ERROR_BAD_ARGUMENTS);
}

TEST_F(XInputTest, PadStateComesBackAsSetWithPacketsCountingChanges)
{
    mPads[0] = XInputTestAttachPad("Virtual Pad");
    ASSERT_GE(mPads[0], 0);
    XINPUT_GAMEPAD in = {};
    in.wButtons =
        XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_RIGHT_SHOULDER;
    in.bLeftTrigger = 255;
    in.bRightTrigger = 128;
    in.sThumbLX = -32768;
    in.sThumbLY = 32767;
    in.sThumbRX = 1234;
    in.sThumbRY = -32768;
    ASSERT_EQ(XInputTestSetPad(mPads[0], &in), 0);
    XINPUT_STATE s;
    ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, in.wButtons);
    EXPECT_EQ(s.Gamepad.bLeftTrigger, 255);
    EXPECT_EQ(s.Gamepad.bRightTrigger, 128);
    EXPECT_EQ(s.Gamepad.sThumbLX, -32768);
    EXPECT_EQ(s.Gamepad.sThumbLY, 32767);
    EXPECT_EQ(s.Gamepad.sThumbRX, 1234);
    EXPECT_EQ(s.Gamepad.sThumbRY, -32768);
    DWORD packet = s.dwPacketNumber;
    ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.dwPacketNumber, packet);
    in.wButtons = 0;
    XInputTestSetPad(mPads[0], &in);
    ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
    EXPECT_NE(s.dwPacketNumber, packet);
    EXPECT_EQ(s.Gamepad.wButtons, 0);
    EXPECT_EQ(Get(1), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(XInputTest, EveryTriggerValueSurvivesTheTrip)
{
    mPads[0] = XInputTestAttachPad("Virtual Pad");
    ASSERT_GE(mPads[0], 0);
    for (int v = 0; v <= 255; ++v)
    {
        XINPUT_GAMEPAD in = {};
        in.bLeftTrigger = (BYTE)v;
        in.bRightTrigger = (BYTE)(255 - v);
        XInputTestSetPad(mPads[0], &in);
        XINPUT_STATE s;
        ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
        EXPECT_EQ(s.Gamepad.bLeftTrigger, v);
        EXPECT_EQ(s.Gamepad.bRightTrigger, 255 - v);
    }
}

TEST_F(XInputTest, PadsKeepTheirSlotsAcrossHotPlug)
{
    mPads[0] = XInputTestAttachPad("First");
    mPads[1] = XInputTestAttachPad("Second");
    ASSERT_EQ(Get(0), ERROR_SUCCESS);
    ASSERT_EQ(Get(1), ERROR_SUCCESS);
    XINPUT_GAMEPAD b = {};
    b.wButtons = XINPUT_GAMEPAD_B;
    XInputTestSetPad(mPads[1], &b);

    ASSERT_EQ(XInputTestDetachPad(mPads[0]), 0);
    mPads[0] = -1;
    XINPUT_STATE s;
    EXPECT_EQ(Get(0), ERROR_DEVICE_NOT_CONNECTED);
    ASSERT_EQ(Get(1, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);

    mPads[2] = XInputTestAttachPad("Third");
    XINPUT_GAMEPAD y = {};
    y.wButtons = XINPUT_GAMEPAD_Y;
    XInputTestSetPad(mPads[2], &y);
    ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_Y);
    ASSERT_EQ(Get(1, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);
}

TEST_F(XInputTest, VibrationReachesTheDevice)
{
    mPads[0] = XInputTestAttachPad("Virtual Pad");
    ASSERT_EQ(Get(0), ERROR_SUCCESS);
    XINPUT_VIBRATION v = {1000, 65535};
    ASSERT_EQ(mApi.setState(0, &v), ERROR_SUCCESS);
    WORD low = 0, high = 0;
    ASSERT_EQ(XInputTestGetRumble(mPads[0], &low, &high), 0);
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, 65535);
    v = {0, 0};
    ASSERT_EQ(mApi.setState(0, &v), ERROR_SUCCESS);
    XInputTestGetRumble(mPads[0], &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(mApi.setState(0, nullptr), ERROR_BAD_ARGUMENTS);
    XINPUT_CAPABILITIES caps;
    ASSERT_EQ(mApi.getCaps(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
    EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(caps.Flags & XINPUT_CAPS_FFB_SUPPORTED, XINPUT_CAPS_FFB_SUPPORTED);
    EXPECT_EQ(caps.Gamepad.wButtons & XINPUT_GAMEPAD_A, XINPUT_GAMEPAD_A);
    EXPECT_EQ(mApi.getCaps(0, 2, &caps), ERROR_BAD_ARGUMENTS);
}
} // namespace

/*
 * Checks an XInput built on SDL from the caller's side: the fixture fetches the three entry points
 * by name, the tests drive virtual pads through the XInputTest calls, and the results are read
 * back through the fetched pointers. SDL functions defined here sit between the two and count
 * calls, so that tests can judge the cost of a poll as well as its answer. The counters are shared
 * by the whole program, so a test clears them just before the stretch it measures.
 */
#include "XInput.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The calls the stand-in makes of SDL that a poll must not repeat needlessly: this program's definitions come
// before the library's, so every call from the stand-in is counted here and handed on to SDL.
namespace
{
int gTypeQueries;
int gStateUpdates;
int gRumbles;

// RTLD_NEXT starts the search after this program, so it finds SDL's own definition; an ordinary
// lookup would find the wrapper here and recurse. The cast is unchecked, so Fn must match SDL's
// signature exactly.
template <typename Fn> Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
} // namespace

// C linkage keeps the names unmangled, without which the dynamic linker would not bind SDL calls
// to these definitions.
extern "C"
{
    SDL_bool SDL_IsGameController(int index)
    {
        static auto next = Next<SDL_bool (*)(int)>("SDL_IsGameController");
        ++gTypeQueries;
        return next(index);
    }

    SDL_JoystickType SDL_JoystickGetDeviceType(int index)
    {
        static auto next = Next<SDL_JoystickType (*)(int)>("SDL_JoystickGetDeviceType");
        // The three kinds of question about a device share one counter, so a single check for 0
        // covers them all.
        ++gTypeQueries;
        return next(index);
    }

    SDL_GameControllerType SDL_GameControllerTypeForIndex(int index)
    {
        static auto next = Next<SDL_GameControllerType (*)(int)>("SDL_GameControllerTypeForIndex");
        ++gTypeQueries;
        return next(index);
    }

    void SDL_GameControllerUpdate(void)
    {
        static auto next = Next<void (*)(void)>("SDL_GameControllerUpdate");
        ++gStateUpdates;
        next();
    }

    int SDL_GameControllerRumble(SDL_GameController* pad, Uint16 low, Uint16 high, Uint32 ms)
    {
        static auto next =
            Next<int (*)(SDL_GameController*, Uint16, Uint16, Uint32)>("SDL_GameControllerRumble");
        ++gRumbles;
        return next(pad, low, high, ms);
    }
}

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
    // What XInputTestAttachPad returned, or -1 for nothing to detach. The index is the test's own
    // bookkeeping, not the XInput user: a pad kept in mPads[2] can be user 0.
    int mPads[4] = {-1, -1, -1, -1};

    void SetUp() override
    {
        // Must come before Load, since a value inherited from the environment could make
        // LoadLibrary return null.
        unsetenv("TURFBLITZ_MISSING_MODULES");
        mApi = Load();
        // A fatal failure in SetUp makes gtest skip the test body, so no test calls through a null
        // pointer.
        ASSERT_NE(mApi.getState, nullptr);
        ASSERT_NE(mApi.setState, nullptr);
        ASSERT_NE(mApi.getCaps, nullptr);
    }

    void TearDown() override
    {
        // A pad left attached would still hold a slot in the next test, and
        // WithoutPadsNothingIsConnected needs all four empty.
        for (int p : mPads)
            if (p >= 0)
                XInputTestDetachPad(p);
    }

    DWORD Get(DWORD user, XINPUT_STATE* out = nullptr)
    {
        // Takes the state when the caller wants only the return code. Get therefore cannot pass a
        // null pointer on; the test of that case calls mApi.getState directly.
        XINPUT_STATE s;
        return mApi.getState(user, out ? out : &s);
    }

    // One poll as the engine makes it, users 0 to 3: a bit for each connected user, their buttons in out.
    int Poll(WORD out[4] = nullptr)
    {
        int connected = 0;
        for (DWORD user = 0; user < 4; ++user)
        {
            // Zeroed so that out gets defined buttons even if a failed call leaves the state
            // untouched.
            XINPUT_STATE s = {};
            // User n sets bit n: pads on users 0, 2 and 3 give 1 + 4 + 8 = 0xD.
            if (Get(user, &s) == ERROR_SUCCESS)
                connected |= 1 << user;
            if (out)
                out[user] = s.Gamepad.wButtons;
        }
        return connected;
    }

    static void ResetCounts() { gTypeQueries = gStateUpdates = gRumbles = 0; }
};

TEST_F(XInputTest, MissingModuleIsNotFound)
{
    setenv("TURFBLITZ_MISSING_MODULES", XINPUT_MODULE_NAME, 1);
    // EXPECT rather than ASSERT, so that a failure still reaches the unsetenv below.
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
    // User 0 has no pad here, yet the null pointer must win over "not connected".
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
    // SDL's Y axes point down and XInput's point up, so the value is flipped on the way. Plain
    // negation would turn -32768 into 32768, which does not fit in 16 bits; both ends of the range
    // are tried for that reason.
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
    // Reading an unchanged pad again must keep the packet number; after the change below only a
    // different number is required, not a particular step.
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
    // SDL's trigger axis runs to 32767, so rounding could lose a step: truncating both ways takes
    // 1 to 128 and back to 0. The two triggers get v and 255 - v, which are never equal, so
    // swapped triggers show too.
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
    // Already detached, so TearDown must not detach it again.
    mPads[0] = -1;
    XINPUT_STATE s;
    EXPECT_EQ(Get(0), ERROR_DEVICE_NOT_CONNECTED);
    // The second pad stays user 1 instead of moving down into the free slot; its B button proves
    // it is the same pad.
    ASSERT_EQ(Get(1, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);

    mPads[2] = XInputTestAttachPad("Third");
    XINPUT_GAMEPAD y = {};
    y.wButtons = XINPUT_GAMEPAD_Y;
    XInputTestSetPad(mPads[2], &y);
    // The newcomer takes the lowest free slot, 0, rather than the next unused one, 2.
    ASSERT_EQ(Get(0, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_Y);
    ASSERT_EQ(Get(1, &s), ERROR_SUCCESS);
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);
}

TEST_F(XInputTest, VibrationReachesTheDevice)
{
    mPads[0] = XInputTestAttachPad("Virtual Pad");
    ASSERT_EQ(Get(0), ERROR_SUCCESS);
    // Unequal speeds reveal swapped motors, and 65535 is the top of the range, so scaling or
    // clipping would show.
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
TEST_F(XInputTest, PollsAskSdlAboutControllersOnlyAfterADeviceCameOrWent)
{
    for (int i = 0; i < 3; ++i)
        mPads[i] = XInputTestAttachPad("Polled Pad");
    // This poll takes in the three new pads, so that their one-time questions fall before the
    // counters are cleared.
    ASSERT_EQ(Poll(), 0x7);

    // Steady polls: SDL's state is brought up to date once a poll, nothing is asked about controllers, and
    // a press between polls shows in the next.
    ResetCounts();
    XINPUT_GAMEPAD y = {};
    y.wButtons = XINPUT_GAMEPAD_Y;
    WORD buttons[4];
    for (int i = 0; i < 10; ++i)
    {
        // Pressed just before poll 5, so that same poll must already report it.
        if (i == 5)
            XInputTestSetPad(mPads[2], &y);
        EXPECT_EQ(Poll(buttons), 0x7);
        EXPECT_EQ(buttons[2], i >= 5 ? XINPUT_GAMEPAD_Y : 0) << "poll " << i;
    }
    EXPECT_EQ(gTypeQueries, 0);
    // Ten polls make 40 getState calls, so an update for each call would give 40 here.
    EXPECT_EQ(gStateUpdates, 10);

    // A vibration is sent when it changes, not again for the same speeds every frame.
    XINPUT_VIBRATION v = {1000, 2000};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(mApi.setState(1, &v), ERROR_SUCCESS);
    // Counted since the reset before the polls, so this also shows that polling sends no
    // vibration.
    EXPECT_EQ(gRumbles, 1);

    // A fourth pad plugged in is asked about once and takes the last slot; then the polls are quiet again.
    mPads[3] = XInputTestAttachPad("Fourth Pad");
    // Cleared after attaching, so that only questions asked by the poll itself count.
    ResetCounts();
    EXPECT_EQ(Poll(), 0xF);
    EXPECT_GT(gTypeQueries, 0);
    ResetCounts();
    Poll();
    EXPECT_EQ(gTypeQueries, 0);

    // A pad pulled out frees its slot at the next poll, and the polls after it stay quiet.
    ASSERT_EQ(XInputTestDetachPad(mPads[1]), 0);
    mPads[1] = -1;
    // 0xD is 1 + 4 + 8: user 1 is gone while users 2 and 3 keep their numbers.
    EXPECT_EQ(Poll(), 0xD);
    ResetCounts();
    EXPECT_EQ(Poll(), 0xD);
    EXPECT_EQ(gTypeQueries, 0);
}
} // namespace

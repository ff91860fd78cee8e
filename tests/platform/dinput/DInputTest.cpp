/*
 * Tests a DirectInput 8 implementation that takes its input from SDL: loading the module,
 * translating key codes, and driving keyboard, mouse and joystick devices. The entry point and the
 * data formats are fetched by name through LoadLibrary and GetProcAddress, as a game would do it.
 * The device tests share a fixture that owns a window and an IDirectInput8. They follow the order
 * DirectInput asks for: create the device, set format, level and properties, acquire, inject input
 * with the DInputTest helpers or SDL's virtual joystick, read back, release. Environment variables
 * steer the module lookup and last for the whole process, so tests that need them set or clear
 * them first.
 */
#include "DInput.h"
#include "TestRequire.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Loads the module again on each call, so the environment at that moment decides whether it is
// found; the last check of the first test depends on this.
DirectInput8CreateFn CreateFn()
{
    return (DirectInput8CreateFn)GetProcAddress(LoadLibrary(DINPUT_MODULE_NAME), "DirectInput8Create");
}

// GetProcAddress returns the address of exported data here, not of a function, hence the cast to a
// data pointer. Callers dereference the result directly, so the module must be loadable and the
// name must exist.
const DIDATAFORMAT* Format(const char* name)
{
    return (const DIDATAFORMAT*)GetProcAddress(LoadLibrary(DINPUT_MODULE_NAME), name);
}

TEST(DInputModule, LoadsByNameWithEntryPointAndFormats)
{
    // A value inherited from the shell could hide the module and make the lookup below return
    // null.
    unsetenv("TURFBLITZ_MISSING_MODULES");
    ASSERT_NE(CreateFn(), nullptr);
    // The size of each format is the size of the state block it fills: 256 key bytes, and for the
    // mouse three 4-byte axes plus four button bytes, which makes 16.
    EXPECT_EQ(Format("_c_dfDIKeyboard")->dwDataSize, 256u);
    EXPECT_EQ(Format("_c_dfDIMouse")->dwDataSize, 16u);
    EXPECT_EQ(Format("_c_dfDIJoystick2")->dwDataSize, 272u);
    // Eight axis values (32 bytes), four hats (16), 128 buttons, then velocity, acceleration and
    // force for the eight axes (3 x 32 = 96) add up to 272. A different struct layout would shift
    // the offsets the format describes.
    EXPECT_EQ(sizeof(DIJOYSTATE2), 272u);
    // The list is separated by commas and this module stands second in it, so the lookup has to
    // get past the first name.
    setenv("TURFBLITZ_MISSING_MODULES", "xinput9_1_0.dll,DINPUT8.DLL", 1);
    EXPECT_EQ(LoadLibrary(DINPUT_MODULE_NAME), nullptr);
    // Left set, the variable would hide the module from later tests in the same process.
    unsetenv("TURFBLITZ_MISSING_MODULES");
}

TEST(DInputModule, CreateChecksVersionAndInterface)
{
    HINSTANCE inst = GetModuleHandle(nullptr);
    // Starts as a non-null value so that the null check below proves a failed call clears it.
    void* out = (void*)1;
    const GUID other = {1, 2, 3, {4}};
    // Version 0x0800 is the accepted one: an older number and a newer number fail with different
    // codes, and so do an unknown interface and a null instance.
    EXPECT_EQ(CreateFn()(inst, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreateFn()(inst, 0x0900, IID_IDirectInput8A, &out, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(CreateFn()(inst, 0x0800, other, &out, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(CreateFn()(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(CreateFn()(inst, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    IDirectInput8* di = (IDirectInput8*)out;
    // Again a non-null start value, to show that a failed CreateDevice writes null.
    IDirectInputDevice8* dev = (IDirectInputDevice8*)1;
    EXPECT_EQ(di->CreateDevice(other, &dev, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(dev, nullptr);
    // Release returns the references that remain. Zero shows that the failed CreateDevice above
    // kept none.
    EXPECT_EQ(di->Release(), 0u);
}

TEST(DInputKeys, ScancodesTranslateToScanCodes)
{
    // The expected values are DIK codes. Keys from the extended block carry the code of their
    // plain twin plus 128: Return is 28 and keypad Enter 156, left Ctrl 29 and right Ctrl 157. The
    // last two rows have no DIK code and must give 0.
    const struct
    {
        int scancode, dik;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_5, 76},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_PRINTSCREEN, 183},
        {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201},
        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},
        {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},
        {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_RGUI, 220},
        {SDL_SCANCODE_APPLICATION, 221},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DInputKeyFromScancode(c.scancode), c.dik) << SDL_GetScancodeName((SDL_Scancode)c.scancode);
}

// Goes from scancode to DIK code, back to a scancode and forward again. The DIK codes must agree,
// not the scancodes, so two scancodes may share one code.
TEST(DInputKeys, EveryCodeGoesBackToAScancodeOfItsOwn)
{
    int seen = 0;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
    {
        int dik = DInputKeyFromScancode(sc);
        if (!dik)
            continue;
        ++seen;
        // A code indexes the 256-byte keyboard state, so it must stay below 256.
        EXPECT_LT(dik, 256);
        EXPECT_EQ(DInputKeyFromScancode(DInputScancodeFromKey(dik)), dik) << sc;
    }
    // Without this, a table that translates nothing would pass, because the loop skips codes of 0.
    EXPECT_GT(seen, 110);
}

// Gives each test a window for SetCooperativeLevel and a DirectInput object. The tests release the
// devices they create; the fixture releases the rest.
class DInputWindowTest : public ::testing::Test
{
  protected:
    // Both members start null because TearDown also runs when SetUp stops early.
    HWND mHwnd = nullptr;
    IDirectInput8* mDi = nullptr;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        unsetenv("TURFBLITZ_MISSING_MODULES");
        TB_REQUIRE(Win32HasDisplay(), "no display");
        WNDCLASSEX wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "DInputTest";
        // Each test registers this class name anew, so what counts is that CreateWindowEx can find
        // the class.
        RegisterClassEx(&wc);
        mHwnd = CreateWindowEx(0, "DInputTest", "Test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        void* out = nullptr;
        ASSERT_EQ(CreateFn()(GetModuleHandle(nullptr), 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
        mDi = (IDirectInput8*)out;
    }

    void TearDown() override
    {
        if (mDi)
            mDi->Release();
        // IsWindow is false for null, which covers a SetUp that ended before the window was made.
        if (IsWindow(mHwnd))
            DestroyWindow(mHwnd);
        MSG msg;
        // Empties the queue so that messages left by this window do not reach the next test.
        // PM_REMOVE matters: without it the same message would come back for ever.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    // Returns a device with format and level set but not yet acquired, so that properties can
    // still be set. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers must check for null and release the device.
    IDirectInputDevice8* Open(REFGUID guid, const char* format, DWORD level)
    {
        IDirectInputDevice8* dev = nullptr;
        EXPECT_EQ(mDi->CreateDevice(guid, &dev, nullptr), DI_OK);
        if (!dev)
            return nullptr;
        EXPECT_EQ(dev->SetDataFormat(Format(format)), DI_OK);
        EXPECT_EQ(dev->SetCooperativeLevel(mHwnd, level), DI_OK);
        return dev;
    }

    // Sets how many changes the device queues for GetDeviceData; callers do this before Acquire. A
    // failed ASSERT leaves this helper, not the test that called it.
    static void SetBuffer(IDirectInputDevice8* dev, DWORD size)
    {
        DIPROPDWORD prop = {};
        // dwSize covers the whole property struct and dwHeaderSize just its header. DIPH_DEVICE
        // with the object field left at zero addresses the device as a whole.
        prop.diph.dwSize = sizeof(prop);
        prop.diph.dwHeaderSize = sizeof(prop.diph);
        prop.diph.dwHow = DIPH_DEVICE;
        prop.dwData = size;
        ASSERT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &prop.diph), DI_OK);
    }

    // Sets the span that raw axis positions are scaled to, for all axes at once through
    // DIPH_DEVICE.
    static void SetRange(IDirectInputDevice8* dev, LONG lo, LONG hi)
    {
        DIPROPRANGE prop = {};
        prop.diph.dwSize = sizeof(prop);
        prop.diph.dwHeaderSize = sizeof(prop.diph);
        prop.diph.dwHow = DIPH_DEVICE;
        prop.lMin = lo;
        prop.lMax = hi;
        ASSERT_EQ(dev->SetProperty(DIPROP_RANGE, &prop.diph), DI_OK);
    }
};

struct Item
{
    // The key is the offset within the data format, which for the keyboard equals the DIK code.
    // Data is 0x80 for a press and 0 for a release.
    DWORD key, data;
};

// Takes queued changes out of the device and stores the call's code in result. DI_BUFFEROVERFLOW
// counts as success, so items are returned with it too; after a real failure the list is empty.
std::vector<Item> ReadItems(IDirectInputDevice8* kbd, HRESULT* result, DWORD room = 8)
{
    // room must not exceed these 32 entries, since it is passed on as the capacity of the array.
    DIDEVICEOBJECTDATA data[32];
    // Goes in as the capacity and comes back as the number of items written.
    DWORD count = room;
    *result = kbd->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
    std::vector<Item> items;
    for (DWORD i = 0; SUCCEEDED(*result) && i < count; ++i)
        items.push_back({data[i].dwOfs, data[i].dwData});
    return items;
}

// A copy of the values the tests compare, so that they can be checked after the enumeration has
// ended.
struct FileEffect
{
    std::string name;
    LONG magnitude, x, y;
    // In microseconds, while the file gives milliseconds.
    DWORD duration;
};

// Runs once for each effect and appends it to the vector behind ref. The cast of the type-specific
// block to DICONSTANTFORCE holds just for the constant force GUID, and reading two directions
// needs two axes, hence the checks.
BOOL CALLBACK CollectEffect(const DIFILEEFFECT* e, void* ref)
{
    auto* out = static_cast<std::vector<FileEffect>*>(ref);
    const DIEFFECT* p = e->lpDiEffect;
    EXPECT_EQ(e->GuidEffect, GUID_ConstantForce);
    EXPECT_EQ(p->cAxes, 2u);
    out->push_back({e->szFriendlyName,
                    static_cast<const DICONSTANTFORCE*>(p->lpvTypeSpecificParams)->lMagnitude,
                    p->rglDirection[0], p->rglDirection[1], p->dwDuration});
    // The size is read after the push, so the third effect is the one that returns DIENUM_STOP.
    return out->size() < 3 ? DIENUM_CONTINUE : DIENUM_STOP;
}

// An effect file gives its constant forces in order, skipping comments and lines that do not read, until
// the callback stops; a file that is not there is not found.
TEST_F(DInputWindowTest, EffectFilesListTheirForcesInOrder)
{
    // The process id keeps test runs that go on side by side from sharing a file.
    const std::string path = ::testing::TempDir() + "effects" + std::to_string(getpid()) + ".txt";
    // A line holds name, magnitude, x, y and milliseconds. Broken has too few numbers and Tail one
    // word too many, so both are skipped and Long becomes the third effect. Late is well formed
    // but must not arrive, as the callback has stopped by then.
    std::ofstream(path) << "; bumps\nBump 5000 1 0 250\n\n# kerb\nKerb 3000 0 1 -1\nBroken 12 x\n"
                           "Tail 100 1 1 10 extra\nLong 9000 -1 0 1000\nLate 1 1 1 1\n";
    // The device gets no format and is not acquired; reading an effect file needs neither.
    IDirectInputDevice8* kbd = nullptr;
    ASSERT_EQ(mDi->CreateDevice(GUID_SysKeyboard, &kbd, nullptr), DI_OK);
    std::vector<FileEffect> got;
    ASSERT_EQ(kbd->EnumEffectsInFile(path.c_str(), CollectEffect, &got, 0), DI_OK);
    ASSERT_EQ(got.size(), 3u) << "the callback stops after the third";
    EXPECT_EQ(got[0].name, "Bump");
    EXPECT_EQ(got[0].magnitude, 5000);
    // 250 ms x 1000 = 250000 microseconds.
    EXPECT_EQ(got[0].duration, 250000u);
    EXPECT_EQ(got[1].name, "Kerb");
    EXPECT_EQ(got[1].y, 1);
    // The -1 in the file stands for a force without end.
    EXPECT_EQ(got[1].duration, INFINITE);
    EXPECT_EQ(got[2].name, "Long");
    EXPECT_EQ(got[2].x, -1);
    EXPECT_EQ(kbd->EnumEffectsInFile((path + ".none").c_str(), CollectEffect, &got, 0), DIERR_NOTFOUND);
    EXPECT_EQ(kbd->EnumEffectsInFile(path.c_str(), nullptr, &got, 0), DIERR_INVALIDPARAM);
    kbd->Release();
    unlink(path.c_str());
}

// An hour still fits 32 bits of microseconds; a day does not, and ends at the longest duration that ends
// instead of wrapping round to a few minutes.
TEST_F(DInputWindowTest, AnEffectTooLongFor32BitsOfMicrosecondsEndsAtTheLongestDuration)
{
    const std::string path = ::testing::TempDir() + "long-effects" + std::to_string(getpid()) + ".txt";
    // In microseconds the hour is 3,600,000,000, below the 32-bit limit of 4,294,967,295. The day
    // is 86,400,000,000, which would wrap to about 500 seconds. The third number does not fit 32
    // bits even as milliseconds.
    std::ofstream(path) << "Hour 1 1 0 3600000\nDay 1 1 0 86400000\nAges 1 1 0 99999999999\n";
    IDirectInputDevice8* kbd = nullptr;
    ASSERT_EQ(mDi->CreateDevice(GUID_SysKeyboard, &kbd, nullptr), DI_OK);
    std::vector<FileEffect> got;
    ASSERT_EQ(kbd->EnumEffectsInFile(path.c_str(), CollectEffect, &got, 0), DI_OK);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].duration, 3600000000u);
    // One below INFINITE: clamping to the full 32-bit maximum would turn a long effect into an
    // endless one.
    EXPECT_EQ(got[1].duration, 4294967294u);
    EXPECT_EQ(got[2].duration, 4294967294u);
    kbd->Release();
    unlink(path.c_str());
}

TEST_F(DInputWindowTest, KeyboardBuffersChangesInOrderWithoutRepeats)
{
    IDirectInputDevice8* kbd =
        Open(GUID_SysKeyboard, "_c_dfDIKeyboard", DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_NE(kbd, nullptr);
    // A mouse format is refused on a keyboard, and the keyboard format set by Open stays in force
    // for the reads below.
    EXPECT_EQ(kbd->SetDataFormat(Format("_c_dfDIMouse")), DIERR_INVALIDPARAM);
    HRESULT hr;
    // The device has neither a buffer nor been acquired at this point; the missing buffer is what
    // gets reported.
    ReadItems(kbd, &hr);
    EXPECT_EQ(hr, DIERR_NOTBUFFERED);
    SetBuffer(kbd, 8);
    ReadItems(kbd, &hr);
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);
    ASSERT_EQ(kbd->Acquire(), DI_OK);

    // Four key calls lead to three items: the second press of A, with 1 as its last argument, adds
    // none.
    DInputTestKey(DIK_A, 1, 0);
    DInputTestKey(DIK_A, 1, 1);
    BYTE state[256];
    // Reading the state does not use up the queue; the press of A is still the first item
    // afterwards.
    ASSERT_EQ(kbd->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[DIK_A], 0x80);
    DInputTestKey(DIK_A, 0, 0);
    DInputTestKey(DIK_UP, 1, 0);
    std::vector<Item> items = ReadItems(kbd, &hr);
    EXPECT_EQ(hr, DI_OK);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, (DWORD)DIK_A);
    EXPECT_EQ(items[0].data, 0x80u);
    EXPECT_EQ(items[1].key, (DWORD)DIK_A);
    EXPECT_EQ(items[1].data, 0u);
    EXPECT_EQ(items[2].key, (DWORD)DIK_UP);
    // The read before has emptied the queue, so nothing is delivered twice.
    EXPECT_TRUE(ReadItems(kbd, &hr).empty());

    ASSERT_EQ(kbd->Unacquire(), DI_OK);
    DInputTestKey(DIK_UP, 0, 0);
    EXPECT_EQ(kbd->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    kbd->Release();
}

TEST_F(DInputWindowTest, KeyboardBufferKeepsTheFirstItemsAndReportsTheOverflow)
{
    IDirectInputDevice8* kbd =
        Open(GUID_SysKeyboard, "_c_dfDIKeyboard", DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_NE(kbd, nullptr);
    SetBuffer(kbd, 8);
    ASSERT_EQ(kbd->Acquire(), DI_OK);
    // Five keys pressed and released make ten changes for a buffer of eight. Q, W, E and R fill
    // it, so the last item kept is the release of R and both changes of T are dropped.
    const int keys[] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T};
    for (int k : keys)
    {
        DInputTestKey(k, 1, 0);
        DInputTestKey(k, 0, 0);
    }
    HRESULT hr;
    // Room for 32 makes the buffer, not the caller's array, the limit being tested.
    std::vector<Item> items = ReadItems(kbd, &hr, 32);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[7].key, (DWORD)DIK_R);
    EXPECT_EQ(items[7].data, 0u);
    // The overflow is reported once; the next read is normal again.
    ReadItems(kbd, &hr);
    EXPECT_EQ(hr, DI_OK);
    BYTE state[256];
    ASSERT_EQ(kbd->GetDeviceState(sizeof(state), state), DI_OK);
    EXPECT_EQ(state[DIK_T], 0);
    kbd->Release();
}

TEST_F(DInputWindowTest, MouseAddsUpMotionBetweenReads)
{
    IDirectInputDevice8* mouse = nullptr;
    ASSERT_EQ(mDi->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    ASSERT_EQ(mouse->SetDataFormat(Format("_c_dfDIMouse")), DI_OK);
    // Exclusive use is refused with and without the background flag, and neither failure prevents
    // the valid level that follows.
    EXPECT_EQ(mouse->SetCooperativeLevel(mHwnd, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetCooperativeLevel(mHwnd, DISCL_EXCLUSIVE), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->SetCooperativeLevel(mHwnd, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE state;
    // A read resets the motion totals, so this one discards movement from before the test.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    DInputTestMouseMove(3, -4);
    DInputTestMouseMove(2, 1);
    DInputTestMouseWheel(-2);
    DInputTestMouseButton(1, 1);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Motion adds up over both moves: 3 + 2 = 5 and -4 + 1 = -3. Each wheel notch counts 120, so
    // -2 notches give -240.
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, -240);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    DInputTestMouseButton(1, 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Axes are relative and return to zero after a read, while a button reports whether it is down
    // now.
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0);
    // The size must match the 16 bytes of the format; 12 would hold the three axes without the
    // buttons.
    EXPECT_EQ(mouse->GetDeviceState(12, &state), DIERR_INVALIDPARAM);
    mouse->Release();
}

struct Found
{
    std::vector<DIDEVICEINSTANCE> devices;
};

// Copies each instance and never stops early, so the list holds all devices that were reported.
BOOL CALLBACK Collect(const DIDEVICEINSTANCE* inst, void* ref)
{
    ((Found*)ref)->devices.push_back(*inst);
    return DIENUM_CONTINUE;
}

// Finds a device by name so that other controllers on the machine do not disturb the test. The
// pointer leads into f.devices and is good while that vector stays unchanged; null means no match.
const DIDEVICEINSTANCE* Named(const Found& f, const char* instanceName)
{
    for (const DIDEVICEINSTANCE& d : f.devices)
        if (std::string(d.tszInstanceName) == instanceName)
            return &d;
    return nullptr;
}

TEST_F(DInputWindowTest, JoystickReportsAxesInItsRangeButtonsAndHat)
{
    int stick = DInputTestAttachJoystick("Test Stick", 7, 12, 1);
    ASSERT_GE(stick, 0);
    Found found;
    ASSERT_EQ(mDi->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    const DIDEVICEINSTANCE* inst = Named(found, "Test Stick");
    ASSERT_NE(inst, nullptr);
    EXPECT_STREQ(inst->tszProductName, "Test Stick");
    IDirectInputDevice8* joy =
        Open(inst->guidInstance, "_c_dfDIJoystick2", DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_NE(joy, nullptr);
    SetRange(joy, -1024, 1024);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 7u);
    EXPECT_EQ(caps.dwButtons, 12u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    EXPECT_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
    // Poll works on an acquired device, so before Acquire it must fail.
    EXPECT_EQ(joy->Poll(), DIERR_NOTACQUIRED);
    ASSERT_EQ(joy->Acquire(), DI_OK);

    // Raw axes 0, 1, 5 and 6 land in lX, lY, lRz and the first slider. With a range of -1024 to
    // 1024, 16384 is half of full travel and gives 512, and 32767 must reach 1024 exactly.
    DInputTestSetJoystickAxis(stick, 0, -32768);
    DInputTestSetJoystickAxis(stick, 1, 32767);
    DInputTestSetJoystickAxis(stick, 5, 16384);
    DInputTestSetJoystickAxis(stick, 6, -16384);
    DInputTestSetJoystickButton(stick, 11, 1);
    DInputTestSetJoystickHat(stick, 0, 13500);
    ASSERT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE2 js;
    ASSERT_EQ(joy->GetDeviceState(sizeof(js), &js), DI_OK);
    EXPECT_EQ(js.lX, -1024);
    EXPECT_EQ(js.lY, 1024);
    EXPECT_EQ(js.lZ, 0);
    EXPECT_EQ(js.lRz, 512);
    EXPECT_EQ(js.rglSlider[0], -512);
    EXPECT_EQ(js.rgbButtons[11], 0x80);
    EXPECT_EQ(js.rgbButtons[0], 0);
    // Hats count in hundredths of a degree clockwise from up, so 13500 is down and right. A hat
    // the stick lacks reads as centred, 0xFFFFFFFF.
    EXPECT_EQ(js.rgdwPOV[0], 13500u);
    EXPECT_EQ(js.rgdwPOV[1], 0xFFFFFFFFu);

    DICONSTANTFORCE force = {5000};
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG dir[2] = {1, 0};
    DIEFFECT effect = {};
    effect.dwSize = sizeof(effect);
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    effect.rglDirection = dir;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    IDirectInputEffect* fx = (IDirectInputEffect*)1;
    // The effect is filled in completely, so the refusal comes from the stick, which reports no
    // force feedback above.
    EXPECT_EQ(joy->CreateEffect(GUID_ConstantForce, &effect, &fx, nullptr), DIERR_UNSUPPORTED);
    EXPECT_EQ(fx, nullptr);

    // After the stick is unplugged, Poll reports the loss and the device is no longer acquired, so
    // the state read fails as well. Acquiring it again gives a different code, since the stick is
    // gone.
    ASSERT_EQ(DInputTestDetachJoystick(stick), 0);
    EXPECT_EQ(joy->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(joy->GetDeviceState(sizeof(js), &js), DIERR_NOTACQUIRED);
    EXPECT_EQ(joy->Acquire(), DIERR_UNPLUGGED);
    joy->Release();
}

TEST_F(DInputWindowTest, GameControllerShowsThePadLayoutWithTriggersOnZ)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0);
    // Opened separately so the test can move the virtual controls. The handle stays valid on its
    // own, while index is a position in SDL's device list and can shift when devices come or go.
    SDL_Joystick* raw = SDL_JoystickOpen(index);
    Found found;
    ASSERT_EQ(mDi->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    const DIDEVICEINSTANCE* inst = Named(found, "Virtual Pad");
    ASSERT_NE(inst, nullptr);
    // The instance keeps the pad's own name, while the product name is a fixed one for game
    // controllers.
    EXPECT_STREQ(inst->tszProductName, DINPUT_XINPUT_PRODUCT_NAME);
    IDirectInputDevice8* joy =
        Open(inst->guidInstance, "_c_dfDIJoystick2", DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_NE(joy, nullptr);
    SetRange(joy, -1024, 1024);
    ASSERT_EQ(joy->Acquire(), DI_OK);

    // A game controller's triggers rest at the low end of the raw axis.
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    ASSERT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE2 js;
    ASSERT_EQ(joy->GetDeviceState(sizeof(js), &js), DI_OK);
    // Both triggers share lZ and pull opposite ways: the left one alone gives 1024, and the right
    // one alone gives -1024 further down.
    EXPECT_EQ(js.lZ, 1024);
    EXPECT_EQ(js.lRy, -1024);
    EXPECT_EQ(js.rgbButtons[7], 0x80);
    // The D-pad buttons are turned into a hat: down is 18000 and left 27000, so both together give
    // 22500.
    EXPECT_EQ(js.rgdwPOV[0], 22500u);
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_EQ(joy->Poll(), DI_OK);
    ASSERT_EQ(joy->GetDeviceState(sizeof(js), &js), DI_OK);
    EXPECT_EQ(js.lZ, -1024);
    // The device lets go of the pad first, then the test closes its own handle, and the virtual
    // joystick is detached last.
    joy->Release();
    SDL_JoystickClose(raw);
    SDL_JoystickDetachVirtual(index);
}
} // namespace

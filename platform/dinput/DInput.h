// The part of DirectInput 8 the engine calls, on SDL2: the system keyboard and mouse, joysticks and their
// force feedback. The engine reaches it through LoadLibrary("dinput8.dll").
#pragma once

#include "Win32.h"

#define DIRECTINPUT_VERSION 0x0800

// Results.
#define DI_OK ((HRESULT)0)
#define DI_NOEFFECT ((HRESULT)1)
#define DI_BUFFEROVERFLOW ((HRESULT)1)
#define DI_POLLEDDEVICE ((HRESULT)2)
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047EL)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481L)
#define DIERR_GENERIC ((HRESULT)0x80004005L)
#define DIERR_UNSUPPORTED ((HRESULT)0x80004001L)
#define DIERR_NOINTERFACE ((HRESULT)0x80004002L)
#define DIERR_INVALIDPARAM ((HRESULT)0x80070057L)
#define DIERR_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015L)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_NOTFOUND ((HRESULT)0x80070002L)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154L)
#define DIERR_NOTDOWNLOADED ((HRESULT)0x80040203L)
#define DIERR_NOTEXCLUSIVEACQUIRED ((HRESULT)0x80040205L)
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207L)
#define DIERR_UNPLUGGED ((HRESULT)0x80040209L)

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

// Device enumeration.
#define DI8DEVCLASS_ALL 0u
#define DI8DEVCLASS_GAMECTRL 4u
#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

#define DI8DEVTYPE_MOUSE 0x12u
#define DI8DEVTYPE_KEYBOARD 0x13u
#define DI8DEVTYPE_JOYSTICK 0x14u
#define DI8DEVTYPE_GAMEPAD 0x15u

// Device capabilities.
#define DIDC_ATTACHED 0x00000001u
#define DIDC_POLLEDDEVICE 0x00000002u
#define DIDC_FORCEFEEDBACK 0x00000100u

// Properties: a property is named by a small number in the place of a GUID pointer.
#define DIPROP_BUFFERSIZE ((const GUID*)(uintptr_t)1)
#define DIPROP_RANGE ((const GUID*)(uintptr_t)4)
#define DIPH_DEVICE 0u
#define DIPH_BYOFFSET 1u

// Force feedback.
#define DI_FFNOMINALMAX 10000
#define DI_SECONDS 1000000u
#define DIEFF_OBJECTOFFSETS 0x00000002u
#define DIEFF_CARTESIAN 0x00000010u
#define DIES_SOLO 0x00000001u

// Joystick state offsets, for force-feedback axes.
#define DIJOFS_X 0u
#define DIJOFS_Y 4u

// Keyboard scan codes.
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_LBRACKET 0x1A
#define DIK_RBRACKET 0x1B
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_SEMICOLON 0x27
#define DIK_APOSTROPHE 0x28
#define DIK_GRAVE 0x29
#define DIK_LSHIFT 0x2A
#define DIK_BACKSLASH 0x2B
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_SLASH 0x35
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
#define DIK_OEM_102 0x56
#define DIK_F11 0x57
#define DIK_F12 0x58
#define DIK_F13 0x64
#define DIK_F14 0x65
#define DIK_F15 0x66
#define DIK_KANA 0x70
#define DIK_ABNT_C1 0x73
#define DIK_CONVERT 0x79
#define DIK_NOCONVERT 0x7B
#define DIK_YEN 0x7D
#define DIK_NUMPADEQUALS 0x8D
#define DIK_PREVTRACK 0x90
#define DIK_NEXTTRACK 0x99
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_MUTE 0xA0
#define DIK_CALCULATOR 0xA1
#define DIK_PLAYPAUSE 0xA2
#define DIK_MEDIASTOP 0xA4
#define DIK_VOLUMEDOWN 0xAE
#define DIK_VOLUMEUP 0xB0
#define DIK_WEBHOME 0xB2
#define DIK_NUMPADCOMMA 0xB3
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC
#define DIK_APPS 0xDD
#define DIK_POWER 0xDE
#define DIK_SLEEP 0xDF
#define DIK_WEBSEARCH 0xE5
#define DIK_WEBFAVORITES 0xE6
#define DIK_WEBREFRESH 0xE7
#define DIK_WEBSTOP 0xE8
#define DIK_WEBFORWARD 0xE9
#define DIK_WEBBACK 0xEA
#define DIK_MYCOMPUTER 0xEB
#define DIK_MAIL 0xEC
#define DIK_MEDIASELECT 0xED

// A data format. The stand-in knows the three formats it exports ("_c_dfDIKeyboard", "_c_dfDIMouse",
// "_c_dfDIJoystick2") by address; their object lists are not filled.
struct DIOBJECTDATAFORMAT;
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    DIOBJECTDATAFORMAT* rgodf;
};

struct DIPROPHEADER
{
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPDWORD
{
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIDEVICEOBJECTDATA
{
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    uintptr_t uAppData;
};

struct DIMOUSESTATE
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

struct DIJOYSTATE2
{
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ;
    LONG lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ;
    LONG lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ;
    LONG lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};

struct DIDEVCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};

struct DIDEVICEINSTANCE
{
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};

struct DIENVELOPE;
struct DIEFFECT
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration; // microseconds, or INFINITE
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    DWORD cAxes;
    DWORD* rgdwAxes;
    LONG* rglDirection;
    DIENVELOPE* lpEnvelope;
    DWORD cbTypeSpecificParams;
    void* lpvTypeSpecificParams;
    DWORD dwStartDelay;
};

struct DICONSTANTFORCE
{
    LONG lMagnitude;
};

// One effect of an effect file; the description lives only for the callback.
struct DIFILEEFFECT
{
    DWORD dwSize;
    GUID GuidEffect;
    const DIEFFECT* lpDiEffect;
    CHAR szFriendlyName[MAX_PATH];
};

typedef BOOL(CALLBACK* LPDIENUMEFFECTSINFILECALLBACK)(const DIFILEEFFECT* effect, void* ref);

typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACK)(const DIDEVICEINSTANCE* instance, void* ref);

struct IDirectInputEffect
{
    virtual ULONG Release() = 0;
    // Iterations: a count, or INFINITE.
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unload() = 0;

  protected:
    ~IDirectInputEffect() = default;
};

struct IDirectInputDevice8
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // count: in, the room in items; out, the items written. data NULL with count INFINITE empties the buffer.
    virtual HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out,
                                 void* outer) = 0;
    // Calls back once for each effect of the file, in file order, until the callback answers DIENUM_STOP.
    // The stand-in's effect files are text: one constant force a line, "name magnitude x y milliseconds"
    // (direction over the X and Y axes; milliseconds -1 for no end); blank lines and lines starting with
    // ';' or '#' are skipped, and so is a line that does not read so. DIERR_NOTFOUND when the file cannot
    // be read.
    virtual HRESULT EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback, void* ref,
                                      DWORD flags) = 0;
    virtual HRESULT Poll() = 0;

  protected:
    ~IDirectInputDevice8() = default;
};

struct IDirectInput8
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8** out, void* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* ref,
                                DWORD flags) = 0;

  protected:
    ~IDirectInput8() = default;
};

// "DirectInput8Create" as found with GetProcAddress.
typedef HRESULT(WINAPI* DirectInput8CreateFn)(HINSTANCE instance, DWORD version, REFIID iid, void** out,
                                              void* outer);

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_ConstantForce;

// What the stand-in adds for the Linux build.

// The module's name and the keyboard code of an SDL scancode (0 for a key DirectInput has no code for),
// and back (0 when none).
#define DINPUT_MODULE_NAME "dinput8.dll"
int DInputKeyFromScancode(int sdlScancode);
int DInputScancodeFromKey(int dik);

// The product name under which a game controller (the pads that XInput serves) appears here, with
// axes X, Y, the triggers on Z (left positive), Rx, Ry, ten buttons and the D-pad as hat 0.
#define DINPUT_XINPUT_PRODUCT_NAME "XBOX 360 For Windows (Controller)"

// An effect's duration in microseconds, the longest one that ends (a little over 71 minutes): a longer
// one is cut to it rather than wrapped round 32 bits or taken for INFINITE.
#define DINPUT_LONGEST_DURATION (INFINITE - 1u)

// Test hooks. Input goes the real way, through SDL's event queue; a joystick is an SDL virtual joystick
// (not a game controller). Joystick hooks answer -1 for an unknown handle.
void DInputTestKey(int dik, int down, int repeat);
void DInputTestMouseMove(int dx, int dy);
void DInputTestMouseWheel(int notches);
void DInputTestMouseButton(int button, int down);
int DInputTestAttachJoystick(const char* name, int axes, int buttons, int hats);
int DInputTestSetJoystickAxis(int joystick, int axis, int value);
int DInputTestSetJoystickButton(int joystick, int button, int down);
// pov: hundredths of degrees in steps of 4500, or -1 for centred.
int DInputTestSetJoystickHat(int joystick, int hat, int pov);
int DInputTestDetachJoystick(int joystick);

/*
 * Turns device events into game-function events through one flat table of codes. BindKey() and
 * LoadDefaults() fill the table by key name; TranslateEvent() reads it, sending keys through
 * PostKey() and mouse and pad buttons through Post(). Keys alone depend on the modifiers held,
 * which KeyLayer() samples at the moment of the event. Hat and axis events skip the table and post
 * fixed codes, the axes after shaping by AxisValue() or a plain division.
 */
#include "ActionMap.h"

#include "SlInput.h"
#include "SlKeyNames.h"
#include "SlLog.h"

#include <cstring>

namespace
{
// Can stand for "no press" because bindable codes start at 1000.
constexpr int kNoPress = 0;

constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;
constexpr int kScanLeftCtrl = 29;
constexpr int kScanRightCtrl = 157;
constexpr int kScanLeftAlt = 56;
constexpr int kScanRightAlt = 184;

constexpr int kHatUp = 1079;
constexpr int kHatRight = 1075;
constexpr int kHatDown = 1073;
constexpr int kHatLeft = 1077;
constexpr int kHatCentred = 1081;

struct MouseButtonEvent
{
    int down;
    int up;
};

// The row number is the button's offset from kActionMapMouseSlot, so the order of the rows decides
// which binding a button uses.
const MouseButtonEvent kMouseButtons[] = {
    {SL_MOUSE0DOWN, SL_MOUSE0UP},
    {SL_MOUSE1DOWN, SL_MOUSE1UP},
    {SL_MOUSE2DOWN, SL_MOUSE2UP},
    {SL_MOUSE3DOWN, SL_MOUSE3UP},
};

// squared: through the dead zone and the squared response; else a / 1024.
struct AxisCode
{
    int type;
    int code;
    int squared;
};

// SL_JOYAXIS3 has two rows, so one movement of it posts both 1097 and 1170.
const AxisCode kAxisCodes[] = {
    {SL_JOYAXIS, 1071, 1},  {SL_JOYAXIS1, 1072, 1}, {SL_JOYAXIS2, 1248, 0}, {SL_JOYAXIS3, 1097, 1},
    {SL_JOYAXIS3, 1170, 1}, {SL_JOYAXIS4, 1171, 1}, {SL_JOYAXIS5, 1250, 0}, {SL_JOYAXIS6, 1251, 0},
};

// The game-function codes of the built-in set (the game's function table gives their names).
constexpr int kThrottleUp = 1003, kThrottleDown = 1005, kStrafeLeft = 1007, kStrafeRight = 1009;
constexpr int kBurner = 1011, kFire = 1013, kWireFrame = 1023, kViewToggle = 1045, kDevInfo = 1049;
constexpr int kViewCockpit = 1051, kViewExternal = 1053, kViewFlyby = 1057, kQuickExit = 1083;
constexpr int kDrawHud = 1108, kDevMode = 1118, kHelp = 1120, kDrawBoxes = 1142, kJump = 1166;
constexpr int kCrouch = 1168, kToObserver = 1172, kViewObserver = 1174, kConsole = 1178;
constexpr int kDrawGrass = 1182, kTrackLeft = 1192, kTrackRight = 1194, kTimeNormal = 1200;
constexpr int kTimeX2 = 1202, kTimeDiv2 = 1206, kIncDetail = 1242, kDecDetail = 1244, kRunScript0 = 1252;
constexpr int kShowZones = 1310, kMap = 1302, kCamDistance = 1308, kBuildShadowMap = 1314;

struct DefaultBinding
{
    const char* key;
    int layer;
    int code;
};

const DefaultBinding kDefaults[] = {
    {"W", 0, kThrottleUp},     {"S", 0, kThrottleDown},   {"A", 0, kStrafeLeft},  {"D", 0, kStrafeRight},
    {"E", 0, kBurner},         {"R", 0, kToObserver},     {"H", 0, kDrawHud},     {"M", 0, kMap},
    {"P", 0, kViewObserver},   {"Q", 0, kCrouch},         {"Z", 0, kCamDistance}, {",", 0, kTrackLeft},
    {".", 0, kTrackRight},     {"Space", 0, kJump},       {"-", 0, kDecDetail},   {"=", 0, kIncDetail},
    {"Tab", 0, kViewToggle},   {"Pause", 0, kTimeNormal}, {"F1", 0, kHelp},       {"F2", 0, kViewCockpit},
    {"F3", 0, kViewExternal},  {"F4", 0, kViewFlyby},     {"F5", 0, kDevInfo},    {"F6", 0, kWireFrame},
    {"F7", 0, kDrawBoxes},     {"F8", 0, kDevMode},       {"-", 2, kTimeDiv2},    {"=", 2, kTimeX2},
    {"Space", 2, kTimeNormal}, {"F1", 2, kShowZones},     {"F2", 2, kDrawGrass},  {"F3", 2, kBuildShadowMap},
    {"F4", 2, kConsole},       {"F5", 2, kFire},          {"X", 3, kQuickExit},
};

const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Ctrl + A to J run the numbered scripts 10 to 19 (the digits run 0 to 9); the other letters repeat the
// developer switches and the time scale.
const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
// Runs parallel to kLetters: entry 10 belongs to K. An entry added or dropped shifts the code of
// every letter after it.
const int kLetterCodes[] = {1272,
                            1274,
                            1276,
                            1278,
                            1280,
                            1282,
                            1284,
                            1286,
                            1288,
                            1290,
                            kWireFrame,
                            kDrawBoxes,
                            kDrawGrass,
                            kShowZones,
                            kDrawHud,
                            kHelp,
                            kBuildShadowMap,
                            kViewObserver,
                            kToObserver,
                            kConsole,
                            kTimeNormal,
                            kTimeX2,
                            kTimeDiv2,
                            kIncDetail,
                            kDecDetail,
                            kCamDistance};
const char* const kPadButtons[] = {"PadButton1", "PadButton2", "PadButton3", "PadButton4", "PadButton5",
                                   "PadButton6", "PadButton7", "PadButton8", "PadButton9"};
const int kPadCodes[] = {kFire,      kJump,       kBurner,  kCrouch,   kViewToggle,
                         kTrackLeft, kTrackRight, kDevInfo, kQuickExit};
constexpr int kCtrlLayer = 2;
// Functions take codes in pairs, press then release, so neighbouring scripts lie 2 apart: script 3
// is 1252 + 2 * 3 = 1258 and its release 1259.
constexpr int kScriptStep = 2;

// The upper limit is what a uint16_t slot can hold. 1000 passes although it is kActionMapUnbound,
// so binding a key to 1000 clears it.
int ValidCode(int code)
{
    return code >= kActionMapCodeMin && code <= kActionMapCodeMax;
}

// The layers are stacked 256 slots apart, below the pad and mouse slots: index 30 in layer 2 lands
// at 256 * 2 + 30 = 542. A layer 0 name of some other device gives -1, which BindKey() turns down.
int SlotOfName(int keyCode, int layer)
{
    int device = SlKeyCodeDevice(keyCode);
    int index = SlKeyCodeIndex(keyCode);
    if (layer > 0)
        return kActionMapKeySlots * layer + index;
    if (device == SL_KEY_DEVICE_KEYBOARD)
        return index;
    if (device == SL_KEY_DEVICE_MOUSE)
        return kActionMapMouseSlot + index;
    if (device == SL_KEY_DEVICE_PAD)
        return kActionMapPadSlot + index;
    return -1;
}
} // namespace

ActionMap::ActionMap()
{
    // 0 would not do as the empty value: Post() holds back only kActionMapUnbound and would post a
    // 0 as an event.
    for (uint16_t& code : mCodes)
        code = kActionMapUnbound;
    memset(mPressedCodes, 0, sizeof(mPressedCodes));
    mScale = 1.0f;
    SetDeadZone(kActionMapDeadZone);
}

int ActionMap::BindKey(const char* keyName, int layer, int code)
{
    int keyCode = SlKeyCodeFromName(keyName);
    if (keyCode < 0)
    {
        SlLog(SL_LOG_WARNING, "ActionMap::BindKey(): no key named \"%s\"\n", keyName ? keyName : "(null)");
        return -1;
    }
    if (layer < 0 || layer >= kActionMapLayers || !ValidCode(code))
    {
        SlLog(SL_LOG_WARNING, "ActionMap::BindKey(): \"%s\" not bound to %i in layer %i\n", keyName, code,
              layer);
        return -1;
    }
    int slot = SlotOfName(keyCode, layer);
    if (slot < 0 || slot >= kActionMapSlots)
        return -1;
    // A later binding of the same slot replaces the earlier one. The cast loses nothing, as
    // ValidCode() has limited the code to 16 bits.
    mCodes[slot] = (uint16_t)code;
    return 0;
}

// Each entry goes through BindKey(), so a name the key table lacks is logged and skipped while the
// rest are still bound.
void ActionMap::LoadDefaults()
{
    for (int i = 0; i < 10; ++i)
        BindKey(kDigits[i], kCtrlLayer, kRunScript0 + kScriptStep * i);
    for (int i = 0; i < 26; ++i)
        BindKey(kLetters[i], kCtrlLayer, kLetterCodes[i]);
    for (const DefaultBinding& b : kDefaults)
        BindKey(b.key, b.layer, b.code);
    for (int i = 0; i < 9; ++i)
        BindKey(kPadButtons[i], 0, kPadCodes[i]);
}

void ActionMap::SetDeadZone(int n)
{
    if (n < 0)
        n = 0;
    // Stopping at 1023 keeps mSpan at 1 or more, so AxisValue() never divides by zero.
    if (n > kActionMapAxisMax - 1)
        n = kActionMapAxisMax - 1;
    mDeadZone = n;
    mSpan = (float)(kActionMapAxisMax - n);
}

void ActionMap::SetScale(float s)
{
    mScale = s;
}

int ActionMap::GetCode(int slot) const
{
    if (slot < 0 || slot >= kActionMapSlots)
        return kActionMapUnbound;
    return mCodes[slot];
}

float ActionMap::AxisValue(intptr_t a) const
{
    float r;
    if (a > -mDeadZone && a < mDeadZone)
        r = 0.0f;
    else if (a >= mDeadZone)
        r = a < kActionMapAxisMax ? mScale * (float)(a - mDeadZone) / mSpan : mScale;
    else
        r = a > -kActionMapAxisMax ? mScale * (float)(a + mDeadZone) / mSpan : -mScale;
    float v = r * r;
    // Squaring drops the sign, so it is taken from the position again.
    return a >= 0 ? v : -v;
}

void ActionMap::TranslateEvent(const SlInputEvent* e)
{
    if (!e)
        return;
    if (e->type == SL_KEYDOWN || e->type == SL_KEYUP)
    {
        PostKey(e->a, e->type == SL_KEYUP);
        return;
    }
    for (int button = 0; button < (int)(sizeof(kMouseButtons) / sizeof(kMouseButtons[0])); ++button)
    {
        if (e->type == kMouseButtons[button].down || e->type == kMouseButtons[button].up)
        {
            Post(kActionMapMouseSlot + button, e->type == kMouseButtons[button].up);
            return;
        }
    }
    if (e->type == SL_JOYBUTTONDOWN || e->type == SL_JOYBUTTONUP)
    {
        // Without this check button 64 would read slot 1088, which belongs to the first mouse
        // button.
        if (e->a >= 0 && e->a < kActionMapPadButtons)
            Post(kActionMapPadSlot + (int)e->a, e->type == SL_JOYBUTTONUP);
        return;
    }
    if (e->type == SL_JOYPOV)
    {
        PostHat(e->a);
        return;
    }
    TranslateAxis(e->type, e->a);
}

// Shift outranks Ctrl and Ctrl outranks Alt, so a key pressed with Ctrl and Shift uses layer 1 and
// its Ctrl binding is not tried.
int ActionMap::KeyLayer() const
{
    if (SlKeyDown(kScanLeftShift) || SlKeyDown(kScanRightShift))
        return 1;
    if (SlKeyDown(kScanLeftCtrl) || SlKeyDown(kScanRightCtrl))
        return 2;
    if (SlKeyDown(kScanLeftAlt) || SlKeyDown(kScanRightAlt))
        return 3;
    return 0;
}

void ActionMap::Post(int slot, int release) const
{
    int code = mCodes[slot];
    if (code == kActionMapUnbound)
        return;
    SlEventPost(release ? code + 1 : code, 0, 0);
}

void ActionMap::PostKey(intptr_t scanCode, int release)
{
    if (scanCode < 0 || scanCode >= kActionMapKeySlots)
        return;
    int key = (int)scanCode;
    // There is no fallback to the plain layer: a key bound only in layer 0 posts nothing when
    // pressed with Shift held.
    int code = mCodes[kActionMapKeySlots * KeyLayer() + key];
    if (!release)
    {
        // Stored even when unbound: the 1000 kept here silences the release too, whatever layer is
        // in force by then.
        mPressedCodes[key] = (uint16_t)code;
    }
    else
    {
        // With the built-in set, Ctrl+A posts 1272; if Ctrl is let go first, the release of A
        // still posts 1273 and not the release of the plain A.
        if (mPressedCodes[key] != kNoPress)
            code = mPressedCodes[key];
        mPressedCodes[key] = kNoPress;
    }
    if (code != kActionMapUnbound)
        SlEventPost(release ? code + 1 : code, 0, 0);
}

// Positions are hundredths of a degree clockwise from up. Diagonals fold into one neighbour: 4500
// counts as right, 13500 and 22500 as down, 31500 as left. Any other value posts the centred code.
void ActionMap::PostHat(intptr_t hundredths) const
{
    int code = kHatCentred;
    if (hundredths == 0)
        code = kHatUp;
    else if (hundredths == 4500 || hundredths == 9000)
        code = kHatRight;
    else if (hundredths == 13500 || hundredths == 18000 || hundredths == 22500)
        code = kHatDown;
    else if (hundredths == 27000 || hundredths == 31500)
        code = kHatLeft;
    SlEventPost(code, 0, 0);
}

void ActionMap::PostAnalog(int code, float value) const
{
    SlEventPost(code, SlEventFloatToValue(value), 0);
}

void ActionMap::TranslateAxis(int type, intptr_t a) const
{
    for (const AxisCode& axis : kAxisCodes)
    {
        // The loop runs on after a match, since a type may own several rows.
        if (axis.type != type)
            continue;
        // The unsquared axes bypass the dead zone and mScale: 512 posts 0.5, and positions past
        // 1024 are not limited.
        float value = axis.squared ? AxisValue(a) : (float)a / (float)kActionMapAxisMax;
        PostAnalog(axis.code, value);
    }
}

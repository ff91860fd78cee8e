/*
 * One table ties each bindable name to a code that packs a device and an index into a single int.
 * Key, Mouse and Pad build the codes at compile time, SlKeyCodeFromName searches the table from
 * the top, and SlKeyCodeDevice and SlKeyCodeIndex take a code apart again. The table is constant,
 * so no start call is needed.
 */
#include "SlKeyNames.h"

#include <strings.h>

namespace
{
// The index sits above the low 16 bits, which hold the device: Space is 57 << 16 | 0 = 3735552,
// and the right mouse button is 1 << 16 | 1 = 65537.
constexpr int Key(int scanCode)
{
    return scanCode << 16 | SL_KEY_DEVICE_KEYBOARD;
}

constexpr int Mouse(int button)
{
    return button << 16 | SL_KEY_DEVICE_MOUSE;
}

constexpr int Pad(int button)
{
    return button << 16 | SL_KEY_DEVICE_PAD;
}

// Several names may share a code, as "Crl" and "LCtrl" do with 29, so a search by code meets the
// earlier entry first. The extended keys carry the scan code of their plain partner plus 128: Home
// is 71 and ExHome 199. The array size is fixed by SL_KEY_NAME_COUNT, so adding a name means
// raising that constant too.
const SlKeyName kNames[SL_KEY_NAME_COUNT + 1] = {
    {"Esc", Key(1)},
    {"1", Key(2)},
    {"2", Key(3)},
    {"3", Key(4)},
    {"4", Key(5)},
    {"5", Key(6)},
    {"6", Key(7)},
    {"7", Key(8)},
    {"8", Key(9)},
    {"9", Key(10)},
    {"0", Key(11)},
    {"-", Key(12)},
    {"=", Key(13)},
    {"Backspace", Key(14)},
    {"Tab", Key(15)},
    {"Q", Key(16)},
    {"W", Key(17)},
    {"E", Key(18)},
    {"R", Key(19)},
    {"T", Key(20)},
    {"Y", Key(21)},
    {"U", Key(22)},
    {"I", Key(23)},
    {"O", Key(24)},
    {"P", Key(25)},
    {"[", Key(26)},
    {"]", Key(27)},
    {"Enter", Key(28)},
    {"Crl", Key(29)},
    {"A", Key(30)},
    {"S", Key(31)},
    {"D", Key(32)},
    {"F", Key(33)},
    {"G", Key(34)},
    {"H", Key(35)},
    {"J", Key(36)},
    {"K", Key(37)},
    {"L", Key(38)},
    {";", Key(39)},
    {"'", Key(40)},
    {"~", Key(41)},
    {"LSHIFT", Key(42)},
    {"\\", Key(43)},
    {"Z", Key(44)},
    {"X", Key(45)},
    {"C", Key(46)},
    {"V", Key(47)},
    {"B", Key(48)},
    {"N", Key(49)},
    {"M", Key(50)},
    {",", Key(51)},
    {".", Key(52)},
    {"/", Key(53)},
    {"RSHIFT", Key(54)},
    {"PRINTSCR", Key(55)},
    {"LALT", Key(56)},
    {"Space", Key(57)},
    {"CAPSLOCK", Key(58)},
    {"F1", Key(59)},
    {"F2", Key(60)},
    {"F3", Key(61)},
    {"F4", Key(62)},
    {"F5", Key(63)},
    {"F6", Key(64)},
    {"F7", Key(65)},
    {"F8", Key(66)},
    {"F9", Key(67)},
    {"F10", Key(68)},
    {"NumLock", Key(69)},
    {"ScrollLock", Key(70)},
    {"Home", Key(71)},
    {"Up", Key(72)},
    {"PgUp", Key(73)},
    {"Kp-", Key(74)},
    {"Left", Key(75)},
    {"Kp5x", Key(76)},
    {"Right", Key(77)},
    {"Plus", Key(78)},
    {"End", Key(79)},
    {"Down", Key(80)},
    {"PgDown", Key(81)},
    {"Ins", Key(82)},
    {"Del", Key(83)},
    {"F11", Key(87)},
    {"F12", Key(88)},
    {"RAlt", Key(184)},
    {"LCtrl", Key(29)},
    {"RCtrl", Key(157)},
    {"PrintScreen", Key(183)},
    {"Pause", Key(197)},
    {"ExInsert", Key(210)},
    {"ExHome", Key(199)},
    {"ExPageUp", Key(201)},
    {"ExPageDown", Key(209)},
    {"ExDelete", Key(211)},
    {"ExEnd", Key(207)},
    {"ExUp", Key(200)},
    {"ExDown", Key(208)},
    {"ExLeft", Key(203)},
    {"ExRight", Key(205)},
    {"LWin", Key(219)},
    {"RWin", Key(220)},
    {"WinMenu", Key(221)},
    {"WinMenu", Key(221)},
    {"MouseLeft", Mouse(0)},
    {"MouseRight", Mouse(1)},
    {"MouseCenter", Mouse(2)},
    {"MouseWheelUp", Mouse(3)},
    {"MouseWheelDown", Mouse(4)},
    {"MouseSide", Mouse(5)},
    {"PadButton1", Pad(0)},
    {"PadButton2", Pad(1)},
    {"PadButton3", Pad(2)},
    {"PadButton4", Pad(3)},
    {"PadButton5", Pad(4)},
    {"PadButton6", Pad(5)},
    {"PadButton7", Pad(6)},
    {"PadButton8", Pad(7)},
    {"PadButton9", Pad(8)},
    {"PadButton10", Pad(9)},
    {"PadButton11", Pad(10)},
    {"", 0},
};
} // namespace

const SlKeyName* SlKeyNameTable()
{
    return kNames;
}

int SlKeyCodeFromName(const char* name)
{
    if (!name || !*name)
        return -1;
    // The entry with the empty name ends the walk; without it the loop would run past the array.
    for (const SlKeyName* k = kNames; k->name[0]; ++k)
        if (strcasecmp(k->name, name) == 0)
            return k->code;
    return -1;
}

// For the -1 of a failed lookup this gives 65535, which equals none of the three device constants.
int SlKeyCodeDevice(int code)
{
    return code & 0xFFFF;
}

// The shift keeps the sign, so -1 stays -1 and cannot pass for index 0.
int SlKeyCodeIndex(int code)
{
    return code >> 16;
}

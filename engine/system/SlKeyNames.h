// The names the action map binds keys, mouse buttons and pad buttons by.
#pragma once

constexpr int SL_KEY_DEVICE_KEYBOARD = 0;
constexpr int SL_KEY_DEVICE_MOUSE = 1;
constexpr int SL_KEY_DEVICE_PAD = 2;
constexpr int SL_KEY_NAME_COUNT = 121;

// code = index << 16 | device; index is the scan code, mouse button 0..5 or pad button 0..10.
struct SlKeyName
{
    const char* name;
    int code;
};

// SL_KEY_NAME_COUNT entries, then one with an empty name.
const SlKeyName* SlKeyNameTable();
// The code of the first entry with that name, ignoring case; -1 for none.
int SlKeyCodeFromName(const char* name);
int SlKeyCodeDevice(int code);
int SlKeyCodeIndex(int code);

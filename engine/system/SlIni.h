// The profile layer: typed reads and writes of private-profile files (SlProfile) on one current file.
// Without a current file every getter returns its default and every setter fails.
#pragma once

// The size of the string buffers of the profile calls, terminator included.
constexpr int SL_INI_VALUE_SIZE = 256;

// 0, or -1 (and no current file) when the name is too long.
int SlIniSetFile(const char* path);
int SlIniClearFile();
const char* SlIniGetFile();

// Each stores the value in *out (when out is set) and also returns it.
int SlIniGetInt(int* out, const char* section, const char* key, int def);
float SlIniGetFloat(float* out, const char* section, const char* key, float def);
// Four decimal numbers "alpha red green blue"; a missing one takes defArgb's channel, each is held to 0..255.
int SlIniGetColor(int* out, const char* section, const char* key, int defArgb);
// At most outSize - 1 characters, always terminated; returns the characters copied.
int SlIniGetString(char* out, const char* section, const char* key, const char* def, int outSize);

// 0, or -1. Line breaks in the written text become blanks, so a value can never split the file.
int SlIniSetString(const char* section, const char* key, const char* text);
int SlIniSetInt(const char* section, const char* key, int value);
// "%f" without trailing zeros, one digit always kept after the point: 2.5, 3.0.
int SlIniSetFloat(const char* section, const char* key, float value);
// "0x%X".
int SlIniSetHex(const char* section, const char* key, int value);

// The same on a named file instead of the current one.
int SlIniGetStringIn(const char* file, char* out, const char* section, const char* key, const char* def,
                     int outSize);
int SlIniSetStringIn(const char* file, const char* section, const char* key, const char* text);
// SlIniGetInt on the current file in the Windows call's argument order.
int SlIniReadInt(const char* section, const char* key, int def);

// The text SlIniSetFloat writes for value.
char* SlIniFormatFloat(char* out, int size, float value);

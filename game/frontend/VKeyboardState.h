// What the openers of the on-screen keyboard set before they open it, and where its result is left.
#pragma once

#include <cstdint>

constexpr int kKeyboardTitleSize = 64;
constexpr int kKeyboardTextSize = 256;

struct VKeyboardState
{
    char16_t title[kKeyboardTitleSize];
    // The text shown for editing when the keyboard opens, and its result when it closes.
    char16_t text[kKeyboardTextSize];
    int maxLength;
    uint8_t allowBack;
    // "MenuNewProfile" looks for a saved profile of the same name while this is 1.
    int checkExisting;
};

VKeyboardState* VKeyboardGetState();

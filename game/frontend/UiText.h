// Every text the menus and the head-up display show, by number. Entries 38 to 46 are unused and NULL.
// Texts with fields are wide format strings for Utf16Format ("%s" a UTF-16 string, "%i" an int).
#pragma once

constexpr int kUiTextCount = 265;

extern const char16_t* const UiText[kUiTextCount];

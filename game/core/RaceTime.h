// Race times in seconds, split into clock parts and written as the menus and the head-up display show them.
#pragma once

#include <cstddef>

// "59:59.99" and its terminator fit; whole hours are never printed.
constexpr size_t kRaceTimeTextSize = 16;

// Rounded to hundredths. Negative and not-a-number times count as 0, times beyond the int range clamp.
void RaceTimeSplit(float seconds, int* hours, int* minutes, int* secs, int* hundredths);
// "%i:%02i.%02i" (minutes, seconds, hundredths) when minutes > 0, else "%i.%02i". buf holds size
// characters and is always terminated. Returns buf.
char16_t* RaceTimeFormat(char16_t* buf, size_t size, float seconds);

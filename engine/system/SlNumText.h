// Numbers to and from text in the C locale, whatever locale the process runs in: data files always
// use '.' as the decimal point.
#pragma once

#include <cstddef>

double SlNumTextToDouble(const char* text, char** end);
// The leading decimal number of text (blanks and a sign allowed), held to the int range; 0 when none.
int SlNumTextToInt(const char* text, char** end);
// vsnprintf in the C locale; out is always terminated. The length written (cut to size - 1).
int SlNumTextFormat(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

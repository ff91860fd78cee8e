// Small text helpers shared by the file layer: bounded copies, trailing characters, ASCII case.
#pragma once

#include <cstddef>

// Copies src into dst of size bytes, always terminated. 0, or -1 when src was cut (or size is 0).
int SlStrCopy(char* dst, const char* src, size_t size);
// Appends src to the text in dst (size bytes in all), always terminated. 0, or -1 when cut.
int SlStrAppend(char* dst, const char* src, size_t size);

// Removes every trailing ch.
void SlStrTrimChar(char* string, char ch);
// Appends ch unless the text already ends with it (an empty text gets ch). -1 when it does not fit.
int SlStrAppendChar(char* string, char ch, size_t size);

// ASCII comparisons ignoring letter case, whatever the process locale.
int SlStrEqualNoCase(const char* a, const char* b);
int SlStrEqualNoCaseN(const char* a, const char* b, size_t n);
char SlStrLowerAscii(char c);

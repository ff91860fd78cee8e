// The one formatter of UTF-16 texts: the wide format strings of the user texts, where "%s" takes a UTF-16
// string (never the C library's wide printf, which reads "%s" as 8-bit text).
#pragma once

#include <cstdarg>
#include <cstddef>

// Fields: %s (const char16_t*, NULL as "(null)"), %i and %d (int) with an optional '0' flag and width,
// %c (a UTF-16 unit passed as int), %%. Any other field is copied as it stands. dst of size units is always
// terminated. 0, or -1 when the text was cut.
int Utf16Format(char16_t* dst, size_t size, const char16_t* format, ...);
int Utf16FormatV(char16_t* dst, size_t size, const char16_t* format, va_list args);

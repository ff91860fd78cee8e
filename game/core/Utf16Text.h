// UTF-16 texts shown to the user: bounded copies and conversions from and to 8-bit text.
#pragma once

#include <cstddef>

size_t Utf16Length(const char16_t* text);
// Copies into dst of size units, always terminated; a cut never splits a surrogate pair. 0, or -1 when cut.
int Utf16Copy(char16_t* dst, const char16_t* src, size_t size);
int Utf16Compare(const char16_t* a, const char16_t* b);
// The lower-case form of a unit of the Latin, Greek and Cyrillic letters; any other unit as it is.
char16_t Utf16LowerUnit(char16_t unit);
// 1 when the texts are equal once their letters are lower-cased.
int Utf16EqualNoCase(const char16_t* a, const char16_t* b);

// Data texts: UTF-8 sequences are decoded, and any other byte is taken as a Latin-1 character ('?' for
// the C1 controls), so older 8-bit texts keep their accented letters. Bounded like Utf16Copy; 0, or -1
// when cut.
int Utf16FromData(char16_t* dst, size_t size, const char* src);
// Strict UTF-8: -1 (dst emptied) for malformed text or text that does not fit.
int Utf16FromUtf8(char16_t* dst, size_t size, const char* src);
// -1 (dst emptied) for an unpaired surrogate or text that does not fit.
int Utf16ToUtf8(char* dst, size_t size, const char16_t* src);

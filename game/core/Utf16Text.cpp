/*
 * Copies, compares, lower-cases and converts zero-terminated UTF-16 text. Both readers of 8-bit
 * text decode through DecodeUtf8 and store through PutUnit; on a malformed sequence Utf16FromData
 * takes one byte as a character, while Utf16FromUtf8 gives up. Room is checked before each store,
 * so the terminator always has its place.
 */
#include "Utf16Text.h"

#include <cstdint>

namespace
{
constexpr uint32_t kInvalid = 0xFFFFFFFF;

int IsHighSurrogate(uint32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

int IsLowSurrogate(uint32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// One UTF-8 sequence at *p: the code point (p advanced past it), or kInvalid (p unchanged).
uint32_t DecodeUtf8(const unsigned char** p)
{
    const unsigned char* s = *p;
    int extra;
    uint32_t cp;
    uint32_t least;
    if (s[0] < 0x80)
    {
        *p = s + 1;
        return s[0];
    }
    // The lead byte gives the number of bytes to follow, its own bits of the code point, and the
    // smallest value that needs this length.
    if ((s[0] & 0xE0) == 0xC0)
        extra = 1, cp = s[0] & 0x1F, least = 0x80;
    else if ((s[0] & 0xF0) == 0xE0)
        extra = 2, cp = s[0] & 0x0F, least = 0x800;
    else if ((s[0] & 0xF8) == 0xF0)
        extra = 3, cp = s[0] & 0x07, least = 0x10000;
    else
        return kInvalid;
    for (int i = 1; i <= extra; ++i)
    {
        // The terminator is no continuation byte either, so a sequence cut off by the end of the
        // text stops here and nothing behind it is read.
        if ((s[i] & 0xC0) != 0x80)
            return kInvalid;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Refuses overlong forms: C0 80 would decode to 0, below 0x80, and put a terminator inside the
    // text.
    if (cp < least || cp > 0x10FFFF || IsHighSurrogate(cp) || IsLowSurrogate(cp))
        return kInvalid;
    *p = s + 1 + extra;
    return cp;
}

// Appends cp as one or two units; 0, or -1 when it does not fit before the terminator.
int PutUnit(char16_t* dst, size_t size, size_t* n, uint32_t cp)
{
    size_t units = cp >= 0x10000 ? 2 : 1;
    // A pair goes in whole or not at all: with size 4 and n = 2 a single unit fits, a pair does
    // not.
    if (*n + units >= size)
        return -1;
    if (units == 1)
    {
        dst[(*n)++] = static_cast<char16_t>(cp);
        return 0;
    }
    // U+1F600 leaves 0xF600: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200 give 0xDE00.
    cp -= 0x10000;
    dst[(*n)++] = static_cast<char16_t>(0xD800 + (cp >> 10));
    dst[(*n)++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 0;
}

int EncodeUtf8(uint32_t cp, char* out)
{
    if (cp < 0x80)
    {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    int count = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back, six bits each, until the rest fits the lead byte: U+00E9
    // gives 0xA9, then 0xC3.
    for (int k = count - 1; k > 0; --k, cp >>= 6)
        out[k] = static_cast<char>(0x80 | (cp & 0x3F));
    out[0] = static_cast<char>(kLead[count] | cp);
    return count;
}

// Moves p on by at least one byte, so the loop in Utf16FromData ends. After a bad sequence only
// its first byte is used up; the bytes behind it are decoded afresh.
uint32_t DataCharacter(const unsigned char** p)
{
    uint32_t cp = DecodeUtf8(p);
    if (cp != kInvalid)
        return cp;
    unsigned char byte = *(*p)++;
    return byte >= 0x80 && byte < 0xA0 ? '?' : byte;
}
} // namespace

size_t Utf16Length(const char16_t* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

int Utf16Copy(char16_t* dst, const char16_t* src, size_t size)
{
    if (!dst || size == 0)
        return -1;
    size_t n = 0;
    for (; src && src[n] && n + 1 < size; ++n)
        dst[n] = src[n];
    int cut = src && src[n] ? -1 : 0;
    if (cut && n > 0 && IsHighSurrogate(dst[n - 1]))
        --n;
    dst[n] = 0;
    return cut;
}

// Orders by unit value, not by alphabet; neither text may be NULL. Testing only a for its end is
// enough, because a shorter b already differs there.
int Utf16Compare(const char16_t* a, const char16_t* b)
{
    size_t i = 0;
    while (a[i] && a[i] == b[i])
        ++i;
    return static_cast<int>(a[i]) - static_cast<int>(b[i]);
}

char16_t Utf16LowerUnit(char16_t u)
{
    if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char16_t>(u + 0x20);
    // Capitals are even here and their small letters the next odd unit, so 0x100 becomes 0x101 and
    // 0x101 stays.
    if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177))
        return static_cast<char16_t>(u | 1);
    // The parity is reversed in these ranges: odd 0x139 becomes 0x13A, and even units stay.
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
        return static_cast<char16_t>(u & 1 ? u + 1 : u);
    if (u == 0x178)
        return 0xFF;
    if ((u >= 0x391 && u <= 0x3A9 && u != 0x3A2) || (u >= 0x410 && u <= 0x42F))
        return static_cast<char16_t>(u + 0x20);
    if (u >= 0x400 && u <= 0x40F)
        return static_cast<char16_t>(u + 0x50);
    return u;
}

int Utf16EqualNoCase(const char16_t* a, const char16_t* b)
{
    size_t i = 0;
    while (a[i] && Utf16LowerUnit(a[i]) == Utf16LowerUnit(b[i]))
        ++i;
    return !a[i] && !b[i];
}

int Utf16FromData(char16_t* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return -1;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src ? src : "");
    while (*p)
    {
        if (PutUnit(dst, size, &n, DataCharacter(&p)) != 0)
        {
            dst[n] = 0;
            return -1;
        }
    }
    dst[n] = 0;
    return 0;
}

int Utf16FromUtf8(char16_t* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return -1;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src ? src : "");
    while (*p)
    {
        uint32_t cp = DecodeUtf8(&p);
        if (cp == kInvalid || PutUnit(dst, size, &n, cp) != 0)
        {
            dst[0] = 0;
            return -1;
        }
    }
    dst[n] = 0;
    return 0;
}

int Utf16ToUtf8(char* dst, size_t size, const char16_t* src)
{
    if (!dst || size == 0)
        return -1;
    size_t n = 0;
    for (size_t i = 0; src && src[i]; ++i)
    {
        uint32_t cp = src[i];
        // Reading src[i + 1] stays inside the text: src[i] is not the terminator, and the
        // terminator itself is no low surrogate.
        if (IsHighSurrogate(cp) && IsLowSurrogate(src[i + 1]))
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[++i] - 0xDC00);
        char bytes[4];
        int count = IsHighSurrogate(cp) || IsLowSurrogate(cp) ? 0 : EncodeUtf8(cp, bytes);
        if (count == 0 || n + count >= size)
        {
            dst[0] = 0;
            return -1;
        }
        for (int k = 0; k < count; ++k)
            dst[n++] = bytes[k];
    }
    dst[n] = 0;
    return 0;
}

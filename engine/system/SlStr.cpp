/*
 * Copies, appends, trims and compares zero-terminated text. SlStrAppend finds the end of the text
 * and leaves the bounded copy to SlStrCopy, and SlStrEqualNoCase runs the counted comparison with
 * the largest count.
 */
#include "SlStr.h"

#include <cstring>

int SlStrCopy(char* dst, const char* src, size_t size)
{
    if (size == 0)
        return -1;
    size_t length = strlen(src);
    if (length >= size)
    {
        memcpy(dst, src, size - 1);
        dst[size - 1] = 0;
        return -1;
    }
    memcpy(dst, src, length + 1);
    return 0;
}

int SlStrAppend(char* dst, const char* src, size_t size)
{
    size_t used = strnlen(dst, size);
    // No terminator within size bytes: dst is left untouched.
    if (used >= size)
        return -1;
    return SlStrCopy(dst + used, src, size - used);
}

void SlStrTrimChar(char* string, char ch)
{
    size_t length = strlen(string);
    while (length > 0 && string[length - 1] == ch)
        string[--length] = 0;
}

int SlStrAppendChar(char* string, char ch, size_t size)
{
    size_t length = strnlen(string, size);
    if (length > 0 && length < size && string[length - 1] == ch)
        return 0;
    // Both ch and the terminator must fit: with size 4, a text of 2 characters still takes ch, one
    // of 3 does not.
    if (length + 1 >= size)
        return -1;
    string[length] = ch;
    string[length + 1] = 0;
    return 0;
}

char SlStrLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

int SlStrEqualNoCaseN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++)
    {
        if (SlStrLowerAscii(a[i]) != SlStrLowerAscii(b[i]))
            return 0;
        // Both texts end here, since the characters just matched.
        if (a[i] == 0)
            return 1;
    }
    return 1;
}

int SlStrEqualNoCase(const char* a, const char* b)
{
    return SlStrEqualNoCaseN(a, b, (size_t)-1);
}

/*
 * Parsing and printing of numbers are pinned to the C locale, which is created on first use and
 * then shared by all calls.
 */
#include "SlNumText.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace
{

locale_t CLocale()
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return cLocale;
}

} // namespace

double SlNumTextToDouble(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}

int SlNumTextToInt(const char* text, char** end)
{
    errno = 0;
    long value = strtol(text, end, 10);
    // Where long has 64 bits, 3000000000 parses without error and is held to 2147483647 here.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

int SlNumTextFormat(char* out, size_t size, const char* format, ...)
{
    if (size == 0)
        return 0;
    // uselocale switches the calling thread only, and the previous locale has to be put back
    // before returning.
    locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    int length = vsnprintf(out, size, format, args);
    va_end(args);
    uselocale(previous);
    if (length < 0)
    {
        out[0] = 0;
        return 0;
    }
    return (size_t)length >= size ? (int)size - 1 : length;
}

/*
 * Formats UTF-16 text into a bounded buffer. Utf16Format only wraps Utf16FormatV, whose loop
 * copies plain units and hands each field to PutField; all output passes through Put, which notes
 * a cut in the shared Out record.
 */
#include "Utf16Format.h"

#include <cstdio>

namespace
{
struct Out
{
    char16_t* dst;
    size_t size;
    size_t n;
    int cut;
};

void Put(Out* o, char16_t c)
{
    // One unit stays free for the terminator: with size 4, three units are stored and a fourth
    // sets cut.
    if (o->n + 1 < o->size)
        o->dst[o->n++] = c;
    else
        o->cut = 1;
}

void PutWide(Out* o, const char16_t* s)
{
    static const char16_t kNull[] = u"(null)";
    for (const char16_t* c = s ? s : kNull; *c; ++c)
        Put(o, *c);
}

void PutInt(Out* o, int value, int zeroPad, int width)
{
    char digits[32];
    snprintf(digits, sizeof(digits), zeroPad ? "%0*d" : "%*d", width, value);
    for (const char* c = digits; *c; ++c)
        Put(o, (char16_t)*c);
}

// The field at *f (just after '%'); *f is moved past it.
void PutField(Out* o, const char16_t** f, va_list* args)
{
    const char16_t* start = *f;
    int zeroPad = 0, width = 0;
    if (**f == u'0')
    {
        zeroPad = 1;
        ++*f;
    }
    // From 100 on no further digit is taken, so width stays at 999 or less.
    while (**f >= u'0' && **f <= u'9' && width < 100)
        width = width * 10 + (*(*f)++ - u'0');
    char16_t kind = **f;
    // A format that ends inside a field leaves *f on the terminator, which ends the caller's loop.
    if (kind)
        ++*f;
    switch (kind)
    {
    case u's':
        PutWide(o, va_arg(*args, const char16_t*));
        return;
    case u'i':
    case u'd':
        PutInt(o, va_arg(*args, int), zeroPad, width);
        return;
    case u'c':
        Put(o, (char16_t)va_arg(*args, int));
        return;
    case u'%':
        Put(o, u'%');
        return;
    }
    // start still marks the unit after '%', so "%5x" comes out whole.
    Put(o, u'%');
    for (const char16_t* c = start; c < *f; ++c)
        Put(o, *c);
}
} // namespace

int Utf16FormatV(char16_t* dst, size_t size, const char16_t* format, va_list args)
{
    if (!dst || size == 0)
        return -1;
    Out o = {dst, size, 0, 0};
    va_list copy;
    // PutField advances this copy through a pointer, so each field takes the next argument.
    va_copy(copy, args);
    for (const char16_t* f = format ? format : u""; *f;)
    {
        if (*f != u'%')
        {
            Put(&o, *f++);
            continue;
        }
        ++f;
        PutField(&o, &f, &copy);
    }
    va_end(copy);
    dst[o.n] = 0;
    return o.cut ? -1 : 0;
}

int Utf16Format(char16_t* dst, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = Utf16FormatV(dst, size, format, args);
    va_end(args);
    return result;
}

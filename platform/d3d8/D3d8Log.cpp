/*
 * Formats a message into a 1024-byte buffer, cutting longer text, for OutputDebugString.
 */
#include "D3d8Log.h"

#include "Win32.h"

#include <cstdarg>
#include <cstdio>

void D3d8Log(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    OutputDebugString(line);
}

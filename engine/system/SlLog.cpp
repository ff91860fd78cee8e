/*
 * Messages are formatted once into a stack buffer and then handed to each output whose bit is set.
 * The level mask, the output bits and the file name are plain globals that take effect with the
 * next message and need no start call. SlDebugPrint shares only the formatting and skips these
 * settings.
 */
#include "SlLog.h"

#include "Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// All bits are set, so every nonzero level passes until a mask is chosen.
int gMask = -1;
int gOutputs = SL_LOG_TO_FILE;
char gFile[SL_LOG_FILE_SIZE] = "Debug.txt";

// The length written into text, at most size - 1.
int FormatText(char* text, int size, const char* format, va_list args)
{
    int n = vsnprintf(text, size, format, args);
    if (n < 0)
    {
        text[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the full text would have had: a text of 3000 characters in a
    // 2048-byte buffer reports 3000, while 2047 were stored.
    return n < size ? n : size - 1;
}

void WriteConsole(const char* text, int length)
{
    AllocConsole();
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

// Opened and closed per message, so that the file is complete after a crash.
void WriteFile(const char* text, int length)
{
    if (!gFile[0])
        return;
    FILE* f = fopen(gFile, "a");
    if (!f)
        return;
    fwrite(text, 1, length, f);
    fclose(f);
}
} // namespace

int SlLog(int level, const char* format, ...)
{
    if (!gOutputs)
        return 0;
    if (!(level & gMask))
        return 0;
    char text[SL_LOG_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    int length = FormatText(text, sizeof(text), format, args);
    va_end(args);
    if (gOutputs & SL_LOG_TO_CONSOLE)
        WriteConsole(text, length);
    if (gOutputs & SL_LOG_TO_FILE)
        WriteFile(text, length);
    if (gOutputs & SL_LOG_TO_DEBUGGER)
        OutputDebugString(text);
    return 0;
}

void SlDebugPrint(const char* format, ...)
{
    char text[SL_LOG_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    FormatText(text, sizeof(text), format, args);
    va_end(args);
    OutputDebugString(text);
}

void SlLogSetMask(int mask)
{
    gMask = mask;
}

void SlLogSetOutputs(int outputs)
{
    gOutputs = outputs;
}

void SlLogSetFile(const char* path)
{
    if (!path)
        path = "";
    size_t length = strlen(path);
    // The new name is stored before the warning is logged, so the warning itself goes to the file
    // under the cut name.
    snprintf(gFile, sizeof(gFile), "%s", path);
    if (length >= sizeof(gFile))
        SlLog(SL_LOG_GENERAL, "SlLogSetFile: file name too long (%zu characters), cut to \"%s\"\n", length,
              gFile);
}

int SlLogDeleteFile()
{
    if (!gFile[0])
        return -1;
    return remove(gFile) == 0 ? 0 : -1;
}

int SlLogGetMask()
{
    return gMask;
}

int SlLogGetOutputs()
{
    return gOutputs;
}

const char* SlLogGetFile()
{
    return gFile;
}

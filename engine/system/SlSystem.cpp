/*
 * Keeps the process-wide state that SlInit collects and wraps a few system calls around it. SlInit
 * fills the globals and the getters hand them out; the program folder is also read on first use,
 * so SlExePath works before SlInit. File errors and progress steps pass through replaceable
 * function pointers, which start out null.
 */
#include "SlSystem.h"

#include "SlLog.h"
#include "SlTime.h"

#include <cstdio>
#include <cstring>

namespace
{
HWND gWindow;
HINSTANCE gInstance;
char gCommandLine[SL_COMMAND_LINE_SIZE];
int gArgc;
char** gArgv;
char gProgramFolder[SL_PATH_SIZE];
int gProgramFolderRead;
int gFileErrorEnabled;
int gFileErrorActive;
SlFileErrorFn gFileErrorHandler;
SlProgressFn gProgressHandler;

void CopyText(char* out, size_t size, const char* text)
{
    // A null text becomes "", and a text that is too long is cut but still terminated.
    snprintf(out, size, "%s", text ? text : "");
}

int ReadProgramFolder(char* out)
{
    // Emptied first, so that each failure below leaves "" as the folder.
    out[0] = 0;
    char path[4096];
    DWORD length = GetModuleFileName(nullptr, path, sizeof(path));
    // A length that fills the buffer may mean a cut path, which would name the wrong folder, so it
    // counts as a failure.
    if (length == 0 || length >= sizeof(path) - 1)
    {
        SlLog(SL_LOG_GENERAL, "SlInit: cannot read the program's file name\n");
        return -1;
    }
    char* slash = strrchr(path, '/');
    if (!slash)
    {
        SlLog(SL_LOG_GENERAL, "SlInit: program file name without a folder: %s\n", path);
        return -1;
    }
    // Counts the slash itself: "/opt/game/run" gives 10 characters, "/opt/game/".
    size_t folderLength = slash + 1 - path;
    if (folderLength >= SL_PATH_SIZE)
    {
        SlLog(SL_LOG_GENERAL, "SlInit: program folder too long (%zu characters)\n", folderLength);
        return -1;
    }
    memcpy(out, path, folderLength);
    out[folderLength] = 0;
    return 0;
}
} // namespace

int SlInit(HWND window, HINSTANCE instance)
{
    SlTimeInit();
    gWindow = window;
    gInstance = instance;
    CopyText(gCommandLine, sizeof(gCommandLine), GetCommandLine());
    // The argument vector is kept as a pointer, not copied.
    gArgc = Win32Argc();
    gArgv = Win32Argv();
    gProgramFolderRead = 1;
    return ReadProgramFolder(gProgramFolder);
}

HWND SlGetWindow()
{
    return gWindow;
}

HINSTANCE SlGetInstance()
{
    return gInstance;
}

const char* SlCommandLine()
{
    return gCommandLine;
}

int SlArgc()
{
    return gArgc;
}

char** SlArgv()
{
    return gArgv;
}

const char* SlProgramFolder()
{
    // Paths may be built before SlInit (tests, tools); the folder does not depend on anything SlInit keeps.
    if (!gProgramFolderRead)
    {
        // Set before the read, so a failed read is not repeated on every call and the folder stays
        // "".
        gProgramFolderRead = 1;
        ReadProgramFolder(gProgramFolder);
    }
    return gProgramFolder;
}

void SlGetDesktopSize(int* width, int* height)
{
    // Stays all zero when the call fails, so the caller then gets a size of 0 x 0.
    RECT rect = {0, 0, 0, 0};
    if (!GetWindowRect(GetDesktopWindow(), &rect))
        SlLog(SL_LOG_GENERAL, "SlGetDesktopSize: no desktop\n");
    if (width)
        *width = rect.right;
    if (height)
        *height = rect.bottom;
}

int SlMessageBox(const char* text, const char* caption)
{
    return MessageBox(nullptr, text, caption, MB_OK);
}

char* SlExePath(char* out, const char* name)
{
    if (!out)
        return nullptr;
    if (!name)
        name = "";
    const char* folder = SlProgramFolder();
    size_t folderLength = strlen(folder), nameLength = strlen(name);
    // At most 259 characters fit, because the terminator takes the last of the 260 bytes.
    if (folderLength + nameLength >= SL_PATH_SIZE)
    {
        SlLog(SL_LOG_GENERAL, "SlExePath: path too long for %s\n", name);
        out[0] = 0;
        return nullptr;
    }
    memcpy(out, folder, folderLength);
    // The extra byte carries the terminator of name along.
    memcpy(out + folderLength, name, nameLength + 1);
    return out;
}

const char* SlBuildKind()
{
    return "RELEASE";
}

int SlRunProgram(const char* commandLine, int wait)
{
    char line[SL_COMMAND_LINE_SIZE];
    if (!commandLine || strlen(commandLine) >= sizeof(line))
    {
        SlLog(SL_LOG_GENERAL, "SlRunProgram: command line missing or too long\n");
        return -1;
    }
    // CreateProcess takes a writable command line, so it gets a local copy instead of the caller's
    // constant text.
    CopyText(line, sizeof(line), commandLine);
    STARTUPINFO startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof(process));
    if (!CreateProcess(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                       &startup, &process))
    {
        SlLog(SL_LOG_GENERAL, "SlRunProgram: cannot start %s\n", commandLine);
        return -1;
    }
    if (wait)
    {
        DWORD exitCode = 0;
        // Blocks the calling thread without a time limit until the program ends.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    // Closing the handles does not end the program; without it each call would leak them.
    CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return 0;
}

void SlBeep(int frequencyHz, int durationMs)
{
    Beep((DWORD)frequencyHz, (DWORD)durationMs);
}

void SlFileErrorSetEnabled(int on)
{
    gFileErrorEnabled = on;
}

void SlFileErrorSetActive(int on)
{
    gFileErrorActive = on;
}

void SlFileErrorSetHandler(SlFileErrorFn fn)
{
    gFileErrorHandler = fn;
}

void SlFileError(int a, int b)
{
    if (!gFileErrorEnabled || !gFileErrorActive || !gFileErrorHandler)
        return;
    gFileErrorHandler(a, b);
}

void SlProgressSetHandler(SlProgressFn fn)
{
    // Null is replaced here, so after the first call the handler is never null and SlProgress
    // returns what the handler returns.
    gProgressHandler = fn ? fn : SlProgressLog;
}

int SlProgress(int step, const char* text)
{
    if (!gProgressHandler)
        return -1;
    return gProgressHandler(step, text);
}

int SlProgressLog(int step, const char* text)
{
    SlLog(SL_LOG_VERBOSE, "Progress: %i %s", step, text ? text : "");
    return 0;
}

// Time, process, modules, memory and message boxes.
#include "Win32.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
int gArgc;
char** gArgv;
std::string gCommandLine;
// Written on failure and not cleared by success, so it is worth reading only after a call has
// reported failure.
DWORD gLastError;

struct Module
{
    std::string name;
    std::vector<Win32Export> exports;
};

// Exit codes by process id, filled by WaitForSingleObject and dropped by CloseHandle. They are
// kept because waitpid hands out a child's status only once.
std::map<pid_t, DWORD>& ExitCodes()
{
    static std::map<pid_t, DWORD> codes;
    return codes;
}

// The children started here and not yet waited for. A process handle closed while its child runs hands the
// child to a reaper of its own, as Windows lets a closed process run on and leaves nothing behind.
std::set<pid_t>& Running()
{
    static std::set<pid_t> running;
    return running;
}

// Collects a child whose handle was closed before anyone waited for it, so that it does not stay
// behind as a zombie.
void ReapLater(pid_t pid)
{
    int status;
    // With WNOHANG, 0 means the child still runs. Its pid means it was collected just now, and -1
    // that there is nothing to collect; neither needs a thread.
    if (waitpid(pid, &status, WNOHANG) != 0)
        return;
    // The thread outlives this call, so it takes the pid by value, and it touches none of the
    // shared maps.
    std::thread(
        [pid]
        {
            int st;
            while (waitpid(pid, &st, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
}

// Built on first use, so a registration made from another file's static initializer finds it
// ready. LoadLibrary hands out addresses of these elements as handles, so register every module
// before loading the first.
std::vector<Module>& Modules()
{
    static std::vector<Module> modules;
    return modules;
}

int EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// Looks for the name in the comma-separated list, ignoring case. Blanks around a comma count as
// part of the name: "a.dll, b.dll" does not match "b.dll".
int ModuleMarkedMissing(const char* name)
{
    const char* list = getenv("TURFBLITZ_MISSING_MODULES");
    if (!list)
        return 0;
    std::string all = list;
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        if (EqualNoCase(all.substr(start, end - start).c_str(), name))
            return 1;
        start = end + 1;
    }
    return 0;
}

// Quotes only switch blank-splitting off and on and are dropped themselves, so they may open in
// the middle of a word: a "b c"d gives "a" and "b cd". There is no escape for a quote character.
std::vector<std::string> SplitCommandLine(const char* line)
{
    std::vector<std::string> args;
    std::string current;
    int inQuotes = 0, inArg = 0;
    for (const char* c = line; *c; ++c)
    {
        if (*c == '"')
        {
            inQuotes = !inQuotes;
            // Marks an argument as begun even if nothing follows, so that "" yields an empty
            // argument instead of vanishing.
            inArg = 1;
        }
        else if ((*c == ' ' || *c == '\t') && !inQuotes)
        {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = 0;
        }
        else
        {
            current += *c;
            inArg = 1;
        }
    }
    // The last argument has no blank after it to push it.
    if (inArg)
        args.push_back(current);
    return args;
}

int MessageBoxToStderr()
{
    const char* mode = getenv("TURFBLITZ_MESSAGEBOX");
    return (mode && strcmp(mode, "stderr") == 0) || !Win32HasDisplay();
}
} // namespace

int Win32Main(int argc, char** argv, Win32WinMainFn winMain)
{
    gArgc = argc;
    gArgv = argv;
    gCommandLine.clear();
    for (int i = 0; i < argc; ++i)
    {
        if (i)
            gCommandLine += ' ';
        // Quotes keep an argument with a space in one piece when the line is split again: the
        // arguments game and my file become game "my file".
        int quote = strchr(argv[i], ' ') != nullptr;
        if (quote)
            gCommandLine += '"';
        gCommandLine += argv[i];
        if (quote)
            gCommandLine += '"';
    }
    return winMain(GetModuleHandle(nullptr), nullptr, GetCommandLine(), SW_SHOW);
}

int Win32Argc()
{
    return gArgc;
}

char** Win32Argv()
{
    return gArgv;
}

// Points into the stored string, so the pointer holds until Win32Main builds the line again.
LPSTR GetCommandLine()
{
    return gCommandLine.data();
}

DWORD GetLastError()
{
    return gLastError;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

// Counts nanoseconds, matching the fixed frequency of 1000000000. The monotonic clock does not
// jump when the system time is set.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    count->QuadPart = (LONGLONG)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

DWORD GetTickCount()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; compare ticks
    // by unsigned subtraction.
    return (DWORD)(now.QuadPart / 1000000);
}

void Sleep(DWORD ms)
{
    timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

void GetLocalTime(SYSTEMTIME* out)
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    out->wYear = (WORD)(local.tm_year + 1900);
    out->wMonth = (WORD)(local.tm_mon + 1);
    out->wDayOfWeek = (WORD)local.tm_wday;
    out->wDay = (WORD)local.tm_mday;
    out->wHour = (WORD)local.tm_hour;
    out->wMinute = (WORD)local.tm_min;
    out->wSecond = (WORD)local.tm_sec;
    out->wMilliseconds = (WORD)(ts.tv_nsec / 1000000);
}

DWORD GetModuleFileName(HMODULE, LPSTR out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    char path[4096];
    // readlink does not terminate its result, so one byte is held back for the zero.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0)
        n = 0;
    path[n] = 0;
    // Cuts the path to fit with its terminator: a size of 10 yields at most 9 characters. The
    // length returned is what was copied, not the full length.
    size_t len = (size_t)n < size - 1 ? (size_t)n : size - 1;
    memcpy(out, path, len);
    out[len] = 0;
    return (DWORD)len;
}

HMODULE GetModuleHandle(LPCSTR)
{
    // The program itself: a handle that is never a loaded module.
    static int self;
    return (HMODULE)&self;
}

void Win32RegisterModule(const char* name, const Win32Export* exports, int count)
{
    // Registering a name again replaces its exports in place, so handles already given out stay
    // valid.
    for (Module& m : Modules())
        if (EqualNoCase(m.name.c_str(), name))
        {
            m.exports.assign(exports, exports + count);
            return;
        }
    Modules().push_back({name, std::vector<Win32Export>(exports, exports + count)});
}

HMODULE LoadLibrary(LPCSTR name)
{
    if (!name || ModuleMarkedMissing(name))
    {
        gLastError = 126; // the module could not be found
        return nullptr;
    }
    for (Module& m : Modules())
        if (EqualNoCase(m.name.c_str(), name))
            return (HMODULE)&m;
    gLastError = 126;
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name)
        return nullptr;
    for (Module& m : Modules())
    {
        // The handle is only compared, not followed, so the program's own handle from
        // GetModuleHandle finds no exports and ends in error 127.
        if ((HMODULE)&m != module)
            continue;
        for (const Win32Export& e : m.exports)
            if (strcmp(e.name, name) == 0)
                return e.proc;
    }
    gLastError = 127; // the procedure could not be found
    return nullptr;
}

// Modules stay registered for the whole run, so there is nothing to unload and a handle still
// works afterwards.
BOOL FreeLibrary(HMODULE module)
{
    return module != nullptr;
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    struct sysinfo info;
    memset(status, 0, sizeof(*status));
    status->dwLength = sizeof(*status);
    if (sysinfo(&info) != 0)
        return;
    // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as single bytes.
    SIZE_T unit = info.mem_unit ? info.mem_unit : 1;
    status->dwTotalPhys = info.totalram * unit;
    status->dwAvailPhys = (info.freeram + info.bufferram) * unit;
    status->dwTotalPageFile = (info.totalram + info.totalswap) * unit;
    status->dwAvailPageFile = (info.freeram + info.freeswap) * unit;
    status->dwTotalVirtual = status->dwTotalPageFile;
    status->dwAvailVirtual = status->dwAvailPageFile;
    // With 8 GB in all and 2 GB available this is 100 - 2 * 100 / 8 = 75 percent in use. The test
    // avoids dividing by zero.
    if (status->dwTotalPhys)
        status->dwMemoryLoad = (DWORD)(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
}

BOOL Beep(DWORD, DWORD)
{
    // The terminal bell; the game never waits on it.
    fputc('\a', stderr);
    fflush(stderr);
    return TRUE;
}

void OutputDebugString(LPCSTR text)
{
    if (text)
        fputs(text, stderr);
}

BOOL AllocConsole()
{
    return TRUE;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const char* body = text ? text : "";
    const char* title = caption ? caption : "Error";
    if (MessageBoxToStderr())
    {
        fprintf(stderr, "%s: %s\n", title, body);
        // Nobody can answer here, so the agreeing button is reported and an unattended run goes
        // on.
        return (type & MB_YESNO) ? IDYES : IDOK;
    }
    // The low four bits choose the buttons; the icon and foreground flags lie above them.
    if ((type & 0xF) == MB_OK)
    {
        Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        SDL_Window* parent = (SDL_Window*)Win32NativeWindow(owner);
        if (SDL_ShowSimpleMessageBox(flags, title, body, parent) != 0)
            fprintf(stderr, "%s: %s\n", title, body);
        return IDOK;
    }
    // The buttons carry the Win32 results as their ids, so SDL's answer needs no translation.
    int yes = (type & MB_YESNO) ? IDYES : IDOK, no = (type & MB_YESNO) ? IDNO : IDCANCEL;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, yes, (type & MB_YESNO) ? "Yes" : "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, no, (type & MB_YESNO) ? "No" : "Cancel"},
    };
    SDL_MessageBoxData data = {
        SDL_MESSAGEBOX_INFORMATION, (SDL_Window*)Win32NativeWindow(owner), title, body, 2, buttons, nullptr};
    int pressed = yes;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        fprintf(stderr, "%s: %s\n", title, body);
    // SDL reports -1 when the box is closed without a button, which counts as No or Cancel. If the
    // box could not be shown, pressed still holds the agreeing answer.
    return pressed < 0 ? no : pressed;
}

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, void*, void*, BOOL, DWORD, void*,
                   LPCSTR currentDirectory, STARTUPINFO*, PROCESS_INFORMATION* info)
{
    std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : "");
    if (application)
        args.insert(args.begin(), application);
    if (args.empty() || currentDirectory)
    {
        gLastError = 87; // invalid parameter: another working folder is not offered
        return FALSE;
    }
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        gLastError = 2;
        return FALSE;
    }
    Running().insert(pid);
    if (info)
    {
        // The process handle is the pid itself, which the wait, exit code and close functions cast
        // back.
        info->hProcess = (HANDLE)(intptr_t)pid;
        info->hThread = nullptr;
        info->dwProcessId = (DWORD)pid;
        info->dwThreadId = 0;
    }
    return TRUE;
}

// Blocks until the child ends, whatever timeout is passed. A second wait on the same child fails,
// since its status has already been collected.
DWORD WaitForSingleObject(HANDLE handle, DWORD)
{
    pid_t pid = (pid_t)(intptr_t)handle;
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return WAIT_FAILED;
    Running().erase(pid);
    // A child ended by a signal has no exit status and is recorded as 1.
    ExitCodes()[pid] = WIFEXITED(status) ? (DWORD)WEXITSTATUS(status) : 1u;
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    auto found = ExitCodes().find((pid_t)(intptr_t)process);
    // The code is known only after WaitForSingleObject; until then the answer is STILL_ACTIVE,
    // even if the child has already ended.
    if (exitCode)
        *exitCode = found != ExitCodes().end() ? found->second : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    pid_t pid = (pid_t)(intptr_t)handle;
    // The system may reuse a pid, so the old code must not outlive the handle.
    ExitCodes().erase(pid);
    // Only a child not yet waited for is still in the set; a null thread handle is not, so closing
    // it does nothing.
    if (Running().erase(pid))
        ReapLater(pid);
    return TRUE;
}

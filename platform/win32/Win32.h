// The part of the Win32 interface the engine and the game call, on SDL2 and POSIX.
// Windows are SDL windows; the message loop turns SDL events into window messages.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint16_t ATOM;
typedef size_t SIZE_T;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef struct Win32Window* HWND;
typedef struct Win32Module* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct Win32Icon* HICON;
typedef struct Win32Cursor* HCURSOR;
typedef struct Win32Brush* HBRUSH;
typedef struct Win32Menu* HMENU;
typedef void* HANDLE;
typedef void (*FARPROC)();

#define WINAPI
#define CALLBACK
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

#define LOWORD(l) ((WORD)((uintptr_t)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) ((LPARAM)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IDC_ARROW MAKEINTRESOURCE(32512)

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// The result codes and identifiers shared by the COM-style interfaces of the stand-ins.
typedef LONG HRESULT;
typedef uint32_t ULONG;

#define S_OK ((HRESULT)0)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef const GUID& REFGUID;
typedef const GUID& REFIID;

inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

struct POINT
{
    LONG x, y;
};

struct RECT
{
    LONG left, top, right, bottom;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEX
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct FLASHWINFO
{
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};

struct SYSTEMTIME
{
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

struct MEMORYSTATUS
{
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};

struct STARTUPINFO
{
    DWORD cb;
};

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// Window messages.
enum : UINT
{
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_POWERBROADCAST = 0x0218,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_USER = 0x0400,
};

enum : WPARAM
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SIZE_MAXSHOW = 3,
    SIZE_MAXHIDE = 4,
};

enum : WPARAM
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
};

enum : WPARAM
{
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_MONITORPOWER = 0xF170,
};

enum : WPARAM
{
    PBT_APMQUERYSUSPEND = 0x0000,
    PBT_APMRESUMESUSPEND = 0x0007,
};

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_RESTORE 9

#define WS_OVERLAPPED 0x00000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define WS_POPUP 0x80000000u

#define CS_DBLCLKS 0x0008u

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u

#define FLASHW_STOP 0u
#define FLASHW_CAPTION 1u
#define FLASHW_TRAY 2u
#define FLASHW_ALL 3u

#define MB_OK 0x0000u
#define MB_OKCANCEL 0x0001u
#define MB_YESNO 0x0004u
#define MB_ICONERROR 0x0010u
#define MB_ICONWARNING 0x0030u
#define MB_SETFOREGROUND 0x00010000u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_MBUTTON 0x0010u

// Windows and classes.
ATOM RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
HWND GetDesktopWindow();
BOOL SetWindowText(HWND hwnd, LPCSTR text);

// Another process's window of the same class and title is found through a per-user lock;
// flashing it or bringing it to the top asks that process to do so.
HWND FindWindow(LPCSTR className, LPCSTR title);
BOOL FlashWindowEx(const FLASHWINFO* info);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
// The keyboard focus to the window. The window that had it: NULL when none of ours had it, and for a window
// that is not ours (which changes nothing).
HWND SetFocus(HWND hwnd);

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);
BOOL SetCursorPos(int x, int y);

// Messages.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Time.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
void Sleep(DWORD ms);
void GetLocalTime(SYSTEMTIME* time);

// Process, modules and memory.
DWORD GetModuleFileName(HMODULE module, LPSTR out, DWORD size);
HMODULE GetModuleHandle(LPCSTR name);
LPSTR GetCommandLine();
HMODULE LoadLibrary(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
void GlobalMemoryStatus(MEMORYSTATUS* status);
BOOL Beep(DWORD frequency, DWORD durationMs);
void OutputDebugString(LPCSTR text);
BOOL AllocConsole();
DWORD GetLastError();

// The command line is split into arguments by blanks and double quotes and run directly, never through a
// shell.
BOOL CreateProcess(LPCSTR application, LPSTR commandLine, void* processAttributes, void* threadAttributes,
                   BOOL inheritHandles, DWORD creationFlags, void* environment, LPCSTR currentDirectory,
                   STARTUPINFO* startupInfo, PROCESS_INFORMATION* processInfo);
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
BOOL CloseHandle(HANDLE handle);

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define WAIT_OBJECT_0 0u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

// What the stand-in adds for the Linux build.

// The program's entry: keeps the arguments and the command line, then calls winMain.
typedef int (*Win32WinMainFn)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
int Win32Main(int argc, char** argv, Win32WinMainFn winMain);
int Win32Argc();
char** Win32Argv();

// The SDL window behind a window handle (an SDL_Window*), for the other stand-ins; NULL for none.
void* Win32NativeWindow(HWND hwnd);
HWND Win32WindowFromNative(void* sdlWindow);

// The picture of an icon resource: ARGB pixels, rows from the top, kept by the caller.
// A window whose class names the icon shows it.
void Win32SetIconImage(int resourceId, const uint32_t* argb, int width, int height);

// Requests to flash and to raise that other processes sent to a window of ours (for tests).
void Win32RemoteRequests(HWND hwnd, int* flashes, int* raises);

// Sees every SDL event (an SDL_Event*) before the window messages are made from it, for a user
// interface drawn inside a window; NULL removes it.
typedef void (*Win32EventHook)(const void* sdlEvent);
void Win32SetEventHook(Win32EventHook hook);

// 1 when windows can be opened (a display is reachable).
int Win32HasDisplay();

// Modules loadable by name at run time. A stand-in registers its entry points under the name the engine
// loads ("d3d8.dll"). The environment variable TURFBLITZ_MISSING_MODULES (names separated by commas)
// makes modules missing so that the engine's "library missing" paths can be tried.
struct Win32Export
{
    const char* name;
    FARPROC proc;
};
void Win32RegisterModule(const char* name, const Win32Export* exports, int count);

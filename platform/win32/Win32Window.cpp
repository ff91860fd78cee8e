// Windows, window classes and the message queue over SDL.
#include "Win32.h"
#include "Win32Instance.h"
#include "Win32Keys.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

// Turns SDL events into Win32 messages in one queue and hands them to the procedure of the window
// they belong to. PeekMessage drains SDL into the queue and also carries out requests from other
// processes; GetMessage repeats that until a message fits, and DispatchMessage calls the window's
// procedure. A class must be registered before CreateWindowEx, which copies the procedure out of
// it. Handles are looked up in the list of live windows before use, so a destroyed one makes the
// call fail. FindWindow may return a handle to another process's window, which can only be flashed
// or raised.
struct Win32Window
{
    SDL_Window* sdl = nullptr;
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    int remoteFd = -1; // a window of another process, reached through its instance lock
    // Set to 1 or 0 by OnFocus, which combines the values of all windows to tell whether the
    // application is active.
    int focused = 0;
    // Acquired in CreateWindowEx, polled by Pump and released in DestroyWindow. The desktop and
    // remote entries never acquire theirs.
    Win32InstanceLock lock;
    // Counts only requests that came from another process; local calls to FlashWindowEx leave it
    // alone.
    int flashRequests = 0;
    int raiseRequests = 0;
};

namespace
{
// The stand-in's frame: a 4-pixel border and a 26-pixel caption.
constexpr LONG kBorder = 4;
constexpr LONG kCaption = 26;

// The name is kept as its own string because the copied WNDCLASSEX still points at the caller's
// text, which need not outlive registration. Lookups use this string.
struct WindowClass
{
    std::string name;
    WNDCLASSEX wc;
};

std::vector<WindowClass> gClasses;
// Owns the windows created here: CreateWindowEx adds an entry and DestroyWindow removes and
// deletes it. Membership is what makes a handle valid.
std::vector<Win32Window*> gWindows;
// Windows of other processes found by FindWindow; closed when the process ends.
struct RemoteWindows
{
    std::vector<Win32Window*> list;
    ~RemoteWindows()
    {
        for (Win32Window* w : list)
        {
            if (w->remoteFd >= 0)
                close(w->remoteFd);
            delete w;
        }
    }
} gRemoteWindows;
// Oldest message first. Entries with a null window, such as WM_QUIT, belong to no window and
// survive DestroyWindow.
std::deque<MSG> gQueue;
// The pixels are borrowed, not copied, so the caller's array must stay in place for as long as
// windows may still be created with this icon.
struct IconImage
{
    int id;
    const uint32_t* argb;
    int width, height;
};
std::vector<IconImage> gIcons;
int gVideoState; // 0 untried, 1 ready, -1 failed
Win32EventHook gEventHook;
int gCursorCount;
// The state last announced with WM_ACTIVATEAPP, kept so that the message goes out only when it
// changes.
int gAppActive;
// Only its address matters, as the handle of the desktop. It is not in gWindows, so LiveWindow
// rejects it and GetWindowRect tests for it by itself.
Win32Window gDesktop;

// Starts SDL video on first use and remembers the outcome, failure included, so later calls
// neither retry nor print again. Returns 0 when video is ready and -1 otherwise.
int EnsureVideo()
{
    if (gVideoState == 0)
    {
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        gVideoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
        // Without a display SDL falls back to drivers that show nothing; only a deliberate choice of
        // one (SDL_VIDEODRIVER) counts as a display.
        const char* driver = gVideoState > 0 ? SDL_GetCurrentVideoDriver() : nullptr;
        if (driver && !getenv("SDL_VIDEODRIVER") &&
            (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy")))
        {
            // The error text is set after the shutdown so that nothing SDL does while closing can
            // replace it before it is printed below.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("no display reachable");
            gVideoState = -1;
        }
        if (gVideoState < 0)
            fprintf(stderr, "No display: %s\n", SDL_GetError());
    }
    return gVideoState > 0 ? 0 : -1;
}

// Class names match without regard to case. The result points into gClasses and is good only until
// a class is registered or removed.
WindowClass* FindClass(LPCSTR name)
{
    for (WindowClass& c : gClasses)
        if (name && strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

// Compares addresses without reading through the handle, so null, destroyed, desktop and remote
// handles all simply give null.
Win32Window* LiveWindow(HWND hwnd)
{
    for (Win32Window* w : gWindows)
        if (w == hwnd)
            return w;
    return nullptr;
}

// One bit of either style is enough to count as framed.
int HasFrame(DWORD style)
{
    return (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
}

// Appends without checking the handle; PostMessage does that for outside callers.
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m = {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    gQueue.push_back(m);
}

// Sends one WM_CHAR for each UTF-16 unit, since a message carries a single unit and a character
// beyond 0xFFFF needs two.
void PostUtf16(HWND hwnd, const char* utf8)
{
    const unsigned char* s = (const unsigned char*)utf8;
    while (*s)
    {
        uint32_t cp = *s++;
        // The lead byte gives the number of continuation bytes, and the mask keeps its payload
        // bits. For C3 A9, extra is 1 and cp starts as 3; adding the low six bits of A9 gives
        // 0xE9.
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        // Stops at the first byte that is not a continuation, which includes the terminator, so a
        // sequence cut short cannot run past the end of the string.
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            cp = (cp << 6) | (*s++ & 0x3F);
        if (cp >= 0x10000)
        {
            // Splits the value into a surrogate pair, high half first. For 0x1F600 the remainder
            // is 0xF600, which gives 0xD83D and then 0xDE00.
            cp -= 0x10000;
            Post(hwnd, WM_CHAR, 0xD800 + (cp >> 10), 1);
            Post(hwnd, WM_CHAR, 0xDC00 + (cp & 0x3FF), 1);
        }
        else
            Post(hwnd, WM_CHAR, cp, 1);
    }
}

// Called from Pump for one of this process's own windows, so the calls below take their local
// branch and reach SDL instead of being sent on to another process.
void OnRemoteRequest(void* user, Win32InstanceRequest request, int count)
{
    Win32Window* w = (Win32Window*)user;
    if (request == WIN32_REQUEST_FLASH)
    {
        ++w->flashRequests;
        FLASHWINFO info = {sizeof(info), w, FLASHW_ALL, (UINT)count, 0};
        FlashWindowEx(&info);
    }
    else if (request == WIN32_REQUEST_RAISE)
    {
        ++w->raiseRequests;
        BringWindowToTop(w);
    }
}

// The window's own flag must change before the loop, because WM_ACTIVATEAPP depends on whether any
// window still has the focus. WM_ACTIVATE is queued first.
void OnFocus(Win32Window* w, int gained)
{
    w->focused = gained;
    Post(w, WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
    int anyFocused = 0;
    for (Win32Window* other : gWindows)
        anyFocused |= other->focused;
    if (anyFocused != gAppActive)
    {
        gAppActive = anyFocused;
        Post(w, WM_ACTIVATEAPP, (WPARAM)anyFocused, 0);
    }
}

void OnWindowEvent(const SDL_WindowEvent& e)
{
    // An event may still arrive for a window already destroyed; the lookup then gives null and the
    // event is dropped.
    Win32Window* w = (Win32Window*)Win32WindowFromNative(SDL_GetWindowFromID(e.windowID));
    if (!w)
        return;
    int width, height;
    switch (e.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        Post(w, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        OnFocus(w, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        OnFocus(w, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(w, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // The size is asked of SDL because the restored and maximized events do not carry one. All
        // three cases then report the client size in the same way.
        SDL_GetWindowSize(w->sdl, &width, &height);
        Post(w, WM_SIZE, (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED,
             MAKELPARAM(width, height));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(w, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        Post(w, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
        break;
    }
}

// Gives the buttons held when the event is translated, in the MK_ bits that mouse messages carry
// in wParam.
WPARAM MouseButtonState()
{
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    WPARAM state = 0;
    if (buttons & SDL_BUTTON_LMASK)
        state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        state |= MK_MBUTTON;
    return state;
}

void OnMouseButton(const SDL_MouseButtonEvent& e)
{
    HWND w = Win32WindowFromNative(SDL_GetWindowFromID(e.windowID));
    int down = e.type == SDL_MOUSEBUTTONDOWN;
    // Stays 0 for buttons other than left, right and middle, and such events post nothing.
    UINT message = 0;
    if (e.button == SDL_BUTTON_LEFT)
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (e.button == SDL_BUTTON_RIGHT)
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else if (e.button == SDL_BUTTON_MIDDLE)
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    if (w && message)
        Post(w, message, MouseButtonState(), MAKELPARAM(e.x, e.y));
}

void OnSdlEvent(const SDL_Event& e)
{
    HWND target = nullptr;
    switch (e.type)
    {
    case SDL_WINDOWEVENT:
        OnWindowEvent(e.window);
        break;
    case SDL_QUIT:
        // An interrupt or the session closing: ask every window to close.
        for (Win32Window* w : gWindows)
            Post(w, WM_CLOSE, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        target = Win32WindowFromNative(SDL_GetWindowFromID(e.key.windowID));
        if (target)
        {
            UINT vk = Win32VirtualKey(e.key.keysym.scancode);
            // Packs a repeat count of 1, the low eight bits of SDL's scancode from bit 16, and bit
            // 30 for auto-repeat. Scancode 4 gives 0x40001, or 0x40040001 while repeating.
            LPARAM info =
                1 | ((LPARAM)(e.key.keysym.scancode & 0xFF) << 16) | (e.key.repeat ? (1L << 30) : 0);
            if (vk)
                Post(target, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk, info);
        }
        break;
    case SDL_TEXTINPUT:
        target = Win32WindowFromNative(SDL_GetWindowFromID(e.text.windowID));
        if (target)
            PostUtf16(target, e.text.text);
        break;
    case SDL_MOUSEMOTION:
        target = Win32WindowFromNative(SDL_GetWindowFromID(e.motion.windowID));
        if (target)
            Post(target, WM_MOUSEMOVE, MouseButtonState(), MAKELPARAM(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnMouseButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        target = Win32WindowFromNative(SDL_GetWindowFromID(e.wheel.windowID));
        // One wheel step is 120 in the high word. A step of -1 becomes 0xFF88 there; the cast
        // through WORD keeps its sign from spreading into higher bits, and the low word holds the
        // buttons.
        if (target)
            Post(target, WM_MOUSEWHEEL, ((WPARAM)(WORD)(short)(e.wheel.y * 120) << 16) | MouseButtonState(),
                 0);
        break;
    }
}

// Brings the queue up to date without blocking. Remote requests are acted on at once, while SDL
// events become messages.
void Pump()
{
    for (Win32Window* w : gWindows)
        Win32InstancePoll(&w->lock, OnRemoteRequest, w);
    if (gVideoState <= 0)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        // The hook sees every event before translation, including those that produce no message.
        if (gEventHook)
            gEventHook(&e);
        OnSdlEvent(e);
    }
}

// A null window accepts messages of all windows, and a filter of 0 to 0 accepts all messages.
// Otherwise both ends of the range are included. A call that names a window does not receive
// messages posted with a null one.
int Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && m.hwnd != hwnd)
        return 0;
    if (filterMin == 0 && filterMax == 0)
        return 1;
    return m.message >= filterMin && m.message <= filterMax;
}

// Finds the image whose id equals the numeric value of the icon handle; with no match the window
// keeps its default icon.
void SetClassIcon(SDL_Window* sdl, HICON icon)
{
    for (const IconImage& image : gIcons)
    {
        if ((uintptr_t)icon != (uintptr_t)image.id)
            continue;
        // The surface refers to the registered pixels directly, as 0xAARRGGBB with four bytes per
        // pixel. SDL keeps its own copy for the window, so the surface can be freed straight
        // after.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceFrom((void*)image.argb, image.width, image.height, 32, image.width * 4,
                                     0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (surface)
        {
            SDL_SetWindowIcon(sdl, surface);
            SDL_FreeSurface(surface);
        }
        return;
    }
}

void ApplyCursor()
{
    if (gVideoState > 0)
        SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}
} // namespace

// Replaces an earlier image with the same id. Windows look their icon up once, on creation, so the
// image has to be set before that.
void Win32SetIconImage(int resourceId, const uint32_t* argb, int width, int height)
{
    std::erase_if(gIcons, [resourceId](const IconImage& i) { return i.id == resourceId; });
    gIcons.push_back({resourceId, argb, width, height});
}

void Win32SetEventHook(Win32EventHook hook)
{
    gEventHook = hook;
}

int Win32HasDisplay()
{
    return EnsureVideo() == 0;
}

void* Win32NativeWindow(HWND hwnd)
{
    Win32Window* w = LiveWindow(hwnd);
    return w ? w->sdl : nullptr;
}

// The null test matters because SDL_GetWindowFromID gives null for an unknown id, and that must
// not match a window.
HWND Win32WindowFromNative(void* sdlWindow)
{
    for (Win32Window* w : gWindows)
        if (sdlWindow && w->sdl == sdlWindow)
            return w;
    return nullptr;
}

void Win32RemoteRequests(HWND hwnd, int* flashes, int* raises)
{
    Win32Window* w = LiveWindow(hwnd);
    *flashes = w ? w->flashRequests : 0;
    *raises = w ? w->raiseRequests : 0;
}

// Returns 0 for missing data or a name already registered in any letter case; otherwise the new
// number of classes, which is not zero.
ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || FindClass(wc->lpszClassName))
        return 0;
    gClasses.push_back({wc->lpszClassName, *wc});
    return (ATOM)gClasses.size();
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    for (size_t i = 0; i < gClasses.size(); ++i)
        if (strcasecmp(gClasses[i].name.c_str(), className) == 0)
        {
            gClasses.erase(gClasses.begin() + (long)i);
            return TRUE;
        }
    return FALSE;
}

// Grows a client rectangle to the outer one. With a frame, {0, 0, 800, 600} becomes {-4, -30, 804,
// 604}; without one it is unchanged.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (!rect)
        return FALSE;
    if (HasFrame(style))
    {
        rect->left -= kBorder;
        rect->top -= kBorder + kCaption;
        rect->right += kBorder;
        rect->bottom += kBorder;
    }
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

HWND CreateWindowEx(DWORD, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND, HMENU, HINSTANCE, void*)
{
    WindowClass* cls = FindClass(className);
    if (!cls || EnsureVideo() != 0)
        return nullptr;
    // Adjusting an empty rectangle yields the frame's thickness on each side. A framed window
    // asked for at 808 by 634 thus gets a client area of 800 by 600.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // At least 1 in each direction, since a request smaller than the frame would otherwise give
    // SDL a zero or negative size.
    int clientW = SDL_max(1, width - (frame.right - frame.left));
    int clientH = SDL_max(1, height - (frame.bottom - frame.top));
    // Created hidden whatever the style says; ShowWindow makes it visible.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!HasFrame(style))
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, clientW, clientH, flags);
    if (!sdl)
    {
        fprintf(stderr, "CreateWindowEx: %s\n", SDL_GetError());
        return nullptr;
    }
    Win32Window* w = new Win32Window;
    w->sdl = sdl;
    w->className = cls->name;
    w->title = title ? title : "";
    w->proc = cls->wc.lpfnWndProc;
    w->style = style;
    SetClassIcon(sdl, cls->wc.hIcon);
    Win32InstanceAcquire(w->className.c_str(), w->title.c_str(), &w->lock);
    // The window must be in the list before WM_CREATE, or the procedure's own calls with this
    // handle would be refused.
    gWindows.push_back(w);
    w->proc(w, WM_CREATE, 0, 0);
    return w;
}

BOOL DestroyWindow(HWND hwnd)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    // The procedure runs while the handle is still valid, so it can use the window one last time.
    // Only then is it taken off the list.
    w->proc(w, WM_DESTROY, 0, 0);
    std::erase(gWindows, w);
    // Drops what is still queued for the window, so that no message is left holding its freed
    // address.
    std::erase_if(gQueue, [w](const MSG& m) { return m.hwnd == w; });
    Win32InstanceRelease(&w->lock);
    SDL_DestroyWindow(w->sdl);
    delete w;
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return LiveWindow(hwnd) != nullptr;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    // Read before the change, because the result tells whether the window was visible earlier, not
    // whether the call succeeded.
    int wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    if (cmd == SW_HIDE)
        SDL_HideWindow(w->sdl);
    else if (cmd == SW_SHOWMAXIMIZED)
        SDL_MaximizeWindow(w->sdl);
    else if (cmd == SW_RESTORE)
        SDL_RestoreWindow(w->sdl);
    else
    {
        SDL_ShowWindow(w->sdl);
        SDL_RaiseWindow(w->sdl);
    }
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    // The caller gives outer sizes and positions while SDL works with the client area, so both are
    // converted through the frame.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, w->style, FALSE, 0);
    if (!(flags & SWP_NOSIZE))
    {
        int clientW = SDL_max(1, cx - (frame.right - frame.left));
        int clientH = SDL_max(1, cy - (frame.bottom - frame.top));
        SDL_SetWindowSize(w->sdl, clientW, clientH);
        // Windows sends the new size at once; callers rely on seeing it before the next frame.
        SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientW, clientH));
    }
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(w->sdl, x - frame.left, y - frame.top);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    int width, height;
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!rect)
        return FALSE;
    // The desktop has no SDL window behind it; its rectangle is the mode of display 0, which may
    // start SDL video here.
    if (hwnd == &gDesktop)
    {
        SDL_DisplayMode mode;
        if (EnsureVideo() != 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return FALSE;
        *rect = {0, 0, mode.w, mode.h};
        return TRUE;
    }
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    int x, y, width, height;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = {x, y, x + width, y + height};
    // Widens the client rectangle to the outer one, the reverse of SetWindowPos. A framed 800 by
    // 600 client area at 104, 130 gives {100, 100, 908, 734}.
    AdjustWindowRectEx(rect, w->style, FALSE, 0);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w || !point)
        return FALSE;
    int x, y;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

HWND GetDesktopWindow()
{
    return &gDesktop;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    w->title = text ? text : "";
    SDL_SetWindowTitle(w->sdl, w->title.c_str());
    return TRUE;
}

// Looks among this process's windows first, where a null argument matches anything. Another
// process is tried only when both class and title are given, as the connection needs both.
HWND FindWindow(LPCSTR className, LPCSTR title)
{
    for (Win32Window* w : gWindows)
        if ((!className || strcasecmp(w->className.c_str(), className) == 0) && (!title || w->title == title))
            return w;
    if (!className || !title)
        return nullptr;
    int fd = Win32InstanceConnect(className, title);
    if (fd == -1)
        return nullptr;
    // The new entry holds only the names and the connection and has no SDL window. It goes into
    // the remote list, not gWindows, so the handle works with the calls that check RemoteWindow.
    Win32Window* remote = new Win32Window;
    remote->className = className;
    remote->title = title;
    remote->remoteFd = fd;
    gRemoteWindows.list.push_back(remote);
    return remote;
}

static Win32Window* RemoteWindow(HWND hwnd)
{
    for (Win32Window* w : gRemoteWindows.list)
        if (w == hwnd)
            return w;
    return nullptr;
}

BOOL FlashWindowEx(const FLASHWINFO* info)
{
    if (!info)
        return FALSE;
    // A remote window is flashed by its own process, so success here means only that the request
    // was sent.
    if (Win32Window* remote = RemoteWindow(info->hwnd))
        return Win32InstanceSend(remote->remoteFd, WIN32_REQUEST_FLASH, (int)info->uCount) == 0;
    Win32Window* w = LiveWindow(info->hwnd);
    if (!w)
        return FALSE;
    SDL_FlashWindow(w->sdl, info->dwFlags == FLASHW_STOP ? SDL_FLASH_CANCEL : SDL_FLASH_BRIEFLY);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd)
{
    if (Win32Window* remote = RemoteWindow(hwnd))
        return Win32InstanceSend(remote->remoteFd, WIN32_REQUEST_RAISE, 0) == 0;
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return FALSE;
    SDL_RaiseWindow(w->sdl);
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    return BringWindowToTop(hwnd);
}

HWND SetFocus(HWND hwnd)
{
    Win32Window* w = LiveWindow(hwnd);
    if (!w)
        return nullptr;
    // Must be read before the focus moves. It is null when none of this process's windows had the
    // focus.
    HWND previous = Win32WindowFromNative(SDL_GetKeyboardFocus());
    SDL_SetWindowInputFocus(w->sdl);
    return previous;
}

// The name itself becomes the handle. When it is a numeric resource id, SetClassIcon can compare
// it with the ids given to Win32SetIconImage.
HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    return (HICON)name;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name)
{
    return (HCURSOR)name;
}

// Works as a counter, not a switch: it starts at 0 and the cursor shows while it is 0 or more, so
// two hides need two shows.
int ShowCursor(BOOL show)
{
    gCursorCount += show ? 1 : -1;
    ApplyCursor();
    return gCursorCount;
}

BOOL ClipCursor(const RECT* rect)
{
    if (gVideoState <= 0)
        return FALSE;
    // A zero-size rectangle pins the cursor: the mouse then reports only relative motion.
    int pinned = rect && rect->right <= rect->left && rect->bottom <= rect->top;
    SDL_SetRelativeMouseMode(pinned ? SDL_TRUE : SDL_FALSE);
    for (Win32Window* w : gWindows)
    {
        // SDL wants the area relative to each window's client corner. A clip of {100, 100, 500,
        // 400} with the window at 60, 40 becomes x 40, y 60, 400 wide and 300 high. Null lifts the
        // limit.
        SDL_Rect area = {0, 0, 0, 0};
        if (rect && !pinned)
        {
            int x, y;
            SDL_GetWindowPosition(w->sdl, &x, &y);
            area = {rect->left - x, rect->top - y, rect->right - rect->left, rect->bottom - rect->top};
        }
        SDL_SetWindowMouseRect(w->sdl, rect && !pinned ? &area : nullptr);
    }
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (gVideoState <= 0)
        return FALSE;
    SDL_WarpMouseGlobal(x, y);
    return TRUE;
}

// Takes the oldest message that fits and leaves those it skips in place. Without PM_REMOVE the
// message stays queued and the next call finds it again.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    Pump();
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it)
    {
        if (!Matches(*it, hwnd, filterMin, filterMax))
            continue;
        *msg = *it;
        // Erasing invalidates the iterator, which is why the function returns without going on
        // with the loop.
        if (remove & PM_REMOVE)
            gQueue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// Blocks until a message fits, and returns FALSE for WM_QUIT so that a message loop ends.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE))
    {
        // Wake for window events and, now and then, for requests from another instance.
        if (gVideoState > 0)
            SDL_WaitEventTimeout(nullptr, 100);
        else
            Sleep(10);
    }
    return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Text arrives from SDL already translated; the control keys a text field needs are added here.
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    WPARAM c = Win32ControlChar((UINT)msg->wParam);
    if (!c)
        return FALSE;
    // Goes to the end of the queue, so the character arrives after messages that were already
    // waiting.
    Post(msg->hwnd, WM_CHAR, c, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // The window may have been destroyed after the message was taken from the queue; the message
    // is then dropped with result 0.
    Win32Window* w = msg ? LiveWindow(msg->hwnd) : nullptr;
    if (!w)
        return 0;
    return w->proc(w, msg->message, msg->wParam, msg->lParam);
}

// A null window is accepted and queues a message for no window; a handle that is not live is
// refused.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !LiveWindow(hwnd))
        return FALSE;
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

// Calls the procedure directly and returns its result, ahead of anything still queued.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32Window* w = LiveWindow(hwnd);
    return w ? w->proc(w, message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode)
{
    Post(nullptr, WM_QUIT, (WPARAM)exitCode, 0);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before comparing. Posting WM_CLOSE,
        // rather than destroying here, lets the window's own procedure see it and decide.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

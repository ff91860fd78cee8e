// A shown test window whose client area is width x height, of a window class registered under className.
#pragma once

#include "Win32.h"

namespace testwindow
{
inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// NULL when the window cannot be made.
inline HWND Open(const char* className, const char* title, int width, int height)
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = className;
    RegisterClassEx(&wc);
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd = CreateWindowEx(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    if (hwnd)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}
} // namespace testwindow

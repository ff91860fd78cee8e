// The window, device, texture table, shared buffers and round shapes the application makes before the game
// starts, for the tests that run the game on a real device.
#pragma once

#include "I3dShapes.h"
#include "KernelDevice.h"
#include "Win32.h"

namespace gamedevice
{
inline LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// What the application makes before the game starts: the window, the device, the texture table, the shared
// buffers and the round shapes.
inline HWND Open(int width = 320, int height = 240)
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "GameDevice";
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "GameDevice", "game device", WS_OVERLAPPEDWINDOW, 0, 0, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    if (hwnd)
        ShowWindow(hwnd, SW_SHOW);
    if (hwnd && kerneldevice::Open(hwnd, width, height) == 0)
        I3dRoundShapesCreate();
    return hwnd;
}

inline void Close(HWND hwnd)
{
    if (D3dScreen.device)
        I3dRoundShapesRelease();
    kerneldevice::Close(hwnd);
}

} // namespace gamedevice

// The window, device, texture table, shared buffers and round shapes the application makes before the game
// starts, for the tests that run the game on a real device.
#pragma once

#include "D3dBufferBinding.h"
#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "I3dShapes.h"
#include "I3dTexTable.h"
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
    if (!hwnd || D3dInit() != 0 || I3dTexCreateTable(I3D_TEX_TABLE_SIZE) != 0 ||
        D3dCreateDevice(0, hwnd, 1, width, height, D3DFMT_X8R8G8B8, D3D_DEVICE_LOCKABLE_BACKBUFFER) != 0)
        return hwnd;
    D3dForgetBufferBindings();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    I3dRoundShapesCreate();
    return hwnd;
}

inline void Close(HWND hwnd)
{
    if (D3dScreen.device)
    {
        I3dRoundShapesRelease();
        D3dFreeDynamicBuffers();
        D3dForgetBufferBindings();
        I3dTexFreeTable();
        D3dShutdown();
    }
    if (hwnd)
        DestroyWindow(hwnd);
}

} // namespace gamedevice

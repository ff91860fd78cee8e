// The device and the entity classes the scenery frames need, shared by the scenery draw tests and the
// scenery frame benchmark: a window of the frame's size with the engine's device on it, and the classes
// of the sample tracks' world registered with one data folder.
#pragma once

#include "CloudDome.h"
#include "CullNode2d.h"
#include "D3dBufferBinding.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "EntClass.h"
#include "EntNull.h"
#include "Environment.h"
#include "GrassPatch.h"
#include "I3dLight.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "LocalRain.h"
#include "Particles.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "Sun.h"
#include "SwitchNode.h"
#include "Terrain2.h"
#include "Tree.h"
#include "Water.h"

namespace scenery
{
inline LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A shown window of a w x h client area with the device, the texture table, the shared buffers and the
// lights on it; NULL when any of them fails.
inline HWND OpenDevice(int w, int h)
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "SceneryFrame";
    RegisterClassEx(&wc);
    RECT frame = {0, 0, w, h};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd =
        CreateWindowEx(0, "SceneryFrame", "scenery", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                       frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return nullptr;
    ShowWindow(hwnd, SW_SHOW);
    if (D3dInit() != 0 || I3dTexCreateTable(I3D_TEX_TABLE_SIZE) != 0 ||
        D3dCreateDevice(0, hwnd, 1, w, h, D3DFMT_X8R8G8B8, D3D_DEVICE_LOCKABLE_BACKBUFFER) != 0)
        return hwnd;
    I3dTexResetFormatMap();
    D3dForgetBufferBindings();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    I3dLightCreateTable(I3D_NUM_LIGHTS);
    return hwnd;
}

inline void CloseDevice(HWND hwnd)
{
    if (D3dScreen.device)
    {
        D3dFreeDynamicBuffers();
        D3dForgetBufferBindings();
        I3dTexFreeTable();
        D3dShutdown();
    }
    if (hwnd)
        DestroyWindow(hwnd);
}

// 0, or -1 when a class does not register.
inline int RegisterClasses(const char* folder)
{
    int (*const registers[])(const char*, intptr_t) = {
        EntNull::Register,   SwitchNode::Register,  Particles::Register,  CullNode2d::Register,
        Terrain2::Register,  Environment::Register, SkyDome::Register,    SkyBox::Register,
        CloudDome::Register, LensFlare::Register,   Sun::Register,        Water::Register,
        Tree::Register,      GrassMesh::Register,   GrassPatch::Register, LocalRain::Register,
    };
    for (auto reg : registers)
        if (reg(folder, 0) != 0)
            return -1;
    return 0;
}
} // namespace scenery

// The kernel's device on a test window for the drawing tests: a lockable back buffer, the texture table and
// the shared dynamic buffers, and the close that frees them all; the plain states of a drawing test.
#pragma once

#include "D3dBufferBinding.h"
#include "D3dIndexBuffer.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"

namespace kerneldevice
{
// 0 when everything opened; -1 otherwise (Close frees what did).
inline int Open(HWND hwnd, int width, int height)
{
    if (D3dInit() != 0 || I3dTexCreateTable(I3D_TEX_TABLE_SIZE) != 0 ||
        D3dCreateDevice(0, hwnd, 1, width, height, D3DFMT_X8R8G8B8, D3D_DEVICE_LOCKABLE_BACKBUFFER) != 0)
        return -1;
    I3dTexResetFormatMap();
    D3dForgetBufferBindings();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    return D3dGetDynamicVb() && D3dGetDynamicIb() ? 0 : -1;
}

// Unlit, unblended, untextured drawing in the vertices' own colour with no depth test or fog, culling as
// given: what a drawing test sets before its shapes, so that only their colour and place show.
inline void PlainDiffuseStates(D3DCULL cull)
{
    D3dSetLighting(0);
    D3dSetZEnable(0);
    D3dSetCullMode(cull);
    D3dSetAlphaBlendEnable(0);
    D3dSetAlphaTestEnable(0);
    D3dSetFogEnable(0);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

inline void Close(HWND hwnd)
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
} // namespace kerneldevice

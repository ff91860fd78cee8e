/*
 * Remembers which buffers the device was last given and which ones serve as the shared dynamic
 * pair, all in one record, gBind. The dynamic calls forward to the general buffer functions with
 * the shared pointer. A draw locks, writes and unlocks first, then binds vertices before indices,
 * since the index bind reads the vertex buffer's base.
 */
#include "D3dBufferBinding.h"

#include "Dx8Kernel.h"

namespace
{

struct Bindings
{
    D3dVertexBuffer* boundVb;
    D3dIndexBuffer* boundIb;
    D3dVertexBuffer* dynamicVb;
    D3dIndexBuffer* dynamicIb;
    // Set on an index lock, independently of what is bound.
    D3dIndexBuffer* writtenIb;
};

Bindings gBind = {};

} // namespace

void D3dSetDynamicVb(D3dVertexBuffer* vb)
{
    gBind.dynamicVb = vb;
}

void D3dSetDynamicIb(D3dIndexBuffer* ib)
{
    gBind.dynamicIb = ib;
}

D3dVertexBuffer* D3dGetDynamicVb()
{
    return gBind.dynamicVb;
}

D3dIndexBuffer* D3dGetDynamicIb()
{
    return gBind.dynamicIb;
}

void D3dFreeDynamicBuffers()
{
    // Each free drops the shared name, so a second call finds nothing to free.
    D3dVbFree(gBind.dynamicVb);
    D3dIbFree(gBind.dynamicIb);
}

int D3dDynamicVbLock(int n)
{
    return D3dVbLock(gBind.dynamicVb, n);
}

int D3dDynamicVbUnlock()
{
    return D3dVbUnlock(gBind.dynamicVb);
}

uint16_t* D3dDynamicIbLock(int n)
{
    return D3dIbLock(gBind.dynamicIb, n);
}

int D3dDynamicIbUnlock()
{
    return D3dIbUnlock(gBind.dynamicIb);
}

int D3dVbBind(D3dVertexBuffer* vb)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!vb || !device)
        return -1;
    // A repeat bind costs no device call, which is only right while boundVb matches the device's
    // state.
    if (vb == gBind.boundVb)
        return 0;
    if (FAILED(device->SetVertexShader(vb->fvf)) ||
        FAILED(device->SetStreamSource(0, vb->buffer, (UINT)vb->stride)))
        return -1;
    // Recorded only after both calls succeed, so trying a newly requested buffer again still
    // reaches the device.
    gBind.boundVb = vb;
    return 0;
}

int D3dIbBind(D3dIndexBuffer* ib)
{
    IDirect3DDevice8* device = D3dScreen.device;
    const D3dVertexBuffer* vb = gBind.boundVb;
    if (!ib || !device || !vb || vb->baseVertex < 0)
        return -1;
    if (FAILED(device->SetIndices(ib->buffer, (UINT)vb->baseVertex)))
        return -1;
    gBind.boundIb = ib;
    return 0;
}

int D3dDynamicVbBind()
{
    return D3dVbBind(gBind.dynamicVb);
}

int D3dDynamicIbBind()
{
    return D3dIbBind(gBind.dynamicIb);
}

D3dVertexBuffer* D3dGetBoundVb()
{
    return gBind.boundVb;
}

D3dIndexBuffer* D3dGetBoundIb()
{
    return gBind.boundIb;
}

void D3dForgetBufferBindings()
{
    // Only the bound pair is cleared. The shared and last written buffers keep their names.
    gBind.boundVb = nullptr;
    gBind.boundIb = nullptr;
}

D3dIndexBuffer* D3dGetWrittenIb()
{
    return gBind.writtenIb;
}

void D3dBindingSetWrittenIb(D3dIndexBuffer* ib)
{
    gBind.writtenIb = ib;
}

void D3dBindingDropVb(const D3dVertexBuffer* vb)
{
    if (!vb)
        return;
    // A later allocation may reuse the freed address, and D3dVbBind compares addresses, so a stale
    // name would make it skip binding the new buffer.
    if (gBind.boundVb == vb)
        gBind.boundVb = nullptr;
    if (gBind.dynamicVb == vb)
        gBind.dynamicVb = nullptr;
}

void D3dBindingDropIb(const D3dIndexBuffer* ib)
{
    if (!ib)
        return;
    if (gBind.boundIb == ib)
        gBind.boundIb = nullptr;
    if (gBind.dynamicIb == ib)
        gBind.dynamicIb = nullptr;
    if (gBind.writtenIb == ib)
        gBind.writtenIb = nullptr;
}

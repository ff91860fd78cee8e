/*
 * Creates vertex buffers and hands out locked ranges of them, tying each lock to the global vertex
 * writer. A successful D3dVbLock points the writer at the reserved vertices, and D3dVbUnlock
 * detaches it before the range can be reused. Dynamic buffers advance through next and start over
 * at vertex 0 when discardNext is set, while static ones lock from vertex 0 each time. Draws find
 * the range through baseVertex.
 */
#include "D3dVertexBuffer.h"

#include "D3dBufferBinding.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "Dx8Kernel.h"
#include "SlLog.h"
#include "SlMem.h"

#include <climits>

namespace
{

constexpr DWORD LOCK_RESTART = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
constexpr DWORD LOCK_APPEND = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

void ApplyLayout(D3dVertexBuffer* vb, int format)
{
    D3dVertexLayout layout;
    D3dVertexFormatLayout(format, &layout);
    vb->format = format;
    vb->fvf = layout.fvf;
    vb->stride = layout.stride;
    vb->posOffset = layout.posOffset;
    vb->normalOffset = layout.normalOffset;
    vb->diffuseOffset = layout.diffuseOffset;
    vb->specularOffset = layout.specularOffset;
    vb->uv0Offset = layout.uv0Offset;
    vb->uv1Offset = layout.uv1Offset;
}

IDirect3DVertexBuffer8* CreateDeviceBuffer(const D3dVertexBuffer* vb)
{
    IDirect3DDevice8* device = D3dScreen.device;
    // Dividing instead of multiplying keeps the size test itself from overflowing. At a stride of
    // 44 bytes, 4000 vertices need 176000 bytes, far below the limit. A format without parts has
    // stride 0 and is refused here too.
    if (!device || vb->stride <= 0 || vb->capacity > INT_MAX / vb->stride)
        return nullptr;
    int isStatic = vb->kind == D3D_BUFFER_STATIC;
    // Direct3D does not allow dynamic usage in the managed pool, so dynamic buffers go to the
    // default pool and must be released before a device reset.
    DWORD usage = isStatic ? D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    D3DPOOL pool = isStatic ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    IDirect3DVertexBuffer8* buffer = nullptr;
    HRESULT hr = device->CreateVertexBuffer((UINT)(vb->stride * vb->capacity), usage, vb->fvf, pool, &buffer);
    return SUCCEEDED(hr) ? buffer : nullptr;
}

} // namespace

D3dVertexBuffer* D3dVbCreate(int kind, int format, int vertexCount)
{
    if (vertexCount <= 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dVbCreate(%i, %i, %i): bad vertex count\n", kind, format, vertexCount);
        return nullptr;
    }
    D3dVertexBuffer* vb = static_cast<D3dVertexBuffer*>(SlMalloc(sizeof(D3dVertexBuffer)));
    if (!vb)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dVbCreate(%i, %i, %i): out of memory\n", kind, format, vertexCount);
        return nullptr;
    }
    SlMemZero(vb, sizeof(*vb));
    // Every kind other than D3D_BUFFER_STATIC becomes dynamic.
    vb->kind = kind == D3D_BUFFER_STATIC ? D3D_BUFFER_STATIC : D3D_BUFFER_DYNAMIC;
    vb->capacity = vertexCount;
    vb->baseVertex = -1;
    vb->discardNext = 1;
    // Has to precede CreateDeviceBuffer, which reads the stride and fvf set here.
    ApplyLayout(vb, format);
    vb->buffer = CreateDeviceBuffer(vb);
    if (!vb->buffer)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dVbCreate(%i, %i, %i): could not create the vertex buffer\n", kind, format,
              vertexCount);
        SlFree(vb);
        return nullptr;
    }
    return vb;
}

int D3dVbFree(D3dVertexBuffer* vb)
{
    if (!vb)
        return -1;
    if (vb->lockCount > 0)
        D3dVbUnlock(vb);
    D3dBindingDropVb(vb);
    D3dVertexEnd(vb);
    if (vb->buffer)
        vb->buffer->Release();
    SlFree(vb);
    return 0;
}

int D3dVbLock(D3dVertexBuffer* vb, int n)
{
    if (!vb || !vb->buffer || n <= 0 || n > vb->capacity || vb->lockCount > 0)
        return -1;
    // A request that ends exactly at the capacity restarts as well: with capacity 4000 and next
    // 3900, n = 99 is appended at 3900, but n = 100 goes to vertex 0.
    if (vb->next + n >= vb->capacity)
        vb->discardNext = 1;
    int start = 0;
    DWORD flags = 0;
    if (vb->kind == D3D_BUFFER_DYNAMIC)
    {
        start = vb->discardNext ? 0 : vb->next;
        flags = vb->discardNext ? LOCK_RESTART : LOCK_APPEND;
    }
    BYTE* data = nullptr;
    if (FAILED(vb->buffer->Lock((UINT)(start * vb->stride), (UINT)(n * vb->stride), &data, flags)) || !data)
        return -1;
    // Cleared only after a successful Lock, so a restart that failed is tried again by the next
    // call.
    if (vb->kind == D3D_BUFFER_DYNAMIC)
        vb->discardNext = 0;
    vb->baseVertex = start;
    vb->next = start + n;
    vb->lockCount++;
    vb->locked = data;
    vb->lockedVertices = n;
    D3dVertexBegin(vb);
    return 0;
}

int D3dVbUnlock(D3dVertexBuffer* vb)
{
    if (!vb || vb->lockCount <= 0)
        return -1;
    HRESULT hr = vb->buffer->Unlock();
    // The lock counts as closed even when Unlock fails, so the writer cannot keep using the old
    // pointer.
    vb->lockCount--;
    vb->locked = nullptr;
    vb->lockedVertices = 0;
    D3dVertexEnd(vb);
    return SUCCEEDED(hr) ? 0 : -1;
}

unsigned char* D3dVbGetLocked(const D3dVertexBuffer* vb)
{
    return vb && vb->lockCount > 0 ? vb->locked : nullptr;
}

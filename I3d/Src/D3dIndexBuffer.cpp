/*
 * Creates, locks and frees 16-bit index buffers. A dynamic buffer is filled as a ring: each lock
 * appends after the last one until the space runs out, then discards the contents and starts again
 * at 0. Each lock records its start in baseIndex, which the draw calls add to their offsets, and
 * names the buffer as the last written one.
 */
#include "D3dIndexBuffer.h"

#include "D3dBufferBinding.h"
#include "Dx8Kernel.h"
#include "SlLog.h"
#include "SlMem.h"

#include <climits>

namespace
{

constexpr int INDEX_BYTES = 2;
constexpr DWORD LOCK_RESTART = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
constexpr DWORD LOCK_APPEND = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

IDirect3DIndexBuffer8* CreateDeviceBuffer(const D3dIndexBuffer* ib)
{
    IDirect3DDevice8* device = D3dScreen.device;
    // Keeps the byte count below from overflowing int.
    if (!device || ib->capacity > INT_MAX / INDEX_BYTES)
        return nullptr;
    int isStatic = ib->kind == D3D_BUFFER_STATIC;
    DWORD usage = isStatic ? D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    // Managed buffers survive a device reset, while those in the default pool must be released
    // before it and created again.
    D3DPOOL pool = isStatic ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    IDirect3DIndexBuffer8* buffer = nullptr;
    HRESULT hr =
        device->CreateIndexBuffer((UINT)(ib->capacity * INDEX_BYTES), usage, D3DFMT_INDEX16, pool, &buffer);
    return SUCCEEDED(hr) ? buffer : nullptr;
}

} // namespace

D3dIndexBuffer* D3dIbCreate(int kind, int indexCount)
{
    if (indexCount <= 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dIbCreate(%i, %i): bad index count\n", kind, indexCount);
        return nullptr;
    }
    D3dIndexBuffer* ib = static_cast<D3dIndexBuffer*>(SlMalloc(sizeof(D3dIndexBuffer)));
    if (!ib)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dIbCreate(%i, %i): out of memory\n", kind, indexCount);
        return nullptr;
    }
    SlMemZero(ib, sizeof(*ib));
    ib->kind = kind == D3D_BUFFER_STATIC ? D3D_BUFFER_STATIC : D3D_BUFFER_DYNAMIC;
    ib->capacity = indexCount;
    ib->baseIndex = -1;
    // Makes the first lock of a dynamic buffer start at 0 with a discard.
    ib->discardNext = 1;
    ib->buffer = CreateDeviceBuffer(ib);
    if (!ib->buffer)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dIbCreate(%i, %i): could not create the index buffer\n", kind, indexCount);
        SlFree(ib);
        return nullptr;
    }
    return ib;
}

int D3dIbFree(D3dIndexBuffer* ib)
{
    if (!ib)
        return -1;
    if (ib->isLocked)
        D3dIbUnlock(ib);
    // The binding names must go while ib still exists; afterwards its address may belong to
    // something else.
    D3dBindingDropIb(ib);
    if (ib->buffer)
        ib->buffer->Release();
    SlFree(ib);
    return 0;
}

uint16_t* D3dIbLock(D3dIndexBuffer* ib, int n)
{
    if (!ib || !ib->buffer || n <= 0 || n > ib->capacity || ib->isLocked)
        return nullptr;
    // Reaching the end exactly also restarts. With capacity 8000 and next 7900, 99 indices are
    // appended, but 100 go to the start.
    if (ib->next + n >= ib->capacity)
        ib->discardNext = 1;
    int start = 0;
    DWORD flags = 0;
    // A static buffer skips this and is locked from index 0 without flags each time.
    if (ib->kind == D3D_BUFFER_DYNAMIC)
    {
        start = ib->discardNext ? 0 : ib->next;
        flags = ib->discardNext ? LOCK_RESTART : LOCK_APPEND;
    }
    BYTE* data = nullptr;
    if (FAILED(ib->buffer->Lock((UINT)(start * INDEX_BYTES), (UINT)(n * INDEX_BYTES), &data, flags)) || !data)
        return nullptr;
    // Cleared only after a successful lock, so a failed restart is still due on the next try.
    if (ib->kind == D3D_BUFFER_DYNAMIC)
        ib->discardNext = 0;
    ib->baseIndex = start;
    ib->next = start + n;
    ib->isLocked = 1;
    ib->locked = reinterpret_cast<uint16_t*>(data);
    ib->lockedIndices = n;
    D3dBindingSetWrittenIb(ib);
    return ib->locked;
}

int D3dIbUnlock(D3dIndexBuffer* ib)
{
    if (!ib || !ib->isLocked)
        return -1;
    HRESULT hr = ib->buffer->Unlock();
    // The lock state is cleared even if Unlock fails, so the buffer can be locked again.
    ib->isLocked = 0;
    ib->locked = nullptr;
    ib->lockedIndices = 0;
    return SUCCEEDED(hr) ? 0 : -1;
}

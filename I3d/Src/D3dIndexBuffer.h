// 16-bit index buffers, static or dynamic rings, with the same locking rules as the vertex buffers.
#pragma once

#include <cstdint>

class IDirect3DIndexBuffer8;

// The shared dynamic index buffer the application creates beside the shared vertex buffer.
constexpr int D3D_DYNAMIC_IB_INDICES = 8000;

struct D3dIndexBuffer
{
    int kind; // D3D_BUFFER_STATIC or D3D_BUFFER_DYNAMIC (D3dVertexBuffer.h)
    int capacity;
    int isLocked;
    int baseIndex; // first index of the last lock; -1 until the first lock
    int next;
    int discardNext;
    uint16_t* locked;
    IDirect3DIndexBuffer8* buffer;
    int lockedIndices;
};

// A new buffer, or NULL after a log line (count not positive, no memory, Direct3D creation failed).
D3dIndexBuffer* D3dIbCreate(int kind, int indexCount);
// Unlocks, releases and frees; the binding and the shared-buffer name that refer to ib are dropped.
// -1 for NULL, else 0.
int D3dIbFree(D3dIndexBuffer* ib);

// n indices to write, or NULL for NULL, n outside 1..capacity, a buffer already locked or a failed Lock.
uint16_t* D3dIbLock(D3dIndexBuffer* ib, int n);
int D3dIbUnlock(D3dIndexBuffer* ib);

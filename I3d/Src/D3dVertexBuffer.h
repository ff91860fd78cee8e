// Vertex buffers: static ones filled whole in the managed pool, dynamic rings in the default pool that are
// appended to with no-overwrite locks and restarted with a discard lock when a request reaches the end.
#pragma once

class IDirect3DVertexBuffer8;

constexpr int D3D_BUFFER_DYNAMIC = 0;
constexpr int D3D_BUFFER_STATIC = 1;

// The shared dynamic vertex buffer the application creates after the device and after every reset.
constexpr int D3D_DYNAMIC_VB_VERTICES = 4000;

struct D3dVertexBuffer
{
    int kind; // D3D_BUFFER_STATIC or D3D_BUFFER_DYNAMIC
    int format;
    unsigned fvf;
    int capacity;
    int lockCount;
    int baseVertex; // first vertex of the last lock; -1 until the first lock
    int next;       // first free vertex of the ring
    int discardNext;
    int stride;
    unsigned char* locked; // start of the locked range while locked
    IDirect3DVertexBuffer8* buffer;
    int posOffset, normalOffset, diffuseOffset, specularOffset, uv0Offset, uv1Offset;
    int lockedVertices; // vertices of the open lock, 0 when unlocked
};

// A new buffer, or NULL (after a log line) when the count is not positive, the object cannot be allocated
// or Direct3D cannot create the buffer.
D3dVertexBuffer* D3dVbCreate(int kind, int format, int vertexCount);
// Unlocks, releases and frees; the binding, the vertex writer and the shared-buffer name that refer to vb
// are dropped, so nothing is left pointing at it. -1 for NULL, else 0.
int D3dVbFree(D3dVertexBuffer* vb);

// Reserves n vertices and starts the vertex writer at the first of them. -1 for NULL, n outside
// 1..capacity, a buffer already locked, or a failed Lock; nothing changes then.
int D3dVbLock(D3dVertexBuffer* vb, int n);
// -1 when NULL or not locked.
int D3dVbUnlock(D3dVertexBuffer* vb);
// The locked range while locked, else NULL.
unsigned char* D3dVbGetLocked(const D3dVertexBuffer* vb);

// The one global vertex writer over the locked range of a vertex buffer. Every write checks that the
// current vertex lies inside the lock and that the format has the part; a refused write returns -1 and
// writes nothing.
#pragma once

#include "D3dVertexBuffer.h"
#include "Vec3.h"

struct D3dVertexWriter
{
    D3dVertexBuffer* vb;  // NULL when nothing can be written
    unsigned char* start; // the locked range
    unsigned char* current;
    int index; // of the current vertex inside the lock
};

extern D3dVertexWriter D3dWriter;

// Points the writer at the first vertex of a fresh lock (called by D3dVbLock).
void D3dVertexBegin(D3dVertexBuffer* vb);
// Stops writing into vb when the writer is on it (unlock and free).
void D3dVertexEnd(const D3dVertexBuffer* vb);

// Makes vb the writer's buffer at vertex n of its lock; -1 (and nothing selected) when vb is not locked or
// n is outside the lock.
int D3dVertexSelect(D3dVertexBuffer* vb, int n);
// The next vertex; -1 when there is no buffer. Moving past the last vertex is allowed, writing there is not.
int D3dVertexNext();

int D3dVertexPos(float x, float y, float z);
int D3dVertexPosV(const float* xyz);
int D3dVertexNormal(float x, float y, float z);
int D3dVertexNormalV(const float* xyz);
// Packed ARGB.
int D3dVertexColor(unsigned argb);
// Channels 0..1 (held to that range), each times 255 truncated, alpha in the top byte.
int D3dVertexColor4f(float a, float r, float g, float b);
// The first uv set.
int D3dVertexUv(float u, float v);

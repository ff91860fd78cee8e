/*
 * Writes vertex parts into the range opened by D3dVbLock, through one global cursor. The caller
 * fills parts of the current vertex in whatever order it likes, then steps with D3dVertexNext or
 * jumps with D3dVertexSelect. Offsets come from the buffer's layout, where -1 marks a missing
 * part, so FieldAt can refuse it.
 */
#include "D3dVertexWriter.h"

#include "SlMem.h"

#include <cstdint>

D3dVertexWriter D3dWriter = {};

namespace
{

// Where a part of the current vertex lies, or NULL when it cannot be written.
unsigned char* FieldAt(int offset)
{
    const D3dVertexWriter& w = D3dWriter;
    // index may equal lockedVertices after the last D3dVertexNext; the upper bound stops writes
    // there.
    if (!w.vb || offset < 0 || w.index < 0 || w.index >= w.vb->lockedVertices)
        return nullptr;
    return w.current + offset;
}

int WriteFloats(int offset, const float* values, int count)
{
    unsigned char* p = D3dWriter.vb ? FieldAt(offset) : nullptr;
    if (!p)
        return -1;
    SlMemCopy(p, values, sizeof(float) * (size_t)count);
    return 0;
}

unsigned char Channel(float v)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (unsigned char)(v * 255.0f);
}

} // namespace

void D3dVertexBegin(D3dVertexBuffer* vb)
{
    D3dWriter.vb = vb;
    D3dWriter.start = vb->locked;
    D3dWriter.current = vb->locked;
    D3dWriter.index = 0;
}

void D3dVertexEnd(const D3dVertexBuffer* vb)
{
    // Another buffer may have been selected meanwhile; its cursor must survive the unlock of this
    // one.
    if (D3dWriter.vb == vb)
        D3dWriter = {};
}

int D3dVertexSelect(D3dVertexBuffer* vb, int n)
{
    if (!vb || vb->lockCount <= 0 || !vb->locked || n < 0 || n >= vb->lockedVertices)
    {
        // A failed selection also drops a cursor that was on another buffer, so later writes fail
        // instead of landing in the wrong place.
        D3dWriter = {};
        return -1;
    }
    D3dWriter.vb = vb;
    D3dWriter.start = vb->locked;
    D3dWriter.current = vb->locked + (size_t)n * vb->stride;
    D3dWriter.index = n;
    return 0;
}

int D3dVertexNext()
{
    // With 3 locked vertices, the third call moves to index 3 and succeeds; the fourth returns -1.
    if (!D3dWriter.vb || D3dWriter.index >= D3dWriter.vb->lockedVertices)
        return -1;
    D3dWriter.index++;
    D3dWriter.current += D3dWriter.vb->stride;
    return 0;
}

int D3dVertexPos(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    return D3dVertexPosV(v);
}

int D3dVertexPosV(const float* xyz)
{
    return D3dWriter.vb ? WriteFloats(D3dWriter.vb->posOffset, xyz, 3) : -1;
}

int D3dVertexNormal(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    return D3dVertexNormalV(v);
}

int D3dVertexNormalV(const float* xyz)
{
    return D3dWriter.vb ? WriteFloats(D3dWriter.vb->normalOffset, xyz, 3) : -1;
}

int D3dVertexColor(unsigned argb)
{
    unsigned char* p = D3dWriter.vb ? FieldAt(D3dWriter.vb->diffuseOffset) : nullptr;
    if (!p)
        return -1;
    uint32_t word = argb;
    SlMemCopy(p, &word, sizeof(word));
    return 0;
}

int D3dVertexColor4f(float a, float r, float g, float b)
{
    // For example, (1, 0.5, 0, 2) packs to 0xFF7F00FF: 0.5 truncates to 127 and 2 is held at 255.
    return D3dVertexColor((unsigned)Channel(a) << 24 | (unsigned)Channel(r) << 16 |
                          (unsigned)Channel(g) << 8 | Channel(b));
}

int D3dVertexUv(float u, float v)
{
    const float uv[2] = {u, v};
    return D3dWriter.vb ? WriteFloats(D3dWriter.vb->uv0Offset, uv, 2) : -1;
}

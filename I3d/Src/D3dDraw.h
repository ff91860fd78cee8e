// Draw calls on the bound buffers, and the quads, billboards and box lines drawn through the shared
// dynamic buffers.
#pragma once

#include "Mat4.h"
#include "Vec3.h"

// Primitive types are Direct3D's: 1 points, 2 lines, 3 line strip, 4 triangles, 5 strip, 6 fan.
// Each -1 when the buffer it needs is not bound or the call fails.
int D3dDrawPrimitive(int type, int primCount);
int D3dDrawIndexed(int type, int primCount, int vertexCount);
int D3dDrawIndexedAt(int type, int primCount, int vertexCount, int indexOffset);
int D3dDrawIndexedRange(int type, int primCount, int minIndex, int maxIndex, int indexOffset);

// The draw calls and primitives the four calls above made since the last reset (the developer overlay's
// figures of a frame).
struct D3dDrawCounts
{
    int batches;
    int primitives;
};
const D3dDrawCounts* D3dGetDrawCounts();
void D3dResetDrawCounts();

// A fan of 2 triangles with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) at depth z and uv (0, 0) to
// (1, 1); only position and uv are written.
int D3dDrawRect(float x0, float y0, float x1, float y1, float z);
// The same with xy = (x0, y0, x1, y1) and uv = (u0, v0, u1, v1).
int D3dDrawRectUv(const float* xy, const float* uv, float z);
// A camera-facing square of half size around centre, with normal (1, 1, 1).
int D3dDrawBillboard(const Vec3* centre, float halfSize);
// The twelve edges of the box spanned by a and b, in green, as a line list.
int D3dDrawBoxLines(const Vec3* a, const Vec3* b);

constexpr unsigned D3D_BOX_LINE_COLOR = 0xFF00FF00;

// Corner offsets of the billboards from the view matrix's first two columns (right and up); the view
// setter calls it on every change.
void D3dUpdateBillboardOffsets(const Mat4* view);
// The four offsets: -(right + up), up - right, right + up, right - up.
extern Vec3 D3dBillboardOffsets[4];

/*
 * Issues draw calls on the bound buffers and counts the ones that succeed. The quad, billboard and
 * box helpers lock the shared dynamic buffers, write vertices, unlock, bind and then draw through
 * the same counted calls. The base offsets left by the last locks decide where each draw starts
 * reading, so a draw must follow its own lock before another one moves them.
 */
#include "D3dDraw.h"

#include "D3dBufferBinding.h"
#include "D3dVertexWriter.h"
#include "Dx8Kernel.h"

namespace
{

constexpr int QUAD_VERTICES = 4;
constexpr int QUAD_TRIANGLES = 2;
constexpr int BOX_CORNERS = 8;
constexpr int BOX_EDGES = 12;

// Corner i of a box has x of b when bit 0 is set, y of b for bit 1, z of b for bit 2.
constexpr uint16_t BOX_EDGE_INDICES[BOX_EDGES * 2] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3,
                                                      4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};

D3dDrawCounts gCounts;

// A failed call leaves both totals alone, so they reflect only what the device accepted.
int Counted(HRESULT hr, int primCount)
{
    if (FAILED(hr))
        return -1;
    ++gCounts.batches;
    gCounts.primitives += primCount;
    return 0;
}

int StartIndex(int offset)
{
    const D3dIndexBuffer* ib = D3dGetBoundIb();
    // baseIndex is -1 until the first lock, when there is nothing to draw. After a lock at 120, an
    // offset of 6 starts at index 126.
    if (!ib || ib->baseIndex < 0)
        return -1;
    return ib->baseIndex + offset;
}

int DrawIndexed(int type, int minIndex, int vertexCount, int indexOffset, int primCount)
{
    IDirect3DDevice8* device = D3dScreen.device;
    int start = StartIndex(indexOffset);
    // The start check covers a missing or never locked index buffer as well as an offset that
    // reaches below zero.
    if (!device || start < 0 || minIndex < 0 || vertexCount <= 0)
        return -1;
    HRESULT hr = device->DrawIndexedPrimitive((D3DPRIMITIVETYPE)type, (UINT)minIndex, (UINT)vertexCount,
                                              (UINT)start, (UINT)primCount);
    return Counted(hr, primCount);
}

// Unlocks the shared buffer after its four vertices were written, then draws them as a fan.
int FinishQuad(int written)
{
    // Unlocks before looking at the write result, so that a failed write does not leave the shared
    // buffer locked and block later locks.
    int unlocked = D3dDynamicVbUnlock();
    if (written != 0 || unlocked != 0 || D3dDynamicVbBind() != 0)
        return -1;
    return D3dDrawPrimitive(D3DPT_TRIANGLEFAN, QUAD_TRIANGLES);
}

int WriteCorner(float x, float y, float z, float u, float v)
{
    // The bitwise or runs both writes even if the first fails, and any nonzero code stays visible
    // in the result.
    int r = D3dVertexPos(x, y, z) | D3dVertexUv(u, v);
    D3dVertexNext();
    return r;
}

} // namespace

// These starting values are the ones an identity view would give.
Vec3 D3dBillboardOffsets[4] = {
    {-1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};

const D3dDrawCounts* D3dGetDrawCounts()
{
    return &gCounts;
}

void D3dResetDrawCounts()
{
    gCounts = D3dDrawCounts{};
}

int D3dDrawPrimitive(int type, int primCount)
{
    IDirect3DDevice8* device = D3dScreen.device;
    const D3dVertexBuffer* vb = D3dGetBoundVb();
    // A baseVertex below zero means the bound buffer has no locked range to draw from.
    if (!device || !vb || vb->baseVertex < 0)
        return -1;
    HRESULT hr = device->DrawPrimitive((D3DPRIMITIVETYPE)type, (UINT)vb->baseVertex, (UINT)primCount);
    return Counted(hr, primCount);
}

int D3dDrawIndexed(int type, int primCount, int vertexCount)
{
    return DrawIndexed(type, 0, vertexCount, 0, primCount);
}

int D3dDrawIndexedAt(int type, int primCount, int vertexCount, int indexOffset)
{
    return DrawIndexed(type, 0, vertexCount, indexOffset, primCount);
}

int D3dDrawIndexedRange(int type, int primCount, int minIndex, int maxIndex, int indexOffset)
{
    // maxIndex is inclusive: 4 to 9 covers 6 vertices.
    return DrawIndexed(type, minIndex, maxIndex - minIndex + 1, indexOffset, primCount);
}

int D3dDrawRect(float x0, float y0, float x1, float y1, float z)
{
    const float xy[4] = {x0, y0, x1, y1};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    return D3dDrawRectUv(xy, uv, z);
}

int D3dDrawRectUv(const float* xy, const float* uv, float z)
{
    if (D3dDynamicVbLock(QUAD_VERTICES) != 0)
        return -1;
    // The corners go around the outline, as a fan needs; a zigzag order would fold the quad over
    // itself.
    int r = WriteCorner(xy[0], xy[1], z, uv[0], uv[1]);
    r |= WriteCorner(xy[2], xy[1], z, uv[2], uv[1]);
    r |= WriteCorner(xy[2], xy[3], z, uv[2], uv[3]);
    r |= WriteCorner(xy[0], xy[3], z, uv[0], uv[3]);
    return FinishQuad(r);
}

int D3dDrawBillboard(const Vec3* centre, float halfSize)
{
    // Listed in the order of D3dBillboardOffsets: lower left, upper left, upper right, lower
    // right. v is 1 at the bottom and 0 at the top.
    static const float CORNER_UV[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    if (!centre || D3dDynamicVbLock(QUAD_VERTICES) != 0)
        return -1;
    int r = 0;
    for (int i = 0; i < QUAD_VERTICES; i++)
    {
        const Vec3& o = D3dBillboardOffsets[i];
        // The offsets already hold the camera's right and up, so scaling them by halfSize gives a
        // world-space corner and no matrix is needed here.
        r |= D3dVertexPos(centre->x + halfSize * o.x, centre->y + halfSize * o.y, centre->z + halfSize * o.z);
        r |= D3dVertexNormal(1.0f, 1.0f, 1.0f);
        r |= D3dVertexUv(CORNER_UV[i][0], CORNER_UV[i][1]);
        D3dVertexNext();
    }
    return FinishQuad(r);
}

int D3dDrawBoxLines(const Vec3* a, const Vec3* b)
{
    if (!a || !b || D3dDynamicVbLock(BOX_CORNERS) != 0)
        return -1;
    int r = 0;
    for (int i = 0; i < BOX_CORNERS; i++)
    {
        r |= D3dVertexPos((i & 1) ? b->x : a->x, (i & 2) ? b->y : a->y, (i & 4) ? b->z : a->z);
        r |= D3dVertexColor(D3D_BOX_LINE_COLOR);
        D3dVertexNext();
    }
    // The vertex buffer is unlocked before the index lock, so the early return below leaves
    // nothing locked.
    r |= D3dDynamicVbUnlock();
    uint16_t* indices = D3dDynamicIbLock(BOX_EDGES * 2);
    if (!indices)
        return -1;
    // The two corners of each edge differ in exactly one bit of their number, such as 1 and 5,
    // which differ only in z.
    for (int i = 0; i < BOX_EDGES * 2; i++)
        indices[i] = BOX_EDGE_INDICES[i];
    r |= D3dDynamicIbUnlock();
    // Vertices are bound first because D3dIbBind takes its base vertex from the bound vertex
    // buffer.
    if (r != 0 || D3dDynamicVbBind() != 0 || D3dDynamicIbBind() != 0)
        return -1;
    return D3dDrawIndexed(D3DPT_LINELIST, BOX_EDGES, BOX_CORNERS);
}

void D3dUpdateBillboardOffsets(const Mat4* view)
{
    // With row vectors, the columns of the view rotation are the camera axes in world space, hence
    // the fixed second index.
    Vec3 right = {view->m[0][0], view->m[1][0], view->m[2][0]};
    Vec3 up = {view->m[0][1], view->m[1][1], view->m[2][1]};
    D3dBillboardOffsets[0] = {-(right.x + up.x), -(right.y + up.y), -(right.z + up.z)};
    D3dBillboardOffsets[1] = {up.x - right.x, up.y - right.y, up.z - right.z};
    D3dBillboardOffsets[2] = {right.x + up.x, right.y + up.y, right.z + up.z};
    D3dBillboardOffsets[3] = {right.x - up.x, right.y - up.y, right.z - up.z};
}

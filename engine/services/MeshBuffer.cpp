/*
 * Keeps one static vertex buffer and one static index buffer together and fills them through
 * locks. The path runs from creating the pair, through locking, writing and unlocking the vertices
 * and the indices, to a draw that binds what it needs. The counts stored at creation size the full
 * locks, bound the indices that may be added and tell the draws how much to submit. A write cursor
 * and its end are set just while the indices are locked, and the add methods share them.
 */
#include "MeshBuffer.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "Dx8Kernel.h"
#include "SlLog.h"

MeshBuffer gSharedMeshBuffer;

namespace
{
constexpr int kTriangleIndices = 3;
constexpr int kQuadIndices = 6;
} // namespace

MeshBuffer::~MeshBuffer()
{
    Release();
}

void MeshBuffer::Release()
{
    if (!D3dScreen.device)
        return;
    D3dVbFree(mVertexBuffer);
    D3dIbFree(mIndexBuffer);
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    mTriangleCount = 0;
    mVertexCount = 0;
    mIndexWritePos = nullptr;
    mIndexEnd = nullptr;
}

D3dIndexBuffer* MeshBuffer::Create(int vertexFormat, int vertexCount, int triangleCount)
{
    Release();
    // The upper bound keeps 3 x triangleCount within an int: 715827882 triangles still fit, one
    // more would overflow the index count below.
    if (triangleCount <= 0 || triangleCount > INT32_MAX / kTriangleIndices)
    {
        SlLog(SL_LOG_GRAPHICS, "MeshBuffer::Create: bad triangle count %i\n", triangleCount);
        return nullptr;
    }
    mVertexBuffer = D3dVbCreate(D3D_BUFFER_STATIC, vertexFormat, vertexCount);
    mIndexBuffer = D3dIbCreate(D3D_BUFFER_STATIC, kTriangleIndices * triangleCount);
    if (!mVertexBuffer || !mIndexBuffer)
    {
        SlLog(SL_LOG_GRAPHICS, "MeshBuffer::Create(%i, %i, %i): no buffers\n", vertexFormat, vertexCount,
              triangleCount);
        // One of the two may exist here, so both are released; the counts are stored after this
        // check and stay 0 on failure.
        Release();
        return nullptr;
    }
    mVertexCount = vertexCount;
    mTriangleCount = triangleCount;
    return mIndexBuffer;
}

int MeshBuffer::LockVertices(int n)
{
    return D3dVbLock(mVertexBuffer, n);
}

int MeshBuffer::LockAllVertices()
{
    return LockVertices(mVertexCount);
}

int MeshBuffer::UnlockVertices()
{
    return D3dVbUnlock(mVertexBuffer);
}

int MeshBuffer::LockIndices(int n)
{
    uint16_t* locked = D3dIbLock(mIndexBuffer, n);
    if (!locked)
        return -1;
    mIndexWritePos = locked;
    mIndexEnd = locked + n;
    return 0;
}

int MeshBuffer::LockAllIndices()
{
    return LockIndices(kTriangleIndices * mTriangleCount);
}

int MeshBuffer::UnlockIndices()
{
    mIndexWritePos = nullptr;
    mIndexEnd = nullptr;
    return D3dIbUnlock(mIndexBuffer);
}

int MeshBuffer::AddIndices(const int* indices, int count, const char* caller)
{
    if (!mIndexWritePos)
    {
        SlLog(SL_LOG_GRAPHICS, "%s: the indices are not locked\n", caller);
        return -1;
    }
    if (mIndexEnd - mIndexWritePos < count)
    {
        SlLog(SL_LOG_GRAPHICS, "%s: no room left in the locked indices\n", caller);
        return -1;
    }
    // The whole batch is checked before the first write, so a quad with one bad corner leaves the
    // cursor where it was instead of half a quad in the buffer.
    for (int i = 0; i < count; ++i)
    {
        if (indices[i] < 0 || indices[i] >= mVertexCount)
        {
            SlLog(SL_LOG_GRAPHICS, "%s: index %i is outside the %i vertices\n", caller, indices[i],
                  mVertexCount);
            return -1;
        }
    }
    for (int i = 0; i < count; ++i)
        *mIndexWritePos++ = (uint16_t)indices[i];
    return 0;
}

int MeshBuffer::AddTriangle(int a, int b, int c)
{
    const int indices[kTriangleIndices] = {a, b, c};
    return AddIndices(indices, kTriangleIndices, "MeshBuffer::AddTriangle") == 0 ? 1 : -1;
}

int MeshBuffer::AddQuad(int a, int b, int c, int d)
{
    const int indices[kQuadIndices] = {a, b, c, a, c, d};
    return AddIndices(indices, kQuadIndices, "MeshBuffer::AddQuad") == 0 ? 2 : -1;
}

int MeshBuffer::Draw()
{
    if (D3dVbBind(mVertexBuffer) != 0 || D3dIbBind(mIndexBuffer) != 0)
        return -1;
    return D3dDrawIndexed(D3DPT_TRIANGLELIST, mTriangleCount, mVertexCount);
}

int MeshBuffer::DrawFan()
{
    // A fan of n triangles reads n + 2 vertices, so 4 triangles need 6 vertices in the buffer.
    if (D3dVbBind(mVertexBuffer) != 0)
        return -1;
    return D3dDrawPrimitive(D3DPT_TRIANGLEFAN, mTriangleCount);
}

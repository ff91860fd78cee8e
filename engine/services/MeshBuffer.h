// A static vertex and index buffer pair for meshes built once and drawn many times (model-set bounds,
// grass patches, cloud layers): vertices written through the engine's vertex writer, triangles and quads
// appended to the locked indices, one indexed draw.
#pragma once

#include <cstdint>

struct D3dVertexBuffer;
struct D3dIndexBuffer;

class MeshBuffer
{
  public:
    MeshBuffer() = default;
    ~MeshBuffer();
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    // Frees both buffers; the object can be created again. Without a device (after the kernel's shutdown)
    // nothing is touched.
    void Release();

    // vertexCount vertices of the D3dVertexFormat code and 3 x triangleCount indices, both static; any
    // earlier buffers are released first. The index buffer, or NULL after a log line (nothing kept).
    D3dIndexBuffer* Create(int vertexFormat, int vertexCount, int triangleCount);

    // Lock from the first vertex and start the vertex writer there. 0 / -1.
    int LockVertices(int n);
    int LockAllVertices();
    int UnlockVertices();

    // Lock n indices from the first; the adds below write into them. 0 / -1.
    int LockIndices(int n);
    int LockAllIndices();
    int UnlockIndices();

    // 1 (triangles added), or -1 after a log line when the indices are not locked, the lock has no room left
    // or an index is not below the vertex count; nothing is written then.
    int AddTriangle(int a, int b, int c);
    // a, b, c, a, c, d: 2, or -1 as above.
    int AddQuad(int a, int b, int c, int d);

    // triangleCount triangles over vertexCount vertices, indexed from index 0. 0 / -1.
    int Draw();
    // triangleCount triangles as a fan of the vertices, without indices. 0 / -1.
    int DrawFan();

    D3dVertexBuffer* VertexBuffer() const { return mVertexBuffer; }
    D3dIndexBuffer* IndexBuffer() const { return mIndexBuffer; }
    int VertexCount() const { return mVertexCount; }
    int TriangleCount() const { return mTriangleCount; }
    // Room left in the index lock, 0 while unlocked.
    int IndicesLeft() const { return mIndexWritePos ? (int)(mIndexEnd - mIndexWritePos) : 0; }

  private:
    int AddIndices(const int* indices, int count, const char* caller);

    D3dVertexBuffer* mVertexBuffer = nullptr;
    D3dIndexBuffer* mIndexBuffer = nullptr;
    int mTriangleCount = 0;
    int mVertexCount = 0;
    uint16_t* mIndexWritePos = nullptr; // the next index while the indices are locked, else NULL
    uint16_t* mIndexEnd = nullptr;
};

// The one mesh buffer of the cloud layer. It outlives main, so the application releases it before the
// device goes.
extern MeshBuffer gSharedMeshBuffer;

// The mesh buffer on a recording device: creation, vertex and index locks, triangles and quads, the draw
// calls, refused adds past the lock and release.
#include "MeshBuffer.h"

#include "../../I3d/Src/BufferFakeDevice.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "SlLog.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The logger's file, mask and outputs are global, so the fixture saves all three, sends everything
// to a temporary file of its own for the test, and puts them back afterwards.
class MeshBufferTest : public BufferFakeTest
{
  protected:
    std::string mLogPath;
    int mSavedMask = 0, mSavedOutputs = 0;
    std::string mSavedFile;

    void SetUp() override
    {
        BufferFakeTest::SetUp();
        char path[] = "/tmp/tb-meshbuffer-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // mkstemp has already created the file and returns it open. Just the unique name is
        // needed, since the logger is given a path, so the descriptor is closed at once and does
        // not leak.
        close(fd);
        mLogPath = path;
        // The old settings have to be read before the three setters below replace them.
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        mSavedFile = SlLogGetFile();
        SlLogSetFile(mLogPath.c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }
    void TearDown() override
    {
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
        // The logger is pointed back at its earlier file first, so nothing is still being logged
        // to this path when it is removed.
        remove(mLogPath.c_str());
        BufferFakeTest::TearDown();
    }

    // Reads the whole file again on each call, so the result holds what was logged up to that
    // moment.
    std::string Log() const
    {
        std::ifstream in(mLogPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Copies the first count indices straight out of the fake buffer's bytes, two bytes each,
    // without a lock. The copy is not bounds-checked, so count must not exceed the capacity the
    // mesh was created with.
    static std::vector<uint16_t> Indices(const MeshBuffer& mesh, int count)
    {
        const auto* ib = static_cast<FakeIndexBuffer*>(mesh.IndexBuffer()->buffer);
        std::vector<uint16_t> out((size_t)count);
        memcpy(out.data(), ib->store.bytes.data(), out.size() * 2);
        return out;
    }
};

TEST_F(MeshBufferTest, AQuadOfTwoTrianglesIsDrawnIndexed)
{
    MeshBuffer mesh;
    D3dIndexBuffer* ib = mesh.Create(VTX_FORMAT_MODEL, 4, 2);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib, mesh.IndexBuffer());
    EXPECT_EQ(mesh.VertexBuffer()->kind, D3D_BUFFER_STATIC);
    EXPECT_EQ(mesh.VertexBuffer()->format, VTX_FORMAT_MODEL);
    EXPECT_EQ(mesh.VertexBuffer()->capacity, 4);
    EXPECT_EQ(ib->kind, D3D_BUFFER_STATIC);
    // The index capacity comes from the triangle count: 2 triangles of 3 indices make 6.
    EXPECT_EQ(ib->capacity, 6);

    // Locking also points the global D3dWriter at this mesh, which is why the vertex calls below
    // name no buffer.
    ASSERT_EQ(mesh.LockAllVertices(), 0);
    EXPECT_EQ(D3dWriter.vb, mesh.VertexBuffer()) << "the vertex writer starts on the mesh";
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        EXPECT_EQ(D3dVertexPos(c[0], c[1], 0.0f), 0);
        D3dVertexNext();
    }
    EXPECT_EQ(mesh.UnlockVertices(), 0);

    ASSERT_EQ(mesh.LockAllIndices(), 0);
    EXPECT_EQ(mesh.IndicesLeft(), 6);
    // The adds return the number of triangles written, not indices: a quad gives 2 and uses up all
    // 6 indices.
    EXPECT_EQ(mesh.AddQuad(0, 1, 2, 3), 2);
    EXPECT_EQ(mesh.IndicesLeft(), 0);
    EXPECT_EQ(mesh.UnlockIndices(), 0);
    // The quad is split along the diagonal from corner 0 to corner 2, and both halves keep the
    // winding of the corners as passed.
    EXPECT_EQ(Indices(mesh, 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    ASSERT_EQ(mesh.Draw(), 0);
    // The recorded values follow the arguments of DrawIndexedPrimitive: primitive type, lowest
    // vertex 0, 4 vertices, first index 0, 2 triangles. The base vertex is passed with SetIndices
    // instead.
    const FakeCall* draw = mDevice.Last(FAKE_DRAW_INDEXED);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->a, (DWORD)D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw->b, 0u);
    EXPECT_EQ(draw->c, 4u);
    EXPECT_EQ(draw->d, 0u);
    EXPECT_EQ(draw->e, 2u);
    EXPECT_EQ(mDevice.Last(FAKE_SET_INDICES)->a, 0u) << "base vertex 0";

    // The fan takes the vertices in buffer order and needs no indices: 4 vertices give 4 - 2 = 2
    // triangles, starting at vertex 0.
    ASSERT_EQ(mesh.DrawFan(), 0);
    const FakeCall* fan = mDevice.Last(FAKE_DRAW);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->a, (DWORD)D3DPT_TRIANGLEFAN);
    EXPECT_EQ(fan->b, 0u);
    EXPECT_EQ(fan->c, 2u);
}

TEST_F(MeshBufferTest, TrianglesAndQuadsGrowTheIndicesInOrder)
{
    MeshBuffer mesh;
    // Five triangles reserve 15 indices, which the adds below use up exactly: 3 + 6 + 3 + 3.
    ASSERT_NE(mesh.Create(VTX_FORMAT_DYNAMIC, 8, 5), nullptr);
    ASSERT_EQ(mesh.LockAllIndices(), 0);
    EXPECT_EQ(mesh.AddTriangle(0, 1, 2), 1);
    EXPECT_EQ(mesh.AddQuad(4, 5, 6, 7), 2);
    EXPECT_EQ(mesh.AddTriangle(7, 3, 1), 1);
    // A triangle that repeats one vertex is accepted; the adds do not judge its shape.
    EXPECT_EQ(mesh.AddTriangle(1, 1, 1), 1);
    EXPECT_EQ(mesh.IndicesLeft(), 0);
    mesh.UnlockIndices();
    EXPECT_EQ(Indices(mesh, 15), (std::vector<uint16_t>{0, 1, 2, 4, 5, 6, 4, 6, 7, 7, 3, 1, 1, 1, 1}));

    // A partial lock: the adds fill only what was locked.
    ASSERT_EQ(mesh.LockIndices(3), 0);
    EXPECT_EQ(mesh.AddTriangle(2, 3, 4), 1);
    // Room is counted against the 3 locked indices, not the 15 the buffer holds.
    EXPECT_EQ(mesh.AddTriangle(5, 6, 7), -1);
    mesh.UnlockIndices();
    // A partial lock starts at the front of the buffer: the first three indices are replaced,
    // while 4, 5, 6 remain from the earlier fill.
    EXPECT_EQ(Indices(mesh, 6), (std::vector<uint16_t>{2, 3, 4, 4, 5, 6}));
}

TEST_F(MeshBufferTest, AddsPastTheLockOrOutsideTheVerticesAreRefusedWithALogLine)
{
    MeshBuffer mesh;
    ASSERT_NE(mesh.Create(VTX_FORMAT_MODEL, 4, 2), nullptr);
    EXPECT_EQ(mesh.AddTriangle(0, 1, 2), -1) << "not locked";
    ASSERT_EQ(mesh.LockAllIndices(), 0);
    EXPECT_EQ(mesh.AddTriangle(0, 1, 2), 1);
    // An add is all or nothing: the quad's first triangle would fit in the 3 indices left, but
    // none of it is written.
    EXPECT_EQ(mesh.AddQuad(0, 1, 2, 3), -1) << "three indices left, a quad needs six";
    EXPECT_EQ(mesh.IndicesLeft(), 3);
    // With 4 vertices the valid indices run from 0 to 3, so 4 and -1 are the nearest values
    // outside at either end.
    EXPECT_EQ(mesh.AddTriangle(0, 1, 4), -1) << "vertex 4 of 4";
    EXPECT_EQ(mesh.AddTriangle(-1, 1, 2), -1);
    EXPECT_EQ(mesh.IndicesLeft(), 3) << "nothing written";
    EXPECT_EQ(mesh.AddTriangle(1, 2, 3), 1);
    EXPECT_EQ(mesh.AddTriangle(1, 2, 3), -1);
    EXPECT_EQ(mesh.AddQuad(0, 1, 2, 3), -1);
    mesh.UnlockIndices();
    EXPECT_EQ(mesh.AddQuad(0, 1, 2, 3), -1);
    // Just the two accepted triangles are found, one directly after the other, so the refused adds
    // neither wrote nor moved the write position.
    EXPECT_EQ(Indices(mesh, 6), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
    const auto* ib = static_cast<FakeIndexBuffer*>(mesh.IndexBuffer()->buffer);
    EXPECT_EQ(ib->store.bytes.size(), 12u) << "nothing written past the buffer";

    std::string log = Log();
    EXPECT_NE(log.find("MeshBuffer::AddQuad: no room left in the locked indices\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("MeshBuffer::AddTriangle: index 4 is outside the 4 vertices\n"), std::string::npos);
    EXPECT_NE(log.find("MeshBuffer::AddQuad: the indices are not locked\n"), std::string::npos);

    // One more than the capacities of 4 vertices and 6 indices; a lock that is too large fails
    // instead of being cut down.
    EXPECT_EQ(mesh.LockVertices(5), -1) << "more than it holds";
    EXPECT_EQ(mesh.LockIndices(7), -1);
}

TEST_F(MeshBufferTest, ReleaseTwiceIsHarmlessAndCreateBuildsNewBuffers)
{
    MeshBuffer mesh;
    EXPECT_EQ(mesh.Draw(), -1) << "nothing created";
    ASSERT_NE(mesh.Create(VTX_FORMAT_MODEL, 4, 2), nullptr);
    // The device keeps a running count, so the checks compare against this starting value. Each
    // full release adds 2, one vertex and one index buffer.
    int released = mDevice.released;
    mesh.Release();
    EXPECT_EQ(mDevice.released - released, 2);
    mesh.Release();
    EXPECT_EQ(mDevice.released - released, 2);
    EXPECT_EQ(mesh.VertexBuffer(), nullptr);
    EXPECT_EQ(mesh.TriangleCount(), 0);
    EXPECT_EQ(mesh.Draw(), -1);

    ASSERT_NE(mesh.Create(VTX_FORMAT_MODEL, 3, 1), nullptr);
    EXPECT_EQ(mesh.VertexCount(), 3);
    ASSERT_EQ(mesh.LockAllVertices(), 0);
    mesh.UnlockVertices();
    ASSERT_EQ(mesh.LockAllIndices(), 0);
    EXPECT_EQ(mesh.AddTriangle(0, 1, 2), 1);
    mesh.UnlockIndices();
    ASSERT_EQ(mesh.Draw(), 0);
    EXPECT_EQ(mDevice.Last(FAKE_DRAW_INDEXED)->e, 1u);

    ASSERT_NE(mesh.Create(VTX_FORMAT_MODEL, 4, 2), nullptr);
    // The total of 4 is 2 from the explicit Release above and 2 from this Create, which replaces
    // buffers still held.
    EXPECT_EQ(mDevice.released - released, 4) << "a second create releases the first buffers";

    mDevice.refuseCreate = 1;
    // A failed create leaves the mesh empty: the earlier buffers are not kept as a fallback, and
    // both accessors return null.
    EXPECT_EQ(mesh.Create(VTX_FORMAT_MODEL, 4, 2), nullptr);
    EXPECT_EQ(mesh.VertexBuffer(), nullptr);
    EXPECT_EQ(mesh.IndexBuffer(), nullptr);
    mDevice.refuseCreate = 0;
    EXPECT_EQ(mesh.Create(VTX_FORMAT_MODEL, 4, 0), nullptr);
    EXPECT_EQ(mesh.Create(VTX_FORMAT_MODEL, 0, 2), nullptr);
}

// The shared instance outlives main and the device: its release must leave dead buffers alone.
TEST_F(MeshBufferTest, ReleaseWithoutADeviceTouchesNothing)
{
    MeshBuffer mesh;
    ASSERT_NE(mesh.Create(VTX_FORMAT_MODEL, 4, 2), nullptr);
    int released = mDevice.released;
    D3dScreen.device = nullptr;
    mesh.Release();
    // The pointers are kept rather than cleared, so the release below, once the device is back,
    // can still free both buffers.
    EXPECT_NE(mesh.VertexBuffer(), nullptr);
    EXPECT_EQ(mDevice.released, released);
    D3dScreen.device = &mDevice;
    mesh.Release();
    EXPECT_EQ(mDevice.released - released, 2);
}

} // namespace

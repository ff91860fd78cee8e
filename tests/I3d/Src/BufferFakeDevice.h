// A device without a display for the buffer tests: buffers are byte arrays that record every lock, and the
// binding and draw calls are recorded in order. Installed as D3dScreen.device for a test's duration.
#pragma once

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "Dx8Kernel.h"
#include "RefusingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct FakeLock
{
    UINT offset;
    UINT size;
    DWORD flags;
};

// Holds the memory and lock state for both kinds of fake buffer. One lock may be open at a time.
// The bytes are sized at creation and not resized, so a locked pointer stays good until the buffer
// is released.
struct FakeBufferStore
{
    std::vector<BYTE> bytes;
    std::vector<FakeLock> locks;
    int locked = 0;
    // A test sets this to make Lock fail whatever its arguments are.
    int refuseLock = 0;

    // Refused locks return before anything is recorded, so the entries in locks count the
    // successful ones.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
    {
        if (refuseLock || locked || offset + size > bytes.size())
            return D3DERR_INVALIDCALL;
        locks.push_back({offset, size, flags});
        locked = 1;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock()
    {
        if (!locked)
            return D3DERR_INVALIDCALL;
        locked = 0;
        return D3D_OK;
    }
};

// Lives on the heap and deletes itself at the first Release, since no reference count is kept; the
// 2 from AddRef is a fixed answer.
class FakeVertexBuffer final : public IDirect3DVertexBuffer8
{
  public:
    FakeBufferStore store;
    DWORD usage = 0, fvf = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    // Points to the device's counter, which outlives the buffer. With null, the release goes
    // uncounted.
    int* released = nullptr;

    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        // Counted before the delete, because the pointer is a member of the object being
        // destroyed.
        if (released)
            ++*released;
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override
    {
        return store.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return store.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

// Same lifetime and locking as FakeVertexBuffer, with an index format in place of the vertex
// format bits.
class FakeIndexBuffer final : public IDirect3DIndexBuffer8
{
  public:
    FakeBufferStore store;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    int* released = nullptr;

    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        if (released)
            ++*released;
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override
    {
        return store.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return store.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

enum FakeCallKind
{
    FAKE_SET_SHADER,
    FAKE_SET_STREAM,
    FAKE_SET_INDICES,
    FAKE_DRAW,
    FAKE_DRAW_INDEXED,
};

// For stream and index calls, object is the buffer's address, good for comparing but perhaps
// already freed; for the other kinds it is null. Unused numbers are zero.
struct FakeCall
{
    FakeCallKind kind;
    const void* object;
    DWORD a, b, c, d, e; // the call's numbers in the order Direct3D takes them
};

// Calls that are not overridden here go to RefusingDevice.
class BufferFakeDevice final : public RefusingDevice
{
  public:
    std::vector<FakeCall> calls;
    int refuseCreate = 0;
    int released = 0; // buffers released through Release
    // Not owned: these point to the newest buffer of each kind and dangle once it is released.
    FakeVertexBuffer* lastVb = nullptr;
    FakeIndexBuffer* lastIb = nullptr;

    int Count(FakeCallKind kind) const
    {
        int n = 0;
        for (const FakeCall& c : calls)
            n += c.kind == kind;
        return n;
    }
    // Searches backwards and gives null if the kind has not occurred. The result points into
    // calls, so the next recorded call may invalidate it.
    const FakeCall* Last(FakeCallKind kind) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** out) override
    {
        if (refuseCreate)
            return D3DERR_OUTOFVIDEOMEMORY;
        FakeVertexBuffer* b = new FakeVertexBuffer;
        // The zero fill lets a test tell written bytes from untouched ones.
        b->store.bytes.assign(length, 0);
        b->usage = usage;
        b->fvf = fvf;
        b->pool = pool;
        b->released = &released;
        lastVb = b;
        *out = b;
        return D3D_OK;
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** out) override
    {
        if (refuseCreate)
            return D3DERR_OUTOFVIDEOMEMORY;
        FakeIndexBuffer* b = new FakeIndexBuffer;
        b->store.bytes.assign(length, 0);
        b->usage = usage;
        b->format = format;
        b->pool = pool;
        b->released = &released;
        lastIb = b;
        *out = b;
        return D3D_OK;
    }
    HRESULT SetVertexShader(DWORD fvf) override
    {
        return Record({FAKE_SET_SHADER, nullptr, fvf, 0, 0, 0, 0});
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* vb, UINT stride) override
    {
        return Record({FAKE_SET_STREAM, vb, stream, stride, 0, 0, 0});
    }
    HRESULT SetIndices(IDirect3DIndexBuffer8* ib, UINT base) override
    {
        return Record({FAKE_SET_INDICES, ib, base, 0, 0, 0, 0});
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override
    {
        return Record({FAKE_DRAW, nullptr, type, start, count, 0, 0});
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT start,
                                 UINT count) override
    {
        // For an indexed draw, a is the type, b the lowest index, c the vertex count, d the start
        // index and e the primitive count.
        return Record({FAKE_DRAW_INDEXED, nullptr, type, minIndex, vertices, start, count});
    }

    // State calls succeed but are not recorded, so they do not show up among the binds and draws.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
    HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3D_OK; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }

  private:
    HRESULT Record(const FakeCall& call)
    {
        calls.push_back(call);
        return D3D_OK;
    }
};

// Installs the fake as the kernel's device with no bindings, and frees the shared buffers afterwards.
class BufferFakeTest : public ::testing::Test
{
  protected:
    // Googletest builds a new fixture object for each test, so the calls and counters start empty.
    BufferFakeDevice mDevice;
    IDirect3DDevice8* mSaved = nullptr;

    void SetUp() override
    {
        mSaved = D3dScreen.device;
        D3dScreen.device = &mDevice;
        // Vertex binds are cached, so one left from an earlier test could keep a bind from
        // reaching this fake.
        D3dForgetBufferBindings();
    }
    void TearDown() override
    {
        // Must run while mDevice still exists, because releasing a buffer adds to its counter. The
        // bindings are forgotten next, so that none to a fake buffer is left when the saved device
        // returns.
        D3dFreeDynamicBuffers();
        D3dForgetBufferBindings();
        D3dScreen.device = mSaved;
    }
};

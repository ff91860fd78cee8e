// Vertex and index buffers: an OpenGL buffer with a CPU copy that locks write into. Unlocking uploads the
// locked range; a DISCARD lock orphans the buffer first, a NOOVERWRITE lock only appends.
#pragma once

#include "D3d8.h"
#include "D3d8Resource.h"

#include <epoxy/gl.h>
#include <vector>

// Storage shared by both buffer kinds. It is a tracked device resource, so the device can drop its
// GL name and orphan it while the application still holds the buffer.
class D3d8BufferStore final : public D3d8Resource
{
  public:
    D3d8BufferStore(D3d8Device* device, D3DPOOL pool);
    ~D3d8BufferStore() override;

    HRESULT Init(GLenum target, UINT length, DWORD usage);
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    void DropGl() override;

    // May be null once the device is gone, so callers test it before use.
    D3d8Device* Device() const { return TrackingDevice(); }
    GLuint Name() const { return mName; }
    UINT Length() const { return mLength; }
    DWORD Usage() const { return mUsage; }
    // The CPU copy, which the device reads to find index ranges and to convert pretransformed
    // positions without a GL readback.
    const uint8_t* Data() const { return mData.data(); }

  private:
    GLenum mTarget = GL_ARRAY_BUFFER;
    GLuint mName = 0;
    UINT mLength = 0;
    DWORD mUsage = 0;
    // Sized once in Init and not resized by Lock or Unlock, so a locked pointer stays valid until
    // the store dies.
    std::vector<uint8_t> mData;
    // Nonzero between Lock and Unlock; a second Lock is refused meanwhile. The three fields below
    // describe that one lock.
    int mLocked = 0;
    UINT mLockOffset = 0;
    UINT mLockSize = 0;
    DWORD mLockFlags = 0;
};

class D3d8VertexBuffer final : public IDirect3DVertexBuffer8
{
  public:
    static HRESULT Create(D3d8Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          D3d8VertexBuffer** out);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    D3d8BufferStore* Store() { return &mStore; }

  private:
    D3d8VertexBuffer(D3d8Device* device, D3DPOOL pool);
    // Starts at 1, the reference that Create gives to its caller.
    ULONG mRefs = 1;
    DWORD mFvf = 0;
    // Held by value, so the GL buffer and CPU copy end with the last reference.
    D3d8BufferStore mStore;
};

class D3d8IndexBuffer final : public IDirect3DIndexBuffer8
{
  public:
    static HRESULT Create(D3d8Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          D3d8IndexBuffer** out);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    D3d8BufferStore* Store() { return &mStore; }
    // Decides the index width at draw time: 4 bytes for D3DFMT_INDEX32, otherwise 2.
    D3DFORMAT Format() const { return mFormat; }

  private:
    D3d8IndexBuffer(D3d8Device* device, D3DPOOL pool);
    ULONG mRefs = 1;
    D3DFORMAT mFormat = D3DFMT_INDEX16;
    D3d8BufferStore mStore;
};

/*
 * Keeps vertex and index data twice, as a CPU byte array and as an OpenGL buffer object.
 * D3d8BufferStore owns both copies; the vertex and index buffer classes hold one store by value
 * and add reference counting, creation checks and descriptions. Data flows from Lock, which hands
 * out a pointer into the CPU copy, to Unlock, which uploads the locked range. Init has to run
 * before either, and Create does that before handing an object out. The GL name is dropped either
 * by the store's destructor or earlier by the device, so DropGl tolerates a second call.
 */
#include "D3d8Buffer.h"

#include "D3d8Device.h"
#include "D3d8Vertex.h"

D3d8BufferStore::D3d8BufferStore(D3d8Device* device, D3DPOOL pool) : D3d8Resource(device, pool, 0) {}

D3d8BufferStore::~D3d8BufferStore()
{
    D3d8Device* device = Device();
    // When the device is destroyed first it has already called DropGl, which zeroes mName, and no
    // GL call is made here.
    if (device && mName)
    {
        device->MakeCurrent();
        DropGl();
    }
}

void D3d8BufferStore::DropGl()
{
    if (!mName)
        return;
    // OpenGL may hand out a deleted name again, so the pipe has to forget it before the delete.
    if (Device())
        Device()->Pipe().ForgetBuffer(mName);
    glDeleteBuffers(1, &mName);
    mName = 0;
}

HRESULT D3d8BufferStore::Init(GLenum target, UINT length, DWORD usage)
{
    mTarget = target;
    mLength = length;
    mUsage = usage;
    mData.assign(length, 0);
    D3d8Device* device = Device();
    device->MakeCurrent();
    // Drains errors left by earlier calls, so the check at the end reports this allocation alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenBuffers(1, &mName);
    device->Pipe().BindBuffer(target, mName);
    glBufferData(target, length, nullptr, (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT D3d8BufferStore::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    if (!data || !Device() || mLocked)
        return D3DERR_INVALIDCALL;
    // A size of 0 means up to the end: offset 40 in a 100-byte buffer gives 60. An offset past the
    // end gives 0 and is refused below.
    if (size == 0)
        size = offset <= mLength ? mLength - offset : 0;
    // Subtracting avoids the wrap that offset + size could have in 32 bits. With length 100 and
    // offset 40, a size of 61 exceeds 60 and fails.
    if (offset > mLength || size > mLength - offset)
        return D3DERR_INVALIDCALL;
    mLocked = 1;
    mLockOffset = offset;
    mLockSize = size;
    mLockFlags = flags;
    *data = mData.data() + offset;
    return D3D_OK;
}

HRESULT D3d8BufferStore::Unlock()
{
    D3d8Device* device = Device();
    if (!mLocked || !device)
        return D3DERR_INVALIDCALL;
    // Cleared before the early return, so a read-only or empty lock ends here too.
    mLocked = 0;
    if ((mLockFlags & D3DLOCK_READONLY) || mLockSize == 0)
        return D3D_OK;
    device->MakeCurrent();
    device->Pipe().BindBuffer(mTarget, mName);
    // Fresh storage lets the driver keep the old contents for draws still in flight instead of
    // waiting for them.
    if (mLockFlags & D3DLOCK_DISCARD)
        glBufferData(mTarget, mLength, nullptr, GL_STREAM_DRAW);
    glBufferSubData(mTarget, mLockOffset, mLockSize, mData.data() + mLockOffset);
    return D3D_OK;
}

D3d8VertexBuffer::D3d8VertexBuffer(D3d8Device* device, D3DPOOL pool) : mStore(device, pool) {}

HRESULT D3d8VertexBuffer::Create(D3d8Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                 D3d8VertexBuffer** out)
{
    D3d8VertexLayout layout;
    // An fvf of 0 skips the layout check; the layout itself is not kept, it just proves the code
    // can be decoded.
    if (!out || length == 0 || (fvf && D3d8VertexLayoutOf(fvf, &layout) != 0))
        return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    D3d8VertexBuffer* b = new D3d8VertexBuffer(device, pool);
    b->mFvf = fvf;
    HRESULT hr = b->mStore.Init(GL_ARRAY_BUFFER, length, usage);
    if (FAILED(hr))
    {
        // Drops the creation reference, which deletes the object and its store; *out stays
        // untouched.
        b->Release();
        return hr;
    }
    *out = b;
    return D3D_OK;
}

ULONG D3d8VertexBuffer::AddRef()
{
    return ++mRefs;
}

ULONG D3d8VertexBuffer::Release()
{
    // The count is copied first because mRefs is gone after the delete.
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3d8VertexBuffer::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !mStore.Device())
        return D3DERR_INVALIDCALL;
    *device = mStore.Device();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT D3d8VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    return mStore.Lock(offset, size, data, flags);
}

HRESULT D3d8VertexBuffer::Unlock()
{
    return mStore.Unlock();
}

HRESULT D3d8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, mStore.Usage(), mStore.Pool(), mStore.Length(), mFvf};
    return D3D_OK;
}

D3d8IndexBuffer::D3d8IndexBuffer(D3d8Device* device, D3DPOOL pool) : mStore(device, pool) {}

HRESULT D3d8IndexBuffer::Create(D3d8Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                D3d8IndexBuffer** out)
{
    if (!out || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    D3d8IndexBuffer* b = new D3d8IndexBuffer(device, pool);
    b->mFormat = format;
    HRESULT hr = b->mStore.Init(GL_ELEMENT_ARRAY_BUFFER, length, usage);
    // As for vertex buffers, a failed Init frees the object through its one reference.
    if (FAILED(hr))
    {
        b->Release();
        return hr;
    }
    *out = b;
    return D3D_OK;
}

ULONG D3d8IndexBuffer::AddRef()
{
    return ++mRefs;
}

ULONG D3d8IndexBuffer::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3d8IndexBuffer::GetDevice(IDirect3DDevice8** device)
{
    // The store loses its device when the device goes away first, and the call then fails.
    if (!device || !mStore.Device())
        return D3DERR_INVALIDCALL;
    *device = mStore.Device();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT D3d8IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    return mStore.Lock(offset, size, data, flags);
}

HRESULT D3d8IndexBuffer::Unlock()
{
    return mStore.Unlock();
}

HRESULT D3d8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {mFormat, D3DRTYPE_INDEXBUFFER, mStore.Usage(), mStore.Pool(), mStore.Length()};
    return D3D_OK;
}

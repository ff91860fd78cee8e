/*
 * Gives the CPU access to texture levels through a byte copy, and manages depth buffers, which
 * have a renderbuffer and no such access. A lock or read first brings mCopy up to date with
 * EnsureCopy; an unlock or write sends the changed rectangle to OpenGL with UploadGl. mCopyValid,
 * mCopySerial and mDefined together decide whether the copy can be used, must be read back or is
 * filled with zeros. A surface takes one lock at a time, and Read and Write fail while it is held.
 */
#include "D3d8Surface.h"

#include "D3d8Device.h"
#include "D3d8Texture.h"

#include <cstring>

// The null device leaves the level untracked; it reaches the device through its texture. The
// texture's format and info must already be set, because they are copied here.
D3d8Surface::D3d8Surface(D3d8TexObject* texture, int face, int level, int width, int height)
    : D3d8Resource(nullptr, texture->Pool(), 0), mTexture(texture), mOwner(texture->Owner()), mFace(face),
      mLevel(level), mWidth(width), mHeight(height), mFormat(texture->Format()), mInfo(texture->Info())
{
}

// Having an owner is what marks the buffer as implicit.
D3d8Surface::D3d8Surface(D3d8Device* device, D3DFORMAT format, int width, int height, IUnknown* owner)
    : D3d8Resource(device, D3DPOOL_DEFAULT, owner != nullptr), mDepthDevice(device), mOwner(owner),
      mWidth(width), mHeight(height), mFormat(format), mInfo(D3d8FormatFind(format))
{
}

HRESULT D3d8Surface::CreateDepth(D3d8Device* device, D3DFORMAT format, UINT width, UINT height,
                                 IUnknown* owner, D3d8Surface** out)
{
    *out = nullptr;
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    if (!info || !info->depthBits || width == 0 || height == 0 || (int)width > device->Gl().maxTextureSize ||
        (int)height > device->Gl().maxTextureSize)
        return D3DERR_INVALIDCALL;
    D3d8Surface* s = new D3d8Surface(device, format, (int)width, (int)height, owner);
    device->MakeCurrent();
    // Errors left by earlier calls are drained, so the check below reports only this allocation.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenRenderbuffers(1, &s->mRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->mRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, info->internalFormat, (GLsizei)width, (GLsizei)height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        // Deleted directly because Release would go to the owner when there is one; the destructor
        // frees the renderbuffer.
        delete s;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = s;
    return D3D_OK;
}

D3d8Surface::~D3d8Surface()
{
    // mDepthDevice is not cleared when the device goes away, so the tracking pointer is what tells
    // whether it can still be used. The base destructor, which untracks, runs after this body.
    if (mRenderbuffer && mDepthDevice && TrackingDevice())
    {
        mDepthDevice->MakeCurrent();
        DropGl();
    }
}

void D3d8Surface::DropGl()
{
    if (mRenderbuffer)
        glDeleteRenderbuffers(1, &mRenderbuffer);
    // Zero makes a second call, or the destructor after it, do nothing.
    mRenderbuffer = 0;
}

ULONG D3d8Surface::AddRef()
{
    // Counting on the owner keeps the whole texture or device alive while a level or its own depth
    // buffer is held.
    if (mOwner)
        return mOwner->AddRef();
    return ++mRefs;
}

ULONG D3d8Surface::Release()
{
    if (mOwner)
        return mOwner->Release();
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    // The count was saved in a local because mRefs is gone after the delete.
    return left;
}

D3d8Device* D3d8Surface::Device() const
{
    // Null once the tracking device is gone, which makes the methods that need a device fail.
    return mTexture ? mTexture->Device() : (TrackingDevice() ? mDepthDevice : nullptr);
}

HRESULT D3d8Surface::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !Device())
        return D3DERR_INVALIDCALL;
    *device = Device();
    Device()->AddRef();
    return D3D_OK;
}

HRESULT D3d8Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = mFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = mTexture ? mTexture->Usage() : D3DUSAGE_DEPTHSTENCIL;
    desc->Pool = Pool();
    desc->Size = (UINT)D3d8FormatLevelBytes(mInfo, mWidth, mHeight);
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = (UINT)mWidth;
    desc->Height = (UINT)mHeight;
    return D3D_OK;
}

int D3d8Surface::IsRenderTarget() const
{
    return mTexture && (mTexture->Usage() & D3DUSAGE_RENDERTARGET);
}

int D3d8Surface::RectOk(const RECT& r) const
{
    // Empty and inverted rectangles are refused too, so the copies below get positive sizes.
    if (r.left < 0 || r.top < 0 || r.right > mWidth || r.bottom > mHeight || r.left >= r.right ||
        r.top >= r.bottom)
        return 0;
    if (!mInfo->blockBytes)
        return 1;
    // Right and bottom edges may also end at the surface's own edge. With a width of 10, columns 4
    // to 10 pass but 4 to 6 do not.
    return r.left % 4 == 0 && r.top % 4 == 0 && (r.right % 4 == 0 || r.right == mWidth) &&
           (r.bottom % 4 == 0 || r.bottom == mHeight);
}

size_t D3d8Surface::Pitch() const
{
    return D3d8FormatRowBytes(mInfo, mWidth);
}

size_t D3d8Surface::Offset(LONG x, LONG y) const
{
    // Compressed data is addressed in 4x4 blocks: x 8, y 4 is one block row down and two blocks
    // in, or Pitch() + 2 * blockBytes.
    if (mInfo->blockBytes)
        return (size_t)(y / 4) * Pitch() + (size_t)(x / 4) * mInfo->blockBytes;
    return (size_t)y * Pitch() + (size_t)x * mInfo->bytesPerPixel;
}

void D3d8Surface::CopyRect(const RECT& r, const uint8_t* src, size_t srcPitch, uint8_t* dst,
                           size_t dstPitch) const
{
    // Both pointers address the rectangle's first byte, not the surface's. For compressed formats
    // a row is a row of blocks.
    size_t rowBytes = D3d8FormatRowBytes(mInfo, r.right - r.left);
    int rows = D3d8FormatRowCount(mInfo, r.bottom - r.top);
    for (int i = 0; i < rows; ++i)
        memcpy(dst + i * dstPitch, src + i * srcPitch, rowBytes);
}

void D3d8Surface::ReadGl()
{
    D3d8Device* device = Device();
    if (IsRenderTarget())
    {
        RECT whole = {0, 0, mWidth, mHeight};
        device->ReadColor(this, whole, mInfo->glFormat, mInfo->glType, mCopy.data());
        return;
    }
    // The whole level is fetched even when the caller wants a small rectangle, since glGetTexImage
    // takes none.
    device->Pipe().BindTexture(mTexture->Target(), mTexture->Name());
    GLenum target = mTexture->FaceTarget(mFace);
    if (mInfo->blockBytes)
        glGetCompressedTexImage(target, mLevel, mCopy.data());
    else
        glGetTexImage(target, mLevel, mInfo->glFormat, mInfo->glType, mCopy.data());
}

// Makes mCopy the right size and, unless discard is set, equal to the level. With discard the
// read-back is skipped and the bytes stay as they were, for a caller about to overwrite them.
void D3d8Surface::EnsureCopy(int discard)
{
    size_t bytes = (size_t)D3d8FormatLevelBytes(mInfo, mWidth, mHeight);
    if (mCopy.size() != bytes)
    {
        mCopy.assign(bytes, 0);
        mCopyValid = 0;
    }
    uint64_t serial = Device()->DrawSerial();
    // A plain level's copy stays current because writes update or drop it. A render target's copy
    // counts only for the serial it was taken at: taken at 7, it is stale when DrawSerial() gives
    // 8.
    int current = mCopyValid && (!IsRenderTarget() || mCopySerial == serial);
    // A level never written has undefined contents in OpenGL, so it gets zeros instead of a
    // read-back.
    if (!current && !discard && (mDefined || IsRenderTarget()))
        ReadGl();
    else if (!current && !discard)
        memset(mCopy.data(), 0, bytes);
    mCopyValid = 1;
    mCopySerial = serial;
}

void D3d8Surface::UploadGl(const RECT& r, const uint8_t* src, size_t pitch)
{
    D3d8Device* device = Device();
    // Binding through the pipeline keeps its record of bound textures correct.
    device->Pipe().BindTexture(mTexture->Target(), mTexture->Name());
    GLenum target = mTexture->FaceTarget(mFace);
    GLsizei w = r.right - r.left, h = r.bottom - r.top;
    // The compressed upload reads blocks back to back, so the rows are first packed without the
    // gaps that pitch leaves.
    if (mInfo->blockBytes)
    {
        size_t rowBytes = D3d8FormatRowBytes(mInfo, w);
        int rows = D3d8FormatRowCount(mInfo, h);
        std::vector<uint8_t> packed(rowBytes * rows);
        for (int i = 0; i < rows; ++i)
            memcpy(&packed[i * rowBytes], src + i * pitch, rowBytes);
        glCompressedTexSubImage2D(target, mLevel, r.left, r.top, w, h, mInfo->internalFormat,
                                  (GLsizei)packed.size(), packed.data());
        return;
    }
    // GL_UNPACK_ROW_LENGTH counts pixels, so it fits only a pitch of whole pixels. At 4 bytes a
    // pixel, a pitch of 1024 becomes 256, while 1022 takes the packing path below.
    if (pitch % mInfo->bytesPerPixel == 0)
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(pitch / mInfo->bytesPerPixel));
        glTexSubImage2D(target, mLevel, r.left, r.top, w, h, mInfo->glFormat, mInfo->glType, src);
        // The row length is context state and would skew every later upload if left set.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    size_t rowBytes = (size_t)w * mInfo->bytesPerPixel;
    std::vector<uint8_t> packed(rowBytes * h);
    for (int i = 0; i < h; ++i)
        memcpy(&packed[i * rowBytes], src + i * pitch, rowBytes);
    glTexSubImage2D(target, mLevel, r.left, r.top, w, h, mInfo->glFormat, mInfo->glType, packed.data());
}

HRESULT D3d8Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    D3d8Device* device = Device();
    if (!locked || !device || IsDepth() || mLocked)
        return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, mWidth, mHeight};
    if (!RectOk(r))
        return D3DERR_INVALIDCALL;
    device->MakeCurrent();
    EnsureCopy((flags & D3DLOCK_DISCARD) != 0);
    mLocked = 1;
    mLockRect = r;
    mLockFlags = flags;
    locked->Pitch = (INT)Pitch();
    // The caller's pointer leads into mCopy, so the vector must not be resized before UnlockRect.
    locked->pBits = mCopy.data() + Offset(r.left, r.top);
    return D3D_OK;
}

HRESULT D3d8Surface::UnlockRect()
{
    D3d8Device* device = Device();
    if (!mLocked || !device)
        return D3DERR_INVALIDCALL;
    mLocked = 0;
    // Nothing is sent back, so changes made under a read-only lock never reach OpenGL.
    if (mLockFlags & D3DLOCK_READONLY)
        return D3D_OK;
    device->MakeCurrent();
    UploadGl(mLockRect, mCopy.data() + Offset(mLockRect.left, mLockRect.top), Pitch());
    // From now on a stale copy is read back instead of zeroed.
    mDefined = 1;
    return D3D_OK;
}

HRESULT D3d8Surface::Read(const RECT& r, uint8_t* dst, size_t pitch)
{
    D3d8Device* device = Device();
    if (!device || IsDepth() || mLocked || !RectOk(r))
        return D3DERR_INVALIDCALL;
    device->MakeCurrent();
    EnsureCopy(0);
    CopyRect(r, mCopy.data() + Offset(r.left, r.top), Pitch(), dst, pitch);
    return D3D_OK;
}

HRESULT D3d8Surface::Write(const RECT& r, const uint8_t* src, size_t pitch)
{
    D3d8Device* device = Device();
    if (!device || IsDepth() || mLocked || !RectOk(r))
        return D3DERR_INVALIDCALL;
    device->MakeCurrent();
    int whole = r.left == 0 && r.top == 0 && r.right == mWidth && r.bottom == mHeight;
    int current = mCopyValid && (!IsRenderTarget() || mCopySerial == device->DrawSerial());
    // A current copy is kept in step with the upload, so the next lock needs no read-back. A stale
    // one stays stale.
    if (current)
        CopyRect(r, src, pitch, mCopy.data() + Offset(r.left, r.top), Pitch());
    else if (whole && !IsRenderTarget())
    {
        // A whole level written from outside needs no copy; a later lock reads it back.
        std::vector<uint8_t>().swap(mCopy);
        // Swapping with an empty vector gave the memory back, which clear() need not do.
        mCopyValid = 0;
    }
    UploadGl(r, src, pitch);
    mDefined = 1;
    return D3D_OK;
}

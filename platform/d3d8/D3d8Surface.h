// Surfaces: the levels of textures (render targets included) and depth-stencil buffers. Locking works on a
// CPU copy of the level; render targets are read back once and served from the copy until the next draw.
#pragma once

#include "D3d8.h"
#include "D3d8Format.h"
#include "D3d8Resource.h"

#include <cstdint>
#include <vector>

class D3d8TexObject;

class D3d8Surface final : public IDirect3DSurface8, public D3d8Resource
{
  public:
    // Level `level` of face `face` of a texture; the surface shares the texture's reference count.
    D3d8Surface(D3d8TexObject* texture, int face, int level, int width, int height);
    // A depth-stencil buffer. With an owner (the device's own buffer) the count is the owner's.
    static HRESULT CreateDepth(D3d8Device* device, D3DFORMAT format, UINT width, UINT height, IUnknown* owner,
                               D3d8Surface** out);
    ~D3d8Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    void DropGl() override;

    D3d8Device* Device() const;
    D3d8TexObject* Texture() const { return mTexture; }
    int Face() const { return mFace; }
    int Level() const { return mLevel; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    D3DFORMAT Format() const { return mFormat; }
    const D3d8FormatInfo* Info() const { return mInfo; }
    int IsDepth() const { return mTexture == nullptr; }
    int IsRenderTarget() const;
    int IsLocked() const { return mLocked; }
    GLuint Renderbuffer() const { return mRenderbuffer; }

    // 1 when r lies inside the surface (and on block edges for compressed formats).
    int RectOk(const RECT& r) const;
    // Copies the bytes of rectangle r out of / into rows pitch bytes apart.
    HRESULT Read(const RECT& r, uint8_t* dst, size_t pitch);
    HRESULT Write(const RECT& r, const uint8_t* src, size_t pitch);

  private:
    D3d8Surface(D3d8Device* device, D3DFORMAT format, int width, int height, IUnknown* owner);
    size_t Pitch() const;
    size_t Offset(LONG x, LONG y) const;
    void EnsureCopy(int discard);
    void ReadGl();
    void UploadGl(const RECT& r, const uint8_t* src, size_t pitch);
    void CopyRect(const RECT& r, const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch) const;

    D3d8Device* mDepthDevice = nullptr; // for depth buffers
    D3d8TexObject* mTexture = nullptr;  // for texture levels
    IUnknown* mOwner = nullptr;
    ULONG mRefs = 1;
    int mFace = 0;
    int mLevel = 0;
    int mWidth;
    int mHeight;
    D3DFORMAT mFormat;
    const D3d8FormatInfo* mInfo;
    GLuint mRenderbuffer = 0;
    std::vector<uint8_t> mCopy;
    int mCopyValid = 0;
    uint64_t mCopySerial = 0;
    int mDefined = 0; // the level was written (render targets are drawn into); until then it reads as zeros
    int mLocked = 0;
    RECT mLockRect = {};
    DWORD mLockFlags = 0;
};

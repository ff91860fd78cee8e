// Textures and cube textures: one OpenGL texture with every level allocated (so it is always complete), and
// a surface per level and face.
#pragma once

#include "D3d8.h"
#include "D3d8Format.h"
#include "D3d8Resource.h"
#include "D3d8Surface.h"

#include <epoxy/gl.h>
#include <memory>
#include <vector>

// The sampler parameters last set on an OpenGL texture; stage states are applied to it when drawing.
struct D3d8SamplerGl
{
    // Starts at 0 in a new texture, when the other fields describe nothing yet.
    int known;
    // OpenGL keeps these with the texture, not the unit, so two stages using one texture share
    // this record.
    GLint minFilter, magFilter, wrapS, wrapT, wrapR, baseLevel;
    DWORD border;
};

// The part common to both texture kinds: the OpenGL name, its dimensions and the level surfaces.
// It has no count of its own and lives inside the COM object that does.
class D3d8TexObject final : public D3d8Resource
{
  public:
    D3d8TexObject(D3d8Device* device, IUnknown* owner, D3DPOOL pool, int implicit);
    ~D3d8TexObject() override;

    // Creates the OpenGL texture: target GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP; levels 0 makes a full chain.
    // internalFormat 0 takes the format's own.
    HRESULT Init(GLenum target, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 GLenum internalFormat);
    void DropGl() override;

    // Null after the device has orphaned the texture, so callers must test it before use.
    D3d8Device* Device() const { return TrackingDevice(); }
    IUnknown* Owner() const { return mOwner; }
    // 0 before Init and after DropGl.
    GLuint Name() const { return mName; }
    GLenum Target() const { return mTarget; }
    GLenum FaceTarget(int face) const;
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Levels() const { return mLevels; }
    int Faces() const { return mFaces; }
    DWORD Usage() const { return mUsage; }
    D3DFORMAT Format() const { return mFormat; }
    const D3d8FormatInfo* Info() const { return mInfo; }
    D3d8SamplerGl& Sampler() { return mSampler; }
    // Returns a borrowed pointer without adding a reference, or null when face or level is out of
    // range.
    D3d8Surface* Surface(int face, int level) const;
    HRESULT LevelDesc(UINT level, D3DSURFACE_DESC* desc) const;

  private:
    // Not counted: the owner contains this object, so a reference from here would keep its count
    // from reaching zero.
    IUnknown* mOwner;
    GLuint mName = 0;
    GLenum mTarget = GL_TEXTURE_2D;
    int mWidth = 0, mHeight = 0, mLevels = 0, mFaces = 1;
    DWORD mUsage = 0;
    D3DFORMAT mFormat = D3DFMT_UNKNOWN;
    // Null until Init, and set there before the first surface copies it.
    const D3d8FormatInfo* mInfo = nullptr;
    D3d8SamplerGl mSampler = {};
    // Owned here and not by a reference count; as the last member it is destroyed first, while the
    // fields above still exist.
    std::vector<std::unique_ptr<D3d8Surface>> mSurfaces;
};

class D3d8Texture final : public IDirect3DTexture8
{
  public:
    // A static function because allocation can fail and a constructor cannot return an HRESULT;
    // the constructor is private so that no texture skips Init.
    static HRESULT Create(D3d8Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, D3d8Texture** out);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3d8TexObject* Object() { return &mObject; }

  private:
    D3d8Texture(D3d8Device* device, D3DPOOL pool);
    // Shared with the level surfaces; the initial 1 belongs to whoever called Create.
    ULONG mRefs = 1;
    // Embedded, so the OpenGL texture lasts no longer than the COM object.
    D3d8TexObject mObject;
};

// Works like D3d8Texture, but its level calls also take a face, and Init gives it six.
class D3d8CubeTexture final : public IDirect3DCubeTexture8
{
  public:
    static HRESULT Create(D3d8Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, D3d8CubeTexture** out);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    D3d8TexObject* Object() { return &mObject; }

  private:
    D3d8CubeTexture(D3d8Device* device, D3DPOOL pool);
    // Counts references to the cube and to the surfaces of all its faces together.
    ULONG mRefs = 1;
    D3d8TexObject mObject;
};

// The texture object behind a texture or cube texture of this stand-in.
D3d8TexObject* D3d8TexObjectOf(IDirect3DBaseTexture8* texture);

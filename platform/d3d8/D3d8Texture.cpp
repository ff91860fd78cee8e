/*
 * Creates 2D and cube textures and hands out their levels. Create checks the arguments, then
 * D3d8TexObject::Init allocates every level of every face in OpenGL and makes a surface for each.
 * The two COM classes hold the reference count and embed the object; their level calls look up a
 * surface and forward to it. Surfaces count on the same texture through its owner pointer, so a
 * held level keeps all of it alive.
 */
#include "D3d8Texture.h"

#include "D3d8Device.h"

namespace
{
// Counts levels down to 1x1, halving each side and rounding down, with a side that reaches 1
// staying there. 256x64 gives 9 levels, 5x3 gives 3 (5x3, 2x1, 1x1).
int FullChain(UINT width, UINT height)
{
    int levels = 1;
    while (width > 1 || height > 1)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

HRESULT CheckCreate(D3d8Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                    D3DRESOURCETYPE type, void* out)
{
    // The null test on out covers both Create methods, which write through it without another
    // check.
    if (!out || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    // OpenGL has a separate size limit for cube maps.
    int limit = type == D3DRTYPE_CUBETEXTURE ? device->Gl().maxCubeSize : device->Gl().maxTextureSize;
    if ((int)width > limit || (int)height > limit)
        return D3DERR_INVALIDCALL;
    // Direct3D allows render targets in the default pool only.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return D3DERR_INVALIDCALL;
    if (!D3d8GlInfoFormatOk(device->Gl(), format, usage, type))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}
} // namespace

D3d8TexObject::D3d8TexObject(D3d8Device* device, IUnknown* owner, D3DPOOL pool, int implicit)
    : D3d8Resource(device, pool, implicit), mOwner(owner)
{
}

D3d8TexObject::~D3d8TexObject()
{
    // The device is null after Orphan, and then no OpenGL call may be made. The level surfaces go
    // after this body and own no OpenGL names.
    D3d8Device* device = Device();
    if (device && mName)
    {
        device->MakeCurrent();
        DropGl();
    }
}

void D3d8TexObject::DropGl()
{
    if (!mName)
        return;
    // OpenGL may hand the same name out again, so the pipeline must drop it from its records, or a
    // new texture could pass for one already bound.
    if (Device())
        Device()->Pipe().ForgetTexture(mName);
    glDeleteTextures(1, &mName);
    mName = 0;
}

GLenum D3d8TexObject::FaceTarget(int face) const
{
    // The six face targets are consecutive values in Direct3D's face order, so face 2 is positive
    // Y.
    return mTarget == GL_TEXTURE_CUBE_MAP ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
}

HRESULT D3d8TexObject::Init(GLenum target, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, GLenum internalFormat)
{
    int chain = FullChain(width, height);
    // A 16x16 texture has 5 levels, so asking for 6 fails here, before anything is created.
    if ((int)levels > chain)
        return D3DERR_INVALIDCALL;
    // These fields are set before the loop because FaceTarget and the surface constructor read
    // them.
    mTarget = target;
    mWidth = (int)width;
    mHeight = (int)height;
    mLevels = levels ? (int)levels : chain;
    mFaces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    mUsage = usage;
    mFormat = format;
    mInfo = D3d8FormatFind(format);
    D3d8Device* device = Device();
    device->MakeCurrent();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenTextures(1, &mName);
    device->Pipe().BindTexture(target, mName);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit a shortened chain would be incomplete under mipmap filters, because
    // OpenGL would expect levels down to 1x1.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mLevels - 1);
    GLenum internal = internalFormat ? internalFormat : mInfo->internalFormat;
    // Sized for level 0, the largest, so one buffer serves all levels. Uncompressed levels are
    // allocated without data, and their surfaces report zeros until written.
    std::vector<uint8_t> zeros(mInfo->blockBytes ? (size_t)D3d8FormatLevelBytes(mInfo, mWidth, mHeight) : 0);
    for (int face = 0; face < mFaces; ++face)
        for (int level = 0; level < mLevels; ++level)
        {
            // The shift can reach 0 on the shorter side, so it is held at 1: level 2 of an 8x2
            // texture is 2x1.
            int w = mWidth >> level > 0 ? mWidth >> level : 1,
                h = mHeight >> level > 0 ? mHeight >> level : 1;
            if (mInfo->blockBytes)
                glCompressedTexImage2D(FaceTarget(face), level, internal, w, h, 0,
                                       (GLsizei)D3d8FormatLevelBytes(mInfo, w, h), zeros.data());
            else
                glTexImage2D(FaceTarget(face), level, (GLint)internal, w, h, 0, mInfo->glFormat,
                             mInfo->glType, nullptr);
            // Added face by face, level by level, the order that Surface() indexes.
            mSurfaces.emplace_back(new D3d8Surface(this, face, level, w, h));
        }
    // OpenGL keeps an error until it is asked for, so one check covers the whole loop. After a
    // failure the name and surfaces remain for the destructor to free.
    GLenum error = glGetError();
    if (error == GL_OUT_OF_MEMORY)
        return D3DERR_OUTOFVIDEOMEMORY;
    return error == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

D3d8Surface* D3d8TexObject::Surface(int face, int level) const
{
    if (face < 0 || face >= mFaces || level < 0 || level >= mLevels)
        return nullptr;
    // With 5 levels, face 2 level 3 is entry 13.
    return mSurfaces[(size_t)face * mLevels + level].get();
}

HRESULT D3d8TexObject::LevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    // A level above the int range turns negative in the cast and is refused by Surface().
    D3d8Surface* s = Surface(0, (int)level);
    if (!s || !desc)
        return D3DERR_INVALIDCALL;
    s->GetDesc(desc);
    // GetDesc reports a plain surface, so the type is replaced with the texture's own.
    desc->Type = mFaces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    return D3D_OK;
}

// The object only stores this pointer, which is why it can be passed before construction has
// finished.
D3d8Texture::D3d8Texture(D3d8Device* device, D3DPOOL pool) : mObject(device, this, pool, 0) {}

// Writes *out only on success, and the caller then holds the single reference.
HRESULT D3d8Texture::Create(D3d8Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, D3d8Texture** out)
{
    HRESULT hr = CheckCreate(device, width, height, usage, format, pool, D3DRTYPE_TEXTURE, out);
    if (FAILED(hr))
        return hr;
    D3d8Texture* t = new D3d8Texture(device, pool);
    hr = t->mObject.Init(GL_TEXTURE_2D, width, height, levels, usage, format, 0);
    if (FAILED(hr))
    {
        // Takes the count from 1 to 0, which deletes the texture and whatever Init had created.
        t->Release();
        return hr;
    }
    *out = t;
    return D3D_OK;
}

ULONG D3d8Texture::AddRef()
{
    return ++mRefs;
}

// The last release may come from a level surface; deleting the texture destroys that surface as
// well.
ULONG D3d8Texture::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3d8Texture::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !mObject.Device())
        return D3DERR_INVALIDCALL;
    *device = mObject.Device();
    (*device)->AddRef();
    return D3D_OK;
}

DWORD D3d8Texture::GetLevelCount()
{
    return (DWORD)mObject.Levels();
}

HRESULT D3d8Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return mObject.LevelDesc(level, desc);
}

HRESULT D3d8Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    D3d8Surface* s = mObject.Surface(0, (int)level);
    if (!s || !surface)
        return D3DERR_INVALIDCALL;
    // This raises the texture's count, and the caller gives it back by releasing the surface.
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

HRESULT D3d8Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Each level has its own lock, so different levels can be locked at the same time.
    D3d8Surface* s = mObject.Surface(0, (int)level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT D3d8Texture::UnlockRect(UINT level)
{
    D3d8Surface* s = mObject.Surface(0, (int)level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

D3d8CubeTexture::D3d8CubeTexture(D3d8Device* device, D3DPOOL pool) : mObject(device, this, pool, 0) {}

HRESULT D3d8CubeTexture::Create(D3d8Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, D3d8CubeTexture** out)
{
    // Cube faces are square, so edge serves as both width and height.
    HRESULT hr = CheckCreate(device, edge, edge, usage, format, pool, D3DRTYPE_CUBETEXTURE, out);
    if (FAILED(hr))
        return hr;
    D3d8CubeTexture* t = new D3d8CubeTexture(device, pool);
    hr = t->mObject.Init(GL_TEXTURE_CUBE_MAP, edge, edge, levels, usage, format, 0);
    if (FAILED(hr))
    {
        t->Release();
        return hr;
    }
    *out = t;
    return D3D_OK;
}

ULONG D3d8CubeTexture::AddRef()
{
    return ++mRefs;
}

ULONG D3d8CubeTexture::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3d8CubeTexture::GetDevice(IDirect3DDevice8** device)
{
    if (!device || !mObject.Device())
        return D3DERR_INVALIDCALL;
    *device = mObject.Device();
    (*device)->AddRef();
    return D3D_OK;
}

DWORD D3d8CubeTexture::GetLevelCount()
{
    return (DWORD)mObject.Levels();
}

HRESULT D3d8CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return mObject.LevelDesc(level, desc);
}

HRESULT D3d8CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface)
{
    // A face outside 0 to 5 gives null here, as a level out of range does.
    D3d8Surface* s = mObject.Surface((int)face, (int)level);
    if (!s || !surface)
        return D3DERR_INVALIDCALL;
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

HRESULT D3d8CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags)
{
    D3d8Surface* s = mObject.Surface((int)face, (int)level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT D3d8CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    D3d8Surface* s = mObject.Surface((int)face, (int)level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

D3d8TexObject* D3d8TexObjectOf(IDirect3DBaseTexture8* texture)
{
    if (!texture)
        return nullptr;
    // The reported type selects the downcast. The casts are unchecked, so the pointer must come
    // from one of the two classes here.
    if (texture->GetType() == D3DRTYPE_TEXTURE)
        return static_cast<D3d8Texture*>(static_cast<IDirect3DTexture8*>(texture))->Object();
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        return static_cast<D3d8CubeTexture*>(static_cast<IDirect3DCubeTexture8*>(texture))->Object();
    return nullptr;
}

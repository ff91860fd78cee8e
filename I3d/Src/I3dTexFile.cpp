/*
 * Loads image files into entries of the shared texture table and returns the entry's index, or -1.
 * I3dTexLoad first looks for an entry with the same key, then tries a DDS file and last a TGA. DDS
 * data is copied level by level into a new managed texture, a TGA goes through a bitmap that is
 * converted into the texture's format, and the remaining loaders leave the reading to D3DX. Where
 * a loader takes an index, -1 asks for a new entry; the TGA and D3DX loaders can also refill an
 * existing one.
 */
#include "I3dTexFile.h"

#include "D3dTexture.h"
#include "D3dx8.h"
#include "Dx8Kernel.h"
#include "I3dBitmap.h"
#include "I3dDds.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"

#include <string>

namespace
{
// The image library opens files itself, so it is given the file on disk that a data path names.
std::string HostPath(const char* path)
{
    char host[SL_HOST_PATH_SIZE];
    // A path that cannot be mapped is passed on unchanged.
    return SlPathToHost(path, host, sizeof host) == 0 ? std::string(host) : std::string(path);
}

// The path with its file name's extension (from the name's last '.', or its end) replaced by ext. A dot in
// a folder's name ("/opt/game-1.2/Data/Glare") is no extension: cutting there loses the whole name.
std::string WithExtension(const char* path, const char* ext)
{
    std::string p = path;
    size_t name = p.find_last_of("\\/:");
    size_t dot = p.rfind('.');
    // Without a folder, name is npos, the largest value, so it needs its own test. In
    // "Data/Sky.bmp" the slash is at 4 and the dot at 8, so the name is cut; in the folder example
    // the dot at 11 lies before the slash at 18 and stays.
    if (dot != std::string::npos && (name == std::string::npos || dot > name))
        p.erase(dot);
    return p + ext;
}

// The entry takes over the caller's reference to the texture without adding one. isCube has to be
// right, because the refill code casts the texture to a 2-D one when it is 0.
void FillEntry(I3dTexEntry* e, IDirect3DBaseTexture8* texture, int width, int height, int format, int isCube,
               const char* name)
{
    e->refCount = 1;
    e->width = width;
    e->height = height;
    e->format = format;
    e->texture = texture;
    e->lastUse = 0;
    e->isCube = isCube;
    I3dTexSetName(e, name);
}

int CopyLevel(IDirect3DTexture8* texture, int level, const I3dDdsInfo& info, const unsigned char* data)
{
    int w = I3dDdsLevelSide(info.width, level), h = I3dDdsLevelSide(info.height, level);
    size_t rowBytes = I3dDdsRowBytes(info.format, w);
    int rows = I3dDdsLevelRows(info.format, h);
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect((UINT)level, &locked, nullptr, 0)))
        return -1;
    // Rows in the file are rowBytes apart, rows in the texture Pitch apart, so they are copied
    // singly. With 256 and 320, row 2 goes from offset 512 to 640. A pitch smaller than a row
    // would make the copies overlap, so it fails the level.
    int result = locked.Pitch >= 0 && (size_t)locked.Pitch >= rowBytes ? 0 : -1;
    const unsigned char* src = data + info.levelOffset[level];
    for (int y = 0; result == 0 && y < rows; y++)
        SlMemCopy(static_cast<unsigned char*>(locked.pBits) + (size_t)y * locked.Pitch, src + y * rowBytes,
                  rowBytes);
    texture->UnlockRect((UINT)level);
    return result;
}

IDirect3DTexture8* CreateFromDds(const I3dDdsInfo& info, const unsigned char* data, const char* path)
{
    IDirect3DDevice8* device = D3dScreen.device;
    D3DFORMAT format = (D3DFORMAT)I3dTexFormatToD3d(info.format);
    IDirect3DTexture8* texture = nullptr;
    // A managed texture is restored by Direct3D after a device reset, so nothing here has to load
    // it again.
    if (!device || FAILED(device->CreateTexture((UINT)info.width, (UINT)info.height, (UINT)info.levels, 0,
                                                format, D3DPOOL_MANAGED, &texture)))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexFromDds(%s): could not create a %i x %i texture\n", path,
              info.width, info.height);
        return nullptr;
    }
    for (int level = 0; level < info.levels; level++)
    {
        if (CopyLevel(texture, level, info, data) != 0)
        {
            SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexFromDds(%s): could not fill level %i\n", path, level);
            texture->Release();
            return nullptr;
        }
    }
    return texture;
}

// Grey into the alpha of white pixels.
void GreyToAlpha(const I3dBitmap& bmp, const I3dImage& img)
{
    for (int y = 0; y < bmp.height; y++)
    {
        unsigned char* out = img.pixels + (size_t)y * img.pitch;
        const unsigned char* in = bmp.pixels + (size_t)y * bmp.pitch;
        // Sets all four bytes of each pixel to 0xFF, then the loop replaces the fourth, which is
        // alpha in A8R8G8B8 memory order. A grey of 0x40 becomes 0x40FFFFFF.
        SlMemSet(out, 0xFF, (size_t)bmp.width * 4);
        for (int x = 0; x < bmp.width; x++)
            out[x * 4 + 3] = in[x];
    }
}

int FillFromBitmap(int tex, const I3dBitmap& bmp)
{
    I3dImage img;
    if (D3dTextureLockImage(tex, 0, &img) != 0)
        return -1;
    int result = 0;
    if (img.width != bmp.width || img.height != bmp.height)
        result = -1;
    else if (bmp.format == I3D_FMT_L8 && img.format == I3D_FMT_A8R8G8B8)
        GreyToAlpha(bmp, img);
    else
    {
        // A view of the locked texture memory, so that the converter can write straight into it.
        // It owns nothing and must not go to I3dBitmapFree.
        I3dBitmap dst = {};
        dst.width = img.width;
        dst.height = img.height;
        dst.pitch = img.pitch;
        dst.format = img.format;
        dst.bytesPerPixel = img.bytesPerPixel;
        dst.pixels = img.pixels;
        result = I3dImageConvert(&dst, 0, 0, bmp.width, bmp.height, &bmp, 0, 0);
    }
    D3dTextureUnlock(tex, 0);
    return result;
}

// The existing entry a TGA may be loaded into: in use, 2-D, and of the file's size.
int RefillOk(int tex, const I3dBitmap& bmp, const char* path)
{
    // Returns 1 or 0 as a truth value, unlike the 0 / -1 of its neighbours.
    const I3dTexEntry* e = I3dTexGet(tex);
    if (!e || e->refCount <= 0 || !e->texture || e->isCube)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexFromTga(%i, %s): no texture in that entry\n", tex, path);
        return 0;
    }
    if (e->width != bmp.width || e->height != bmp.height)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexFromTga(%i, %s): file is %i x %i, texture %i x %i\n", tex, path,
              bmp.width, bmp.height, e->width, e->height);
        return 0;
    }
    return 1;
}

// The index of the entry for the file, or -1 with the bitmap kept for the caller to free.
int TgaTarget(int tex, const I3dBitmap& bmp, const char* path, const char* name)
{
    if (tex >= 0)
        return RefillOk(tex, bmp, path) ? tex : -1;
    int created = D3dTexCreate(bmp.width, bmp.height, I3dTexFormatMap(bmp.format), 1, name, 0);
    if (created < 0)
        SlLog(SL_LOG_GRAPHICS,
              "I3dTexFromTga(%i, %s): Could not create texture based on file.  Check size.!\n", tex, path);
    return created;
}

// Finds out before any file is read whether the table has room. The callers drop this index and
// ask for an entry again once the texture exists, so nothing may take the last free entry in
// between.
int CheckNewEntry(const char* caller, const char* path)
{
    int tex = I3dTexAllocEntry();
    if (tex < 0)
        SlLog(SL_LOG_GRAPHICS, "(WARN) %s(%s): texture table full\n", caller, path);
    return tex;
}

} // namespace

int I3dTexLoad(const char* path, const char* name, int share)
{
    char key[I3D_TEX_NAME_SIZE];
    if (!path || I3dTexMakeKey(path, name, key, sizeof(key)) != 0)
        return -1;
    // A shared hit reads no file and adds a reference, so it needs its own release. Without share
    // a second entry with the same key is made.
    if (share)
    {
        int found = I3dTexFind(key);
        if (found >= 0)
        {
            I3dTexAddRef(found);
            return found;
        }
    }
    // The key goes along as the entry's name, which is what lets a later shared load find it.
    int tex = I3dTexFromDds(-1, WithExtension(path, ".dds").c_str(), key);
    if (tex >= 0)
        return tex;
    return I3dTexFromTga(-1, WithExtension(path, ".tga").c_str(), key);
}

int I3dTexFromDds(int tex, const char* path, const char* name)
{
    // Only new entries are made here; an existing index is refused.
    if (tex != -1 || !path || CheckNewEntry("I3dTexFromDds", path) < 0)
        return -1;
    void* file = nullptr;
    int size = SlFileLoad(&file, path, 0);
    if (size < 0)
        return -1;
    const unsigned char* data = static_cast<const unsigned char*>(file);
    I3dDdsInfo info;
    IDirect3DTexture8* texture = nullptr;
    if (I3dDdsParse(data, (size_t)size, path, &info) == 0)
        texture = CreateFromDds(info, data, path);
    // The pixels have been copied by now, so the file's memory goes whether or not a texture came
    // out of it.
    SlFree(file);
    if (!texture)
        return -1;
    int entry = I3dTexAllocEntry();
    FillEntry(I3dTexGet(entry), texture, info.width, info.height, info.format, 0, name);
    return entry;
}

int I3dTexFromTga(int tex, const char* path, const char* name)
{
    if (tex < -1 || tex >= I3dTexTable.count || !path)
        return -1;
    I3dBitmap bmp;
    if (I3dBitmapFromTga(&bmp, path, nullptr) != 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexFromTga(%i, %s): File not found!\n", tex, path);
        return -1;
    }
    int target = TgaTarget(tex, bmp, path, name);
    if (target >= 0 && FillFromBitmap(target, bmp) != 0)
    {
        SlLog(SL_LOG_GRAPHICS,
              "(WARN) I3dTexFromTga(%i, %s): image format %i does not convert into the texture\n", tex, path,
              bmp.format);
        // Only an entry made by this call is freed. One that the caller passed in stays in the
        // table.
        if (tex < 0)
            I3dTexFree(target);
        target = -1;
    }
    I3dBitmapFree(&bmp);
    return target;
}

// The first argument is ignored: a cube texture always gets a new entry.
int I3dTexLoadCube(int, const char* path, const char* name)
{
    char key[I3D_TEX_NAME_SIZE];
    if (!path || I3dTexMakeKey(path, name, key, sizeof(key)) != 0 ||
        CheckNewEntry("I3dTexLoadCube", path) < 0)
        return -1;
    IDirect3DCubeTexture8* cube = nullptr;
    D3DSURFACE_DESC desc = {};
    if (!D3dScreen.device ||
        FAILED(D3DXCreateCubeTextureFromFileA(D3dScreen.device, HostPath(path).c_str(), &cube)))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexLoadCube(%s): could not load the cube texture\n", path);
        return -1;
    }
    // Level 0 gives the side of a face and the format D3DX chose.
    cube->GetLevelDesc(0, &desc);
    int entry = I3dTexAllocEntry();
    FillEntry(I3dTexGet(entry), cube, (int)desc.Width, (int)desc.Height, I3dTexFormatFromD3d(desc.Format), 1,
              key);
    return entry;
}

int I3dTexLoadD3dx(int tex, const char* path, const char* name)
{
    char key[I3D_TEX_NAME_SIZE];
    if (!path || !D3dScreen.device || I3dTexMakeKey(path, name, key, sizeof(key)) != 0)
        return -1;
    if (tex >= 0)
    {
        I3dTexEntry* e = I3dTexGet(tex);
        IDirect3DSurface8* surface = nullptr;
        // The cast below holds only for a 2-D texture, hence the isCube test. GetSurfaceLevel adds
        // a reference to the surface, which is released after the load.
        if (!e || e->refCount <= 0 || !e->texture || e->isCube ||
            FAILED(static_cast<IDirect3DTexture8*>(e->texture)->GetSurfaceLevel(0, &surface)))
            return -1;
        // With no rectangles given, the image is scaled to fill level 0, so a file of another size
        // is accepted here, while I3dTexFromTga refuses it. The other levels and the entry's size
        // and format stay as they were.
        HRESULT hr = D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, HostPath(path).c_str(), nullptr,
                                              D3DX_DEFAULT, 0, nullptr);
        surface->Release();
        if (FAILED(hr))
        {
            SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexLoadD3dx(%i, %s): could not load the file\n", tex, path);
            return -1;
        }
        I3dTexSetName(e, key);
        return tex;
    }
    // Indices from 0 up have returned by now, so this refuses the negative ones other than -1.
    if (tex != -1 || CheckNewEntry("I3dTexLoadD3dx", path) < 0)
        return -1;
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileA(D3dScreen.device, HostPath(path).c_str(), &texture)))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dTexLoadD3dx(%i, %s): could not load the file\n", tex, path);
        return -1;
    }
    D3DSURFACE_DESC desc = {};
    // Size and format are read back from the texture because D3DX may choose others than the
    // file's, such as sides rounded to a power of two.
    texture->GetLevelDesc(0, &desc);
    int entry = I3dTexAllocEntry();
    FillEntry(I3dTexGet(entry), texture, (int)desc.Width, (int)desc.Height, I3dTexFormatFromD3d(desc.Format),
              0, key);
    return entry;
}

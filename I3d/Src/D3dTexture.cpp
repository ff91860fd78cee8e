/*
 * Creates textures in the texture table, binds them to stages and gives the CPU access to their
 * pixels. Callers hold table indexes, and each operation looks the entry up and checks that it is
 * in use before touching the Direct3D object. Binding consults the stage cache to skip redundant
 * device calls and records each successful change there. A successful lock, plain or as an
 * I3dImage, has to be followed by D3dTextureUnlock for the same level.
 */
#include "D3dTexture.h"

#include "D3dStageState.h"
#include "Dx8Kernel.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlTime.h"

namespace
{

// The entry of a 2-D texture in use, or NULL.
I3dTexEntry* UsedTexture(int tex)
{
    I3dTexEntry* e = I3dTexGet(tex);
    if (!e || e->refCount <= 0 || !e->texture || e->isCube)
        return nullptr;
    return e;
}

// Valid for entries that are not cubes, so call it on what UsedTexture returned.
IDirect3DTexture8* AsTexture(const I3dTexEntry* e)
{
    return static_cast<IDirect3DTexture8*>(e->texture);
}

// Halves the side per mip level and stops at 1: 256 at level 3 is 32, and 4 at level 5 is 1. The
// test against 31 avoids a shift as wide as the int, which is undefined; callers exclude negative
// levels.
int LevelSide(int side, int level)
{
    int s = level < 31 ? side >> level : 0;
    return s > 0 ? s : 1;
}

} // namespace

int D3dTexCreate(int width, int height, int format, int levels, const char* name, int renderTarget)
{
    const char* shown = name ? name : "";
    SlLog(SL_LOG_GRAPHICS, "  D3dTexCreate(%i, %i, %s)\n", width, format, shown);
    int tex = I3dTexAllocEntry();
    IDirect3DDevice8* device = D3dScreen.device;
    D3DFORMAT d3dFormat = (D3DFORMAT)I3dTexFormatToD3d(format);
    if (tex < 0 || !device || d3dFormat == D3DFMT_UNKNOWN || width <= 0 || height <= 0 || levels < 0)
        return -1;
    DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : 0;
    // Direct3D requires render targets to be in the default pool, whose contents do not survive a
    // device reset. Managed textures are restored by the runtime.
    D3DPOOL pool = renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    IDirect3DTexture8* texture = nullptr;
    // Passing 0 levels asks Direct3D for the full mip chain down to 1x1.
    if (FAILED(device->CreateTexture((UINT)width, (UINT)height, (UINT)levels, usage, d3dFormat, pool,
                                     &texture)) ||
        !texture)
        return -1;
    I3dTexEntry* e = I3dTexGet(tex);
    e->refCount = 1;
    e->width = width;
    e->height = height;
    e->format = format;
    // The entry takes over the reference that CreateTexture returned, so it is not released here.
    e->texture = texture;
    e->lastUse = 0;
    e->isCube = 0;
    I3dTexSetName(e, shown);
    return tex;
}

int D3dSetTexture(int stage, int tex)
{
    if (stage < 0 || stage >= D3D_NUM_STAGES)
        return -1;
    // A negative index counts as success and leaves the current binding in place; D3dClearTexture
    // is the call that unbinds.
    if (tex < 0)
        return 0;
    I3dTexEntry* e = I3dTexGet(tex);
    if (!e || e->refCount <= 0)
        return -1;
    if (D3dGetStageTexture(stage) != tex)
    {
        IDirect3DDevice8* device = D3dScreen.device;
        if (!device || FAILED(device->SetTexture((DWORD)stage, e->texture)))
            return -1;
        D3dSetStageTexture(stage, tex);
    }
    // Stamped even when the texture was already bound, so lastUse reflects use and not just
    // binding changes.
    e->lastUse = SlTimeMs();
    return 0;
}

int D3dClearTexture(int stage)
{
    if (stage < 0 || stage >= D3D_NUM_STAGES)
        return -1;
    // With nothing recorded as bound, the device is not called.
    if (D3dGetStageTexture(stage) == -1)
        return 0;
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device || FAILED(device->SetTexture((DWORD)stage, nullptr)))
        return -1;
    D3dSetStageTexture(stage, -1);
    return 0;
}

int D3dTextureLock(int tex, int level, void** pixels, int* width, int* height, int* pitch, int* format)
{
    I3dTexEntry* e = UsedTexture(tex);
    D3DLOCKED_RECT locked = {};
    // The level is checked against the texture's real count, as it may have fewer levels than its
    // size allows. On failure none of the outputs is written.
    if (!e || level < 0 || (DWORD)level >= AsTexture(e)->GetLevelCount() ||
        FAILED(AsTexture(e)->LockRect((UINT)level, &locked, nullptr, 0)))
    {
        SlLog(SL_LOG_GRAPHICS, "D3dTextureLock(%i): ERROR could not lock texture!\n", tex);
        return -1;
    }
    *pixels = locked.pBits;
    *width = LevelSide(e->width, level);
    *height = LevelSide(e->height, level);
    *pitch = locked.Pitch;
    *format = e->format;
    return 0;
}

int D3dTextureUnlock(int tex, int level)
{
    I3dTexEntry* e = UsedTexture(tex);
    if (!e || level < 0 || FAILED(AsTexture(e)->UnlockRect((UINT)level)))
        return -1;
    return 0;
}

int D3dTextureLockImage(int tex, int level, I3dImage* img)
{
    void* pixels = nullptr;
    int width = 0, height = 0, pitch = 0, format = -1;
    if (!img || D3dTextureLock(tex, level, &pixels, &width, &height, &pitch, &format) != 0)
        return -1;
    int imageFormat = I3dTexImageFormat(format);
    if (imageFormat < 0)
    {
        // The lock has succeeded by now, so it must be undone before reporting a format that has
        // no image counterpart.
        D3dTextureUnlock(tex, level);
        return -1;
    }
    SlMemZero(img, sizeof(*img));
    img->width = width;
    img->height = height;
    img->pitch = pitch;
    img->format = imageFormat;
    img->bytesPerPixel = I3dImageFormatBytes(imageFormat);
    // The image borrows the locked memory: the pointer is valid until the level is unlocked, and
    // the image must not free it.
    img->pixels = static_cast<unsigned char*>(pixels);
    return 0;
}

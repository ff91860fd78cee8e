/*
 * Redirects drawing into a temporary render target sized like a texture-table entry, then copies
 * the result into that entry. Begin saves the current surfaces and sizes in D3dScreen.rtt, creates
 * and sets the temporaries, and marks the pair active. End copies and then restores, while Cancel
 * just restores; both go through Finish, as does a Begin that fails halfway. There is one saved
 * state, so pairs cannot be nested.
 */
#include "D3dRenderToTexture.h"

#include "Dx8Kernel.h"
#include "I3dTexTable.h"
#include "SlLog.h"

#include <cstring>

namespace
{

// Clearing the pointer after the release makes a second call on it harmless, which lets cleanup
// run over partly filled state.
template <typename T> void ReleaseRef(T** p)
{
    if (*p)
        (*p)->Release();
    *p = nullptr;
}

// The entry's plain texture, or NULL after a log line.
IDirect3DTexture8* EntryTexture(int tex, const I3dTexEntry** entryOut)
{
    const I3dTexEntry* e = I3dTexGet(tex);
    if (!e || e->refCount <= 0 || !e->texture || e->isCube || e->width <= 0 || e->height <= 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dRenderToTexture(%i): not a texture of the table\n", tex);
        return nullptr;
    }
    *entryOut = e;
    // The cast holds because cube textures were turned away above. No reference is added, so the
    // caller must not release the result.
    return static_cast<IDirect3DTexture8*>(e->texture);
}

void ReleaseAll(D3dRenderToTexture* r)
{
    ReleaseRef(&r->targetSurface);
    ReleaseRef(&r->target);
    ReleaseRef(&r->depth);
    ReleaseRef(&r->savedTarget);
    ReleaseRef(&r->savedDepth);
}

void RestoreSizes(const D3dRenderToTexture* r)
{
    D3dSetScreenSize(r->savedScreenWidth, r->savedScreenHeight);
    D3dScreen.backBufferWidth = r->savedBackBufferWidth;
    D3dScreen.backBufferHeight = r->savedBackBufferHeight;
}

// A failure leaves whatever was already created in r; the caller must run Finish to release it.
int CreateTargets(IDirect3DDevice8* device, D3dRenderToTexture* r, int w, int h)
{
    if (FAILED(device->CreateTexture((UINT)w, (UINT)h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &r->target)))
        return -1;
    if (FAILED(device->CreateDepthStencilSurface((UINT)w, (UINT)h, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                 &r->depth)))
        return -1;
    if (FAILED(r->target->GetSurfaceLevel(0, &r->targetSurface)))
        return -1;
    return FAILED(device->SetRenderTarget(r->targetSurface, r->depth)) ? -1 : 0;
}

// The old target is set again before the temporaries are released, and the sizes are read from r
// before it is zeroed. Zeroing also clears active, which closes the pair.
void Finish(D3dRenderToTexture* r)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (device)
        device->SetRenderTarget(r->savedTarget, r->savedDepth);
    RestoreSizes(r);
    ReleaseAll(r);
    memset(r, 0, sizeof *r);
}

int CopyIntoEntry(IDirect3DDevice8* device, D3dRenderToTexture* r)
{
    const I3dTexEntry* e = nullptr;
    // The entry is looked up again rather than remembered from Begin, since it may have been freed
    // while the pair was open.
    IDirect3DTexture8* dest = EntryTexture(r->tex, &e);
    if (!dest)
        return -1;
    IDirect3DSurface8* source = nullptr;
    IDirect3DSurface8* level0 = nullptr;
    int result = -1;
    // The source is whatever target is current now, so drawing code must leave the temporary one
    // set. CopyRects neither stretches nor converts formats.
    if (SUCCEEDED(device->GetRenderTarget(&source)) && SUCCEEDED(dest->GetSurfaceLevel(0, &level0)))
        result = FAILED(device->CopyRects(source, nullptr, 0, level0, nullptr)) ? -1 : 0;
    ReleaseRef(&source);
    ReleaseRef(&level0);
    if (result != 0)
        SlLog(SL_LOG_GRAPHICS, "D3dRenderToTextureEnd(%i): copy failed\n", r->tex);
    return result;
}

} // namespace

int D3dRenderToTextureBegin(int tex)
{
    D3dRenderToTexture* r = &D3dScreen.rtt;
    if (r->active)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dRenderToTextureBegin(%i): refused inside another pair\n", tex);
        return -1;
    }
    IDirect3DDevice8* device = D3dScreen.device;
    const I3dTexEntry* e = nullptr;
    if (!device || !EntryTexture(tex, &e))
        return -1;
    memset(r, 0, sizeof *r);
    r->tex = tex;
    r->savedScreenWidth = D3dScreen.screenWidth;
    r->savedScreenHeight = D3dScreen.screenHeight;
    r->savedBackBufferWidth = D3dScreen.backBufferWidth;
    r->savedBackBufferHeight = D3dScreen.backBufferHeight;
    // Both calls add references, which keep the previous surfaces alive until Finish releases
    // them.
    device->GetRenderTarget(&r->savedTarget);
    device->GetDepthStencilSurface(&r->savedDepth);
    if (CreateTargets(device, r, e->width, e->height) != 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dRenderToTextureBegin(%i): no %ix%i render target\n", tex, e->width,
              e->height);
        Finish(r);
        return -1;
    }
    // Set after everything has succeeded, so End and Cancel ignore a Begin that failed.
    r->active = 1;
    D3dSetScreenSize(e->width, e->height);
    D3dScreen.backBufferWidth = e->width;
    D3dScreen.backBufferHeight = e->height;
    return 0;
}

int D3dRenderToTextureEnd()
{
    D3dRenderToTexture* r = &D3dScreen.rtt;
    if (!r->active || !D3dScreen.device)
        return -1;
    int result = CopyIntoEntry(D3dScreen.device, r);
    // Runs whether or not the copy worked, so a failed copy still gives the previous target back.
    Finish(r);
    return result;
}

void D3dRenderToTextureCancel()
{
    if (D3dScreen.rtt.active)
        Finish(&D3dScreen.rtt);
}

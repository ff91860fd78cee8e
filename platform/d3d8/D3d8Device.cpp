/*
 * Carries out Direct3D 8 device calls on an OpenGL 2.1 context in an SDL window. Rendering goes to
 * a framebuffer object whose colour target is the back-buffer texture, or a surface chosen by
 * SetRenderTarget; Present copies the back buffer to the window and swaps. State setters mostly
 * forward to mPipe, while the device keeps the stream, indices and vertex layout and validates
 * draws against the buffers' CPU copies. Resources register through Track, so that Reset can count
 * them and the destructor can orphan them. GL work starts with MakeCurrent, because the game's
 * window may be gone before the device.
 */
#include "D3d8Device.h"

#include "D3d8Buffer.h"
#include "D3d8Direct3D.h"
#include "D3d8Log.h"
#include "D3d8Surface.h"
#include "D3d8Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Tested before the vertex count is computed, so the multiplication stays small: 1,048,575
// triangles in a list need 3,145,725 vertices.
constexpr UINT kMaxPrimitives = 0xFFFFF;
// How long a full-screen switch may take to reach the window: tries of kFullScreenSettleMs each.
constexpr int kFullScreenSettleTries = 50;
// With 50 tries the wait ends after about half a second.
constexpr Uint32 kFullScreenSettleMs = 10;

// Spreads 0..255 over the 16-bit range, so entry i is i * 257: 128 gives 32896 and 255 gives
// 65535.
void IdentityRamp(D3DGAMMARAMP* ramp)
{
    for (int i = 0; i < 256; ++i)
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = (WORD)(i * 65535 / 255);
}

// Rectangles that do not overlap give right <= left or bottom <= top, so callers test for that
// before using the result.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return r;
}

// An unchecked downcast: the surface has to be one of this implementation's own. Null stays null.
D3d8Surface* SurfaceOf(IDirect3DSurface8* s)
{
    return static_cast<D3d8Surface*>(s);
}

// Shared by every device in the process, not kept per device.
D3d8PresentOverlay gOverlay = nullptr;
void* gOverlayUser = nullptr;
} // namespace

void D3d8SetPresentOverlay(D3d8PresentOverlay overlay, void* user)
{
    // A null overlay turns the hook off, since Present tests the pointer on each frame.
    gOverlay = overlay;
    gOverlayUser = user;
}

D3d8Device::D3d8Device(D3d8Direct3D* direct3d, UINT adapter) : mDirect3D(direct3d), mAdapter(adapter)
{
    // Keeps the Direct3D object alive for as long as the device; the destructor gives this
    // reference back.
    mDirect3D->AddRef();
}

HRESULT D3d8Device::Create(D3d8Direct3D* direct3d, UINT adapter, HWND focusWindow, DWORD behavior,
                           D3DPRESENT_PARAMETERS* params, D3d8Device** out)
{
    *out = nullptr;
    if (behavior & D3DCREATE_MULTITHREADED)
        D3d8Log("d3d8: D3DCREATE_MULTITHREADED ignored: call the device from the thread that created it\n");
    // The window named in the parameters wins over the focus window.
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    D3d8Device* device = new D3d8Device(direct3d, adapter);
    HRESULT hr = device->Init(window, params);
    if (FAILED(hr))
    {
        // The destructor copes with a half-finished Init: it tests mContext, the spare window and
        // the saved gamma before undoing them.
        device->Release();
        return hr;
    }
    *out = device;
    return D3D_OK;
}

// Validates the parameters and fills in defaults in place, so the caller sees the values used.
// Init runs it before and after the context exists, since the texture limit is known only the
// second time.
HRESULT D3d8Device::CheckParams(D3DPRESENT_PARAMETERS* p)
{
    if (p->MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (p->BackBufferCount > 2)
        return D3DERR_INVALIDCALL;
    // A count of 0 means one back buffer.
    p->BackBufferCount = p->BackBufferCount ? p->BackBufferCount : 1;
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    // A window may leave size and format open. A 0x0 request on an 800x600 drawable becomes
    // 800x600, and an unknown format becomes that of the display.
    if (p->Windowed)
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = (UINT)std::max(w, 1);
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = (UINT)std::max(h, 1);
        D3DDISPLAYMODE mode;
        if (p->BackBufferFormat == D3DFMT_UNKNOWN &&
            SUCCEEDED(mDirect3D->GetAdapterDisplayMode(mAdapter, &mode)))
            p->BackBufferFormat = mode.Format;
    }
    if (!D3d8GlInfoBackBufferOk(p->BackBufferFormat))
        return D3DERR_INVALIDCALL;
    // Windowed sizes were filled in above, so a zero here comes from a full-screen request, which
    // has to name its mode.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // The back buffer is a texture, so the texture limit bounds it. A limit of 0 means the context
    // has not been read yet, and the test is skipped.
    if (mGl.maxTextureSize &&
        ((int)p->BackBufferWidth > mGl.maxTextureSize || (int)p->BackBufferHeight > mGl.maxTextureSize))
        return D3DERR_INVALIDCALL;
    const D3d8FormatInfo* depth = D3d8FormatFind(p->AutoDepthStencilFormat);
    // The depth format matters just when the device is to create the depth buffer itself.
    if (p->EnableAutoDepthStencil && (!depth || !depth->depthBits))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT D3d8Device::ApplyDisplayMode(const D3DPRESENT_PARAMETERS& p)
{
    if (p.Windowed)
    {
        if (mFullScreen)
            SDL_SetWindowFullscreen(mWindow, 0);
        mFullScreen = 0;
        return D3D_OK;
    }
    int display = (int)mAdapter;
    int count = SDL_GetNumDisplayModes(display);
    // Takes the first display mode with the exact size, a format that Direct3D can name and, when
    // one was requested, the refresh rate. A rate of 0 accepts the first mode of the right size.
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0 || (UINT)m.w != p.BackBufferWidth ||
            (UINT)m.h != p.BackBufferHeight || D3d8DisplayFormat(m.format) == D3DFMT_UNKNOWN)
            continue;
        if (p.FullScreen_RefreshRateInHz && (UINT)m.refresh_rate != p.FullScreen_RefreshRateInHz)
            continue;
        return EnterFullScreen(m);
    }
    return D3DERR_INVALIDCALL;
}

// The game keeps its window hidden while it runs full screen, and a window that was never shown is never
// mapped, so it would stay black: it is sized to the mode, shown and raised before it goes full screen. When
// the window does not then cover the mode, the device runs in a window of the mode's size instead.
HRESULT D3d8Device::EnterFullScreen(const SDL_DisplayMode& m)
{
    SDL_SetWindowSize(mWindow, m.w, m.h);
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
    if (SDL_SetWindowDisplayMode(mWindow, &m) != 0 ||
        SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN) != 0)
    {
        D3d8Log("d3d8: full screen %dx%d failed: %s\n", m.w, m.h, SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    int w = 0, h = 0;
    // The switch may arrive later as window events, so they are pumped between checks until the
    // drawable has the mode's size.
    for (int tries = 0; tries < kFullScreenSettleTries; ++tries)
    {
        SDL_PumpEvents();
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
        if (w == m.w && h == m.h)
            break;
        SDL_Delay(kFullScreenSettleMs);
    }
    // Falling back still reports success, but mFullScreen stays 0, so the gamma ramp is later
    // drawn by the pass instead of being set on the display.
    if (w != m.w || h != m.h)
    {
        D3d8Log("d3d8: full screen %dx%d did not take (the window is %dx%d); running in a window\n", m.w, m.h,
                w, h);
        SDL_SetWindowFullscreen(mWindow, 0);
        SDL_SetWindowSize(mWindow, m.w, m.h);
        mFullScreen = 0;
        return D3D_OK;
    }
    mFullScreen = 1;
    return D3D_OK;
}

HRESULT D3d8Device::CreateContext()
{
    // SDL reads these attributes when the context is created, so they have to be set first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext)
    {
        D3d8Log("d3d8: no OpenGL context on the window: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // The game destroys its window before it releases the device and its resources.
    mSpareWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // MakeCurrent turns to this hidden 1x1 window once the real one is gone, so a device without
    // it could not free its GL objects.
    if (!mSpareWindow)
    {
        D3d8Log("d3d8: no spare window for the context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // The queries below need the context current on the window that will be drawn to.
    SDL_GL_MakeCurrent(mWindow, mContext);
    D3d8GlInfoRead(&mGl);
    const char* missing = "";
    if (!D3d8GlInfoUsable(mGl, &missing))
    {
        D3d8Log("d3d8: the OpenGL context lacks %s\n", missing);
        return D3DERR_NOTAVAILABLE;
    }
    D3d8GlInfoCaps(mGl, mAdapter, &mCaps);
    return D3D_OK;
}

// Builds the device in dependency order: parameters, display mode, context, then the objects
// living in the context. It stops at the first failure and leaves the cleanup to the destructor.
HRESULT D3d8Device::Init(HWND window, D3DPRESENT_PARAMETERS* params)
{
    mHwnd = window;
    mWindow = (SDL_Window*)Win32NativeWindow(window);
    if (!mWindow || !(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_OPENGL))
        return D3DERR_INVALIDCALL;
    HRESULT hr = CheckParams(params);
    if (FAILED(hr))
        return hr;
    hr = ApplyDisplayMode(*params);
    if (FAILED(hr))
        return hr;
    hr = CreateContext();
    if (FAILED(hr))
        return hr;
    // Repeated now that the context has reported its largest texture.
    hr = CheckParams(params);
    if (FAILED(hr))
        return hr;
    mParams = *params;
    UINT interval = mParams.FullScreen_PresentationInterval;
    // Waits for vertical sync in full screen, unless immediate presentation was asked for;
    // windowed devices do not wait.
    SDL_GL_SetSwapInterval(mParams.Windowed || interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    mPipe.Init(mGl);
    // Two framebuffers: mFbo holds the current render target, and mScratchFbo is for reading a
    // texture without disturbing those attachments.
    glGenFramebuffers(1, &mFbo);
    glGenFramebuffers(1, &mScratchFbo);
    hr = CreateTargets();
    if (FAILED(hr))
        return hr;
    ResetState();
    mGammaPass.Init();
    // The display's ramp is saved so that it can be put back later. Where it cannot be read, the
    // ramp starts as identity and nothing is restored.
    mGammaSaved = SDL_GetWindowGammaRamp(mWindow, mSavedGamma.red, mSavedGamma.green, mSavedGamma.blue) == 0;
    mGamma = mSavedGamma;
    if (!mGammaSaved)
        IdentityRamp(&mGamma);
    return D3D_OK;
}

HRESULT D3d8Device::CreateTargets()
{
    // A texture rather than the window's own buffer, so that Blit can copy from it and the gamma
    // pass can draw it.
    mBackBuffer.reset(new D3d8TexObject(this, this, D3DPOOL_DEFAULT, 1));
    HRESULT hr = mBackBuffer->Init(GL_TEXTURE_2D, mParams.BackBufferWidth, mParams.BackBufferHeight, 1,
                                   D3DUSAGE_RENDERTARGET, mParams.BackBufferFormat, GL_RGBA8);
    if (FAILED(hr))
        return hr;
    if (mParams.EnableAutoDepthStencil)
    {
        // The depth buffer gets the back buffer's size, which SetRenderTarget also demands as a
        // minimum.
        hr = D3d8Surface::CreateDepth(this, mParams.AutoDepthStencilFormat, mParams.BackBufferWidth,
                                      mParams.BackBufferHeight, this, &mAutoDepth);
        if (FAILED(hr))
            return hr;
    }
    return AttachTargets(mBackBuffer->Surface(0, 0), mAutoDepth);
}

// ReleaseBindings has to run first when targets are bound, because it compares them with the
// objects freed here. Clearing the pointers makes a second call harmless.
void D3d8Device::DestroyTargets()
{
    delete mAutoDepth;
    mAutoDepth = nullptr;
    mBackBuffer.reset();
}

// Attaches both targets to mFbo and records them once the framebuffer is complete. On failure the
// members keep the old pair but the framebuffer already has the new one, so SetRenderTarget
// attaches the old pair again.
HRESULT D3d8Device::AttachTargets(D3d8Surface* colour, D3d8Surface* depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->Texture()->Name(), 0);
    GLuint rb = depth ? depth->Renderbuffer() : 0;
    // A depth format without stencil bits gets renderbuffer 0 at the stencil point, which also
    // removes an earlier attachment.
    int stencil = depth && depth->Info()->stencilBits > 0;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? rb : 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return D3DERR_INVALIDCALL;
    mRenderTarget = colour;
    mDepthStencil = depth;
    return D3D_OK;
}

// Gives back the references taken by SetTexture, SetStreamSource, SetIndices and SetRenderTarget.
// Afterwards no target is recorded, so AttachTargets has to run before the device is used again.
void D3d8Device::ReleaseBindings()
{
    for (DWORD i = 0; i < kD3d8Stages; ++i)
        if (D3d8TexObject* t = mPipe.Texture(i))
        {
            // Unbound before the release, since that release may destroy the texture.
            mPipe.SetTexture(i, nullptr);
            t->Owner()->Release();
        }
    if (mStream)
        mStream->Release();
    if (mIndices)
        mIndices->Release();
    mStream = nullptr;
    mIndices = nullptr;
    // The device's own back buffer and depth buffer are bound without a reference, so they are
    // left out here.
    if (mRenderTarget && mRenderTarget->Texture() != mBackBuffer.get())
        mRenderTarget->Release();
    if (mDepthStencil && mDepthStencil != mAutoDepth)
        mDepthStencil->Release();
    mRenderTarget = mDepthStencil = nullptr;
}

// Puts state back to its defaults. With mLayoutOk at 0, draws are refused until SetVertexShader is
// called again.
void D3d8Device::ResetState()
{
    mPipe.Reset(mParams.EnableAutoDepthStencil, mParams.BackBufferWidth, mParams.BackBufferHeight);
    mStride = 0;
    mBaseVertex = 0;
    mFvf = 0;
    mLayoutOk = 0;
    mInScene = 0;
}

D3d8Device::~D3d8Device()
{
    if (mContext)
    {
        MakeCurrent();
        ReleaseBindings();
        std::vector<D3d8Resource*> left;
        // The list is moved out first, so a resource that untracks itself cannot change the vector
        // being walked.
        left.swap(mResources);
        for (D3d8Resource* r : left)
        {
            // Dropping comes before orphaning, because a resource needs its device to release its
            // GL name.
            r->DropGl();
            r->Orphan();
        }
        // The device's own targets were orphaned above; they are freed here without OpenGL calls.
        DestroyTargets();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &mFbo);
        glDeleteFramebuffers(1, &mScratchFbo);
        mGammaPass.Shutdown();
        mPipe.Shutdown();
        // Detaches the context before it is deleted, through whichever window still exists.
        SDL_GL_MakeCurrent(WindowAlive() ? mWindow : mSpareWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    else
        DestroyTargets();
    if (mSpareWindow)
        SDL_DestroyWindow(mSpareWindow);
    // The saved ramp can be restored just while the window it was read from still exists.
    if (mGammaSaved && WindowAlive())
        SDL_SetWindowGammaRamp(mWindow, mSavedGamma.red, mSavedGamma.green, mSavedGamma.blue);
    if (mFullScreen && WindowAlive())
        SDL_SetWindowFullscreen(mWindow, 0);
    mDirect3D->Release();
}

ULONG D3d8Device::AddRef()
{
    return ++mRefs;
}

ULONG D3d8Device::Release()
{
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

int D3d8Device::WindowAlive() const
{
    // The handle is looked up again on each call. Once it no longer leads to the SDL window found
    // in Init, the window counts as gone.
    return mWindow && Win32NativeWindow(mHwnd) == mWindow;
}

void D3d8Device::MakeCurrent()
{
    if (!mContext)
        return;
    SDL_Window* target = WindowAlive() ? mWindow : mSpareWindow;
    // Switches only when the context or the window differs, since this runs before nearly every GL
    // operation.
    if (SDL_GL_GetCurrentContext() != mContext || SDL_GL_GetCurrentWindow() != target)
        SDL_GL_MakeCurrent(target, mContext);
}

void D3d8Device::Track(D3d8Resource* resource)
{
    mResources.push_back(resource);
}

void D3d8Device::Untrack(D3d8Resource* resource)
{
    auto it = std::find(mResources.begin(), mResources.end(), resource);
    // The last entry fills the gap, so removal does not shift the list and its order is not kept.
    // A resource that is not listed is ignored, as happens while the destructor has the list
    // swapped out.
    if (it != mResources.end())
    {
        *it = mResources.back();
        mResources.pop_back();
    }
}

// Counts what blocks a Reset: default-pool resources created by the application. Implicit ones are
// left out, as the device replaces those itself.
int D3d8Device::CountDefaultPool() const
{
    int n = 0;
    for (const D3d8Resource* r : mResources)
        n += r->Pool() == D3DPOOL_DEFAULT && !r->Implicit();
    return n;
}

HRESULT D3d8Device::TestCooperativeLevel()
{
    // mLost is 0 for a working device, 1 for lost and 2 for ready to be reset. After
    // LoseForTest(2) two calls answer DEVICELOST, and from the third on the answer is
    // DEVICENOTRESET until Reset succeeds.
    if (mLost == 1)
    {
        if (--mLostChecks <= 0)
            mLost = 2;
        return D3DERR_DEVICELOST;
    }
    return mLost == 2 ? D3DERR_DEVICENOTRESET : D3D_OK;
}

void D3d8Device::LoseForTest(int lostChecks)
{
    mLost = 1;
    // At least one check has to report the loss, so zero and negative counts become 1.
    mLostChecks = lostChecks > 0 ? lostChecks : 1;
}

HRESULT D3d8Device::GetDirect3D(IDirect3D8** direct3d)
{
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    mDirect3D->AddRef();
    *direct3d = mDirect3D;
    return D3D_OK;
}

HRESULT D3d8Device::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = mCaps;
    return D3D_OK;
}

HRESULT D3d8Device::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    // Uses the display the window is on now, which need not be the adapter it was created for. A
    // failed lookup gives a negative index, replaced by display 0 below.
    int display = WindowAlive() ? SDL_GetWindowDisplayIndex(mWindow) : (int)mAdapter;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &m) != 0)
        return D3DERR_INVALIDCALL;
    *mode = {(UINT)m.w, (UINT)m.h, (UINT)m.refresh_rate, D3d8DisplayFormat(m.format)};
    return D3D_OK;
}

// Rebuilds the targets for new parameters. The device has to be working or in the state that
// reports DEVICENOTRESET; while it still reports DEVICELOST the call is refused.
HRESULT D3d8Device::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params || !WindowAlive())
        return D3DERR_INVALIDCALL;
    if (mLost == 1)
        return D3DERR_DEVICELOST;
    MakeCurrent();
    // Done before counting, so a resource kept alive by nothing but a device binding is freed and
    // does not block the reset.
    ReleaseBindings();
    int alive = CountDefaultPool();
    if (alive > 0)
    {
        D3d8Log("d3d8: Reset refused: %d default-pool resources are still alive\n", alive);
        // ReleaseBindings cleared the targets, so the device's own pair is attached again to leave
        // it drawable after the refusal.
        AttachTargets(mBackBuffer->Surface(0, 0), mAutoDepth);
        return D3DERR_INVALIDCALL;
    }
    // Checked as a copy, so the caller's structure and mParams stay as they were when the
    // parameters are refused.
    D3DPRESENT_PARAMETERS p = *params;
    HRESULT hr = CheckParams(&p);
    if (SUCCEEDED(hr))
        hr = ApplyDisplayMode(p);
    if (FAILED(hr))
    {
        AttachTargets(mBackBuffer->Surface(0, 0), mAutoDepth);
        return hr;
    }
    *params = p;
    mParams = p;
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    // The old targets go before the new ones are made, so both sets need not fit in video memory
    // together.
    DestroyTargets();
    hr = CreateTargets();
    if (FAILED(hr))
        return hr;
    SDL_GL_SetSwapInterval(
        p.Windowed || p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    ResetState();
    ApplyGamma();
    // Cleared last, so a Reset that failed earlier does not end the lost state.
    mLost = 0;
    return D3D_OK;
}

HRESULT D3d8Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const void*)
{
    if (mLost)
        return D3DERR_DEVICELOST;
    // The device can present to its own window alone, so an override naming another one is
    // refused.
    if ((destWindowOverride && destWindowOverride != mHwnd) || !WindowAlive())
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    Blit(sourceRect, destRect);
    if (gOverlay)
    {
        // The overlay draws straight to the window's framebuffer, on top of the copied frame and
        // before the swap. It does not become part of the back-buffer texture.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gOverlay(gOverlayUser);
    }
    SDL_GL_SwapWindow(mWindow);
    // Drawing code does not bind a framebuffer itself, so mFbo has to be bound again before
    // returning.
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    return D3D_OK;
}

// Copies the back buffer to the window without swapping. Null rectangles mean the whole back
// buffer and the whole drawable, and a source reaching outside is clipped. The window's
// framebuffer stays bound for drawing, so both callers bind mFbo again.
void D3d8Device::Blit(const RECT* sourceRect, const RECT* destRect)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mWindow, &w, &h);
    RECT whole = {0, 0, (LONG)mParams.BackBufferWidth, (LONG)mParams.BackBufferHeight};
    RECT src = sourceRect ? Intersect(*sourceRect, whole) : whole;
    RECT dst = destRect ? *destRect : RECT{0, 0, w, h};
    // An active ramp needs the frame drawn through the gamma pass, as a plain framebuffer blit
    // cannot change colour values.
    if (mGammaPass.Active())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (src.right > src.left && src.bottom > src.top)
            mGammaPass.Draw(mBackBuffer->Name(), (int)mParams.BackBufferWidth, (int)mParams.BackBufferHeight,
                            src, dst, w, h);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mScratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mBackBuffer->Name(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour mask was just set without the pipe, so the pipe is notified as it is after Clear.
    mPipe.AfterClear();
    if (src.right > src.left && src.bottom > src.top)
    {
        // Equal sizes copy pixel for pixel with nearest sampling; anything else is smoothed. For a
        // full 600-high window the destination rows run from 600 to 0, which turns the picture
        // over.
        int same =
            src.right - src.left == dst.right - dst.left && src.bottom - src.top == dst.bottom - dst.top;
        // The back buffer is upside down: its row 0 is the top of the picture.
        glBlitFramebuffer(src.left, src.top, src.right, src.bottom, dst.left, h - dst.top, dst.right,
                          h - dst.bottom, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    }
    // Detached so that the scratch framebuffer does not keep hold of a texture that Reset may
    // replace.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Reads the top-left width x height part of the window image into out, top row first. It fails
// when the window is gone or smaller than the area asked for.
int D3d8Device::ReadWindow(DWORD* out, int width, int height)
{
    if (!WindowAlive())
        return -1;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mWindow, &w, &h);
    if (width > w || height > h)
        return -1;
    MakeCurrent();
    // The window's back buffer is undefined after a swap, so the frame is drawn into it again
    // before reading.
    Blit(nullptr, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<DWORD> rows((size_t)width * height);
    // GL counts rows from the bottom. For 100 rows of a 600-high window it reads rows 500 to 599,
    // and the loop below stores row 599 first.
    glReadPixels(0, h - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    for (int y = 0; y < height; ++y)
        memcpy(out + (size_t)y * width, &rows[(size_t)(height - 1 - y) * width], (size_t)width * 4);
    return 0;
}

HRESULT D3d8Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    // One texture stands for all back buffers, so each valid index yields the same surface.
    if (!surface || index >= mParams.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    *surface = mBackBuffer->Surface(0, 0);
    (*surface)->AddRef();
    return D3D_OK;
}

void D3d8Device::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp)
{
    if (!ramp)
        return;
    mGamma = *ramp;
    ApplyGamma();
}

// Direct3D applies a ramp in full screen only; in a window a display ramp would change the whole desktop,
// so there, and wherever the display refuses the ramp, Present draws it.
void D3d8Device::ApplyGamma()
{
    // Without a window there is no display to set, so the ramp is just handed to the pass.
    if (!WindowAlive())
    {
        mGammaPass.SetRamp(mGamma);
        return;
    }
    if (mFullScreen && SDL_SetWindowGammaRamp(mWindow, mGamma.red, mGamma.green, mGamma.blue) == 0)
    {
        // The display already applies the ramp, so the pass is given identity; otherwise the ramp
        // would act twice.
        D3DGAMMARAMP identity;
        IdentityRamp(&identity);
        mGammaPass.SetRamp(identity);
        mGammaOnDisplay = 1;
        return;
    }
    const char* why = mFullScreen ? SDL_GetError() : "windowed";
    // Takes back a ramp that an earlier call put on the display, as after a switch from full
    // screen to a window.
    if (mGammaOnDisplay && mGammaSaved)
        SDL_SetWindowGammaRamp(mWindow, mSavedGamma.red, mSavedGamma.green, mSavedGamma.blue);
    mGammaOnDisplay = 0;
    mGammaPass.SetRamp(mGamma);
    // Logged once per device, since games may change the ramp on every frame of a fade.
    if (mGammaPass.Active() && !mGammaPassLogged)
    {
        D3d8Log("d3d8: the gamma ramp is drawn by a full-screen pass after the frame (%s)\n", why);
        mGammaPassLogged = 1;
    }
}

void D3d8Device::GetGammaRamp(D3DGAMMARAMP* ramp)
{
    if (ramp)
        *ramp = mGamma;
}

HRESULT D3d8Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Create needs a pointer to the concrete class, so a local receives the object. It stays null
    // on failure, and so does the caller's pointer. The other creation methods work the same way.
    D3d8Texture* t = nullptr;
    HRESULT hr = D3d8Texture::Create(this, width, height, levels, usage, format, pool, &t);
    *texture = t;
    return hr;
}

HRESULT D3d8Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3d8CubeTexture* t = nullptr;
    HRESULT hr = D3d8CubeTexture::Create(this, edge, levels, usage, format, pool, &t);
    *texture = t;
    return hr;
}

HRESULT D3d8Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    D3d8VertexBuffer* b = nullptr;
    HRESULT hr = D3d8VertexBuffer::Create(this, length, usage, fvf, pool, &b);
    *buffer = b;
    return hr;
}

HRESULT D3d8Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    D3d8IndexBuffer* b = nullptr;
    HRESULT hr = D3d8IndexBuffer::Create(this, length, usage, format, pool, &b);
    *buffer = b;
    return hr;
}

HRESULT D3d8Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    // Restricts the call to formats that this context can use as depth-stencil.
    if (!D3d8GlInfoFormatOk(mGl, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE))
        return D3DERR_INVALIDCALL;
    D3d8Surface* s = nullptr;
    HRESULT hr = D3d8Surface::CreateDepth(this, format, width, height, nullptr, &s);
    *surface = s;
    return hr;
}

// Copies rectangles between two colour surfaces of the same format on this device. The first loop
// checks every rectangle, so a bad one is refused before any pixel has changed.
HRESULT D3d8Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                              IDirect3DSurface8* dest, const POINT* destPoints)
{
    D3d8Surface* src = SurfaceOf(source);
    D3d8Surface* dst = SurfaceOf(dest);
    if (!src || !dst || src->IsDepth() || dst->IsDepth() || src->Format() != dst->Format())
        return D3DERR_INVALIDCALL;
    if (src->Device() != this || dst->Device() != this)
        return D3DERR_INVALIDCALL;
    RECT whole = {0, 0, src->Width(), src->Height()};
    // Without rectangles, or with a count of 0, the whole source is copied once.
    UINT n = sourceRects && count ? count : 1;
    for (UINT i = 0; i < n; ++i)
    {
        RECT from = sourceRects && count ? sourceRects[i] : whole;
        // Without points each rectangle keeps its position. With a point of (10, 20), a 32x16
        // source rectangle lands at 10..42 by 20..36.
        POINT at = destPoints ? destPoints[i] : POINT{from.left, from.top};
        RECT to = {at.x, at.y, at.x + (from.right - from.left), at.y + (from.bottom - from.top)};
        if (!src->RectOk(from) || !dst->RectOk(to))
            return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < n; ++i)
    {
        RECT from = sourceRects && count ? sourceRects[i] : whole;
        POINT at = destPoints ? destPoints[i] : POINT{from.left, from.top};
        RECT to = {at.x, at.y, at.x + (from.right - from.left), at.y + (from.bottom - from.top)};
        size_t pitch = D3d8FormatRowBytes(src->Info(), from.right - from.left);
        // Pixels pass through memory. Row size and row count come from the format, because a row
        // of a block-compressed format covers several pixel lines.
        std::vector<uint8_t> bytes(pitch * D3d8FormatRowCount(src->Info(), from.bottom - from.top));
        HRESULT hr = src->Read(from, bytes.data(), pitch);
        if (SUCCEEDED(hr))
            hr = dst->Write(to, bytes.data(), pitch);
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

HRESULT D3d8Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil)
{
    // A null colour target keeps the current one, while a null depth surface detaches depth.
    D3d8Surface* colour = renderTarget ? SurfaceOf(renderTarget) : mRenderTarget;
    D3d8Surface* depth = depthStencil ? SurfaceOf(depthStencil) : nullptr;
    if (!colour || !colour->IsRenderTarget() || colour->Level() != 0 || colour->Device() != this)
        return D3DERR_INVALIDCALL;
    if (depth && (!depth->IsDepth() || depth->Device() != this || depth->Width() < colour->Width() ||
                  depth->Height() < colour->Height()))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    D3d8Surface* oldColour = mRenderTarget;
    D3d8Surface* oldDepth = mDepthStencil;
    if (FAILED(AttachTargets(colour, depth)))
    {
        // The framebuffer already carries the refused pair, so the previous one is put back.
        AttachTargets(oldColour, oldDepth);
        return D3DERR_INVALIDCALL;
    }
    if (colour != oldColour)
    {
        // The device's own targets are bound without a reference, matching ReleaseBindings. The
        // new target gains its reference before the old one loses its own.
        if (colour->Texture() != mBackBuffer.get())
            colour->AddRef();
        if (oldColour->Texture() != mBackBuffer.get())
            oldColour->Release();
    }
    if (depth != oldDepth)
    {
        if (depth && depth != mAutoDepth)
            depth->AddRef();
        if (oldDepth && oldDepth != mAutoDepth)
            oldDepth->Release();
    }
    // A target change resets the viewport to the whole new surface, so a custom viewport has to be
    // set afterwards.
    D3DVIEWPORT8 full = {0, 0, (DWORD)colour->Width(), (DWORD)colour->Height(), 0.0f, 1.0f};
    mPipe.SetViewport(full);
    return D3D_OK;
}

HRESULT D3d8Device::GetRenderTarget(IDirect3DSurface8** renderTarget)
{
    if (!renderTarget)
        return D3DERR_INVALIDCALL;
    *renderTarget = mRenderTarget;
    mRenderTarget->AddRef();
    return D3D_OK;
}

HRESULT D3d8Device::GetDepthStencilSurface(IDirect3DSurface8** depthStencil)
{
    if (!depthStencil)
        return D3DERR_INVALIDCALL;
    *depthStencil = mDepthStencil;
    // Having no depth buffer is a valid state: the caller gets null along with NOTFOUND.
    if (!mDepthStencil)
        return D3DERR_NOTFOUND;
    mDepthStencil->AddRef();
    return D3D_OK;
}

// Reads a rectangle of a colour surface through the scratch framebuffer, leaving the attachments
// of mFbo alone. Row 0 of the texture is the top of the picture, so no flip is needed. The context
// must be current and r inside the surface, as neither is checked here.
void D3d8Device::ReadColor(D3d8Surface* surface, const RECT& r, GLenum format, GLenum type, uint8_t* dst)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mScratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           surface->Texture()->Name(), 0);
    glReadPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, format, type, dst);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
}

HRESULT D3d8Device::BeginScene()
{
    // Scenes do not nest. The flag has no GL effect, but PrepareDrawCall refuses draws while it is
    // 0.
    if (mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = 1;
    return D3D_OK;
}

HRESULT D3d8Device::EndScene()
{
    if (!mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = 0;
    return D3D_OK;
}

HRESULT D3d8Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil)
{
    if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !mDepthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && mDepthStencil->Info()->stencilBits == 0)
        return D3DERR_INVALIDCALL;
    // The arguments are checked first, so a lost device reports the same errors as a working one
    // and then skips the work.
    if (mLost)
        return D3D_OK;
    MakeCurrent();
    const D3DVIEWPORT8& v = mPipe.State().viewport;
    RECT view = {(LONG)v.X, (LONG)v.Y, (LONG)(v.X + v.Width), (LONG)(v.Y + v.Height)};
    GLbitfield mask = 0;
    // D3DCOLOR holds alpha in the top byte, then red, green and blue: 0x80FF0000 gives red 1.0 and
    // alpha 128/255, about 0.5.
    float rgba[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     (color >> 24) / 255.0f};
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT, glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT, glClearDepth(z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z));
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT, glClearStencil((GLint)(stencil & 0xFF));
    // glClear obeys the write masks, so all are opened here; AfterClear lets the pipe know that
    // they changed.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // glClear ignores the viewport, whereas Direct3D clears inside it, so the scissor supplies the
    // limit.
    glEnable(GL_SCISSOR_TEST);
    DWORD n = count ? count : 1;
    for (DWORD i = 0; i < n; ++i)
    {
        // Rectangles are cut to the viewport, and those left empty are skipped. No flip is needed,
        // because row 0 of the target is the top.
        RECT r = count ? Intersect(view, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}) : view;
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    mPipe.AfterClear();
    // Advances on clears and draws alike, but not on calls skipped while the device is lost.
    ++mDrawSerial;
    return D3D_OK;
}

HRESULT D3d8Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix || mPipe.SetTransform(state, *matrix) != 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT D3d8Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix || mPipe.GetTransform(state, matrix) != 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT D3d8Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport || viewport->X + viewport->Width > (DWORD)mRenderTarget->Width() ||
        viewport->Y + viewport->Height > (DWORD)mRenderTarget->Height() || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    mPipe.SetViewport(*viewport);
    return D3D_OK;
}

HRESULT D3d8Device::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = mPipe.State().viewport;
    return D3D_OK;
}

HRESULT D3d8Device::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    mPipe.SetMaterial(*material);
    return D3D_OK;
}

HRESULT D3d8Device::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = mPipe.State().material;
    return D3D_OK;
}

HRESULT D3d8Device::SetLight(DWORD index, const D3DLIGHT8* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    return mPipe.SetLight(index, *light) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Device::GetLight(DWORD index, D3DLIGHT8* light)
{
    const std::vector<D3d8Light>& lights = mPipe.State().lights;
    // The list may have gaps, so an index inside it still fails unless that light was set.
    if (!light || index >= lights.size() || !lights[index].set)
        return D3DERR_INVALIDCALL;
    *light = lights[index].light;
    return D3D_OK;
}

HRESULT D3d8Device::LightEnable(DWORD index, BOOL enable)
{
    return mPipe.LightEnable(index, enable) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Device::GetLightEnable(DWORD index, BOOL* enable)
{
    const std::vector<D3d8Light>& lights = mPipe.State().lights;
    if (!enable || index >= lights.size() || !lights[index].set)
        return D3DERR_INVALIDCALL;
    *enable = lights[index].enabled;
    return D3D_OK;
}

HRESULT D3d8Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return mPipe.SetRenderState(state, value) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= (DWORD)kD3d8RenderStateCount)
        return D3DERR_INVALIDCALL;
    *value = mPipe.State().render[state];
    return D3D_OK;
}

HRESULT D3d8Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= kD3d8Stages)
        return D3DERR_INVALIDCALL;
    D3d8TexObject* object = D3d8TexObjectOf(texture);
    // Refuses textures of another device, whose GL names would mean nothing here. A null texture
    // passes and empties the stage.
    if (texture && (!object || object->Device() != this))
        return D3DERR_INVALIDCALL;
    D3d8TexObject* old = mPipe.Texture(stage);
    if (old == object)
        return D3D_OK;
    // The reference goes to the owner, the interface object that the application holds. It is
    // taken before the old texture is released, so the new one cannot vanish in between.
    if (object)
        object->Owner()->AddRef();
    mPipe.SetTexture(stage, object);
    if (old)
        old->Owner()->Release();
    return D3D_OK;
}

HRESULT D3d8Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kD3d8Stages)
        return D3DERR_INVALIDCALL;
    D3d8TexObject* object = mPipe.Texture(stage);
    *texture = nullptr;
    if (!object)
        return D3D_OK;
    // The owner is stored as a common type, so the face count tells which class to cast back to: 6
    // for a cube map, otherwise a 2-D texture.
    if (object->Faces() == 6)
        *texture = static_cast<D3d8CubeTexture*>(object->Owner());
    else
        *texture = static_cast<D3d8Texture*>(object->Owner());
    (*texture)->AddRef();
    return D3D_OK;
}

HRESULT D3d8Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return mPipe.SetStageState(stage, type, value) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kD3d8Stages || type >= (DWORD)kD3d8StageStateCount)
        return D3DERR_INVALIDCALL;
    *value = mPipe.State().stage[stage][type];
    return D3D_OK;
}

HRESULT D3d8Device::SetVertexShader(DWORD fvf)
{
    D3d8VertexLayout layout;
    // Decoded into a local, so a refused code leaves the current layout in force.
    if (D3d8VertexLayoutOf(fvf, &layout) != 0)
        return D3DERR_INVALIDCALL;
    mFvf = fvf;
    mLayout = layout;
    mLayoutOk = 1;
    return D3D_OK;
}

HRESULT D3d8Device::GetVertexShader(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = mFvf;
    return D3D_OK;
}

HRESULT D3d8Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    D3d8VertexBuffer* vb = static_cast<D3d8VertexBuffer*>(buffer);
    // Stream 0 is the one stream supported. A null buffer is accepted and unbinds it, after which
    // draws are refused.
    if (stream != 0 || (vb && vb->Store()->Device() != this))
        return D3DERR_INVALIDCALL;
    if (vb != mStream)
    {
        if (vb)
            vb->AddRef();
        if (mStream)
            mStream->Release();
        mStream = vb;
    }
    // Stored even when the buffer is unchanged, since one buffer may be read with different
    // strides.
    mStride = stride;
    return D3D_OK;
}

HRESULT D3d8Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    D3d8IndexBuffer* ib = static_cast<D3d8IndexBuffer*>(buffer);
    if (ib && ib->Store()->Device() != this)
        return D3DERR_INVALIDCALL;
    if (ib != mIndices)
    {
        if (ib)
            ib->AddRef();
        if (mIndices)
            mIndices->Release();
        mIndices = ib;
    }
    // Kept for DrawIndexedPrimitive, which adds it to the indices by shifting the start of the
    // vertex data.
    mBaseVertex = baseVertexIndex;
    return D3D_OK;
}

HRESULT D3d8Device::PrepareDrawCall(UINT vertexCount)
{
    // A vertex count of 0 also stands for a primitive count above kMaxPrimitives, since both draw
    // methods pass 0 for it.
    if (!mInScene || !mStream || !mLayoutOk || vertexCount == 0)
        return D3DERR_INVALIDCALL;
    // The stride may exceed the layout, which leaves padding between vertices, but a smaller one
    // would make them overlap.
    if (mStride < (UINT)mLayout.stride)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Turns screen-space vertices (x, y, z, 1/w) into clip-style positions by multiplying with w, so
// that the division by w gives x, y and z back while w still steers perspective interpolation.
// With x = 100 and 1/w = 0.5, w is 2 and the stored x is 200. The caller must have checked the
// range against the buffer. The result is valid until the next call, which reuses the array.
const float* D3d8Device::PretransformedPositions(UINT first, UINT count)
{
    mPositions.resize((size_t)count * 4);
    const uint8_t* data = mStream->Store()->Data();
    for (UINT i = 0; i < count; ++i)
    {
        float v[4];
        memcpy(v, data + (size_t)(first + i) * mStride, sizeof(v));
        // A zero or negative reciprocal has no usable w, so 1 is taken and the position stays as
        // it was.
        float w = v[3] > 0.0f ? 1.0f / v[3] : 1.0f;
        float* out = &mPositions[(size_t)i * 4];
        out[0] = v[0] * w, out[1] = v[1] * w, out[2] = v[2] * w, out[3] = w;
    }
    return mPositions.data();
}

HRESULT D3d8Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    UINT vertices = primitiveCount <= kMaxPrimitives ? D3d8PrimitiveVertices(type, primitiveCount) : 0;
    HRESULT hr = PrepareDrawCall(vertices);
    if (FAILED(hr))
        return hr;
    // The last vertex needs the layout's bytes but not the padding after them. Start 10, 3
    // vertices, stride 32 and layout 24 end at 12 * 32 + 24 = 408. PrepareDrawCall has refused a
    // count of 0, so the -1 cannot wrap.
    uint64_t end = ((uint64_t)startVertex + vertices - 1) * mStride + (UINT)mLayout.stride;
    if (end > mStream->Store()->Length())
        return D3DERR_INVALIDCALL;
    if (mLost)
        return D3D_OK;
    MakeCurrent();
    D3d8VertexLayout layout = mLayout;
    // Vertices are stepped by the stride from SetStreamSource, which may be larger than the
    // layout's own.
    layout.stride = (int)mStride;
    mPipe.PrepareDraw(layout);
    if (layout.pretransformed)
    {
        // The converted positions begin at startVertex, so the other attributes are shifted by the
        // same amount and the draw starts at 0.
        const float* positions = PretransformedPositions(startVertex, vertices);
        mPipe.SetArrays(layout, mStream->Store()->Name(), (size_t)startVertex * mStride, positions);
        glDrawArrays(D3d8PrimitiveMode(type), 0, (GLsizei)vertices);
    }
    else
    {
        mPipe.SetArrays(layout, mStream->Store()->Name(), 0, nullptr);
        glDrawArrays(D3d8PrimitiveMode(type), (GLint)startVertex, (GLsizei)vertices);
    }
    ++mDrawSerial;
    return D3D_OK;
}

// Finds the smallest and largest index of a draw in the CPU copy: 4, 2, 7 gives lo 2 and hi 7. It
// returns -1 when the indices run past their buffer. count must not be 0, or lo would stay at its
// starting value; the caller has ruled that out.
int D3d8Device::IndexRange(UINT startIndex, UINT count, UINT* lo, UINT* hi) const
{
    UINT size = mIndices->Format() == D3DFMT_INDEX32 ? 4 : 2;
    // Widened to 64 bits, so a huge startIndex cannot wrap around and pass.
    if (((uint64_t)startIndex + count) * size > mIndices->Store()->Length())
        return -1;
    const uint8_t* data = mIndices->Store()->Data() + (size_t)startIndex * size;
    UINT low = 0xFFFFFFFFu, high = 0;
    for (UINT i = 0; i < count; ++i)
    {
        UINT v;
        if (size == 2)
        {
            uint16_t s;
            memcpy(&s, data + i * 2, 2);
            v = s;
        }
        else
            memcpy(&v, data + (size_t)i * 4, 4);
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    *lo = low;
    *hi = high;
    return 0;
}

HRESULT D3d8Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount)
{
    // The index range is measured from the indices themselves; minIndex is only a hint.
    UINT count = primitiveCount <= kMaxPrimitives ? D3d8PrimitiveVertices(type, primitiveCount) : 0;
    HRESULT hr = PrepareDrawCall(count);
    if (FAILED(hr) || !mIndices || numVertices == 0)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    UINT lo = 0, hi = 0;
    if (IndexRange(startIndex, count, &lo, &hi) != 0)
        return D3DERR_INVALIDCALL;
    // Indices outside the vertex buffer would make OpenGL read past it.
    uint64_t end = ((uint64_t)mBaseVertex + hi) * mStride + (UINT)mLayout.stride;
    if (end > mStream->Store()->Length())
    {
        D3d8Log("d3d8: DrawIndexedPrimitive: index %u (base %u) is past the vertex buffer\n", hi,
                mBaseVertex);
        return D3DERR_INVALIDCALL;
    }
    if (mLost)
        return D3D_OK;
    MakeCurrent();
    D3d8VertexLayout layout = mLayout;
    layout.stride = (int)mStride;
    mPipe.PrepareDraw(layout);
    // glDrawRangeElements takes no base vertex, so the base becomes a byte offset into the vertex
    // data: base 10 with stride 32 starts at byte 320.
    size_t base = (size_t)mBaseVertex * mStride;
    const float* positions = nullptr;
    if (layout.pretransformed)
    {
        // Index 0 has to land on entry 0, so everything from the base up to hi is converted,
        // including vertices below lo that are not drawn.
        PretransformedPositions(mBaseVertex, hi + 1);
        positions = mPositions.data();
    }
    mPipe.SetArrays(layout, mStream->Store()->Name(), base, positions);
    mPipe.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->Store()->Name());
    UINT size = mIndices->Format() == D3DFMT_INDEX32 ? 4 : 2;
    // With an element buffer bound, the last argument is a byte offset: startIndex 6 with 16-bit
    // indices gives 12. The measured lo and hi tell the driver which vertices the draw can touch.
    glDrawRangeElements(D3d8PrimitiveMode(type), lo, hi, (GLsizei)count,
                        size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                        (const void*)(uintptr_t)(startIndex * size));
    ++mDrawSerial;
    return D3D_OK;
}

/*
 * Implements the IDirect3D8 object on top of SDL displays and an OpenGL context. Direct3DCreate8,
 * called directly or through the d3d8.dll module registered at start-up, makes a reference-counted
 * object that starts SDL video. Adapter and mode queries go to SDL, while device, format and
 * capability queries first pass CheckAdapter, which runs the context probe and hands out its
 * process-wide result. CreateDevice goes through the same gate before it builds a D3d8Device. The
 * functions at the end forward test requests to such a device.
 */
#include "D3d8Direct3D.h"
#include "D3d8Log.h"

#include "D3d8Device.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace
{
// The context probe runs once per process: 0 not tried, 1 usable, -1 failed.
int gProbeState;
// CheckAdapter hands out this object's address, so it has to outlive every D3d8Direct3D.
D3d8GlInfo gProbe;

// Makes a throwaway context on a hidden window and reads its abilities into gProbe. Both callers
// first make sure that a display exists, so SDL video is running by the time this is reached. A
// failure is remembered like a success and is not retried.
int Probe()
{
    if (gProbeState)
        return gProbeState;
    // Failure is the starting assumption, so the path without a context needs no assignment of its
    // own.
    gProbeState = -1;
    // Creating a context also makes it current, so whatever the caller had current is noted first
    // and put back at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context)
    {
        D3d8GlInfoRead(&gProbe);
        const char* missing = "";
        gProbeState = D3d8GlInfoUsable(gProbe, &missing) ? 1 : -1;
        if (gProbeState < 0)
            D3d8Log("d3d8: the OpenGL context lacks %s\n", missing);
        SDL_GL_DeleteContext(context);
    }
    else
        D3d8Log("d3d8: no OpenGL context: %s\n", SDL_GetError());
    // Outside the branch above because the window can exist even when its context could not be
    // made; the context goes before its window.
    if (window)
        SDL_DestroyWindow(window);
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
    return gProbeState;
}

// A negative index asks for the desktop mode, others for an entry of SDL's mode list. On failure
// it returns -1 and leaves *out untouched.
int ModeOf(UINT adapter, int index, D3DDISPLAYMODE* out)
{
    SDL_DisplayMode m;
    int ok =
        index < 0 ? SDL_GetDesktopDisplayMode((int)adapter, &m) : SDL_GetDisplayMode((int)adapter, index, &m);
    if (ok != 0)
        return -1;
    *out = {(UINT)m.w, (UINT)m.h, (UINT)m.refresh_rate, D3d8DisplayFormat(m.format)};
    return 0;
}
} // namespace

// Goes by colour depth alone, not channel order: 24 and 32 bits both give X8R8G8B8, and depths
// below 15 give D3DFMT_UNKNOWN.
D3DFORMAT D3d8DisplayFormat(unsigned sdlPixelFormat)
{
    int bits = SDL_BITSPERPIXEL(sdlPixelFormat);
    if (bits >= 24)
        return D3DFMT_X8R8G8B8;
    if (bits == 16)
        return D3DFMT_R5G6B5;
    if (bits == 15)
        return D3DFMT_X1R5G5B5;
    return D3DFMT_UNKNOWN;
}

// Returns an object holding one reference even when SDL video does not start; mVideo is then 0 and
// the object reports no adapters.
D3d8Direct3D* D3d8Direct3D::Create()
{
    D3d8Direct3D* d3d = new D3d8Direct3D();
    d3d->mVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return d3d;
}

// SDL counts subsystem starts, so only a start that succeeded may be paired with a quit.
D3d8Direct3D::~D3d8Direct3D()
{
    if (mVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ULONG D3d8Direct3D::AddRef()
{
    return ++mRefs;
}

ULONG D3d8Direct3D::Release()
{
    // The count is copied to a local because mRefs no longer exists after the delete.
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

UINT D3d8Direct3D::GetAdapterCount()
{
    // SDL reports errors as negative numbers, which would turn into huge counts if cast to UINT.
    int n = mVideo ? SDL_GetNumVideoDisplays() : 0;
    return n > 0 ? (UINT)n : 0;
}

// The order of tests decides the error: with no display at all, even adapter 0 gives
// D3DERR_NOTAVAILABLE, not D3DERR_INVALIDCALL. The costly probe comes last, and *info is written
// only on success.
HRESULT D3d8Direct3D::CheckAdapter(UINT adapter, D3DDEVTYPE type, const D3d8GlInfo** info)
{
    if (GetAdapterCount() == 0)
        return D3DERR_NOTAVAILABLE;
    if (adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    if (Probe() < 0)
        return D3DERR_NOTAVAILABLE;
    if (info)
        *info = &gProbe;
    return D3D_OK;
}

// Succeeds without a usable context too, falling back to the display's name. Fields other than
// Description and Driver stay zero.
HRESULT D3d8Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id)
{
    if (!id || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    memset(id, 0, sizeof(*id));
    const char* display = SDL_GetDisplayName((int)adapter);
    if (Probe() > 0)
    {
        snprintf(id->Description, sizeof(id->Description), "%s", gProbe.renderer);
        // Each part is capped at 200 characters, so the text is at most 7 + 200 + 2 + 200 = 409
        // characters long.
        snprintf(id->Driver, sizeof(id->Driver), "OpenGL %.200s, %.200s", gProbe.version, gProbe.vendor);
    }
    else
    {
        snprintf(id->Description, sizeof(id->Description), "%s", display ? display : "display");
        snprintf(id->Driver, sizeof(id->Driver), "no OpenGL");
    }
    return D3D_OK;
}

UINT D3d8Direct3D::GetAdapterModeCount(UINT adapter)
{
    if (adapter >= GetAdapterCount())
        return 0;
    int n = SDL_GetNumDisplayModes((int)adapter);
    return n > 0 ? (UINT)n : 0;
}

HRESULT D3d8Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out)
{
    // A bad adapter has a mode count of 0, so this one comparison rejects bad adapters as well as
    // bad modes.
    if (!out || mode >= GetAdapterModeCount(adapter))
        return D3DERR_INVALIDCALL;
    return ModeOf(adapter, (int)mode, out) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    if (!out || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    return ModeOf(adapter, -1, out) == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3d8Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL)
{
    HRESULT hr = CheckAdapter(adapter, type, nullptr);
    if (FAILED(hr))
        return hr;
    // These are the three known formats that D3d8DisplayFormat can return.
    if (displayFormat != D3DFMT_X8R8G8B8 && displayFormat != D3DFMT_R5G6B5 &&
        displayFormat != D3DFMT_X1R5G5B5)
        return D3DERR_NOTAVAILABLE;
    return D3d8GlInfoBackBufferOk(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT D3d8Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    const D3d8GlInfo* info = nullptr;
    HRESULT hr = CheckAdapter(adapter, type, &info);
    if (FAILED(hr))
        return hr;
    // info is set here, since CheckAdapter fills it whenever it succeeds.
    return D3d8GlInfoFormatOk(*info, checkFormat, usage, resourceType) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT D3d8Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    const D3d8GlInfo* info = nullptr;
    HRESULT hr = CheckAdapter(adapter, type, &info);
    if (FAILED(hr))
        return hr;
    if (!D3d8GlInfoBackBufferOk(renderTargetFormat))
        return D3DERR_NOTAVAILABLE;
    // The two formats are judged separately; no rule ties a particular depth format to a
    // particular target format.
    return D3d8GlInfoFormatOk(*info, depthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT D3d8Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    const D3d8GlInfo* info = nullptr;
    if (!caps)
        return D3DERR_INVALIDCALL;
    HRESULT hr = CheckAdapter(adapter, type, &info);
    if (FAILED(hr))
        return hr;
    D3d8GlInfoCaps(*info, adapter, caps);
    return D3D_OK;
}

// Once the pointers are accepted, *device is null on every failure and is set only after the
// device has been created.
HRESULT D3d8Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device)
{
    if (!device || !params)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    HRESULT hr = CheckAdapter(adapter, type, nullptr);
    if (FAILED(hr))
        return hr;
    D3d8Device* created = nullptr;
    hr = D3d8Device::Create(this, adapter, focusWindow, behaviorFlags, params, &created);
    if (SUCCEEDED(hr))
        *device = created;
    return hr;
}

namespace
{
// Forwards to the public function, so callers that look the entry up by name meet the same version
// check.
IDirect3D8* WINAPI CreateEntry(UINT sdkVersion)
{
    return Direct3DCreate8(sdkVersion);
}

// Registered before main so that LoadLibrary("d3d8.dll") finds the entry point by name.
struct ModuleRegistration
{
    ModuleRegistration()
    {
        // Static storage keeps the table alive after the constructor returns.
        static const Win32Export kExports[] = {{"Direct3DCreate8", (FARPROC)&CreateEntry}};
        Win32RegisterModule("d3d8.dll", kExports, 1);
    }
} gRegistration;
} // namespace

// Returns null on a version mismatch; otherwise the caller owns the single reference and gives it
// up with Release.
extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return D3d8Direct3D::Create();
}

void D3d8TestLoseDevice(IDirect3DDevice8* device, int lostChecks)
{
    // The cast has no run-time check, so the pointer must come from CreateDevice here; the same
    // holds for the two functions below.
    if (device)
        static_cast<D3d8Device*>(device)->LoseForTest(lostChecks);
}

int D3d8TestReadWindow(IDirect3DDevice8* device, DWORD* out, int width, int height)
{
    if (!device || !out || width <= 0 || height <= 0)
        return -1;
    return static_cast<D3d8Device*>(device)->ReadWindow(out, width, height);
}

int D3d8TestGammaPassActive(IDirect3DDevice8* device)
{
    // A null device counts as having no active pass.
    return device ? static_cast<D3d8Device*>(device)->GammaPassActive() : 0;
}

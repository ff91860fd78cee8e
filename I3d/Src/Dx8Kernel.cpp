/*
 * Loads the Direct3D 8 runtime and owns the Direct3D object and the one device, with their state
 * in the global D3dScreen. D3dInit comes first, then D3dCreateDevice, which stores the present
 * parameters that D3dResetDevice and D3dResize use again. A frame is bracketed by D3dBeginScene
 * and D3dEndScene and shown by D3dPresent. After a device loss D3dIsDeviceResettable tells when
 * D3dResetDevice can be tried. The screen size, kept apart from the back-buffer size, drives the
 * viewport and the safe area. D3dShutdown undoes it all and leaves a record that D3dInit can fill
 * again.
 */
#include "Dx8Kernel.h"

#include "D3dMaterial.h"
#include "D3dRenderToTexture.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "D3dx8.h"
#include "I3dLight.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "SlHwConfig.h"
#include "SlLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

D3dScreenState D3dScreen;

namespace
{
// Kept outside D3dScreen, so the rectangle and its flag survive ResetScreenRecord, and with it
// D3dInit and D3dShutdown.
RECT gPresentRect = {0, 0, 0, 0};
int gHasPresentRect = 0;

// A negative bias picks finer mip levels than the computed one: -1 selects the level twice as
// large on each side, for a sharper picture.
constexpr float kMipLodBias = -1.0f;
constexpr float kPointSize = 1.0f;
constexpr float kPointSizeMin = 0.0f;
constexpr float kPointSizeMax = 64.0f;
// With A and B at 0 and C at 1 a scaled point shrinks in proportion to its distance. The factors
// matter only while D3DRS_POINTSCALEENABLE is on, and SetDirectStates leaves it off.
constexpr float kPointScaleA = 0.0f;
constexpr float kPointScaleB = 0.0f;
constexpr float kPointScaleC = 1.0f;

// Render and stage states travel as DWORDs, so a float state needs its bit pattern and not its
// value: 1.0f must arrive as 0x3F800000, where a plain cast would pass 1. memcpy does this without
// breaking the aliasing rules.
DWORD FloatBits(float f)
{
    DWORD bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// 0.95f is not exact, so 640 x 0.025 comes out a hair above 16: without the tolerance the left margin
// would be a pixel wider than the right one.
constexpr float kMarginTolerance = 1e-3f;

float MarginCeil(float v)
{
    return ceilf(v - kMarginTolerance);
}
float MarginFloor(float v)
{
    return floorf(v + kMarginTolerance);
}

// Zero is the right start for the handles and sizes, but a contrast, gamma or safe fraction of 0
// is not neutral, so these three get their defaults after the memset. The pointers are dropped
// without a release; callers must save or release them first.
void ResetScreenRecord()
{
    memset(&D3dScreen, 0, sizeof D3dScreen);
    D3dScreen.contrast = 1.0f;
    D3dScreen.gamma = 1.0f;
    D3dScreen.safeFraction = D3D_DEFAULT_SAFE_FRACTION;
}

// The entry point is cleared with the module because it points into the unloaded code. The
// Direct3D object must be released before this, since its methods live there too.
void UnloadLibrary()
{
    if (D3dScreen.library)
        FreeLibrary(D3dScreen.library);
    D3dScreen.library = nullptr;
    D3dScreen.create = nullptr;
}

// The flag is cleared before the query, so a failed GetDeviceCaps makes Behaviour choose software
// vertex processing.
void ReadHalCaps()
{
    D3DCAPS8 caps = {};
    D3dScreen.hwTransformLight = 0;
    if (SUCCEEDED(D3dScreen.direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)))
        D3dScreen.hwTransformLight = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}

void LogAdapterModes(UINT adapter)
{
    UINT count = D3dScreen.direct3d->GetAdapterModeCount(adapter);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode = {};
        if (FAILED(D3dScreen.direct3d->EnumAdapterModes(adapter, i, &mode)))
            continue;
        // A mode is skipped when either side is too small, so 640 x 400 is left out although its
        // width passes.
        if ((int)mode.Width < D3D_LOG_MIN_MODE_WIDTH || (int)mode.Height < D3D_LOG_MIN_MODE_HEIGHT)
            continue;
        SlLog(SL_LOG_GRAPHICS, "  %ix%i %s\n", (int)mode.Width, (int)mode.Height, D3dFormatName(mode.Format));
    }
}

// Fills the present parameters and also sets the screen size, which D3dCreateDevice needs for the
// safe area and the first viewport. The caller zeroes the structure and adds the depth format
// afterwards. Returns -1 only when the desktop mode cannot be read, after showing the error box.
int FillPresentParams(int adapter, HWND window, int windowed, int width, int height, D3DFORMAT format,
                      unsigned flags)
{
    D3DPRESENT_PARAMETERS* pp = &D3dScreen.presentParams;
    pp->BackBufferWidth = (UINT)width;
    pp->BackBufferHeight = (UINT)height;
    pp->BackBufferCount = 1;
    pp->MultiSampleType = D3DMULTISAMPLE_NONE;
    pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
    // With no device window given, Direct3D uses the focus window that is passed to CreateDevice.
    pp->hDeviceWindow = nullptr;
    pp->EnableAutoDepthStencil = TRUE;
    pp->Flags = (flags & D3D_DEVICE_LOCKABLE_BACKBUFFER) ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    pp->FullScreen_RefreshRateInHz = 0;
    if (windowed)
    {
        D3DDISPLAYMODE mode = {};
        HRESULT hr = D3dScreen.direct3d->GetAdapterDisplayMode((UINT)adapter, &mode);
        if (FAILED(hr))
        {
            D3dErrorBox(hr, __FILE__, __LINE__);
            return -1;
        }
        // In a window the screen size is the client area, while the back buffer keeps the
        // requested width and height; the two may differ.
        RECT client = {};
        GetClientRect(window, &client);
        // A windowed Direct3D 8 back buffer has to match the desktop, so the format argument is
        // ignored here.
        pp->BackBufferFormat = mode.Format;
        pp->Windowed = TRUE;
        // Direct3D 8 accepts only the default interval, 0, for a windowed device, so the vsync
        // flag has an effect in full screen only; the same goes for the triple-buffer flag.
        pp->FullScreen_PresentationInterval = 0;
        D3dScreen.screenWidth = client.right - client.left;
        D3dScreen.screenHeight = client.bottom - client.top;
        return 0;
    }
    pp->BackBufferFormat = format;
    // The count leaves out the front buffer: two back buffers make triple buffering.
    pp->BackBufferCount = (flags & D3D_DEVICE_TRIPLE_BUFFER) ? 2 : 1;
    pp->Windowed = FALSE;
    pp->FullScreen_PresentationInterval =
        (flags & D3D_DEVICE_VSYNC) ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    D3dScreen.screenWidth = width;
    D3dScreen.screenHeight = height;
    return 0;
}

// The software flag wins over the hardware; without it the choice follows what ReadHalCaps found,
// so D3dInit must have run.
DWORD Behaviour(unsigned flags)
{
    if ((flags & D3D_DEVICE_SOFTWARE_VP) || !D3dScreen.hwTransformLight)
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return D3DCREATE_HARDWARE_VERTEXPROCESSING;
}

// Puts one black frame on the screen before the first real one. It runs before SetCreationStates,
// so it sets the viewport it needs itself.
void ClearFullScreenOnce()
{
    D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
    D3dSetClearColor(0.0f, 0.0f, 0.0f);
    D3dClear(D3DCLEAR_TARGET);
    D3dPresent();
}

void SetDefaultMaterial()
{
    D3dSetMaterialDiffuse(D3dColorWhite);
    D3dSetMaterialAmbient(D3dColorWhite);
    D3dSetMaterialSpecular(D3dColorWhite);
    D3dSetMaterialEmissive(D3dColorWhite);
    D3dSetMaterialPower(D3D_DEFAULT_MATERIAL_POWER);
}

void SetMipFilters(IDirect3DDevice8* device)
{
    for (DWORD s = 0; s < D3D_NUM_CREATION_STAGES; ++s)
        device->SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

// Straight to the device, bypassing the cache: nothing later sets these through it.
void SetDirectStates(IDirect3DDevice8* device)
{
    // Lighting ends up taking all four colours from the material and none from the vertices: for
    // ambient and diffuse the later of the two writes decides.
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    for (DWORD s = 0; s < D3D_NUM_CREATION_STAGES; ++s)
    {
        // Two coordinates come out of the texture transform on these stages.
        device->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        device->SetTextureStageState(s, D3DTSS_MIPMAPLODBIAS, FloatBits(kMipLodBias));
    }
    SetMipFilters(device);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(kPointSize));
    device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(kPointSizeMin));
    device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(kPointSizeMax));
    device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(kPointScaleA));
    device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(kPointScaleB));
    device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(kPointScaleC));
}

// The full start state of a new device. D3dResetDevice repeats only part of it, so a state added
// here and not in SetDirectStates is lost on a reset.
void SetCreationStates()
{
    D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
    I3dTexResetFormatMap();
    SetDefaultMaterial();
    D3dSetFillMode(D3DFILL_SOLID);
    SetDirectStates(D3dScreen.device);
}

void ReleaseDevice()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return;
    // A stage holds a reference on its bound texture. Unbinding them lets go of textures that the
    // table has already freed, before the device itself is released.
    for (DWORD s = 0; s < D3D_NUM_STAGES; ++s)
        device->SetTexture(s, nullptr);
    D3dForgetStageTextures();
    device->Release();
    // The frame functions take a null device as "no device" and return -1, and D3dCreateDevice
    // demands it before making a new one.
    D3dScreen.device = nullptr;
}

} // namespace

// Both handles are stored only once the module and its entry point are found, so a failure leaves
// D3dScreen as it was, and the module is freed again when only the entry point is missing.
int D3dLoadLibrary()
{
    if (D3dScreen.library)
        return -1;
    HMODULE module = LoadLibrary(D3D_RUNTIME_MODULE);
    if (!module)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dInit: %s is missing\n", D3D_RUNTIME_MODULE);
        return -1;
    }
    FARPROC proc = GetProcAddress(module, D3D_CREATE_ENTRY);
    if (!proc)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dInit: %s has no %s\n", D3D_RUNTIME_MODULE, D3D_CREATE_ENTRY);
        FreeLibrary(module);
        return -1;
    }
    D3dScreen.library = module;
    D3dScreen.create = reinterpret_cast<D3dCreateProc>(proc);
    return 0;
}

int D3dIsLibraryLoaded()
{
    return D3dScreen.library != nullptr;
}

int D3dInit()
{
    // This also refuses a second D3dInit without a D3dShutdown between them, since a loaded module
    // makes D3dLoadLibrary return -1.
    if (D3dLoadLibrary() != 0)
        return -1;
    IDirect3D8* direct3d = D3dScreen.create(D3D_SDK_VERSION);
    if (!direct3d)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dInit: %s gave no Direct3D object\n", D3D_CREATE_ENTRY);
        UnloadLibrary();
        return -1;
    }
    // ResetScreenRecord zeroes the whole record, so the module and the entry point are carried
    // across it in locals. Without that the module could no longer be unloaded.
    HMODULE library = D3dScreen.library;
    D3dCreateProc create = D3dScreen.create;
    ResetScreenRecord();
    D3dScreen.library = library;
    D3dScreen.create = create;
    D3dScreen.direct3d = direct3d;
    I3dTexFreeTable();
    D3dMaterialKeepAlpha = 0;
    D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
    D3dResetStateCache();
    D3dSetObjDistance(1.0f);
    I3dLightCreateTable(I3D_NUM_LIGHTS);
    // Both calls need D3dScreen.direct3d, and ReadHalCaps writes into the record, so they have to
    // follow the reset above.
    D3dLogAdapters();
    ReadHalCaps();
    return 0;
}

int D3dShutdown()
{
    if (!D3dScreen.direct3d)
        return -1;
    // The order matters: an open render to texture holds surfaces of the device, the device comes
    // from the Direct3D object, and the code of both lives in the module that is unloaded last.
    D3dRenderToTextureCancel();
    I3dLightFreeTable();
    I3dTexFreeTable();
    ReleaseDevice();
    D3dScreen.direct3d->Release();
    D3dScreen.direct3d = nullptr;
    UnloadLibrary();
    ResetScreenRecord();
    return 0;
}

// Two names describe a display mode and not the channel layout: X8R8G8B8 reads "32bit color" and
// R5G6B5 "16bit color". Formats without a case give "UNKNOWN", never a null pointer, so the result
// can go straight to %s.
const char* D3dFormatName(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_R8G8B8:
        return "RGB 888";
    case D3DFMT_A8R8G8B8:
        return "ARGB 8888";
    case D3DFMT_X8R8G8B8:
        return "32bit color";
    case D3DFMT_R5G6B5:
        return "16bit color";
    case D3DFMT_X1R5G5B5:
        return "XRGB 1555";
    case D3DFMT_A1R5G5B5:
        return "ARGB 1555";
    case D3DFMT_A4R4G4B4:
        return "ARGB 4444";
    case D3DFMT_R3G3B2:
        return "RGB 332";
    default:
        return "UNKNOWN";
    }
}

void D3dLogAdapters()
{
    if (!D3dScreen.direct3d)
        return;
    SlLog(SL_LOG_GRAPHICS, "\n");
    UINT count = D3dScreen.direct3d->GetAdapterCount();
    for (UINT a = 0; a < count; ++a)
    {
        D3DADAPTER_IDENTIFIER8 id = {};
        if (FAILED(D3dScreen.direct3d->GetAdapterIdentifier(a, 0, &id)))
            continue;
        // The names are fixed character arrays; forcing a final zero keeps %s inside them even
        // when a driver fills the whole array.
        id.Description[sizeof id.Description - 1] = '\0';
        id.Driver[sizeof id.Driver - 1] = '\0';
        SlLog(SL_LOG_GRAPHICS, "Device:%s (%s)\n", id.Description, id.Driver);
        LogAdapterModes(a);
    }
}

int D3dCheckDepthFormat(int adapter, D3DFORMAT backBufferFormat, D3DFORMAT depthFormat)
{
    IDirect3D8* d3d = D3dScreen.direct3d;
    if (!d3d)
        return 0;
    // Two questions, both of which must pass: whether the adapter has the format as a depth
    // surface at all, and whether it works together with a render target of the back-buffer
    // format. The back-buffer format also stands for the display format.
    if (FAILED(d3d->CheckDeviceFormat((UINT)adapter, D3DDEVTYPE_HAL, backBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                      D3DRTYPE_SURFACE, depthFormat)))
        return 0;
    return SUCCEEDED(d3d->CheckDepthStencilMatch((UINT)adapter, D3DDEVTYPE_HAL, backBufferFormat,
                                                 backBufferFormat, depthFormat));
}

// Order is preference: the first accepted entry of SL_DEPTH_FORMATS wins, so reordering that list
// changes what devices get.
D3DFORMAT D3dFindDepthFormat(int adapter, D3DFORMAT backBufferFormat)
{
    for (D3DFORMAT f : SL_DEPTH_FORMATS)
    {
        if (D3dCheckDepthFormat(adapter, backBufferFormat, f))
            return f;
    }
    return D3DFMT_UNKNOWN;
}

int D3dStencilBits(D3DFORMAT depthFormat)
{
    switch (depthFormat)
    {
    case D3DFMT_D15S1:
        return 1;
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    // Formats without stencil land here, and so does D3DFMT_UNKNOWN from a failed search, which
    // gives hasStencil 0.
    default:
        return 0;
    }
}

void D3dErrorBox(HRESULT result, const char* file, int line)
{
    char name[D3D_ERROR_TEXT_SIZE] = "";
    D3DXGetErrorStringA(result, name, sizeof name);
    char text[D3D_ERROR_TEXT_SIZE * 2];
    // snprintf cuts the text at 512 bytes, so a very long path can push out the error name but
    // cannot overrun the buffer.
    snprintf(text, sizeof text, "File: %s, line:%i\n%s", file, line, name);
    SlLog(SL_LOG_GRAPHICS, "%s\n", text);
    // The box is modal and halts the calling thread until it is closed; the log line is written
    // first.
    MessageBox(nullptr, text, "D3D8 Error", MB_OK);
}

// Size and format must match exactly. The refresh rate is not compared, so the first of several
// entries differing only in rate is enough.
int D3dHasFullScreenMode(int adapter, int width, int height, D3DFORMAT format)
{
    if (!D3dScreen.direct3d || adapter < 0)
        return 0;
    UINT count = D3dScreen.direct3d->GetAdapterModeCount((UINT)adapter);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode = {};
        if (SUCCEEDED(D3dScreen.direct3d->EnumAdapterModes((UINT)adapter, i, &mode)) &&
            (int)mode.Width == width && (int)mode.Height == height && mode.Format == format)
            return 1;
    }
    return 0;
}

// On -1 the two outputs are left untouched, so the caller must not read them.
int D3dMaxTextureSize(int adapter, int* width, int* height)
{
    D3DCAPS8 caps = {};
    if (!D3dScreen.direct3d || adapter < 0 ||
        FAILED(D3dScreen.direct3d->GetDeviceCaps((UINT)adapter, D3DDEVTYPE_HAL, &caps)))
        return -1;
    *width = (int)caps.MaxTextureWidth;
    *height = (int)caps.MaxTextureHeight;
    return 0;
}

// Works in a fixed order, because each step feeds the next: present parameters and screen size,
// safe area, depth format, device, start states. A failed call leaves the device null, so it can
// be repeated with other settings.
int D3dCreateDevice(int adapter, HWND window, int windowed, int width, int height, D3DFORMAT format,
                    unsigned flags)
{
    if (!D3dScreen.direct3d)
        return -1;
    if (D3dScreen.device)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dCreateDevice: the device exists already\n");
        return -1;
    }
    D3dForgetStageTextures();
    memset(&D3dScreen.presentParams, 0, sizeof D3dScreen.presentParams);
    D3dScreen.windowed = windowed ? 1 : 0;
    D3dScreen.presentWindow = window;
    D3dScreen.backBufferWidth = width;
    D3dScreen.backBufferHeight = height;
    // A fraction set earlier through D3dSetSafeAreaFraction is lost here and has to be set again
    // after creation.
    D3dScreen.safeFraction = D3D_DEFAULT_SAFE_FRACTION;
    if (FillPresentParams(adapter, window, D3dScreen.windowed, width, height, format, flags) != 0)
        return -1;
    D3dUpdateSafeArea();
    D3DPRESENT_PARAMETERS* pp = &D3dScreen.presentParams;
    // Must follow FillPresentParams, as a windowed device takes its back-buffer format from the
    // desktop there.
    pp->AutoDepthStencilFormat = D3dFindDepthFormat(adapter, pp->BackBufferFormat);
    D3dScreen.hasStencil = D3dStencilBits(pp->AutoDepthStencilFormat) > 0;
    HRESULT hr = D3dScreen.direct3d->CreateDevice((UINT)adapter, D3DDEVTYPE_HAL, window, Behaviour(flags), pp,
                                                  &D3dScreen.device);
    if (FAILED(hr))
    {
        D3dScreen.device = nullptr;
        D3dErrorBox(hr, __FILE__, __LINE__);
        return -1;
    }
    if (!D3dScreen.windowed)
        ClearFullScreenOnce();
    SetCreationStates();
    return 0;
}

int D3dIsDeviceOk()
{
    IDirect3DDevice8* device = D3dScreen.device;
    return device && SUCCEEDED(device->TestCooperativeLevel());
}

// A device that is still lost reports D3DERR_DEVICELOST and gives 0 here: the caller waits and
// asks again, as a reset would fail.
int D3dIsDeviceResettable()
{
    IDirect3DDevice8* device = D3dScreen.device;
    return device && device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET;
}

int D3dResetDevice()
{
    IDirect3DDevice8* device = D3dScreen.device;
    // An open render to texture holds render-target surfaces, and Reset fails while such
    // default-pool resources exist.
    if (!device || D3dScreen.rtt.active)
        return -1;
    if (FAILED(device->Reset(&D3dScreen.presentParams)))
        return -1;
    // Reset returns every device state to its default; the creation states and the material are nobody
    // else's to restore.
    SetDirectStates(device);
    D3dApplyMaterial();
    D3dApplyViewport();
    return 0;
}

int D3dClear(int flags)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    DWORD f = (DWORD)flags;
    // Direct3D rejects the whole Clear when the stencil bit is set without a stencil buffer, so
    // dropping the bit keeps the colour and depth clear working.
    if (!D3dScreen.hasStencil)
        f &= ~D3DCLEAR_STENCIL;
    HRESULT hr =
        device->Clear(0, nullptr, f, D3dGetClearColor(), D3dGetClearZ(), (DWORD)D3dGetClearStencil());
    return FAILED(hr) ? -1 : 0;
}

// A screen size of zero, as a minimised window gives, returns -1, so the caller must skip drawing
// and D3dEndScene for that frame.
int D3dBeginScene()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device || D3dScreen.screenWidth == 0 || D3dScreen.screenHeight == 0)
        return -1;
    return FAILED(device->BeginScene()) ? -1 : 0;
}

int D3dEndScene()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    return FAILED(device->EndScene()) ? -1 : 0;
}

// The rectangle is copied, so the caller's RECT need not outlive the call. It counts only for a
// windowed device; full screen ignores it.
void D3dSetPresentRect(const RECT* dest)
{
    gHasPresentRect = dest != nullptr;
    if (dest)
        gPresentRect = *dest;
}

int D3dPresent()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    if (!D3dScreen.windowed)
        return FAILED(device->Present(nullptr, nullptr, nullptr, nullptr)) ? -1 : 0;
    // Nothing to show is not an error here, unlike in D3dBeginScene, so a minimised window does
    // not look like a lost device.
    if (D3dScreen.screenWidth == 0 || D3dScreen.screenHeight == 0)
        return 0;
    RECT source = {0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight};
    HRESULT hr =
        device->Present(&source, gHasPresentRect ? &gPresentRect : nullptr, D3dScreen.presentWindow, nullptr);
    return FAILED(hr) ? -1 : 0;
}

// Changes only the size used for layout and the safe area. The back buffer and the device stay as
// they are; D3dResize is the call for those.
void D3dSetScreenSize(int width, int height)
{
    D3dScreen.screenWidth = width;
    D3dScreen.screenHeight = height;
    D3dUpdateSafeArea();
}

// The fraction is not clamped: 1 removes the margins, and values above 1 put the area outside the
// screen.
void D3dSetSafeAreaFraction(float fraction)
{
    D3dScreen.safeFraction = fraction;
    D3dUpdateSafeArea();
}

void D3dUpdateSafeArea()
{
    // Half of the unused share goes to each side. At 640 x 480 and 0.95, b is 0.025 and the
    // margins are 16 and 12, giving left 16, right 624, top 12 and bottom 468. For a fractional
    // margin the near side rounds up and the far side down: width 1024 has 25.6, so left is 26 and
    // right 999.
    float b = (1.0f - D3dScreen.safeFraction) * 0.5f;
    float w = (float)D3dScreen.screenWidth;
    float h = (float)D3dScreen.screenHeight;
    D3dScreen.safeLeft = MarginCeil(w * b);
    D3dScreen.safeRight = w - MarginFloor(b * w);
    D3dScreen.safeTop = MarginCeil(b * h);
    D3dScreen.safeBottom = h - MarginFloor(b * h);
}

int D3dResize(int width, int height)
{
    SlLog(SL_LOG_GRAPHICS, "D3dResize(%i, %i)\n", width, height);
    if (!D3dScreen.direct3d)
        return -1;
    // The new size is stored before the reset and stays when that fails, so a later D3dResetDevice
    // applies it. The screen size is not touched; D3dSetScreenSize sets it.
    D3dScreen.backBufferWidth = width;
    D3dScreen.backBufferHeight = height;
    D3dScreen.presentParams.BackBufferWidth = (UINT)width;
    D3dScreen.presentParams.BackBufferHeight = (UINT)height;
    return D3dResetDevice();
}

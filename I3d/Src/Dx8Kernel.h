// The device kernel: the Direct3D 8 runtime loaded at run time, the one device, frames, the lost-device
// protocol, the screen and back-buffer sizes and the title-safe area.
#pragma once

#include "D3d8.h"

constexpr const char* D3D_RUNTIME_MODULE = "d3d8.dll";
constexpr const char* D3D_CREATE_ENTRY = "Direct3DCreate8";

// Device-creation flag bits of D3dCreateDevice.
constexpr unsigned D3D_DEVICE_SOFTWARE_VP = 0x1;
constexpr unsigned D3D_DEVICE_VSYNC = 0x2;
constexpr unsigned D3D_DEVICE_TRIPLE_BUFFER = 0x4;
constexpr unsigned D3D_DEVICE_LOCKABLE_BACKBUFFER = 0x10;

constexpr int D3D_NUM_STAGES = 8;
// Stages that get their mip filter, LOD bias and transform flags at device creation and reset.
constexpr int D3D_NUM_CREATION_STAGES = 3;
constexpr float D3D_DEFAULT_SAFE_FRACTION = 0.95f;
constexpr float D3D_DEFAULT_FAR_CLIP = 200000.0f;
constexpr int D3D_LOG_MIN_MODE_WIDTH = 640;
constexpr int D3D_LOG_MIN_MODE_HEIGHT = 480;
constexpr int D3D_ERROR_TEXT_SIZE = 256;

typedef IDirect3D8*(WINAPI* D3dCreateProc)(UINT sdkVersion);

// The state of one D3dRenderToTextureBegin / D3dRenderToTextureEnd pair.
struct D3dRenderToTexture
{
    int active;
    int tex;
    int savedScreenWidth, savedScreenHeight;
    int savedBackBufferWidth, savedBackBufferHeight;
    IDirect3DSurface8* savedTarget;
    IDirect3DSurface8* savedDepth;
    IDirect3DTexture8* target;
    IDirect3DSurface8* targetSurface;
    IDirect3DSurface8* depth;
};

struct D3dScreenState
{
    HMODULE library;
    D3dCreateProc create;
    IDirect3D8* direct3d;
    IDirect3DDevice8* device;
    D3DPRESENT_PARAMETERS presentParams;
    // Viewports, 2-D layout and the head-up display use this size: the window's client size when windowed,
    // the back-buffer size in full screen, the texture's size during a render to texture.
    int screenWidth, screenHeight;
    int backBufferWidth, backBufferHeight;
    int windowed;
    HWND presentWindow;
    int hasStencil;
    int hwTransformLight;
    float safeFraction;
    float safeLeft, safeTop, safeRight, safeBottom;
    float brightness;
    float contrast;
    float gamma;
    D3dRenderToTexture rtt;
};

extern D3dScreenState D3dScreen;

// Loads the runtime and creates the Direct3D object, empties the texture table and resets the state cache;
// must precede everything else. 0 / -1.
int D3dInit();
// Ends an open render to texture, frees the texture table, unbinds the stages, releases the device and the
// Direct3D object and unloads the runtime. The caller frees its default-pool buffers first. -1 when there
// is no Direct3D object (so a second call does nothing).
int D3dShutdown();

// LoadLibrary and GetProcAddress; -1 when a module is already loaded or either is missing.
int D3dLoadLibrary();
int D3dIsLibraryLoaded();
// The adapters and their display modes of at least 640 x 480 to the graphics log.
void D3dLogAdapters();
const char* D3dFormatName(D3DFORMAT format);

// Creates the device and sets its start states. flags are the D3D_DEVICE_ bits. 0 / -1.
int D3dCreateDevice(int adapter, HWND window, int windowed, int width, int height, D3DFORMAT format,
                    unsigned flags);
// 1 when the adapter offers a full-screen display mode of that size and format.
int D3dHasFullScreenMode(int adapter, int width, int height, D3DFORMAT format);
// The largest texture the adapter's HAL takes, which bounds the back buffer too. 0 / -1 (no Direct3D object
// or no capabilities).
int D3dMaxTextureSize(int adapter, int* width, int* height);
// The first depth format the HAL accepts for the back-buffer format, or D3DFMT_UNKNOWN.
D3DFORMAT D3dFindDepthFormat(int adapter, D3DFORMAT backBufferFormat);
int D3dCheckDepthFormat(int adapter, D3DFORMAT backBufferFormat, D3DFORMAT depthFormat);
int D3dStencilBits(D3DFORMAT depthFormat);
// "File: %s, line:%i\n%s" with the name of the result code, in a message box titled "D3D8 Error".
void D3dErrorBox(HRESULT result, const char* file, int line);

// 1 when TestCooperativeLevel succeeds.
int D3dIsDeviceOk();
// 1 only when TestCooperativeLevel reports D3DERR_DEVICENOTRESET.
int D3dIsDeviceResettable();
// Reset with the stored present parameters, then the creation states, the material and the viewport again.
// The caller frees its default-pool buffers before and, after success, forgets the buffer bindings, resets
// the state cache, sets its own states and creates the buffers again. -1 (device still lost) when Reset
// fails or a render to texture is open.
int D3dResetDevice();

// D3DCLEAR_ bits; the stencil bit is dropped when the depth format has no stencil.
int D3dClear(int flags);
int D3dBeginScene();
int D3dEndScene();
// Windowed, the frame goes into this rectangle of the window's client area (the editor's game view);
// NULL: the whole client area.
void D3dSetPresentRect(const RECT* dest);
int D3dPresent();

void D3dSetScreenSize(int width, int height);
void D3dSetSafeAreaFraction(float fraction);
void D3dUpdateSafeArea();
// Stores the size as the back-buffer size and resets the device; Reset's result as 0 / -1.
int D3dResize(int width, int height);

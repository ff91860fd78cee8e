// The Direct3D object: adapters and display modes from SDL's displays; capabilities and formats from an
// OpenGL context made once on a hidden window.
#pragma once

#include "D3d8.h"
#include "D3d8GlInfo.h"

class D3d8Direct3D final : public IDirect3D8
{
  public:
    static D3d8Direct3D* Create();

    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

    // D3D_OK when adapter names a display and a device of type could run on it; the probed context's
    // description in *info.
    HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type, const D3d8GlInfo** info);

  private:
    D3d8Direct3D() = default;
    ~D3d8Direct3D();
    ULONG mRefs = 1;
    int mVideo = 0;
};

// The display format of an SDL display mode.
D3DFORMAT D3d8DisplayFormat(unsigned sdlPixelFormat);

// A device that records the state calls made to it and answers everything else with D3DERR_INVALIDCALL;
// installed as D3dScreen.device for tests of the caches without a display.
#pragma once

#include "D3d8.h"
#include "D3dState.h"
#include "Dx8Kernel.h"

#include <gtest/gtest.h>

#include <vector>

struct D3dRecordedCall
{
    int kind; // 0 render state, 1 stage state, 2 transform, 3 viewport, 4 material
    DWORD stage;
    DWORD state;
    DWORD value;
};

class D3dRecordingDevice final : public IDirect3DDevice8
{
  public:
    std::vector<D3dRecordedCall> calls;
    D3DVIEWPORT8 viewport = {};
    D3DMATERIAL8 material = {};
    int refuse = 0; // state calls fail while set

    int Count(int kind, DWORD state, DWORD stage = 0) const
    {
        int n = 0;
        for (const D3dRecordedCall& c : calls)
            n += c.kind == kind && c.state == state && (kind != 1 || c.stage == stage);
        return n;
    }
    int RenderStates(DWORD state) const { return Count(0, state); }
    int StageStates(DWORD stage, DWORD state) const { return Count(1, state, stage); }
    DWORD LastValue(int kind, DWORD state) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind && it->state == state)
                return it->value;
        ADD_FAILURE() << "state " << state << " was never sent";
        return 0;
    }

    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D8**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDeviceCaps(D3DCAPS8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    void SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
    void GetGammaRamp(D3DGAMMARAMP*) override {}
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                      IDirect3DSurface8**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetRenderTarget(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
    HRESULT BeginScene() override { return D3DERR_INVALIDCALL; }
    HRESULT EndScene() override { return D3DERR_INVALIDCALL; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX*) override
    {
        return Record(2, 0, state, 0);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetViewport(const D3DVIEWPORT8* v) override
    {
        viewport = *v;
        return Record(3, 0, 0, 0);
    }
    HRESULT GetViewport(D3DVIEWPORT8*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetMaterial(const D3DMATERIAL8* m) override
    {
        material = *m;
        return Record(4, 0, 0, 0);
    }
    HRESULT GetMaterial(D3DMATERIAL8*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetLight(DWORD, D3DLIGHT8*) override { return D3DERR_INVALIDCALL; }
    HRESULT LightEnable(DWORD, BOOL) override { return D3DERR_INVALIDCALL; }
    HRESULT GetLightEnable(DWORD, BOOL*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return Record(0, 0, state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return Record(1, stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetVertexShader(DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT GetVertexShader(DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override
    {
        return D3DERR_INVALIDCALL;
    }

  private:
    HRESULT Record(int kind, DWORD stage, DWORD state, DWORD value)
    {
        if (refuse)
            return D3DERR_INVALIDCALL;
        calls.push_back({kind, stage, state, value});
        return D3D_OK;
    }
};

// Installs a recording device as the kernel's device for the test's duration, with fresh caches.
class D3dRecordingTest : public ::testing::Test
{
  protected:
    D3dRecordingDevice mDevice;
    IDirect3DDevice8* mSaved = nullptr;

    void SetUp() override
    {
        mSaved = D3dScreen.device;
        D3dScreen.device = &mDevice;
        D3dResetStateCache();
    }
    void TearDown() override
    {
        D3dResetStateCache();
        D3dScreen.device = mSaved;
    }
};

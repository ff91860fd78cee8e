// A device that records the state calls made to it and answers everything else with D3DERR_INVALIDCALL;
// installed as D3dScreen.device for tests of the caches without a display.
#pragma once

#include "D3d8.h"
#include "D3dState.h"
#include "Dx8Kernel.h"
#include "RefusingDevice.h"

#include <gtest/gtest.h>

#include <vector>

struct D3dRecordedCall
{
    int kind; // 0 render state, 1 stage state, 2 transform, 3 viewport, 4 material
    DWORD stage;
    DWORD state;
    DWORD value;
};

class D3dRecordingDevice final : public RefusingDevice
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

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX*) override
    {
        return Record(2, 0, state, 0);
    }
    HRESULT SetViewport(const D3DVIEWPORT8* v) override
    {
        viewport = *v;
        return Record(3, 0, 0, 0);
    }
    HRESULT SetMaterial(const D3DMATERIAL8* m) override
    {
        material = *m;
        return Record(4, 0, 0, 0);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return Record(0, 0, state, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return Record(1, stage, type, value);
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

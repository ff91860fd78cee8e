#include "D3dRecordingDevice.h"
#include "Dx8Kernel.h"

#include <gtest/gtest.h>

namespace
{
// A Direct3D object that records how the kernel creates its device and hands out a recording device.
class RecordingDirect3D final : public IDirect3D8
{
  public:
    D3dRecordingDevice device;
    D3DPRESENT_PARAMETERS params = {};
    DWORD behaviour = 0;
    int created = 0;

    ULONG AddRef() override { return 1; }
    // The counts are constants because this object and its device are members of the fixture: a
    // release must not free them.
    ULONG Release() override { return 0; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_INVALIDCALL; }
    UINT GetAdapterModeCount(UINT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    // The desktop format is reported as X8R8G8B8, unlike the R5G6B5 asked for in the full-screen
    // test, so a back buffer that took the desktop's format would be noticed there.
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) override
    {
        *out = {};
        out->Format = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3D_OK; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice8** out) override
    {
        ++created;
        behaviour = flags;
        // Copied by value, so the tests can read the parameters after the kernel's call has
        // returned.
        params = *pp;
        *out = &device;
        return D3D_OK;
    }
};

class D3dCreateDeviceTest : public ::testing::Test
{
  protected:
    RecordingDirect3D mDirect3D;
    D3dScreenState mSaved = {};

    void SetUp() override
    {
        mSaved = D3dScreen;
        D3dScreen.direct3d = &mDirect3D;
        D3dScreen.device = nullptr;
    }
    void TearDown() override
    {
        // The cache reset runs while D3dScreen still holds this test's values. The restore must
        // follow before the fixture dies, or D3dScreen would keep pointers into its members.
        D3dResetStateCache();
        D3dScreen = mSaved;
    }
};

// Full screen takes the asked format and size; triple buffering gives two back buffers; vertical sync is the
// presentation interval one, else immediate.
TEST_F(D3dCreateDeviceTest, FullScreenPresentationFollowsTheFlags)
{
    struct Case
    {
        unsigned flags;
        UINT backBuffers;
        UINT interval;
    } cases[] = {
        {0, 1, D3DPRESENT_INTERVAL_IMMEDIATE},
        {D3D_DEVICE_VSYNC, 1, D3DPRESENT_INTERVAL_ONE},
        {D3D_DEVICE_TRIPLE_BUFFER, 2, D3DPRESENT_INTERVAL_IMMEDIATE},
        {D3D_DEVICE_VSYNC | D3D_DEVICE_TRIPLE_BUFFER, 2, D3DPRESENT_INTERVAL_ONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The previous case left the recording device here; each case starts without one.
        D3dScreen.device = nullptr;
        ASSERT_EQ(D3dCreateDevice(0, nullptr, 0, 800, 600, D3DFMT_R5G6B5, c.flags), 0);
        EXPECT_EQ(mDirect3D.params.Windowed, FALSE);
        EXPECT_EQ(mDirect3D.params.BackBufferFormat, D3DFMT_R5G6B5);
        EXPECT_EQ(mDirect3D.params.BackBufferWidth, 800u);
        EXPECT_EQ(mDirect3D.params.BackBufferHeight, 600u);
        EXPECT_EQ(mDirect3D.params.BackBufferCount, c.backBuffers);
        EXPECT_EQ(mDirect3D.params.FullScreen_PresentationInterval, c.interval);
        EXPECT_EQ(D3dScreen.screenWidth, 800);
        EXPECT_EQ(D3dScreen.screenHeight, 600);
    }
}

// Hardware processing needs both hwTransformLight set and D3D_DEVICE_SOFTWARE_VP clear; either
// condition failing gives software processing.
TEST_F(D3dCreateDeviceTest, VerticesAreProcessedInSoftwareWithoutHardwareTransform)
{
    struct Case
    {
        int hardware;
        unsigned flags;
        DWORD behaviour;
    } cases[] = {
        {1, 0, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {1, D3D_DEVICE_SOFTWARE_VP, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {0, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases)
    {
        D3dScreen.device = nullptr;
        D3dScreen.hwTransformLight = c.hardware;
        ASSERT_EQ(D3dCreateDevice(0, nullptr, 0, 640, 480, D3DFMT_X8R8G8B8, c.flags), 0);
        EXPECT_EQ(mDirect3D.behaviour, c.behaviour) << c.hardware << " " << c.flags;
    }
}
} // namespace

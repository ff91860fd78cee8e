#include "D3dBufferBinding.h"
#include "D3dDeviceFixture.h"
#include "D3dDraw.h"
#include "D3dReadBack.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dViewport.h"

namespace
{

constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The application's side of the protocol, in the order it must run.
class D3dLostDeviceTest : public D3dDeviceFixture
{
  protected:
    int mCreated = 0;
    int mFreed = 0;
    int mResets = 0;
    int mDeviceLost = 0;

    void TearDown() override
    {
        D3dFreeDynamicBuffers();
        D3dDeviceFixture::TearDown();
    }

    void CreateBuffers()
    {
        D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
        D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
        ASSERT_NE(D3dGetDynamicVb(), nullptr);
        ASSERT_NE(D3dGetDynamicIb(), nullptr);
        ++mCreated;
    }

    void SetAppStates()
    {
        D3dSetCullMode(D3DCULL_CCW);
        D3dSetZFunc(D3DCMP_LESSEQUAL);
        D3dSetLighting(0);
        D3dSetFogEnable(0);
        D3dSetAlphaBlendEnable(1);
        D3dSetSrcBlend(D3DBLEND_SRCALPHA);
        D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
        D3dSetAlphaTestEnable(1);
        D3dSetAlphaRef(2);
        D3dSetAlphaFunc(D3DCMP_GREATER);
        D3dSetColorOp(0, D3DTOP_SELECTARG1);
        D3dSetColorArg1(0, D3DTA_TFACTOR);
        D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
        D3dSetAlphaArg1(0, D3DTA_TFACTOR);
        D3dSetColorOp(1, D3DTOP_DISABLE);
        D3dSetAlphaOp(1, D3DTOP_DISABLE);
        for (int s = 0; s < 4; ++s)
        {
            D3dSetMinFilter(s, D3DTEXF_LINEAR);
            D3dSetMagFilter(s, D3DTEXF_LINEAR);
        }
    }

    int ResetDevice()
    {
        D3dFreeDynamicBuffers();
        ++mFreed;
        if (D3dResetDevice() != 0)
            return -1;
        ++mResets;
        mDeviceLost = 0;
        D3dForgetBufferBindings();
        D3dResetStateCache();
        SetAppStates();
        CreateBuffers();
        return 0;
    }

    // The device test of the main loop, between update and render.
    void TestDevice()
    {
        if (D3dIsDeviceOk())
            return;
        mDeviceLost = 1;
        if (D3dIsDeviceResettable())
            ResetDevice();
    }

    // One frame through the shared dynamic buffer: a full-screen rectangle in the texture factor's colour.
    void Render(unsigned colour)
    {
        D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
        D3dSetWorldMatrix(&kIdentity);
        D3dSetViewMatrix(&kIdentity);
        D3dSetProjMatrix(&kIdentity);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetTextureFactor(colour);
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        ASSERT_EQ(D3dBeginScene(), 0);
        EXPECT_EQ(D3dDrawRect(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f), 0);
        ASSERT_EQ(D3dEndScene(), 0);
        D3dSetCullMode(D3DCULL_CCW);
    }
};

TEST_F(D3dLostDeviceTest, ForcedLossReleasesAndRecreatesTheBuffersOnce)
{
    CreateBuffers();
    SetAppStates();
    Render(0xFFFF0000u);
    EXPECT_EQ(D3dReadPixel(32, 24) & 0xFFFFFFu, 0xFF0000u);

    D3d8TestLoseDevice(Device(), 3);
    for (int frame = 0; frame < 6; ++frame)
    {
        TestDevice();
        if (!mDeviceLost)
            Render(frame % 2 ? 0xFF00FF00u : 0xFF0000FFu);
    }
    EXPECT_EQ(mFreed, 1);
    EXPECT_EQ(mResets, 1);
    EXPECT_EQ(mCreated, 2);
    EXPECT_EQ(mDeviceLost, 0);
    EXPECT_EQ(D3dReadPixel(32, 24) & 0xFFFFFFu, 0x00FF00u) << "drawing works through the new buffers";
}

TEST_F(D3dLostDeviceTest, ResetIsRefusedWhileADefaultPoolBufferLives)
{
    CreateBuffers();
    D3d8TestLoseDevice(Device(), 1);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    ASSERT_EQ(D3dIsDeviceResettable(), 1);
    EXPECT_EQ(D3dResetDevice(), -1);
    EXPECT_EQ(D3dIsDeviceResettable(), 1) << "still waiting for its reset";
    EXPECT_EQ(ResetDevice(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 1);
}

} // namespace

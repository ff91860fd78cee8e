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

// The kernel's side of a device loss: the lost and not-reset answers, the refusal to reset while a
// default-pool buffer lives, and a reset after which the caches and new buffers draw again. The
// application's loop around it is tested with the application.
class D3dLostDeviceTest : public D3dDeviceFixture
{
  protected:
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
    }

    // One frame through the shared dynamic buffer: a full-screen rectangle in the texture factor's colour.
    void Render(unsigned colour)
    {
        D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
        D3dSetWorldMatrix(&kMat4Identity);
        D3dSetViewMatrix(&kMat4Identity);
        D3dSetProjMatrix(&kMat4Identity);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetLighting(0);
        D3dSetColorOp(0, D3DTOP_SELECTARG1);
        D3dSetColorArg1(0, D3DTA_TFACTOR);
        D3dSetColorOp(1, D3DTOP_DISABLE);
        D3dSetTextureFactor(colour);
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        ASSERT_EQ(D3dBeginScene(), 0);
        EXPECT_EQ(D3dDrawRect(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f), 0);
        ASSERT_EQ(D3dEndScene(), 0);
    }
};

TEST_F(D3dLostDeviceTest, ALostDeviceResetsAndDrawsThroughNewBuffers)
{
    CreateBuffers();
    Render(0xFFFF0000u);
    EXPECT_EQ(D3dReadPixel(32, 24) & 0xFFFFFFu, 0xFF0000u);

    // Three checks answer "lost", the next ones "ready for a reset".
    D3d8TestLoseDevice(Device(), 3);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    EXPECT_EQ(D3dIsDeviceResettable(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    ASSERT_EQ(D3dIsDeviceResettable(), 1);
    D3dFreeDynamicBuffers();
    ASSERT_EQ(D3dResetDevice(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 1);
    D3dForgetBufferBindings();
    D3dResetStateCache();
    CreateBuffers();
    Render(0xFF00FF00u);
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
    D3dFreeDynamicBuffers();
    EXPECT_EQ(D3dResetDevice(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 1);
}

} // namespace

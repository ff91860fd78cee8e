/*
 * These tests check that a begin and end pair redirects drawing into a texture table entry and
 * then gives back the window's target and sizes. During a pair D3dScreen carries the texture's
 * dimensions, so code that reads the screen size follows the current target. The tests draw with
 * clears and read pixels back, from the target during a pair and from the locked texture after it.
 * They also cover refused targets, a large texture, and a reset or shutdown while a pair is open.
 */
#include "D3dRenderToTexture.h"
#include "D3dDeviceFixture.h"
#include "D3dReadBack.h"
#include "D3dTexture.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace
{

class D3dRenderToTextureTest : public D3dDeviceFixture
{
  protected:
    void SetUp() override
    {
        D3dDeviceFixture::SetUp();
        // An assertion or skip in the base SetUp does not stop this one, and the table must not be
        // created without a device.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(I3dTexCreateTable(8), 0);
    }

    void ExpectWindowSizes()
    {
        EXPECT_EQ(D3dScreen.screenWidth, kKernelTestWidth);
        EXPECT_EQ(D3dScreen.screenHeight, kKernelTestHeight);
        EXPECT_EQ(D3dScreen.backBufferWidth, kKernelTestWidth);
        EXPECT_EQ(D3dScreen.backBufferHeight, kKernelTestHeight);
    }

    DWORD TexturePixel(int tex, int x, int y)
    {
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0, format = 0;
        // A failed lock gives a value whose low 24 bits, ADBEEF, match none of the colours the
        // tests expect.
        if (D3dTextureLock(tex, 0, &pixels, &w, &h, &pitch, &format) != 0)
            return 0xDEADBEEF;
        // Rows are pitch bytes apart, which may be more than width x 4. The 4 bytes per pixel hold
        // only for 32-bit formats such as the A8R8G8B8 used here.
        DWORD v = *(const DWORD*)((const unsigned char*)pixels + (size_t)y * pitch + (size_t)x * 4);
        D3dTextureUnlock(tex, 0);
        return v;
    }
};

TEST_F(D3dRenderToTextureTest, DrawsIntoTheEntryAndRestoresTheScreen)
{
    int tex = D3dTexCreate(16, 8, I3D_TEX_A8R8G8B8, 1, "SHOT", 0);
    ASSERT_GE(tex, 0);
    ASSERT_EQ(D3dRenderToTextureBegin(tex), 0);
    EXPECT_EQ(D3dScreen.screenWidth, 16);
    EXPECT_EQ(D3dScreen.screenHeight, 8);
    EXPECT_EQ(D3dScreen.backBufferWidth, 16);
    // The refused call must leave the open pair as it was, so the width is still 16 and the clear
    // below goes to the texture.
    EXPECT_EQ(D3dRenderToTextureBegin(tex), -1) << "pairs do not nest";
    EXPECT_EQ(D3dScreen.screenWidth, 16);
    D3dSetClearColor(1.0f, 0.0f, 0.0f);
    ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
    EXPECT_EQ(D3dReadPixel(15, 7) & 0xFFFFFFu, 0xFF0000u);
    ASSERT_EQ(D3dRenderToTextureEnd(), 0);
    ExpectWindowSizes();
    EXPECT_EQ(TexturePixel(tex, 0, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(TexturePixel(tex, 15, 7) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(D3dRenderToTextureEnd(), -1);
    // The window's target is current again.
    D3dSetClearColor(0.0f, 1.0f, 0.0f);
    D3dClear(D3DCLEAR_TARGET);
    // The last window pixel, 63, 47, lies outside the 16 x 8 texture, so a target or viewport left
    // at the texture's size would show here.
    EXPECT_EQ(D3dReadPixel(kKernelTestWidth - 1, kKernelTestHeight - 1) & 0xFFFFFFu, 0x00FF00u);
}

// The texture is far larger than the 64 x 48 window, so a size left over from the pair would
// change the length of the captured file.
TEST_F(D3dRenderToTextureTest, CaptureAfterALargePairIsWindowSized)
{
    int tex = D3dTexCreate(2048, 2048, I3D_TEX_A8R8G8B8, 1, "BIG", 0);
    ASSERT_GE(tex, 0);
    ASSERT_EQ(D3dRenderToTextureBegin(tex), 0);
    ASSERT_EQ(D3dRenderToTextureEnd(), 0);
    ExpectWindowSizes();
    std::string path = Temp("after.tga");
    ASSERT_EQ(D3dSaveScreenTga(path.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An 18-byte TGA header and 3 bytes per pixel: 18 + 64 x 48 x 3 = 9234.
    EXPECT_EQ(file.size(), 18u + (size_t)kKernelTestWidth * kKernelTestHeight * 3);
}

TEST_F(D3dRenderToTextureTest, FailedTargetsLeaveTheSizesAndTargetAlone)
{
    int tex = D3dTexCreate(16, 16, I3D_TEX_A8R8G8B8, 1, "HUGE", 0);
    ASSERT_GE(tex, 0);
    // Larger than any texture the device can make.
    I3dTexGet(tex)->width = 1 << 20;
    EXPECT_EQ(D3dRenderToTextureBegin(tex), -1);
    // The true width goes back before the other checks, because the same entry has to work in the
    // pair at the end.
    I3dTexGet(tex)->width = 16;
    ExpectWindowSizes();
    EXPECT_EQ(D3dScreen.rtt.active, 0);
    EXPECT_EQ(D3dRenderToTextureBegin(-1), -1);
    // The table has 8 entries and only one is taken, so 7 is in range but free, while 100 is past
    // the end.
    EXPECT_EQ(D3dRenderToTextureBegin(7), -1) << "a free entry";
    EXPECT_EQ(D3dRenderToTextureBegin(100), -1);
    D3dSetClearColor(0.0f, 0.0f, 1.0f);
    D3dClear(D3DCLEAR_TARGET);
    EXPECT_EQ(D3dReadPixel(kKernelTestWidth - 1, kKernelTestHeight - 1) & 0xFFFFFFu, 0x0000FFu);
    // The next pair works.
    ASSERT_EQ(D3dRenderToTextureBegin(tex), 0);
    EXPECT_EQ(D3dRenderToTextureEnd(), 0);
}

TEST_F(D3dRenderToTextureTest, ResetIsRefusedInsideAPairAndShutdownEndsIt)
{
    int tex = D3dTexCreate(16, 16, I3D_TEX_A8R8G8B8, 1, "OPEN", 0);
    ASSERT_GE(tex, 0);
    ASSERT_EQ(D3dRenderToTextureBegin(tex), 0);
    EXPECT_EQ(D3dResetDevice(), -1);
    // Shutdown comes with the pair still open and must close it itself. The fixture's TearDown
    // then calls D3dShutdown a second time.
    ASSERT_EQ(D3dShutdown(), 0);
    EXPECT_EQ(D3dScreen.rtt.active, 0);
    EXPECT_EQ(I3dTexTable.entries, nullptr) << "the table goes with the device";
    EXPECT_EQ(I3dTexTable.count, 0);
}

} // namespace

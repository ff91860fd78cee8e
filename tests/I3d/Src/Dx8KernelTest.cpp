/*
 * Drives the Direct3D 8 kernel through a device's life: creation, clearing and drawing, resizing,
 * loss and reset, capture and shutdown. Results are read back where possible, as device states,
 * pixels or a saved file, so that the kernel's own copies are not the only evidence. D3dScreen is
 * the shared record of the device, its present parameters and the screen size. The runtime comes
 * before the device: D3dInit must succeed before D3dCreateDevice can, and D3dShutdown takes both
 * away.
 */
#include "Dx8Kernel.h"
#include "D3dDeviceFixture.h"
#include "D3dGamma.h"
#include "D3dMaterial.h"
#include "D3dReadBack.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dViewport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// Drops the top byte before pixels are compared, since an X8R8G8B8 back buffer gives that byte no
// meaning.
constexpr unsigned kRgb = 0x00FFFFFFu;

// The layout has to match kTlFvf: four floats for the transformed position, then the diffuse
// colour, with nothing between them. The struct's size is also used as the stream stride.
struct TlVertex
{
    float x, y, z, rhw;
    DWORD colour;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Float states come back from the device as DWORDs, so the expected floats are turned into their
// bit patterns for the comparison.
DWORD Bits(float f)
{
    DWORD b;
    memcpy(&b, &f, sizeof b);
    return b;
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Dx8KernelTest : public D3dDeviceFixture
{
  protected:
    // The whole target as one pre-transformed quad of one colour, through the state cache.
    void DrawFullQuad(DWORD colour)
    {
        // Direct3D 8 puts pixel centres on whole coordinates, so a quad from -0.5 to width - 0.5
        // covers every pixel from 0 to width - 1 exactly. Without the half-pixel shift the edges
        // would run through the centres of the border pixels.
        float w = (float)kKernelTestWidth - 0.5f, h = (float)kKernelTestHeight - 0.5f;
        const TlVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, colour},
                               {w, -0.5f, 0.5f, 1.0f, colour},
                               {w, h, 0.5f, 1.0f, colour},
                               {-0.5f, h, 0.5f, 1.0f, colour}};
        IDirect3DVertexBuffer8* vb = nullptr;
        ASSERT_EQ(Device()->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb),
                  D3D_OK);
        BYTE* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        memcpy(data, v, sizeof v);
        vb->Unlock();
        // With the depth test and culling off, neither the old depth values nor the winding can
        // reject the quad, and stage 0 hands the vertex colour through untouched. Going through
        // the cached setters keeps the cache in step with the device.
        D3dSetLighting(0);
        D3dSetZEnable(0);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetColorOp(0, D3DTOP_SELECTARG1);
        D3dSetColorArg1(0, D3DTA_DIFFUSE);
        D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
        D3dSetAlphaArg1(0, D3DTA_DIFFUSE);
        Device()->SetVertexShader(kTlFvf);
        Device()->SetStreamSource(0, vb, sizeof(TlVertex));
        ASSERT_EQ(D3dBeginScene(), 0);
        // The four corners are in order around the quad, so a fan draws it with two triangles.
        EXPECT_EQ(Device()->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        ASSERT_EQ(D3dEndScene(), 0);
        // The device holds a reference to the bound stream. Unbinding it first lets the Release
        // that follows be the last one, so the buffer is really freed.
        Device()->SetStreamSource(0, nullptr, 0);
        vb->Release();
    }

    // Asks the device itself for the states that creation must have set, so values that exist only
    // in the kernel's cache can't satisfy it. The bias and point sizes are float states and are
    // compared as bits.
    void ExpectCreationStates()
    {
        DWORD v = 0;
        for (DWORD s = 0; s < D3D_NUM_CREATION_STAGES; ++s)
        {
            Device()->GetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
            EXPECT_EQ(v, (DWORD)D3DTTFF_COUNT2) << "stage " << s;
            Device()->GetTextureStageState(s, D3DTSS_MIPFILTER, &v);
            EXPECT_EQ(v, (DWORD)D3DTEXF_LINEAR) << "stage " << s;
            Device()->GetTextureStageState(s, D3DTSS_MIPMAPLODBIAS, &v);
            EXPECT_EQ(v, Bits(-1.0f)) << "stage " << s;
        }
        const D3DRENDERSTATETYPE sources[] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                              D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
        for (D3DRENDERSTATETYPE s : sources)
        {
            Device()->GetRenderState(s, &v);
            EXPECT_EQ(v, (DWORD)D3DMCS_MATERIAL) << "state " << s;
        }
        Device()->GetRenderState(D3DRS_POINTSIZE_MAX, &v);
        EXPECT_EQ(v, Bits(64.0f));
        Device()->GetRenderState(D3DRS_POINTSCALE_C, &v);
        EXPECT_EQ(v, Bits(1.0f));
        D3DMATERIAL8 m = {};
        Device()->GetMaterial(&m);
        EXPECT_EQ(m.Diffuse.r, 1.0f);
        EXPECT_EQ(m.Emissive.a, 1.0f);
        EXPECT_EQ(m.Power, 10.0f);
    }
};

TEST_F(Dx8KernelTest, WindowedDeviceTakesTheClientSizeAndSetsItsStartStates)
{
    EXPECT_EQ(D3dScreen.screenWidth, kKernelTestWidth);
    EXPECT_EQ(D3dScreen.screenHeight, kKernelTestHeight);
    EXPECT_EQ(D3dScreen.backBufferWidth, kKernelTestWidth);
    EXPECT_EQ(D3dScreen.windowed, 1);
    EXPECT_EQ(D3dScreen.presentWindow, mHwnd);
    const D3DPRESENT_PARAMETERS& pp = D3dScreen.presentParams;
    D3DDISPLAYMODE mode = {};
    D3dScreen.direct3d->GetAdapterDisplayMode(0, &mode);
    // In windowed mode Direct3D 8 needs the back buffer to have the display's format, whatever
    // format the caller would like.
    EXPECT_EQ(pp.BackBufferFormat, mode.Format);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    // Without this flag Direct3D 8 refuses to lock the back buffer.
    EXPECT_EQ(pp.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    // Zero is the only presentation interval Direct3D 8 accepts for a windowed device.
    EXPECT_EQ(pp.FullScreen_PresentationInterval, 0u);
    EXPECT_NE(pp.AutoDepthStencilFormat, D3DFMT_UNKNOWN);
    EXPECT_EQ(D3dScreen.hasStencil, D3dStencilBits(pp.AutoDepthStencilFormat) > 0);
    EXPECT_EQ(D3dScreen.safeFraction, 0.95f);
    EXPECT_EQ(D3dViewport.Width, (DWORD)kKernelTestWidth);
    EXPECT_EQ(D3dViewport.Height, (DWORD)kKernelTestHeight);
    ExpectCreationStates();
    // A second creation while a device exists must fail.
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 1, kKernelTestWidth, kKernelTestHeight, D3DFMT_X8R8G8B8, 0), -1);
}

// Works out the expected answer on its own: the first format in the list that the device accepts
// for this back buffer. The order therefore decides, and a supported D32 wins over D24S8 although
// it has no stencil. With no match at all the result is D3DFMT_UNKNOWN, as for A8.
TEST_F(Dx8KernelTest, DepthFormatsInOrderAndTheirStencilBits)
{
    D3DFORMAT bb = D3dScreen.presentParams.BackBufferFormat;
    const D3DFORMAT order[] = {D3DFMT_D32,   D3DFMT_D24S8, D3DFMT_D24X4S4,
                               D3DFMT_D24X8, D3DFMT_D15S1, D3DFMT_D16};
    D3DFORMAT first = D3DFMT_UNKNOWN;
    for (D3DFORMAT f : order)
        if (first == D3DFMT_UNKNOWN && D3dCheckDepthFormat(0, bb, f))
            first = f;
    EXPECT_EQ(D3dFindDepthFormat(0, bb), first);
    EXPECT_EQ(D3dFindDepthFormat(0, D3DFMT_A8), D3DFMT_UNKNOWN);
    EXPECT_EQ(D3dStencilBits(D3DFMT_D24S8), 8);
    EXPECT_EQ(D3dStencilBits(D3DFMT_D24X4S4), 4);
    EXPECT_EQ(D3dStencilBits(D3DFMT_D15S1), 1);
    EXPECT_EQ(D3dStencilBits(D3DFMT_D32), 0);
    EXPECT_EQ(D3dStencilBits(D3DFMT_D16), 0);
    EXPECT_STREQ(D3dFormatName(D3DFMT_X8R8G8B8), "32bit color");
    EXPECT_STREQ(D3dFormatName(D3DFMT_R5G6B5), "16bit color");
    EXPECT_STREQ(D3dFormatName(D3DFMT_DXT1), "UNKNOWN");
}

// The middle channel 0.5 becomes 0x7F, as in the packed colours. Width - 1 and height - 1 are the
// last valid coordinates, and one step outside on any side reads as 0. Since black reads as 0 too,
// the orange clear is what makes these checks tell the difference.
TEST_F(Dx8KernelTest, ClearUsesTheClearValuesAndReadPixelChecksItsCoordinates)
{
    D3dSetClearColor(1.0f, 0.5f, 0.0f);
    ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), 0);
    EXPECT_EQ(D3dReadPixel(0, 0) & kRgb, 0xFF7F00u);
    EXPECT_EQ(D3dReadPixel(kKernelTestWidth - 1, kKernelTestHeight - 1) & kRgb, 0xFF7F00u);
    EXPECT_EQ(D3dReadPixel(kKernelTestWidth, 0), 0u);
    EXPECT_EQ(D3dReadPixel(0, kKernelTestHeight), 0u);
    EXPECT_EQ(D3dReadPixel(-1, 3), 0u);
    EXPECT_EQ(D3dReadPixel(3, -1), 0u);
}

TEST_F(Dx8KernelTest, ClearDropsTheStencilFlagWithoutStencil)
{
    ASSERT_TRUE(D3dScreen.hasStencil) << "the stand-in's depth format has stencil";
    D3dSetClearStencil(5);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // Pretends that there is no stencil while the real buffer still holds 5. Direct3D fails a
    // whole clear that asks for a stencil the depth buffer lacks, so the kernel has to drop that
    // flag and still clear the rest.
    D3dScreen.hasStencil = 0;
    D3dSetClearStencil(0);
    D3dSetClearColor(0.0f, 0.0f, 1.0f);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    D3dScreen.hasStencil = 1;
    // The stencil is made visible through a draw: the quad passes only where the buffer equals 5.
    // Green means that the clear to 0 never touched the stencil.
    D3dSetStencilEnable(1);
    D3dSetStencilFunc(D3DCMP_EQUAL);
    D3dSetStencilRef(5);
    DrawFullQuad(0xFF00FF00u);
    EXPECT_EQ(D3dReadPixel(10, 10) & kRgb, 0x00FF00u) << "stencil 5 was kept";
    // With the flag back on, the same call does clear the stencil to 0. The quad then fails the
    // test against 5, and the blue from the clear remains.
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    DrawFullQuad(0xFF00FF00u);
    EXPECT_EQ(D3dReadPixel(10, 10) & kRgb, 0x0000FFu) << "stencil cleared to 0";
    D3dSetStencilEnable(0);
}

// Either side being 0 is enough to skip the frame. D3dBeginScene then returns -1 and no
// D3dEndScene may follow, while D3dPresent reports 0 because having nothing to show is no error.
TEST_F(Dx8KernelTest, EmptyScreenSkipsTheSceneAndThePresent)
{
    D3dSetScreenSize(kKernelTestWidth, 0);
    EXPECT_EQ(D3dBeginScene(), -1);
    EXPECT_EQ(D3dPresent(), 0);
    D3dSetScreenSize(0, kKernelTestHeight);
    EXPECT_EQ(D3dBeginScene(), -1);
    D3dSetScreenSize(kKernelTestWidth, kKernelTestHeight);
    ASSERT_EQ(D3dBeginScene(), 0);
    EXPECT_EQ(D3dEndScene(), 0);
    EXPECT_EQ(D3dPresent(), 0);
}

TEST_F(Dx8KernelTest, SafeAreaMarginsFollowTheScreenSize)
{
    EXPECT_EQ(D3dScreen.safeLeft, 2.0f);
    EXPECT_EQ(D3dScreen.safeRight, 63.0f);
    EXPECT_EQ(D3dScreen.safeTop, 2.0f);
    EXPECT_EQ(D3dScreen.safeBottom, 47.0f);
    D3dSetScreenSize(640, 480);
    EXPECT_EQ(D3dScreen.safeLeft, 16.0f);
    EXPECT_EQ(D3dScreen.safeRight, 624.0f);
    EXPECT_EQ(D3dScreen.safeTop, 12.0f);
    EXPECT_EQ(D3dScreen.safeBottom, 468.0f);
    D3dSetSafeAreaFraction(0.8f);
    EXPECT_EQ(D3dScreen.safeLeft, 64.0f);
    EXPECT_EQ(D3dScreen.safeBottom, 432.0f);
}

TEST_F(Dx8KernelTest, LostDeviceIsResetOnlyWhenResettableAndGetsItsStatesBack)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    D3dSetMaterialDiffuse(red);
    D3dSetViewport(4, 4, 20, 20);
    // Nothing but queries lies between the refused reset and the moment the device turns
    // resettable, so the number and order of these calls are part of the test.
    D3d8TestLoseDevice(Device(), 3);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    EXPECT_EQ(D3dIsDeviceResettable(), 0);
    EXPECT_EQ(D3dResetDevice(), -1) << "still lost";
    EXPECT_EQ(D3dIsDeviceResettable(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    ASSERT_EQ(D3dIsDeviceResettable(), 1);
    ASSERT_EQ(D3dResetDevice(), 0);
    EXPECT_EQ(D3dIsDeviceOk(), 1);
    // Resettable means lost but ready for a reset, so a working device answers 0 here.
    EXPECT_EQ(D3dIsDeviceResettable(), 0);
    DWORD v = 0;
    // A Direct3D 8 reset puts all states back to the device's defaults, so the kernel has to set
    // its creation states again on every stage.
    for (DWORD s = 0; s < D3D_NUM_CREATION_STAGES; ++s)
    {
        Device()->GetTextureStageState(s, D3DTSS_MIPFILTER, &v);
        EXPECT_EQ(v, (DWORD)D3DTEXF_LINEAR);
        Device()->GetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
        EXPECT_EQ(v, (DWORD)D3DTTFF_COUNT2);
    }
    D3DMATERIAL8 m = {};
    Device()->GetMaterial(&m);
    // Green is the channel to check: the creation material has red at 1.0 as well, so red alone
    // couldn't show that the caller's material came back.
    EXPECT_EQ(m.Diffuse.g, 0.0f) << "the material set before the reset";
    D3DVIEWPORT8 vp = {};
    Device()->GetViewport(&vp);
    EXPECT_EQ(vp.X, 4u);
    EXPECT_EQ(vp.Width, 20u);
    // After the reset the cache is reset by the application and every value reaches the device again.
    D3dSetLighting(1);
    // The cache already holds 1 for lighting, so without this reset the next call would be dropped
    // as a repeat.
    D3dResetStateCache();
    D3dSetLighting(1);
    Device()->GetRenderState(D3DRS_LIGHTING, &v);
    EXPECT_EQ(v, 1u);
}

TEST_F(Dx8KernelTest, ResizeReturnsWhatResetReturned)
{
    ASSERT_EQ(D3dResize(32, 24), 0);
    EXPECT_EQ(D3dScreen.backBufferWidth, 32);
    EXPECT_EQ(D3dScreen.presentParams.BackBufferHeight, 24u);
    D3d8TestLoseDevice(Device(), 5);
    // The reset fails while the device is lost, and that result is returned, but the new size has
    // been stored already.
    EXPECT_EQ(D3dResize(48, 36), -1);
    EXPECT_EQ(D3dScreen.backBufferWidth, 48);
}

// The upper half is painted orange over a blue clear, directly on the device, so a picture written
// in the wrong row order can't match.
TEST_F(Dx8KernelTest, ScreenCaptureIsTheBackBufferBottomRowFirst)
{
    D3dSetClearColor(0.0f, 0.0f, 1.0f);
    D3dClear(D3DCLEAR_TARGET);
    D3DRECT top = {0, 0, kKernelTestWidth, kKernelTestHeight / 2};
    ASSERT_EQ(Device()->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF8000u, 1.0f, 0), D3D_OK);
    std::string path = Temp("shot.tga");
    ASSERT_EQ(D3dSaveScreenTga(path.c_str()), 0);
    // Each side goes in as one byte followed by a zero high byte, so the test size has to stay
    // below 256.
    std::vector<unsigned char> expected = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kKernelTestWidth, 0, kKernelTestHeight, 0, 24, 0};
    // Rows are expected from the bottom up and pixels as blue, green, red: the blue rows come
    // first as FF 00 00, then the orange ones as 00 80 FF.
    for (int y = kKernelTestHeight - 1; y >= 0; --y)
        for (int x = 0; x < kKernelTestWidth; ++x)
        {
            bool isTop = y < kKernelTestHeight / 2;
            expected.insert(expected.end(),
                            {(unsigned char)(isTop ? 0x00 : 0xFF), (unsigned char)(isTop ? 0x80 : 0),
                             (unsigned char)(isTop ? 0xFF : 0)});
        }
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(D3dSaveScreenTga(Temp("missing/shot.tga").c_str()), -1);
    EXPECT_EQ(D3dSaveScreenTga(nullptr), -1);
}

TEST_F(Dx8KernelTest, CaptureAfterResizeHasTheNewBackBufferSize)
{
    ASSERT_EQ(D3dResize(32, 24), 0);
    std::string path = Temp("small.tga");
    ASSERT_EQ(D3dSaveScreenTga(path.c_str()), 0);
    std::vector<unsigned char> file = ReadAll(path);
    // An 18-byte header and 32 * 24 pixels of 3 bytes make 2322 bytes. A capture that still used
    // the creation size would miss this.
    ASSERT_EQ(file.size(), 18u + 32u * 24u * 3u);
    EXPECT_EQ(file[12], 32);
    EXPECT_EQ(file[14], 24);
}

// Brightness and contrast are set one after the other, and the ramp must combine both, so the
// contrast call may not lose the earlier 0.1. The last comparison reuses the same expected ramp,
// because setting gamma must not change it.
TEST_F(Dx8KernelTest, GammaSettersSetTheRampOnTheDevice)
{
    ASSERT_EQ(D3dSetBrightness(0.1f), 0);
    ASSERT_EQ(D3dSetContrast(1.2f), 0);
    D3DGAMMARAMP expected, actual;
    D3dComputeGammaRamp(0.1f, 1.2f, &expected);
    Device()->GetGammaRamp(&actual);
    EXPECT_EQ(memcmp(&expected, &actual, sizeof expected), 0);
    ASSERT_EQ(D3dSetGamma(0.3f), 0);
    Device()->GetGammaRamp(&actual);
    EXPECT_EQ(memcmp(&expected, &actual, sizeof expected), 0) << "the stored gamma does not shape the ramp";
}

TEST_F(Dx8KernelTest, ShutdownReleasesEverythingOnce)
{
    D3dSetStageTexture(0, 3);
    ASSERT_EQ(D3dShutdown(), 0);
    EXPECT_EQ(D3dScreen.device, nullptr);
    EXPECT_EQ(D3dScreen.direct3d, nullptr);
    EXPECT_EQ(D3dIsLibraryLoaded(), 0);
    EXPECT_EQ(D3dGetStageTexture(0), -1);
    // There is nothing left to release, so a second shutdown fails, and so do clearing and
    // creating a device until D3dInit has loaded the runtime again.
    EXPECT_EQ(D3dShutdown(), -1);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    EXPECT_EQ(D3dClear(D3DCLEAR_TARGET), -1);
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 1, 8, 8, D3DFMT_X8R8G8B8, 0), -1);
    ASSERT_EQ(D3dInit(), 0);
    EXPECT_EQ(D3dInit(), -1) << "the runtime is loaded already";
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 1, kKernelTestWidth, kKernelTestHeight, D3DFMT_X8R8G8B8, 0), 0);
}

TEST_F(Dx8KernelTest, FailedCreationLeavesNoDeviceAndCanBeRetried)
{
    // Shutdown followed by init gives a loaded runtime without a device, the only state in which
    // creation can be tried.
    ASSERT_EQ(D3dShutdown(), 0);
    ASSERT_EQ(D3dInit(), 0);
    // No depth format matches an A8 back buffer, so creation fails with the error box (on stderr here).
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 0, kKernelTestWidth, kKernelTestHeight, D3DFMT_A8, 0), -1);
    EXPECT_EQ(D3dScreen.device, nullptr);
    // The unknown format shows that creation stopped at the depth format search. The failed
    // attempt must leave nothing behind that would make the next one refuse.
    EXPECT_EQ(D3dScreen.presentParams.AutoDepthStencilFormat, D3DFMT_UNKNOWN);
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 1, kKernelTestWidth, kKernelTestHeight, D3DFMT_X8R8G8B8, 0), 0);
}

// A plain TEST, because the fixture starts with the runtime loaded. D3dInit would then return -1
// for that reason, and the test would pass without trying a missing library. The variable has to
// be unset again, or later tests in the same process couldn't load the runtime.
TEST(Dx8KernelRuntime, MissingRuntimeFailsInit)
{
    setenv("TURFBLITZ_MISSING_MODULES", "d3d8.dll", 1);
    EXPECT_EQ(D3dInit(), -1);
    unsetenv("TURFBLITZ_MISSING_MODULES");
    EXPECT_EQ(D3dIsLibraryLoaded(), 0);
    EXPECT_EQ(D3dShutdown(), -1);
}

} // namespace

/*
 * Exercises a Direct3D 8 implementation from the caller's side: clearing, presenting, device loss
 * and reset, gamma ramps, capability queries, device creation and loading by name. Tests on the
 * fixture share its mD3d, mDevice, mHwnd and mParams; the two that need a different device release
 * mDevice first and create the new one into the same member. After a bare Clear, ReadTarget has to
 * run before Pixel is asked for the back buffer's content, while D3d8TestReadWindow fetches what
 * the window shows. The gamma tests depend on keeping those two apart. Tests outside the fixture
 * do without it, one of them by starting a second process.
 */
#include "D3d8TestSupport.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare environ itself; the test without a display copies the
// environment from it.
extern char** environ;

TEST_F(D3d8DeviceTest, ClearFillsTheWholeTargetWithTheColour)
{
    // The pure red, green and blue values expose a swapped or missing channel, and 0x123456 has a
    // different value in each channel, so a wrong scale or order shows too. Two opposite corners
    // and the centre stand for the whole target.
    for (DWORD colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u})
    {
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        ReadTarget();
        EXPECT_EQ(Pixel(0, 0), colour);
        EXPECT_EQ(Pixel(kTestWidth - 1, kTestHeight - 1), colour);
        EXPECT_EQ(Pixel(kTestWidth / 2, kTestHeight / 2), colour);
    }
}

// The viewport spans x 10 to 29 and y 5 to 14. The rectangle ends before x 12 and y 7, so its
// overlap with the viewport is just x 10 to 11 and y 5 to 6. The pixels checked sit on either side
// of each of these borders.
TEST_F(D3d8DeviceTest, ClearInsideAViewportLeavesTheRestOfTheFrame)
{
    // The blue background has to be laid down before SetViewport, because Clear is limited to the
    // viewport even when it is given no rectangle.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    D3DVIEWPORT8 vp = {10, 5, 20, 10, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    D3DRECT rect = {0, 0, 12, 7}; // only its part inside the viewport is cleared
    ASSERT_EQ(mDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ReadTarget();
    EXPECT_EQ(Pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(11, 6), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 6), 0xFF00FF00u);
    EXPECT_EQ(Pixel(29, 14), 0xFF00FF00u);
    EXPECT_EQ(Pixel(9, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(30, 14), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 15), 0xFF0000FFu);
}

// Clear has to look at the surfaces bound at that moment: without a depth surface a depth clear
// fails, with D16 the depth clear works, and a stencil clear still fails because that format has
// no stencil bits.
TEST_F(D3d8DeviceTest, ClearRefusesBuffersTheTargetDoesNotHave)
{
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    // GetSurfaceLevel hands out a counted reference, so the surface and its texture are both
    // released at the end.
    IDirect3DSurface8* colour = nullptr;
    rt->GetSurfaceLevel(0, &colour);
    ASSERT_EQ(mDevice->SetRenderTarget(colour, nullptr), D3D_OK);
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(colour, depth), D3D_OK);
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL)
        << "D16 has no stencil";
    IDirect3DSurface8* back = nullptr;
    // Despite its name this receives whatever depth surface is bound now, which must be the D16
    // one set above. The getter adds a reference, so the same surface is released once through
    // each pointer.
    IDirect3DSurface8* autoDepth = nullptr;
    mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    mDevice->GetDepthStencilSurface(&autoDepth);
    EXPECT_EQ(autoDepth, depth);
    autoDepth->Release();
    depth->Release();
    colour->Release();
    rt->Release();
    back->Release();
}

TEST_F(D3d8DeviceTest, PresentShowsTheFrameUprightInTheWindow)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // Rows 0 to 7 turn red and the rest stays blue. A frame shown upside down would put blue in
    // row 0, and a viewport off by one row would show at the border between rows 7 and 8.
    D3DVIEWPORT8 top = {0, 0, kTestWidth, 8, 0.0f, 1.0f};
    mDevice->SetViewport(&top);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<DWORD> front((size_t)kTestWidth * kTestHeight);
    ASSERT_EQ(D3d8TestReadWindow(mDevice, front.data(), kTestWidth, kTestHeight), 0);
    // The alpha byte is forced to 0xFF before comparing, so only the colour the window shows
    // counts and not what it returns for alpha.
    EXPECT_EQ(front[0] | 0xFF000000u, 0xFFFF0000u) << "the top rows are the ones cleared red";
    EXPECT_EQ(front[(size_t)7 * kTestWidth + 5] | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(front[(size_t)8 * kTestWidth + 5] | 0xFF000000u, 0xFF0000FFu);
    EXPECT_EQ(front[(size_t)(kTestHeight - 1) * kTestWidth] | 0xFF000000u, 0xFF0000FFu);
    // The address of a local vector serves as a window handle that is not the device's own, and
    // Present has to refuse such an override.
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, (HWND)&front, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3d8DeviceTest, TheTestHookRunsTheLostDeviceProtocol)
{
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);
    // The 2 matches the two TestCooperativeLevel calls below that answer D3DERR_DEVICELOST.
    // Present and Reset between them fail as well but do not use up the count, so the third call
    // is the first to say D3DERR_DEVICENOTRESET.
    D3d8TestLoseDevice(mDevice, 2);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_DEVICELOST) << "not resettable while lost";
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking again does not move the state on: the device stays in "not reset" until a Reset
    // succeeds, and only then do TestCooperativeLevel and Present return D3D_OK.
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(mDevice->Reset(&mParams), D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// One resource from each pool is held across Reset. The default pool buffer makes it fail, and
// once that buffer is gone the same device resets although the managed texture is still alive.
TEST_F(D3d8DeviceTest, ResetNeedsTheDefaultPoolReleasedAndRestoresDefaults)
{
    IDirect3DVertexBuffer8* dynamicVb = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                          &dynamicVb),
              D3D_OK);
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    // Moves the state away from its default of TRUE, so that reading TRUE after the Reset proves
    // the defaults were restored and not merely left alone.
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_INVALIDCALL);
    dynamicVb->Release();
    // The changes go into a copy, which leaves mParams describing the fixture's original back
    // buffer.
    D3DPRESENT_PARAMETERS bigger = mParams;
    bigger.BackBufferWidth = 32;
    bigger.BackBufferHeight = 16;
    ASSERT_EQ(mDevice->Reset(&bigger), D3D_OK) << "managed resources may stay";
    DWORD lighting = 0;
    mDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, (DWORD)TRUE);
    IDirect3DSurface8* back = nullptr;
    mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    back->Release();
    // Nothing here sets a viewport, so a width of 32 shows that Reset fitted it to the new back
    // buffer.
    D3DVIEWPORT8 vp;
    mDevice->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    managed->Release();
}

TEST_F(D3d8DeviceTest, GammaRampIsStoredAndReturned)
{
    D3DGAMMARAMP ramp;
    // Entry 0 is 65535, entry 1 is 65278 and entry 255 is 0. A falling ramp cannot be mistaken for
    // an identity ramp or for cleared memory when it is read back.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = (WORD)(65535 - i * 257);
    mDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP back;
    mDevice->GetGammaRamp(&back);
    EXPECT_EQ(memcmp(&ramp, &back, sizeof(ramp)), 0);
}

// In a window the device draws the ramp itself when it presents: the window shows the ramp applied to the
// frame while the back buffer keeps the frame as drawn.
TEST_F(D3d8DeviceTest, ARampTheDisplayRefusesIsDrawnIntoTheWindowByPresent)
{
    // Each case moves every channel by the same amount. For "darker", 0x40, 0x20 and 0x10 less
    // 0x18 give 0x28, 0x08 and -8, which is clamped to 0, hence 0x280800. For "clamped at white"
    // even the smallest channel, 0x40 plus 0xE0, passes 255.
    struct Case
    {
        const char* what;
        int offset; // added to every entry, in 1/255 steps
        DWORD drawn, shown;
    };
    const Case cases[] = {
        {"identity", 0, 0xFF402010, 0xFF402010},
        {"brighter", 0x30, 0xFF402010, 0xFF705040},
        {"darker", -0x18, 0xFF402010, 0xFF280800},
        {"clamped at white", 0xE0, 0xFFC08040, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
    {
        D3DGAMMARAMP ramp;
        for (int i = 0; i < 256; ++i)
        {
            // Clamping comes before scaling, since a value outside 0 to 255 would wrap round in
            // the 16-bit entry. As 65535 is 255 times 257 the division is exact: 0x70 becomes
            // 0x7070.
            int v = std::clamp(i + c.offset, 0, 255);
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = (WORD)(v * 65535 / 255);
        }
        mDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
        // An identity ramp changes nothing, so no pass is expected for offset 0; each other offset
        // has to switch it on.
        EXPECT_EQ(D3d8TestGammaPassActive(mDevice), c.offset != 0) << c.what;
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, c.drawn, 1.0f, 0), D3D_OK);
        std::vector<DWORD> front((size_t)kTestWidth * kTestHeight);
        ASSERT_EQ(D3d8TestReadWindow(mDevice, front.data(), kTestWidth, kTestHeight), 0);
        EXPECT_EQ(front[0] | 0xFF000000u, c.shown) << c.what;
        EXPECT_EQ(front[front.size() - 1] | 0xFF000000u, c.shown) << c.what;
        // The back buffer is read after the window, so a pass that wrote its result back into the
        // frame would be caught here.
        ReadTarget();
        EXPECT_EQ(Pixel(kTestWidth / 2, kTestHeight / 2), c.drawn)
            << c.what << ": the back buffer is untouched";
    }
}

TEST_F(D3d8DeviceTest, ThePassKeepsTheFrameUprightAndTheDeviceStateForTheNextFrame)
{
    D3DGAMMARAMP inverted;
    // Entry i holds (255 - i) * 257, which turns each channel v into 255 - v: red 0xFF0000 is
    // shown as 0x00FFFF and blue 0x0000FF as 0xFFFF00.
    for (int i = 0; i < 256; ++i)
        inverted.red[i] = inverted.green[i] = inverted.blue[i] = (WORD)((255 - i) * 65535 / 255);
    mDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &inverted);
    ASSERT_TRUE(D3d8TestGammaPassActive(mDevice));
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // This viewport is not put back before Present, because the second half of the test checks
    // that the gamma pass leaves it in force.
    D3DVIEWPORT8 top = {0, 0, kTestWidth, 8, 0.0f, 1.0f};
    mDevice->SetViewport(&top);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<DWORD> front((size_t)kTestWidth * kTestHeight);
    ASSERT_EQ(D3d8TestReadWindow(mDevice, front.data(), kTestWidth, kTestHeight), 0);
    EXPECT_EQ(front[(size_t)7 * kTestWidth + 5] | 0xFF000000u, 0xFF00FFFFu) << "red inverted, at the top";
    EXPECT_EQ(front[(size_t)8 * kTestWidth + 5] | 0xFF000000u, 0xFFFFFF00u) << "blue inverted, below";

    // Drawing after the pass still sees the viewport and the states it had.
    Begin(0xFF000000);
    Plain2d();
    DrawFullTl(0xFF00FF00);
    End();
    EXPECT_EQ(Pixel(5, 2), 0xFF00FF00u);
    // Row 20 still holds the blue cleared before Present. That shows three things at once: the
    // viewport survived, the back buffer kept its content, and the inverted colour went to the
    // window alone.
    EXPECT_EQ(Pixel(5, 20), 0xFF0000FFu) << "the 8-row viewport still clips the clear and the draw";
}

TEST_F(D3d8DeviceTest, AdaptersModesAndCapsComeFromTheDisplayAndTheContext)
{
    ASSERT_GE(mD3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(mD3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(strlen(id.Description), 0u);
    EXPECT_EQ(strncmp(id.Driver, "OpenGL", 6), 0);
    ASSERT_GE(mD3d->GetAdapterModeCount(0), 1u);
    D3DDISPLAYMODE mode, desktop;
    ASSERT_EQ(mD3d->EnumAdapterModes(0, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    ASSERT_EQ(mD3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    // An index equal to the count is one past the last valid one, and so is the adapter index in
    // the next check.
    EXPECT_EQ(mD3d->EnumAdapterModes(0, mD3d->GetAdapterModeCount(0), &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(mD3d->GetAdapterIdentifier(mD3d->GetAdapterCount(), 0, &id), D3DERR_INVALIDCALL);

    D3DCAPS8 caps;
    ASSERT_EQ(mD3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    EXPECT_LE(caps.MaxActiveLights, 8u);
    // The refused query must leave caps as the earlier call filled it, because its MaxTextureWidth
    // is compared with the device's own answer just below.
    EXPECT_EQ(mD3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    D3DCAPS8 deviceCaps;
    ASSERT_EQ(mDevice->GetDeviceCaps(&deviceCaps), D3D_OK);
    EXPECT_EQ(deviceCaps.MaxTextureWidth, caps.MaxTextureWidth);

    struct Case
    {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // The table pairs formats that work in one role with ones that do not: compressed DXT1 is fine
    // to sample but DXT5 is no render target, and of the depth formats only D24S8 and D16 are
    // accepted.
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mD3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
                  c.expected)
            << "format " << c.format << " usage " << c.usage;
    EXPECT_EQ(mD3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3D_OK);
    // D32 has to be refused here as it is by CheckDeviceFormat above; a caller may ask either
    // function and must get the same verdict.
    EXPECT_EQ(mD3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);
}

TEST_F(D3d8DeviceTest, CreationRefusesWhatTheStandInCannotDo)
{
    IDirect3DDevice8* second = nullptr;
    // Each case starts from a fresh copy of mParams, so just one thing is wrong at a time, and
    // nothing CreateDevice wrote into the structure carries over. Features that are lacking give
    // D3DERR_NOTAVAILABLE, malformed arguments D3DERR_INVALIDCALL.
    D3DPRESENT_PARAMETERS p = mParams;
    p.MultiSampleType = (D3DMULTISAMPLE_TYPE)2;
    EXPECT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second),
              D3DERR_NOTAVAILABLE);
    p = mParams;
    p.BackBufferFormat = D3DFMT_DXT1;
    EXPECT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second),
              D3DERR_INVALIDCALL);
    p = mParams;
    EXPECT_EQ(
        mD3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_REF, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second),
              D3DERR_NOTAVAILABLE);
    // One pointer goes through all four failures, so a single check proves that none of them
    // stored a device.
    EXPECT_EQ(second, nullptr);
}

TEST_F(D3d8DeviceTest, WindowedBackBufferOfSizeZeroTakesTheClientArea)
{
    // The fixture's device is let go first, so the new one has the window to itself.
    mDevice->Release();
    mDevice = nullptr;
    D3DPRESENT_PARAMETERS p = mParams;
    p.BackBufferWidth = p.BackBufferHeight = 0;
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    ASSERT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &mDevice),
              D3D_OK);
    // CreateDevice writes the size and format it chose back into the caller's structure: zeros
    // turn into the client area, and D3DFMT_UNKNOWN into X8R8G8B8.
    EXPECT_EQ(p.BackBufferWidth, (UINT)kTestWidth);
    EXPECT_EQ(p.BackBufferHeight, (UINT)kTestHeight);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
}

TEST(D3d8Module, LoadsByNameAndChecksTheSdkVersion)
{
    HMODULE module = LoadLibrary("d3d8.dll");
    ASSERT_NE(module, nullptr);
    typedef IDirect3D8*(WINAPI * CreateFn)(UINT);
    CreateFn create = (CreateFn)GetProcAddress(module, "Direct3DCreate8");
    ASSERT_NE(create, nullptr);
    // Any version other than D3D_SDK_VERSION has to yield null and not an object.
    EXPECT_EQ(create(120), nullptr);
    IDirect3D8* d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // A count of 0 shows that creation handed over exactly one reference.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(D3d8Module, WithoutADisplayDeviceCreationFailsWithTheDirect3DCode)
{
    // The test plays two parts. Started normally it launches its own executable again with this
    // variable set, and the child, which has no display to connect to, takes this branch and
    // returns before it could launch another.
    if (getenv("D3D8_TEST_CHILD"))
    {
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        EXPECT_EQ(d3d->GetAdapterCount(), 0u);
        D3DCAPS8 caps;
        EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        IDirect3DDevice8* device = nullptr;
        // A null window alone earns D3DERR_INVALIDCALL when an adapter exists, so the code
        // expected here means that the missing adapter is noticed first.
        EXPECT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_NOTAVAILABLE);
        EXPECT_EQ(device, nullptr);
        d3d->Release();
        return;
    }
    // Runs this test again in a process that has no display.
    char exe[4096];
    // readlink does not terminate what it writes, so one byte is held back for the zero added
    // below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // The child's own settings come first, and the loop copies everything except the display
    // variables. The compared lengths include the equals sign, 8 for "DISPLAY=", so a longer name
    // that merely begins with DISPLAY is kept.
    std::vector<std::string> env = {"D3D8_TEST_CHILD=1", "SDL_VIDEODRIVER=x11"};
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
            env.push_back(*e);
    // These pointers reach into the strings in env, so env must not change after this point;
    // growing it could move them. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // This has to be kept in step with the test's name, since a filter that matches nothing would
    // leave the child with no checks to run.
    std::string filter = "--gtest_filter=D3d8Module.WithoutADisplayDeviceCreationFailsWithTheDirect3DCode";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // gtest exits with 0 only when its checks pass, so failures in the child surface here.
    // WIFEXITED comes first because a child killed by a signal has no exit status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Known codes map to their symbolic names, and an unknown one is spelled out with its value in
// hexadecimal.
TEST(D3d8Errors, NamesOfResultCodes)
{
    struct Case
    {
        HRESULT code;
        const char* name;
    };
    const Case cases[] = {{D3D_OK, "D3D_OK"},
                          {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
                          {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
                          {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
                          {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
                          {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
                          {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
                          {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
                          {(HRESULT)0x80001234, "Unknown error 0x80001234"}};
    char text[256];
    for (const Case& c : cases)
    {
        ASSERT_EQ(D3DXGetErrorStringA(c.code, text, sizeof(text)), D3D_OK);
        EXPECT_STREQ(text, c.name);
    }
    // Six bytes hold five characters and the terminator, so the name is cut to "D3DER" and still
    // ends properly.
    char small[6];
    D3DXGetErrorStringA(D3DERR_DEVICELOST, small, sizeof(small));
    EXPECT_STREQ(small, "D3DER");
    EXPECT_EQ(D3DXGetErrorStringA(D3D_OK, nullptr, 10), D3DERR_INVALIDCALL);
}

TEST(D3d8Math, CatmullRomPassesThroughTheInnerPoints)
{
    D3DXVECTOR3 p0 = {0, 0, 0}, p1 = {1, 2, 3}, p2 = {3, 2, 1}, p3 = {4, 4, 4}, out;
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.0f);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 3.0f);
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1.0f);
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    EXPECT_FLOAT_EQ(out.z, 1.0f);
    // The x values 0, 1, 3 and 4 make the four terms 2, 1.5, 0.75 and -0.25. Half their sum is 2,
    // the midpoint expected of points that lie symmetrically.
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f);
    // 0.5 (2 p1 + (p2 - p0) / 2 + (2 p0 - 5 p1 + 4 p2 - p3) / 4 + (-p0 + 3 p1 - 3 p2 + p3) / 8)
    EXPECT_FLOAT_EQ(out.x, 0.5f * (2.0f + 1.5f + 3.0f / 4.0f + (-2.0f) / 8.0f));
}

TEST_F(D3d8DeviceTest, FullScreenTakesAModeOfTheAdapter)
{
    mDevice->Release();
    mDevice = nullptr;
    D3DDISPLAYMODE mode;
    ASSERT_EQ(mD3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS p = mParams;
    p.Windowed = FALSE;
    // A full-screen size must match one of the adapter's modes, whereas a window may have any
    // size. The second attempt takes the current display mode and changes nothing else.
    p.BackBufferWidth = 123;
    p.BackBufferHeight = 45;
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    EXPECT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &mDevice),
              D3DERR_INVALIDCALL)
        << "no such mode";
    p.BackBufferWidth = mode.Width;
    p.BackBufferHeight = mode.Height;
    ASSERT_EQ(mD3d->CreateDevice(0, D3DDEVTYPE_HAL, mHwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &mDevice),
              D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, mode.Width);
    back->Release();
}

TEST_F(D3d8DeviceTest, ResourcesAndTheDeviceOutliveTheWindow)
{
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    // Leaves the texture bound while the window goes away, so the device still holds a reference
    // to it.
    mDevice->SetTexture(0, tex);
    // The window is destroyed before the device and its resources. From here Present must fail
    // cleanly, while locking, unlocking and releasing must go on working.
    DestroyWindow(mHwnd);
    mHwnd = nullptr;
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *(DWORD*)locked.pBits = 0xFF123456;
    EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(DWORD*)locked.pBits, 0xFF123456u);
    tex->UnlockRect(0);
    // Unbinding drops the device's reference; without it the Release below would not return 0. The
    // vertex buffer was never bound and needs no such step.
    mDevice->SetTexture(0, nullptr);
    EXPECT_EQ(tex->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

/*
 * Runs the game's window, its graphics device and the message loop around them. WinMain takes the
 * object that registered itself in gApplication and calls Create, Run and Exit in turn; between
 * messages Run calls IdleTurn, which updates, repairs a lost device and renders. Window messages
 * come back through WindowProc to HandleMessage, and the two sides share mActive, mRunning, mQuit
 * and mDeviceLost. Game code hooks in through calls such as Init, Start, Update, Render and
 * Shutdown.
 */
#include "Application.h"

#include "AppIcon.h"
#include "D3dBufferBinding.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "I3dLight.h"
#include "I3dShapes.h"
#include "I3dSpriteBatch.h"
#include "I3dTexTable.h"
#include "MeshBuffer.h"
#include "ModelSet.h"
#include "SlDirectInput.h"
#include "SlDirectInputJoy.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "WindowFit.h"

#include <cstdio>

Application* gApplication = nullptr;

namespace
{
// The window's outer size for a client size, as the window was always sized: the left and top frame
// parts are not added.
void OuterSizeFor(int clientWidth, int clientHeight, int* width, int* height)
{
    // Only the right and bottom edges are read back, so the fixed 4 and 30 pixels are all that is
    // allowed for the left and top frame: a 640x480 client starts as 644x510.
    RECT r = {0, 0, clientWidth + 4, clientHeight + 30};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    *width = r.right;
    *height = r.bottom;
}
} // namespace

Application::Application()
{
    // WinMain and WindowProc reach the application through this pointer, so the object has to
    // exist before either runs.
    gApplication = this;
}

Application::~Application()
{
    // Cleared only by the object it points to, so destroying another one leaves the current
    // application in place.
    if (gApplication == this)
        gApplication = nullptr;
}

// Recognises a running copy by window class and title, and returns 1 if there is one, which makes
// Create give up.
int Application::FlashOtherInstance()
{
    HWND other = FindWindow(kAppWindowClass, kAppWindowTitle);
    if (!other)
        return 0;
    FLASHWINFO info = {sizeof(info), other, FLASHW_ALL, 2, 0};
    FlashWindowEx(&info);
    BringWindowToTop(other);
    return 1;
}

int Application::CreateAppWindow()
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = mHinstance;
    // The image has to be registered before LoadIcon asks for that resource.
    AppIconRegister();
    wc.hIcon = LoadIcon(mHinstance, MAKEINTRESOURCE(kAppIconResource));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(uintptr_t)1;
    wc.lpszClassName = kAppWindowClass;
    RegisterClassEx(&wc);

    int width, height;
    OuterSizeFor(mWinWidth, mWinHeight, &width, &height);
    mHwnd = CreateWindowEx(0, kAppWindowClass, kAppWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, width, height,
                           nullptr, nullptr, mHinstance, nullptr);
    return mHwnd ? 0 : -1;
}

void Application::FitWindowToClientSize()
{
    int width, height;
    OuterSizeFor(mWinWidth, mWinHeight, &width, &height);
    SetWindowPos(mHwnd, nullptr, 0, 0, width, height, 0);
}

// A window larger than the display ends in an X error, or in a crash when the frame is copied to it. The
// window's frame has to fit on the display as well.
int Application::FitWindowToDisplay()
{
    int displayWidth, displayHeight;
    SlGetDesktopSize(&displayWidth, &displayHeight);
    // Adjusting an empty client area leaves just the frame: a result of {-4, -23, 4, 4} would take
    // 8 from the display's width and 27 from its height.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return WindowFitToDisplay(&mWinWidth, &mWinHeight, displayWidth - (frame.right - frame.left),
                              displayHeight - (frame.bottom - frame.top));
}

void Application::FitConfiguredWindow()
{
    // Kept for the note, because fitting overwrites both members.
    int width = mWinWidth, height = mWinHeight;
    if (FitWindowToDisplay())
        snprintf(mWindowNote, sizeof mWindowNote,
                 "Application: a %ix%i window is no size the display can show, running in a %ix%i window "
                 "instead\n",
                 width, height, mWinWidth, mWinHeight);
    FitWindowToClientSize();
}

// A full-screen mode the display cannot show ends nothing: the game opens a window of that size instead, as
// far as the display can show one.
void Application::UseWindowInstead(const char* why)
{
    // CreateDevice and Create read this flag again afterwards, so the device, the showing of the
    // window and the input start all follow the change.
    mWindowed = 1;
    // The requested mode's size has to be taken over now, since CreateDevice next replaces mHRes
    // and mVRes with the desktop's size.
    mWinWidth = mHRes;
    mWinHeight = mVRes;
    FitWindowToDisplay();
    snprintf(mWindowNote, sizeof mWindowNote, "Application: %s, running in a %ix%i window instead\n", why,
             mWinWidth, mWinHeight);
    FitWindowToClientSize();
}

// The window's back buffer takes the desktop's size, which can pass the largest the device takes.
void Application::FitBackBufferToDevice()
{
    int maxWidth, maxHeight;
    if (D3dMaxTextureSize(mDeviceId, &maxWidth, &maxHeight) == 0)
        WindowFitToDevice(&mHRes, &mVRes, maxWidth, maxHeight);
}

int Application::Create()
{
    if (!mAllowMultipleInstances && FlashOtherInstance())
        return -1;
    mHinstance = GetModuleHandle(nullptr);
    gApplication = this;
    if (CreateAppWindow() != 0)
    {
        SlMessageBox("The game window could not be created.", kAppWindowTitle);
        return -1;
    }
    if (Init() != 0)
        return -1;
    // The window was made before Init ran, so it is sized again from whatever mWinWidth and
    // mWinHeight hold now.
    if (mWindowed)
        FitConfiguredWindow();
    SlInit(mHwnd, mHinstance);
    SlLogSetMask(0);
    if (CreateDevice() != 0)
    {
        SlMessageBox("The graphics device could not be created.", kAppWindowTitle);
        return -1;
    }
    // Not the same answer as above in every case: CreateDevice may have turned a full-screen start
    // into a window.
    if (mWindowed)
        ShowWindow(mHwnd, SW_SHOW);
    AfterShow();
    I3dRoundShapesCreate();
    if (Start() != 0)
    {
        // Cleaned up here because WinMain returns at once when Create gives -1 and does not call
        // Exit itself.
        Exit();
        return -1;
    }
    // The note arises before SlInit or while the log mask is 0, so it waits in mWindowNote until
    // Start has succeeded.
    if (mWindowNote[0])
        SlLog(SL_LOG_GENERAL, "%s", mWindowNote);
    // Until this is set, move, paint and size messages do not render, so none of them can draw
    // before Start is done.
    mRunning = 1;
    mActive = 1;
    SlInputStart(SL_INPUT_START_RESERVED, mWindowed ? 1 : 0);
    AcquireInput(1);
    return 0;
}

int Application::CreateDynamicBuffers()
{
    mDynamicVb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES);
    mDynamicIb = D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES);
    D3dSetDynamicVb(mDynamicVb);
    D3dSetDynamicIb(mDynamicIb);
    return mDynamicVb && mDynamicIb ? 0 : -1;
}

void Application::FreeDynamicBuffers()
{
    D3dFreeDynamicBuffers();
    // The buffers belong to the D3d layer's free call above; clearing the members keeps them from
    // pointing at freed buffers.
    mDynamicVb = nullptr;
    mDynamicIb = nullptr;
}

int Application::CreateDevice()
{
    if (D3dInit() != 0)
        return -1;
    I3dTexCreateTable(I3D_TEX_TABLE_SIZE);
    unsigned flags = mLockVsync ? D3D_DEVICE_VSYNC : 0;
    if (!mWindowed && mWindowedUnreadable)
        UseWindowInstead("the configuration's \"windowed\" is not a number");
    else if (!mWindowed && !D3dHasFullScreenMode(mDeviceId, mHRes, mVRes, (D3DFORMAT)mFormat))
        UseWindowInstead("the display offers no full-screen mode of that size and format");
    // Tested afresh, since UseWindowInstead may just have set it. In a window the back buffer
    // takes the desktop's size, not the window's, limited to what the device accepts.
    if (mWindowed)
    {
        SlGetDesktopSize(&mHRes, &mVRes);
        FitBackBufferToDevice();
        if (mLockableBackbuffer)
            flags |= D3D_DEVICE_LOCKABLE_BACKBUFFER;
    }
    if (D3dCreateDevice(mDeviceId, mHwnd, mWindowed ? 1 : 0, mHRes, mVRes, (D3DFORMAT)mFormat, flags) != 0)
        return -1;
    return CreateDynamicBuffers();
}

void Application::SetDefaultStates()
{
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetLighting(0);
    D3dSetFogEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetAlphaTestEnable(1);
    // With the GREATER test below, pixels of alpha 0 to 2 are dropped and 3 is the first value
    // drawn.
    D3dSetAlphaRef(2);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    // Stage 0 passes on the texture factor alone, for colour and alpha, and the disabled stage 1
    // ends the chain: without further states, drawing gives one flat colour.
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    for (int stage = 0; stage < 4; ++stage)
    {
        D3dSetMinFilter(stage, D3DTEXF_LINEAR);
        D3dSetMagFilter(stage, D3DTEXF_LINEAR);
    }
}

// Direct3D refuses a reset while buffers in its default pool exist, so they are released first and
// made again afterwards. After a failure mDeviceLost stays set and a later IdleTurn tries again,
// so the release calls and BeforeDeviceReset may run several times before one AfterDeviceReset.
int Application::ResetDevice()
{
    FreeDynamicBuffers();
    I3dSpriteBatchReleaseBuffers();
    ModelSetReleaseSharedBuffer();
    BeforeDeviceReset();
    if (D3dResetDevice() != 0)
        return -1;
    mDeviceLost = 0;
    // A reset puts the device back to its default states and bindings, so the remembered ones no
    // longer hold. They must be forgotten before SetDefaultStates and the code after it set
    // anything.
    D3dForgetBufferBindings();
    D3dResetStateCache();
    SetDefaultStates();
    I3dLightRestoreAll();
    CreateDynamicBuffers();
    I3dSpriteBatchCreateBuffers();
    ModelSetCreateSharedBuffer();
    AfterDeviceReset();
    return 0;
}

void Application::IdleTurn()
{
    // Runs even while the device is lost; only rendering waits, until ResetDevice has cleared
    // mDeviceLost.
    Update();
    if (!D3dIsDeviceOk())
    {
        mDeviceLost = 1;
        if (D3dIsDeviceResettable())
            ResetDevice();
    }
    if (!mDeviceLost)
        Render();
    // Destroying the window sends WM_DESTROY, whose handler posts the quit message that ends Run.
    if (mQuit && mHwnd)
        DestroyWindow(mHwnd);
}

void Application::Run()
{
    MSG msg = {};
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // The peek leaves its message in the queue. Its copy is wiped so that the loop starts even if
    // that message was WM_QUIT.
    msg.message = WM_NULL;
    while (msg.message != WM_QUIT)
    {
        // An active game polls and uses the gaps for IdleTurn. An inactive one blocks in
        // GetMessage, so it neither updates nor takes processor time; the comma makes the result
        // 1, and the loop condition detects WM_QUIT.
        int got =
            mActive ? PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) : (GetMessage(&msg, nullptr, 0, 0), 1);
        if (got)
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        else if (mActive && mRunning)
            IdleTurn();
    }
}

int Application::Exit()
{
    // Both flags drop first, so a message that arrives during the teardown no longer renders.
    // Everything that holds device buffers is released before D3dShutdown.
    mActive = 0;
    mRunning = 0;
    SlInputStop();
    Shutdown();
    I3dRoundShapesRelease();
    gSharedMeshBuffer.Release();
    FreeDynamicBuffers();
    D3dShutdown();
    if (mDebug)
    {
        SYSTEMTIME t;
        GetLocalTime(&t);
        SlLog(SL_LOG_GENERAL, "Debug Session stopped %02i/%02i/%04i %02i:%02i:%02i\n", t.wMonth, t.wDay,
              t.wYear, t.wHour, t.wMinute, t.wSecond);
    }
    return mExitCode;
}

void Application::OnAppActivate()
{
    SlKbdAcquire(1);
    SlMouseAcquire(1);
}

void Application::OnAppDeactivate()
{
    SlKbdAcquire(0);
    SlMouseAcquire(0);
}

void Application::AcquireInput(int)
{
    SlControllerAcquire(0, 1);
}

void Application::Resize(int width, int height)
{
    // Changes the screen size and the remembered window size only; mHRes and mVRes, the back
    // buffer's size, stay as they are.
    D3dSetScreenSize(width, height);
    mWinWidth = width;
    mWinHeight = height;
}

void Application::Activate()
{
    mActive = 1;
    AcquireInput(1);
    OnAppActivate();
}

void Application::Deactivate()
{
    mActive = 0;
    OnAppDeactivate();
}

LRESULT CALLBACK Application::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!gApplication)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return gApplication->HandleMessage(hwnd, message, wParam, lParam);
}

LRESULT Application::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
        // Makes Run wait in GetMessage, where the quit message posted below wakes it.
        mActive = 0;
        OnAppDeactivate();
        mRunning = 0;
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
    case WM_PAINT:
        if (mRunning)
            Render();
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE)
            Deactivate();
        // A minimised window reports a zero size, which no back buffer can take.
        if (LOWORD(lParam) > 0 && HIWORD(lParam) > 0)
            Resize(LOWORD(lParam), HIWORD(lParam));
        if (mRunning)
            Render();
        break;
    case WM_ACTIVATE:
        AcquireInput(1);
        break;
    case WM_CLOSE:
        mQuit = 1;
        break;
    case WM_CHAR:
        SlEventPost(SL_CHAR, (intptr_t)wParam, 0);
        break;
    case WM_ACTIVATEAPP:
        // Switching to another program then leaves mActive alone, so Run goes on polling and
        // calling IdleTurn.
        if (mRunWhileInactive)
            break;
        if (wParam)
            Activate();
        else
            Deactivate();
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off:
        // 0xF012, a drag by the title bar, becomes 0xF010, SC_MOVE.
        switch (wParam & 0xFFF0)
        {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MAXIMIZE:
        case SC_KEYMENU:
        case SC_MONITORPOWER:
            // Full screen swallows these commands, so the window cannot be moved or resized, nor
            // the monitor switched off; in a window they go on to DefWindowProc.
            if (!mWindowed)
                return 0;
        }
        break;
    case WM_MOUSEMOVE:
        return 0;
    // Windows runs its own message loop while a menu is open or the window is dragged, so Run gets
    // no turn; keyboard and mouse are given up until the matching exit message.
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        Deactivate();
        break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        Activate();
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return 1;
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application* app = gApplication;
    if (!app)
        return 0;
    // A failed start ends here, without Run or Exit.
    if (app->Create() == -1)
        return -1;
    app->Run();
    return app->Exit();
}

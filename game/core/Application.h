// The process: the game window, its message loop with one update and one render per idle turn, and shutdown.
#pragma once

#include "Win32.h"

#include <cstdint>

struct D3dVertexBuffer;
struct D3dIndexBuffer;

constexpr const char* kAppWindowClass = "KXGAME";
constexpr const char* kAppWindowTitle = "Turfblitz";
constexpr const char* kAppConfigFile = "Saves\\Config.ini";
constexpr const char* kAppConfigSection = "Kx Config";

class Application
{
  public:
    Application();
    virtual ~Application();

    int Create();
    void Run();
    int Exit();
    int CreateDevice();
    int ResetDevice();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    virtual int Init() { return 0; }
    virtual void AfterShow() {}
    virtual int Start() { return 0; }
    virtual void Shutdown() {}
    virtual void Update() {}
    virtual void Render() {}
    virtual void BeforeDeviceReset() {}
    virtual void AfterDeviceReset() {}
    virtual void OnAppActivate();
    virtual void OnAppDeactivate();
    virtual void AcquireInput(int on);
    virtual void Resize(int width, int height);

    int32_t mHRes = 640;
    int32_t mVRes = 480;
    int32_t mWinWidth = 640;
    int32_t mWinHeight = 480;
    int32_t mFormat = 22;
    int32_t mDeviceId = 0;
    uint8_t mActive = 0;
    uint8_t mRunning = 0;
    uint8_t mQuit = 0;
    // What Exit returns: not 0 when the program ends because it cannot go on.
    int mExitCode = 0;
    HWND mHwnd = nullptr;
    HINSTANCE mHinstance = nullptr;
    uint8_t mWindowed = 1;
    uint8_t mDebug = 0;
    uint8_t mLockVsync = 0;
    int32_t mRunWhileInactive = 0;
    int32_t mLockableBackbuffer = 0;
    uint8_t mAllowMultipleInstances = 0;
    uint8_t mDeviceLost = 0;
    // The configuration's "windowed" is no number: full screen is not asked for clearly, so a window opens.
    uint8_t mWindowedUnreadable = 0;
    D3dVertexBuffer* mDynamicVb = nullptr;
    D3dIndexBuffer* mDynamicIb = nullptr;
    // Why the game runs in a window instead of full screen, or in a window of another size than configured;
    // logged once the debug log has started.
    char mWindowNote[160] = "";

  private:
    int FlashOtherInstance();
    int CreateAppWindow();
    void FitWindowToClientSize();
    int FitWindowToDisplay();
    void FitConfiguredWindow();
    void UseWindowInstead(const char* why);
    void FitBackBufferToDevice();
    void IdleTurn();
    int CreateDynamicBuffers();
    void FreeDynamicBuffers();
    void SetDefaultStates();
    void Activate();
    void Deactivate();
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

extern Application* gApplication;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

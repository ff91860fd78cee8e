#include "GameApplication.h"

#include "Game.h"
#include "SlIni.h"
#include "SlSystem.h"

GameApplication::GameApplication()
{
    mWindowed = 0;
    mWinWidth = 320;
    mWinHeight = 200;
    mHRes = 1024;
    mVRes = 768;
    mDebug = 0;
}

void GameApplication::ReadConfigKeys(int (*readInt)(const char* key, int defaultValue))
{
    mWindowed = readInt("windowed", 1) != 0;
    mDeviceId = readInt("deviceId", 0);
    mFormat = readInt("d3dFormat", 22);
    mLockVsync = readInt("lockVsync", 0) != 0;
    if (mWindowed)
    {
        mWinWidth = readInt("winWidth", 640);
        mWinHeight = readInt("winHeight", 480);
        mRunWhileInactive = readInt("runWhileInactive", 0);
        mLockableBackbuffer = readInt("lockableBackbuffer", 0);
    }
    else
    {
        mHRes = readInt("hRes", 640);
        mVRes = readInt("vRes", 480);
    }
}

void GameApplication::ReadConfigFile(const char* path)
{
    if (!path || SlIniSetFile(path) != 0)
        SlIniClearFile();
    ReadConfigKeys([](const char* key, int defaultValue) { return SlIniReadInt(kAppConfigSection, key, defaultValue); });
}

int GameApplication::Init()
{
    char path[SL_PATH_SIZE];
    ReadConfigFile(SlExePath(path, kAppConfigFile));
    return 0;
}

int GameApplication::Start()
{
    mGame = Game::Get();
    mGame->Init(SlArgc(), SlArgv(), mHwnd, mHinstance);
    return 0;
}

void GameApplication::Shutdown()
{
    if (!mGame)
        return;
    mGame->Shutdown();
    Game::Release();
    mGame = nullptr;
}

void GameApplication::Update()
{
    mQuit = mGame && mGame->Update(0) != 0;
}

void GameApplication::Render()
{
    if (mGame && mGame->Render() != 0)
        mDeviceLost = 1;
}

void GameApplication::OnAppActivate()
{
    if (mGame)
        mGame->OnAppActivate();
}

void GameApplication::OnAppDeactivate()
{
    if (mGame)
        mGame->OnAppDeactivate();
}

void GameApplication::Resize(int width, int height)
{
    if (mGame)
        mGame->Resize(width, height);
}

#include "GameApplication.h"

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

int GameApplication::Init()
{
    ReadConfigKeys([](const char*, int defaultValue) { return defaultValue; });
    return 0;
}

/*
 * Connects the application loop to the game. Init runs the start-up dialog and only then reads the
 * window and device keys, Start fetches the shared Game and initialises it, and the later calls
 * are passed on while mGame is set. Results travel back through fields: Update sets mQuit and
 * mExitCode, and Render sets mDeviceLost. Shutdown clears mGame, after which the forwarding
 * methods do nothing.
 */
#include "GameApplication.h"

#include "Game.h"
#include "SlHwConfig.h"
#include "SlIni.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cctype>

namespace
{
// The name the application gives the start-up dialog; the configuration's "appName" replaces it.
constexpr const char* kHwConfigAppName = "Kx App";

// An integer as the configuration reader takes it (decimal with a sign, or "0x" hexadecimal) with blanks
// around it; an empty value counts as none given.
int IsNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return 1;
    int hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex)
        text += 2;
    else if (*text == '-' || *text == '+')
        ++text;
    auto digit = [hex](char c) { return hex ? isxdigit((unsigned char)c) : isdigit((unsigned char)c); };
    // At least one digit must follow the sign or prefix, so "-" and "0x" alone give 0. A sign
    // before "0x" fails too: "-0x10" stops at the x.
    if (!digit(*text))
        return 0;
    while (digit(*text))
        ++text;
    // The carriage return lets a value from a file with Windows line ends pass: "1\r" is a number,
    // "1 2" is not.
    while (*text == ' ' || *text == '\t' || *text == '\r')
        ++text;
    return *text == 0;
}
} // namespace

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
    // Only the sizes of the chosen mode are read; those of the other mode keep their earlier
    // values, at first the constructor's.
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
    // Without a usable file the reader is cleared, so the keys below do not come from a file
    // selected earlier.
    if (!path || SlIniSetFile(path) != 0)
        SlIniClearFile();
    ReadConfigKeys([](const char* key, int defaultValue)
                   { return SlIniReadInt(SlHwConfigSection(), key, defaultValue); });
    char windowed[SL_INI_VALUE_SIZE];
    // Read a second time as text, because an integer alone cannot show that the value was
    // malformed. A missing key yields "1" and is not flagged.
    SlIniGetString(windowed, SlHwConfigSection(), "windowed", "1", sizeof windowed);
    mWindowedUnreadable = !IsNumber(windowed);
}

int GameApplication::Init()
{
    SlHwConfig hw = {};
    SlStrCopy(hw.appName, kHwConfigAppName, sizeof hw.appName);
    hw.iniName = kAppConfigFile;
    hw.instance = mHinstance;
    if (SlHwConfigRun(&hw) == 0)
        return -1;
    char path[SL_PATH_SIZE];
    ReadConfigFile(SlExePath(path, kAppConfigFile));
    return 0;
}

int GameApplication::Start()
{
    mGame = Game::Get();
    // mGame is already set here, so a Shutdown after a failed Init still shuts the game down and
    // releases it.
    if (mGame->Init(SlArgc(), SlArgv(), mHwnd, mHinstance) != 0)
        return -1;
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
    // Without a game mQuit becomes 0. The exit code is fetched only when the game asks to stop.
    mQuit = mGame && mGame->Update(0) != 0;
    if (mQuit)
        mExitCode = mGame->GetExitCode();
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

// The developer's functions of the Game: the game functions of the developer table and the pad
// combinations, numbered scripts, frame capture, high-resolution screenshots, the render test and Editor
// Mode. Everything the developer writes goes into the save folder.
#include "Game.h"

#include "D3dReadBack.h"
#include "D3dRenderToTexture.h"
#include "D3dTexture.h"
#include "DevInfoOverlay.h"
#include "Dx8Kernel.h"
#include "EntMsg.h"
#include "GameConsole.h"
#include "GameEditor.h"
#include "GameFunction.h"
#include "I3dImage.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "LuaScript.h"
#include "Obj3Base.h"
#include "Profile.h"
#include "ScriptHost.h"
#include "SlController.h"
#include "SlDir.h"
#include "SlDirectInput.h"
#include "SlFile.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlTime.h"

#include <cstdio>

namespace
{
constexpr const char* kDeveloperMenu = "MenuDeveloper";
constexpr const char* kRenderTestFile = "TbRender.tga";
constexpr const char* kRenderTargetName = "Target";
constexpr int kTargetSize = 2048;
// Together with the target's width of 2048 this gives screenshots a 4:3 shape.
constexpr int kTargetRenderHeight = 1536;
constexpr float kDetailStep = 0.01f;
constexpr int kDevInfoModes = 3;
constexpr int kScriptFunctions = 20;

float ClampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

int Game::OutputPath(char* out, size_t size, const char* name) const
{
    if (!SlDirExists(mSavePath.Path()) && SlDirCreateTree(mSavePath.Path()) != 0)
        SlLog(SL_LOG_GENERAL, "Game: cannot create the save folder %s\n", mSavePath.Path());
    // Folder and name are joined without a separator, so mSavePath must already end with one.
    // snprintf returns the length it needed, so a result equal to size already means the name was
    // cut.
    int n = snprintf(out, size, "%s%s", mSavePath.Path(), name);
    if (n > 0 && (size_t)n < size)
        return 0;
    SlLog(SL_LOG_GENERAL, "Game: the output path for %s is too long\n", name);
    return -1;
}

// Finds the flag a function code toggles, or nullptr when the code is no switch; OnGameFunction
// then tries the other groups.
int32_t* Game::DeveloperSwitch(int code)
{
    struct Switch
    {
        int code;
        int32_t* value;
    };
    // Built on each call because it holds addresses of this object's own fields.
    const Switch switches[] = {
        {GFN_WIREFRAME, &wireFrame},
        {GFN_DRAWTERRAIN, &mWorld.drawTerrain},
        {GFN_DRAWWATER, &mWorld.drawWater},
        {GFN_DRAWENTDEV, &mWorld.drawEntDev},
        {GFN_DRAWHUD, &mWorld.drawHud},
        {GFN_DRAWBOXES, &mWorld.drawBoxes},
        {GFN_DRAWSHADOWS, &mWorld.drawShadows},
        {GFN_CLEARSCREEN, &clearScreen},
        {GFN_DRAWMODELS, &drawModels},
        {GFN_DRAWGRASS, &mWorld.drawGrass},
        {GFN_DRAWFISH, &mWorld.drawFish},
        {GFN_IGNOREZONES, &mTrackZones},
    };
    for (const Switch& s : switches)
        if (s.code == code)
            return s.value;
    return nullptr;
}

void Game::OnGameFunction(const SlInputEvent* e)
{
    if (!mDeveloper || !e)
        return;
    if (int32_t* value = DeveloperSwitch(e->type))
    {
        *value = *value ? 0 : 1;
        return;
    }
    if (e->type == SL_MOUSE1UP || e->type == SL_MOUSE1DOWN)
        OnEditorMouse(e->type == SL_MOUSE1UP);
    else if (e->type == SL_PADSTATE)
        OnPadCombination(e);
    else if (e->type >= GFN_RUNSCRIPT0 && e->type < GFN_RUNSCRIPT0 + 2 * kScriptFunctions &&
             (e->type - GFN_RUNSCRIPT0) % 2 == 0)
        OnScriptFunction((e->type - GFN_RUNSCRIPT0) / 2);
    else if (!OnTimeFunction(e->type) && !OnDetailFunction(e->type))
        OnViewFunction(e->type);
}

// In Editor Mode the right button frees the cursor for the editor's windows and takes it back.
void Game::OnEditorMouse(int released)
{
    if (!mEditMode)
        return;
    // Both branches compare with the current state, so the cursor mode is set only on a real
    // change.
    if (released && mMenuMouse != 1)
    {
        mMenuMouse = 1;
        SetCursorMode(mHwnd, 1);
    }
    else if (!released && mMenuMouse)
    {
        mMenuMouse = 0;
        SetCursorMode(mHwnd, 0);
    }
}

void Game::OnPadCombination(const SlInputEvent* e)
{
    // The event carries the controller's address as an integer in a.
    const SlController* pad = reinterpret_cast<const SlController*>(e->a);
    if (e->b != 0 || !pad)
        return;
    const uint32_t shoulders = SL_PAD_LEFT_SHOULDER | SL_PAD_RIGHT_SHOULDER;
    // Both shoulder buttons must be down. They take precedence over the right thumb button, so one
    // event never opens the menu and saves a screenshot as well.
    if ((pad->bits & shoulders) == shoulders)
        SetOverlayMenu(kDeveloperMenu);
    else if (pad->bits & SL_PAD_RIGHT_THUMB)
        SaveScreenshot();
}

void Game::OnScriptFunction(int n)
{
    // Function 0 does two things: it switches the physics and then runs Script0.lua like any other
    // number.
    if (n == 0)
        mWorld.mRunPhysics = mWorld.mRunPhysics ? 0 : 1;
    RunNumberedScript(n);
}

int Game::OnTimeFunction(int code)
{
    struct Scale
    {
        int code, scale;
    };
    // The scale is in 1024ths of normal speed: 2048 runs twice as fast, 256 at a quarter.
    static const Scale kScales[] = {{GFN_TIMENORMAL, 1024},
                                    {GFN_TIMEX2, 2048},
                                    {GFN_TIMEX4, 4096},
                                    {GFN_TIMEDIV2, 512},
                                    {GFN_TIMEDIV4, 256}};
    for (const Scale& s : kScales)
        if (s.code == code)
        {
            if (mTimer)
                SlTimerSetScale(mTimer, s.scale);
            return 1;
        }
    return 0;
}

int Game::OnDetailFunction(int code)
{
    // Only the first profile is adjusted. Without it the code still counts as handled.
    Profile* p = mProfiles[0];
    float* detail = nullptr;
    float step = kDetailStep;
    if (code == GFN_INCDETAIL || code == GFN_DECDETAIL)
        detail = p ? &p->mObjectDetail : nullptr;
    else if (code == GFN_INCVISDIST || code == GFN_DECVISDIST)
        detail = p ? &p->mTerrainDetail : nullptr;
    else
        return 0;
    if (code == GFN_DECDETAIL || code == GFN_DECVISDIST)
        step = -step;
    // The value stays within 0 to 1: 0.995 plus a step of 0.01 becomes 1, not 1.005.
    if (detail)
        *detail = ClampUnit(*detail + step);
    return 1;
}

void Game::OnViewFunction(int code)
{
    switch (code)
    {
    case GFN_TOGGLEDEVINFO:
        // Cycles through 0, 1, 2 and back to 0.
        drawDevInfo = (drawDevInfo + 1) % kDevInfoModes;
        if (mDevInfo)
            mDevInfo->NextPage();
        break;
    case GFN_TOGGLETEST:
        RenderTest();
        break;
    case GFN_TOGGLEDEVMODE:
        ToggleEditorMode();
        break;
    case GFN_VIEWPLAYER1:
        ViewPlayer1();
        break;
    case GFN_PLAYERTOOBSERVER:
        PlayerToObserver();
        break;
    case GFN_CONSOLE:
        if (mConsole)
            mConsole->Toggle();
        break;
    case GFN_DUMPFRAMES:
        ToggleFrameCapture();
        break;
    case GFN_TOGGLEMOUSEMODE:
        SetCursorFree(mCursorFree ? 0 : 1);
        break;
    }
}

void Game::ViewPlayer1()
{
    Obj3Base* mower = mRacers[0].entity;
    // The world takes the mower's node as the player entity, so a racer without one cannot be
    // viewed.
    if (!mower || !mower->mNode)
        return;
    mWorld.SetPlayerEntity(0, mower->mNode);
    // The editor's windows may hold the keyboard focus, so it is moved back to the game window.
    if (mEditor)
        SetFocus(mHwnd);
}

void Game::PlayerToObserver()
{
    Obj3Base* player = mWorld.Player(0);
    if (!mWorld.mObserver || !player)
        return;
    // Set beforehand so that the player gets a defined position even if the message leaves it
    // unwritten.
    Vec3 at = {0, 0, 0};
    EntSend(mWorld.mObserver, EntMsg::GetPos, 0, &at);
    player->SetPos(&at);
}

int Game::RunNumberedScript(int n)
{
    char name[32];
    // The width of 1 is a minimum: 3 gives Script3.lua and 12 gives Script12.lua.
    snprintf(name, sizeof name, "Script%1i.lua", n);
    // A copy, so that SetFile does not alter the game's own data path.
    DataPath path = mDataPath;
    path.SetFile(name);
    if (!mScriptHost || !SlFileExists(path.Path()))
        return -1;
    LuaScript* script = mScriptHost->CreateScript();
    if (!script)
        return -1;
    // No pointer to the script is kept here, so it is marked for automatic deletion before it is
    // loaded.
    script->SetAutoDelete(1);
    return script->LoadFile(path.Path());
}

void Game::ToggleFrameCapture()
{
    mCaptureOn = mCaptureOn ? 0 : 1;
    if (!mCaptureOn)
    {
        mCaptureStepMs = 0;
        return;
    }
    mCaptureStepMs = kGameCaptureStepMs;
    // Each capture gets a new number, so its frames do not share names with the previous one's.
    // The number is also a configuration variable, which SaveConfig can carry into a later
    // session.
    ++captureSeqNum;
    mCaptureFrame = 0;
}

// While capturing, every frame is one fixed step long, however long it took to draw and save.
void Game::ApplyCaptureStep(uint32_t previousTotal)
{
    if (!mCaptureOn || !mTimer)
        return;
    mTimer->scaledDelta = (uint32_t)mCaptureStepMs;
    mTimer->scaledDeltaSec = (float)mCaptureStepMs / 1000.0f;
    // Counted from the total before this frame, replacing the timer's own advance. With a step of
    // 40 ms, a previous total of 1000 becomes 1040 and the delta 0.04 seconds.
    mTimer->scaledTotal = previousTotal + (uint32_t)mCaptureStepMs;
}

void Game::SaveCaptureFrame()
{
    if (!mCaptureOn)
        return;
    // Counted before the name is made, so the first frame of capture 7 is Shot007Frame0001.tga. A
    // frame that fails to save still uses up its number.
    ++mCaptureFrame;
    char name[64], path[SL_PATH_SIZE];
    snprintf(name, sizeof name, "Shot%03iFrame%04i.tga", captureSeqNum, mCaptureFrame);
    if (OutputPath(path, sizeof path, name) == 0 && D3dSaveScreenTga(path) != 0)
        SlLog(SL_LOG_GENERAL, "Game: frame %i could not be saved\n", mCaptureFrame);
}

// Draws one extra frame into a temporary texture and saves its upper left width by height part.
// Neither size may exceed kTargetSize, the side of the square texture. Returns 0 only when the
// image was saved.
int Game::RenderIntoTarget(const char* name, int width, int height)
{
    char path[SL_PATH_SIZE];
    if (!D3dScreen.device || OutputPath(path, sizeof path, name) != 0)
        return -1;
    int tex = D3dTexCreate(kTargetSize, kTargetSize, I3D_TEX_A8R8G8B8, 1, kRenderTargetName, 1);
    if (tex < 0)
        return -1;
    int result = -1;
    if (D3dRenderToTextureBegin(tex) == 0)
    {
        // Set before RenderFrame so that the frame is drawn for the size to be saved, not for the
        // window.
        D3dSetScreenSize(width, height);
        RenderFrame();
        // The texture is read back only once rendering into it has ended.
        if (D3dRenderToTextureEnd() == 0)
            result = SaveTarget(tex, path, width, height);
    }
    // Released on success and failure alike, since each call creates its own target.
    I3dTexRelease(tex);
    if (result != 0)
        SlLog(SL_LOG_GENERAL, "Game: %s could not be rendered and saved\n", path);
    return result;
}

int Game::SaveTarget(int tex, const char* path, int width, int height)
{
    I3dImage image = {};
    if (D3dTextureLockImage(tex, 0, &image) != 0)
        return -1;
    // The corners are inclusive: a 2048 by 1536 part runs from 0, 0 to 2047, 1535.
    I3dImage* part = I3dImageCreateView(&image, 0, 0, width - 1, height - 1);
    int result = part ? I3dImageSaveTga(part, path, nullptr) : -1;
    // The view refers to the locked pixels, so it is freed before the texture is unlocked.
    I3dImageFree(part);
    D3dTextureUnlock(tex, 0);
    return result;
}

int Game::SaveScreenshot()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char name[64];
    // Hyphens separate the time because Windows file names cannot contain colons. Two screenshots
    // within one second get the same name.
    snprintf(name, sizeof name, "TbScreenshot %04i-%02i-%02i %02i-%02i-%02i.tga", t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond);
    return RenderIntoTarget(name, kTargetSize, kTargetRenderHeight);
}

int Game::RenderTest()
{
    return RenderIntoTarget(kRenderTestFile, kTargetSize, kTargetSize);
}

void Game::ToggleEditorMode()
{
    if (!mEditor)
        return;
    // Flips between 0 and 1, and the value is also used as the cursor mode below, so the field
    // must hold nothing else.
    mEditMode = 1 - mEditMode;
    if (mEditMode)
    {
        // Handed over at every entry, so the editor works on the root entity the game has now.
        mEditor->SetRootEntity(mRoot);
        mEditor->EnterEditMode(mHwnd);
        mEditor->ShowMaximized();
        // The observer becomes player 0's entity. Leaving Editor Mode does not undo this;
        // ViewPlayer1 gives the view back to the mower.
        if (mWorld.mObserver)
            mWorld.SetPlayerEntity(0, mWorld.mObserver);
    }
    else
    {
        mEditor->LeaveEditMode();
        SlMouseAcquire(1);
    }
    // The right button may already have changed the cursor during editing, so the mode is set only
    // if it differs.
    if (mMenuMouse != mEditMode)
    {
        mMenuMouse = mEditMode;
        SetCursorMode(mHwnd, mEditMode);
    }
}

/*
 * Holds the game together from start to end: settings, graphics, sound, scripts, the entity tree,
 * the frame loop and the release of it all. Init builds the tree and opens the first menu, and
 * LoadGameData then brings in the rest. Each frame, Update takes input and time to scripts, world
 * and menus, and Render draws the world and then the menus and overlays. Static callbacks for load
 * progress and read errors reach the one instance and may draw in the middle of other work, so a
 * shared flag keeps frames from nesting.
 */
#include "Game.h"

#include "D3dDraw.h"
#include "D3dGamma.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "DataProblem.h"
#include "DevInfoOverlay.h"
#include "Dx8Kernel.h"
#include "Ent.h"
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "GameCameras.h"
#include "GameConsole.h"
#include "GameEditor.h"
#include "GameMenus.h"
#include "GameScenery.h"
#include "I3dModelDraw.h"
#include "I3dModelRegistry.h"
#include "I3dShapes.h"
#include "I3dSpriteBatch.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "LuaScript.h"
#include "LuaScriptEntity.h"
#include "ModelSet.h"
#include "Obj3Base.h"
#include "PartKind.h"
#include "Profile.h"
#include "RaceRacer.h"
#include "Rumble.h"
#include "SaveStorage.h"
#include "ScriptArgs.h"
#include "ScriptClassTable.h"
#include "ScriptHost.h"
#include "ScriptLibCamera.h"
#include "ScriptLibEntity.h"
#include "ScriptLibGame.h"
#include "ScriptLibScript.h"
#include "SlController.h"
#include "SlDirectInput.h"
#include "SlDirectInputJoy.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlSystem.h"
#include "SlText.h"
#include "SlTime.h"
#include "SoundSystem.h"
#include "TerrainDetail.h"
#include "TextFont.h"
#include "TextFontFile.h"
#include "VarDb.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

// Made by the first Get and deleted by the Release that brings the count to zero. It is still null
// while the constructor runs, so the static callbacks check it.
Game* Game::sInstance = nullptr;
int Game::sReferences = 0;

namespace
{
constexpr const char* kDebugLogFile = "Debug.txt";
constexpr const char* kFirstMenu = "MenuKx";
constexpr const char* kQuickStartMenu = "MenuLoadingGame";
constexpr const char* kOrthoCameraClass = "OrthoCamera";
constexpr const char* kShadowBuilderClass = "ShadowBuilder";
constexpr float kOrthoCameraX = 512.0f;
constexpr float kOrthoCameraY = 500.0f;
constexpr float kOrthoCameraZ = 512.0f;
constexpr int kDebugLogOutputs = 6; // file and debugger
constexpr unsigned kDiscErrorColor = 0xffb0b0b0;
// The game functions of mouse buttons 1 to 3.
constexpr int kGameMouseFunctionFirst = 1089;
constexpr int kGameMouseFunctionLast = 1091;
constexpr const char16_t kDiscErrorText[] =
    u"There's a problem with\nthe disc you're using.\n\nIt may be dirty or damaged.";
// Set while RenderFrame draws. Render, RenderFrame and DrawDiscError return at once when it is
// set, so a callback raised during drawing cannot begin a second scene.
int gRendering;
// Keeps a read error raised while the error screen is drawn from starting that screen again.
int gDiscErrorShowing;

// While loading, the window's messages are handled between steps, so that the desktop never takes the
// window for hung; a quit request is left for the main loop.
// While the menus use the mouse, its clicks, motion and mouse-button game functions are theirs alone.
int TakenByMenuMouse(int type)
{
    return type == SL_MOUSE0DOWN || type == SL_MOUSEMOVE ||
           (type >= kGameMouseFunctionFirst && type <= kGameMouseFunctionLast);
}

void PumpWindowMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // PM_REMOVE has taken the quit message off the queue, so it is posted again with its
            // exit code. Returning matters too: the loop would otherwise fetch the same message
            // without end.
            PostQuitMessage((int)msg.wParam);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void LogSessionLine(const char* what)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    SlLog(SL_LOG_GENERAL, "Debug Session %s %02i/%02i/%04i %02i:%02i:%02i\n", what, t.wMonth, t.wDay, t.wYear,
          t.wHour, t.wMinute, t.wSecond);
}

// Returns null after logging when the class cannot be created, so callers decide whether the
// entity is essential.
Ent* CreateNamed(const char* className, Ent* parent, const char* name)
{
    Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
    if (e)
        EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
    else
        SlLog(SL_LOG_GENERAL, "Game: cannot create %s \"%s\"\n", className, name);
    return e;
}
} // namespace

Game* Game::Get()
{
    if (!sInstance)
        sInstance = new Game();
    ++sReferences;
    return sInstance;
}

void Game::Release()
{
    // A Release without a matching Get is ignored rather than driving the count below zero.
    if (sReferences <= 0 || --sReferences > 0)
        return;
    delete sInstance;
    sInstance = nullptr;
}

Game::Game()
{
    SlFileErrorSetHandler(DiscError);
    SlFileErrorSetEnabled(1);
    D3dMaterialKeepAlpha = 1;
    mCursorFree = 0;
    ShowCursor(FALSE);
    // These allocations give null instead of throwing, which is why users of the members test them
    // first.
    mDevInfo = new (std::nothrow) DevInfoOverlay(this);
    mTrack = new (std::nothrow) TrackInfo();
    for (Profile*& profile : mProfiles)
        profile = new (std::nothrow) Profile();
    ResetPlayerNames();
    mPad.BindPad(0);
    SlProgressSetHandler(ProgressRender);
}

Game::~Game()
{
    // The callbacks go first, so neither can reach the object while its members are being freed.
    SlProgressSetHandler(nullptr);
    SlFileErrorSetHandler(nullptr);
    FreeConfigVars();
    FreeProfiles();
    delete mTrack;
    delete mDevInfo;
    if (mTimer)
        SlFree(mTimer);
}

void Game::ResetPlayerNames()
{
    for (int i = 0; i < kGameLocalPlayers; ++i)
    {
        if (!mProfiles[i])
            continue;
        char name[16];
        snprintf(name, sizeof(name), "Player %d", i + 1);
        for (int c = 0; c < kProfileNameSize; ++c)
        {
            // The cast through unsigned char keeps a byte above 127 from being widened as a
            // negative number. The loop ends after copying the terminator.
            mProfiles[i]->mName[c] = (char16_t)(unsigned char)name[c];
            if (!name[c])
                break;
        }
        mProfiles[i]->mName[kProfileNameSize - 1] = 0;
        for (int32_t& chosen : mProfiles[i]->mChosen)
            chosen = 0;
    }
}

void Game::FreeProfiles()
{
    for (Profile*& profile : mProfiles)
    {
        delete profile;
        profile = nullptr;
    }
}

void Game::SetCursorMode(HWND window, int free)
{
    if (free)
    {
        // ShowCursor changes a counter and returns the new value, and the cursor shows while it is
        // 0 or more. From -3 this takes three calls: -2, -1, 0. Looping reaches the wanted state
        // whatever the count was.
        while (ShowCursor(TRUE) < 0)
        {
        }
        ClipCursor(nullptr);
        return;
    }
    while (ShowCursor(FALSE) >= 0)
    {
    }
    POINT p = {10, 10};
    ClientToScreen(window, &p);
    // A rectangle without area holds the pointer on one spot, client point (10, 10) converted to
    // screen coordinates.
    RECT pin = {p.x, p.y, p.x, p.y};
    ClipCursor(&pin);
}

void Game::SetCursorFree(uint8_t free)
{
    mCursorFree = free;
    SetCursorMode(mHwnd, free);
}

void Game::SetMenuMouse(int on)
{
    // A repeated call changes nothing, so it does not override a cursor state that was set in
    // between.
    if (on == mMenuMouse)
        return;
    mMenuMouse = on;
    SetCursorFree(on ? 1 : 0);
}

int Game::SetMenu(const char* className)
{
    const GameMenus* menus = GameGetMenus();
    // Answers -1 when there are no menus or StartMenus has not yet obtained the manager.
    return menus && mMenuManager ? menus->setMenu(className) : -1;
}

int Game::SetOverlayMenu(const char* className)
{
    const GameMenus* menus = GameGetMenus();
    return menus && mMenuManager ? menus->setOverlayMenu(className) : -1;
}

void Game::OnAppActivate()
{
    SlKbdAcquire(1);
    SlMouseAcquire(1);
    // mCursorFree remembers the mode chosen before the window lost focus, so a cursor that was
    // free stays free.
    if (!mCursorFree)
        SetCursorMode(mHwnd, 0);
}

void Game::InputOn()
{
    SlInputStart(SL_INPUT_START_RESERVED, windowed);
    SlControllerAcquire(0, 1);
    SlKbdAcquire(1);
    SlMouseAcquire(1);
    SetCursorFree(0);
}

void Game::InputOff()
{
    SlInputStop();
    SetCursorFree(1);
}

void Game::OnAppDeactivate()
{
    SlKbdAcquire(0);
    SlMouseAcquire(0);
    // Frees the cursor without touching mCursorFree; going through SetCursorFree would lose the
    // mode that OnAppActivate restores.
    SetCursorMode(mHwnd, 1);
}

void Game::MapMenuKeys(const SlInputEvent& e)
{
    if (e.type != SL_KEYDOWN && e.type != SL_KEYUP)
        return;
    struct KeyMap
    {
        int key, alternative, down, up;
    };
    // Either key code of a row posts the same menu event. A row for a single key repeats its code
    // in both columns.
    static const KeyMap kMenuKeys[] = {
        {1, 1, SL_MENUBACK, SL_MENUBACKUP},      {28, 28, SL_MENUSELECT, SL_MENUSELECTUP},
        {72, 200, SL_MENUUP, SL_MENUUPUP},       {75, 203, SL_MENULEFT, SL_MENULEFTUP},
        {77, 205, SL_MENURIGHT, SL_MENURIGHTUP}, {80, 208, SL_MENUDOWN, SL_MENUDOWNUP},
    };
    for (const KeyMap& k : kMenuKeys)
        if (e.a == k.key || e.a == k.alternative)
        {
            SlEventPost(e.type == SL_KEYDOWN ? k.down : k.up, 0, 0);
            return;
        }
}

void Game::DispatchInput(SlInputEvent* e)
{
    // The pad and the menu key mapping get the event even while input is disabled; everything
    // after the check does not.
    mPad.OnInputEvent(e);
    MapMenuKeys(*e);
    if (!mInputEnabled)
        return;
    mActionMap.TranslateEvent(e);
    OnGameFunction(e);
    // An event the console takes goes no further: menus, editor and world do not see it.
    if (mConsole && mConsole->OnInput(e))
        return;
    const GameMenus* menus = GameGetMenus();
    if (menus && mMenuManager)
        menus->onInputEvent(e);
    if (mEditor)
        mEditor->OnInputEvent(e);
    // Menus and editor have had the event by now. Changing its type hides the click from the
    // world, which still gets its call.
    if (mMenuMouse == 1 && TakenByMenuMouse(e->type))
        e->type = SL_VOID;
    mWorld.OnInput(e);
}

void Game::PumpInput()
{
    SlInputPoll();
    for (int pad = 0; pad < kGamePads; ++pad)
    {
        SlControllerPostEvents(pad);
        // The state travels as a pointer in an integer argument, with the pad's number beside it.
        SlEventPost(SL_PADSTATE, (intptr_t)SlControllerGet(pad), pad);
    }
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
        DispatchInput(&e);
}

void Game::Resize(int width, int height)
{
    if (!windowed)
        return;
    // In edit mode the editor handles the new size itself; otherwise the whole window becomes the
    // screen.
    if (mEditor && mEditor->IsEditMode())
        mEditor->OnResize(width, height);
    else
        D3dSetScreenSize(width, height);
    if (mDataLoaded)
        Render();
}

int Game::InitGraphics()
{
    I3dModelSetCopyLoad(1);
    ModelSetStartup(kModelSharedVertices);
    I3dShapesCreate();
    I3dSpriteBatchCreate(I3D_SPRITE_BATCH_SPRITES, I3D_SPRITE_BATCH_GROUPS);
    I3dSpriteBatchEnable(1);
    I3dSpriteBatchSetCulling(0);
    // The result is kept and returned at the end, so the remaining setup is done even when a font
    // fails. Init takes a non-zero value as fatal.
    int fonts = LoadFonts();
    if (const GameMenus* menus = GameGetMenus())
        menus->setFonts(mFontTitle, mFontMenu, mFontSmall);
    D3dSetFarClip(kGameFarClip);
    for (int stage = 0; stage < 4; ++stage)
    {
        D3dSetMinFilter(stage, D3DTEXF_LINEAR);
        D3dSetMagFilter(stage, D3DTEXF_LINEAR);
    }
    // Works on a copy, because SetFile on mDataPath itself would change the folder path that other
    // loads start from.
    DataPath cursor = mDataPath;
    cursor.SetFile(kGameCursorTexture);
    mCursorTexture = I3dTexLoad(cursor.Path(), nullptr, 1);
    if (mCursorTexture < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "Game: cannot load the texture %s\n",
              SlPathForMessage(cursor.Path(), shown, sizeof shown));
    }
    SetWorldViewport(0, 0, 1, 1);
    return fonts;
}

void Game::StartDebugLog()
{
    if (!debug)
    {
        SlLogSetMask(0);
        return;
    }
    char path[SL_PATH_SIZE];
    if (SlExePath(path, kDebugLogFile))
        SlLogSetFile(path);
    SlLogSetMask(-1);
    // Removes the previous session's log before the first line of this one is written.
    SlLogDeleteFile();
    SlLogSetOutputs(kDebugLogOutputs);
    LogSessionLine("started");
}

void Game::StopDebugLog()
{
    if (debug)
        LogSessionLine("stopped");
}

int Game::RegisterStartupClasses()
{
    // The class list has to exist before the first Register call below.
    if (EntClassListCreate() != 0)
        return -1;
    EntNull::Register(mDataPath.Path());
    if (const GameMenus* menus = GameGetMenus())
        menus->registerStartupClasses(mDataPath.Path());
    if (const GameCameras* cameras = GameGetCameras())
        cameras->registerStartupClasses(mDataPath.Path());
    return 0;
}

void Game::StartMenus()
{
    const GameMenus* menus = GameGetMenus();
    if (!menus || !mMenuRoot)
        return;
    // The manager must be set before SetMenu, which refuses to work without it.
    mMenuManager = menus->getManager(static_cast<Obj3Base*>(mMenuRoot->object));
    if (SetMenu(quickStart ? kQuickStartMenu : kFirstMenu) != 0)
        SlLog(SL_LOG_GENERAL, "Game: no first menu\n");
}

int Game::CreateRootEntities()
{
    mRoot = CreateNamed("EntNull", nullptr, "Root");
    if (!mRoot)
        return -1;
    // The developer entities are optional: if one cannot be made this is logged, and the result
    // depends only on the three group nodes and the root.
    if (mDeveloper)
        CreateOrthoCamera();
    mGameLogicRoot = CreateNamed("EntNull", mRoot, "Game Logic Root");
    mWorldNode = CreateNamed("EntNull", mRoot, "World");
    if (mDeveloper && mWorldNode && !CreateNamed(kShadowBuilderClass, mWorldNode, "Shadow Builder"))
        SlLog(SL_LOG_GENERAL, "Game: no shadow builder\n");
    mMenuRoot = CreateNamed("EntNull", mRoot, "Menu Root");
    return mGameLogicRoot && mWorldNode && mMenuRoot ? 0 : -1;
}

void Game::CreateOrthoCamera()
{
    mOrthoCamera = CreateNamed(kOrthoCameraClass, mRoot, "Ortho Camera");
    if (!mOrthoCamera || !mOrthoCamera->object)
    {
        SlLog(SL_LOG_GENERAL, "Game: no ortho camera\n");
        return;
    }
    // If the object is not an Ent3Base the cast gives null and the camera keeps its position.
    if (Ent3Base* camera = dynamic_cast<Ent3Base*>(static_cast<Obj3Base*>(mOrthoCamera->object)))
        camera->SetPosXYZ(kOrthoCameraX, kOrthoCameraY, kOrthoCameraZ);
}

void Game::DestroyRootEntities()
{
    if (mRoot)
    {
        // Children get Destroy before their parents, and the purge comes only after the whole
        // walk. The pointers cleared below all refer to nodes of this tree.
        EntSendTreePost(mRoot, EntMsg::Destroy, 0, nullptr, nullptr);
        EntPurge(mRoot);
    }
    mRoot = mGameLogicRoot = mWorldNode = mMenuRoot = mOrthoCamera = nullptr;
}

// Returns -1 when the data folder check or the graphics setup fails. Later failures are logged and
// the start goes on with what there is, so members such as mScriptHost, mTimer and mRoot can be
// null afterwards.
int Game::Init(int, char**, HWND hwnd, HINSTANCE instance)
{
    mHwnd = hwnd;
    mHinstance = instance;
    SetCursorFree(0);

    // The paths come before the configuration, because its file is looked up in the save folder.
    mDataPath.SetProgramDir("Data\\");
    mSavePath.SetProgramDir("Saves\\");
    SaveSetFolder(mSavePath.Path());
    SlPathSetDataRoot(mDataPath.Path());

    CreateConfigVars();
    DataPath config = mSavePath;
    config.SetFile(kGameConfigFile);
    LoadConfig(config.Path());

    StartDebugLog();
    // A game run without a device (headless, in tests and benchmarks) has no player to tell.
    if ((D3dScreen.device && DataProblemCheckFolder(mDataPath.Path()) != 0) || InitGraphics() != 0)
        return -1;
    StartSound();

    mScriptHost = ScriptHost::Get();
    if (mScriptHost)
    {
        ScriptLibScriptRegister(mScriptHost);
        ScriptLibEntityRegister(mScriptHost);
        ScriptLibGameRegister(mScriptHost, this);
        CameraLibOpen(mScriptHost);
    }
    else
        SlLog(SL_LOG_GENERAL, "Game: no script host, scripts will not run\n");

    mTimer = SlTimerCreate();
    // Limits a single step, so that a long stall does not reach the world as one huge time step.
    if (mTimer)
        SlTimerSetMaxDelta(mTimer, (uint32_t)kGameMaxStepMs);

    // Classes are registered first because the root entities are created by class name. If
    // registration fails, no creation is tried.
    if (RegisterStartupClasses() != 0 || CreateRootEntities() != 0)
        SlLog(SL_LOG_GENERAL, "Game: the root entities could not be created\n");
    ScriptSetEntityRoot(mRoot);
    StartMenus();
    if (mScriptHost)
        mConsole = new (std::nothrow) GameConsole();

    mNumCurLocalPlayers = 1;
    mWorld.mNumPlayers = 1;
    return 0;
}

namespace
{
// The screens the title leads to. The start-up script registers them; a game without them would keep a
// window open that shows nothing the player can use.
constexpr const char* kGameFrontEndScreens[] = {"MenuFirstProfile", "MenuChooseProfile", "MenuMain"};

const char* FirstMissingScreen()
{
    // Checks the class records in order and returns the first name without one, or null when all
    // three are registered.
    for (const char* screen : kGameFrontEndScreens)
        if (!EntFindClassRecord(screen))
            return screen;
    return nullptr;
}
} // namespace

void Game::RunStartupScript()
{
    DataPath path = mDataPath;
    path.SetFile(kGameStartupScript);
    mStartupScript = mScriptHost ? mScriptHost->CreateScript() : nullptr;
    const char* error = "the script host could not be started\n";
    if (mStartupScript)
    {
        mStartupScript->SetAutoDelete(1);
        // Success needs both a zero result and an error text equal to kScriptNoError; if either is
        // off, the failure is reported below.
        if (mStartupScript->LoadFile(path.Path()) == 0 &&
            strcmp(mStartupScript->GetErrorText(), kScriptNoError) == 0)
            return;
        error = mStartupScript->GetErrorText();
    }
    // How serious the failure is depends on how far the script came: with all screens registered
    // the player gets a report and the game goes on, while a missing one also ends it.
    const char* missing = FirstMissingScreen();
    if (!missing)
    {
        // Without it no mower, race or waypoint class may exist, so no race can be run or finished.
        DataProblemReport("The start-up script could not be run, so no race can be started or finished.",
                          path.Path(), error);
        return;
    }
    // The extra 96 bytes are for the sentence and screen name added to the script's error text;
    // snprintf cuts anything longer.
    char detail[kScriptErrorSize + 96];
    snprintf(detail, sizeof detail, "%sThe menu screen \"%s\" was never registered.", error, missing);
    DataProblemReport("The start-up script could not be run, so the game has no menus and cannot go on.",
                      path.Path(), detail);
    RequestQuitWithError();
}

void Game::LoadGameData()
{
    if (mDataLoaded)
        return;
    // Each progress call can run ProgressRender, which draws a frame, so the steps in between must
    // leave the game in a state that can be drawn.
    SlProgress(1, "Init Entity Classes");
    if (mScriptHost)
        ScriptClassTableBind(mScriptHost);
    SlProgress(1, "Reading game data");
    ReadGameData();
    SlProgress(1, "Menu precache");
    MenuPrecache();
    SlProgress(1, "Asset precache");
    AssetPrecache();
    SlProgress(1, "");
    LoadSurfaces();
    SlProgress(1, "");
    RumbleInit();
    RunStartupScript();
    CreateEditor();
    gameOver = 1;
    SlMouseAcquire(1);
    // Set last, so a Resize during the load does not draw, and a second call of this method
    // returns at once.
    mDataLoaded = 1;
}

void Game::CreateEditor()
{
    GameEditorMaker maker = GameGetEditorMaker();
    // Needs a window, a registered maker and no editor yet, so calling it again does not create a
    // second one.
    if (!windowed || !maker || mEditor)
        return;
    mEditor = maker(mHinstance);
    if (!mEditor)
        return;
    mEditor->SetGame(this);
    mEditor->SelectEntity(mWorld.mEditorEntity);
    mEditor->SetRootEntity(mWorld.mWorldNode);
    mWorld.mSelection = mEditor->GetSelection();
    mWorld.mEditor = mEditor;
}

void Game::DestroyEditor()
{
    // The world borrows both pointers from the editor, so they are cleared before it is deleted.
    mWorld.mSelection = nullptr;
    mWorld.mEditor = nullptr;
    delete mEditor;
    mEditor = nullptr;
}

void Game::ReadGameData()
{
    DataPath mowerData = mDataPath;
    mowerData.SetFile(kGameMowerDataFile);
    // The text stays loaded while the racing data and the music list are read from the same path.
    // It is unloaded at the end only if this call returned exactly 0.
    int loaded = SlTextLoad(mowerData.Path());
    if (loaded < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "Game: cannot read %s\n",
              SlPathForMessage(mowerData.Path(), shown, sizeof shown));
    }
    const GameRacing* racing = GameGetRacing();
    // Built-in parts alone give mowers with which no racer finishes.
    if (racing && racing->loadData(mowerData.Path(), mDataPath.Path()) != 0)
        DataProblemReport("The mower data is missing or damaged, so the mowers cannot race properly.",
                          mowerData.Path(), nullptr);
    mMusicList.Load(mowerData.Path());
    if (loaded == 0)
        SlTextUnload();
}

void Game::AdvanceTimer()
{
    if (!mTimer)
        return;
    // Taken before the update, so that ApplyCaptureStep knows the total this frame started from.
    uint32_t previousTotal = mTimer->scaledTotal;
    SlTimerUpdate(mTimer);
    ApplyCaptureStep(previousTotal);
    mFpsMs += (int32_t)mTimer->realDelta;
    ++mFpsFrames;
    if (mFpsMs > kGameFpsPeriodMs)
    {
        // The average covers the whole period: 31 frames in 500 ms give 62. Time beyond the period
        // is carried into the next one, while the frame count starts again at 0.
        mFps = (float)mFpsFrames * 1000.0f / (float)mFpsMs;
        mFpsMs -= kGameFpsPeriodMs;
        mFpsFrames = 0;
    }
}

// Input comes first so that this frame's scripts, world and menus act on it. Pending editor
// changes are applied before anything moves, and removal waits until every walk is done. The
// return value is the quit state.
int Game::Update(int)
{
    PumpInput();
    if (mEditor)
        mEditor->ApplyPendingEdits();
    EntResetMessageCount();
    AdvanceTimer();
    // Without a timer the step and the time are 0, so the game stays responsive but nothing
    // advances.
    float dt = mTimer ? mTimer->scaledDeltaSec : 0.0f;
    int timeMs = mTimer ? (int)mTimer->scaledTotal : 0;
    mLastGameTime = mGameTime;
    mGameTime += dt;
    if (mScriptHost)
        mScriptHost->Tick(dt);
    mWorld.Update(timeMs, dt);
    // The step travels as the bits of a float and the time as an integer, so receivers must unpack
    // them with EntArgToFloat and EntArgToInt.
    if (mMenuRoot)
        EntSendTreeUntil(mMenuRoot, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(timeMs));
    mPad.Update(dt);
    // The purge waits until world and menus have been updated, and the editor follows directly so
    // that it can drop entities that are gone.
    if (mRoot)
        EntPurge(mRoot);
    if (mEditor)
        mEditor->ForgetEntities();
    UpdateSound(dt);
    RumbleUpdate(dt);
    return mQuit;
}

int Game::LoadFonts()
{
    struct Named
    {
        TextFont** font;
        const char* file;
    };
    const Named fonts[] = {{&mFontDebug, "\\Fonts\\CourierNew9o"},
                           {&mFontSmall, "\\Fonts\\Arial_12B"},
                           {&mFontMenu, "\\Fonts\\Eurostile LT Demi_14OPC"},
                           {&mFontLarge, "\\Fonts\\Eurostile LT Demi_22OPC"},
                           {&mFontTitle, "\\Fonts\\Impact36ItalOS"}};
    // The first failure is kept for the report; the other fonts are still tried, and each failure
    // is logged.
    const char* failed = nullptr;
    for (const Named& f : fonts)
    {
        *f.font = new (std::nothrow) TextFont();
        if (*f.font && (*f.font)->Load(f.file) != 0)
        {
            SlLog(SL_LOG_GENERAL, "Game: font %s did not load\n", f.file);
            if (!failed)
                failed = f.file;
        }
    }
    if (mFontDebug)
        mFontDebug->MakeCurrent();
    // Without a device no font can load (the game run headless); with one, a font that fails is damaged
    // data, and without its fonts the game can show no text at all.
    if (!failed || !D3dScreen.device)
        return 0;
    char path[SL_PATH_SIZE];
    snprintf(path, sizeof path, "%s.%s", failed, kTextFontExtension);
    return DataProblemReport("A font the game needs is missing or damaged, so the game cannot start.", path,
                             nullptr);
}

void Game::FlushFonts()
{
    for (TextFont* font : {mFontDebug, mFontSmall, mFontLarge, mFontMenu, mFontTitle})
        if (font)
            font->Flush();
}

void Game::ShutdownGraphics()
{
    if (mCursorTexture >= 0)
        I3dTexRelease(mCursorTexture);
    mCursorTexture = -1;
    // The menus were given these font pointers in InitGraphics, so they are taken back before the
    // fonts are deleted.
    if (const GameMenus* menus = GameGetMenus())
        menus->setFonts(nullptr, nullptr, nullptr);
    for (TextFont** font : {&mFontDebug, &mFontSmall, &mFontLarge, &mFontMenu, &mFontTitle})
    {
        delete *font;
        *font = nullptr;
    }
    I3dSpriteBatchDestroy();
    I3dShapesRelease();
    ModelSetShutdown();
}

void Game::ApplyModelSwitches()
{
    I3dModelSetWireFrame(wireFrame);
    I3dModelBeginFrame();
    I3dModelSetDrawEnable(drawModels);
    I3dModelSetSpareFlag1(1);
    I3dModelSetNodeCulling(0);
}

void Game::ApplyProfileDetail()
{
    const Profile* p = mProfiles[0];
    if (!p)
        return;
    // The profile values scale a range above a fixed base: a draw distance of 0 gives
    // kGameFarClipBase, and 1 gives kGameFarClipBase + kGameFarClip.
    D3dSetObjDistance(p->mObjectDetail + kGameObjectDistanceBase);
    D3dSetFarClip(p->mDrawDistance * kGameFarClip + kGameFarClipBase);
    TerrainDetailSetDistance(p->mTerrainDetail * kTerrainDetailScale);
    // Every frame, so that the profile's switch also undoes a shadow bake that hid the clouds.
    if (const GameScenery* scenery = GameGetScenery())
        scenery->showClouds(p->mDrawClouds != 0);
}

// Only a failed present answers -1. A frame skipped because one is already being drawn, or because
// the scene could not begin, answers 0. The capture sits between the finished scene and the
// present.
int Game::Render()
{
    if (gRendering)
        return 0;
    if (RenderFrame() != 0)
        return 0;
    SaveCaptureFrame();
    return D3dPresent() != 0 ? -1 : 0;
}

int Game::RenderFrame()
{
    // The flag is tested before the scene begins and set only once it has begun, so a failed begin
    // leaves it clear.
    if (gRendering || D3dBeginScene() != 0)
        return -1;
    gRendering = 1;
    D3dResetDrawCounts();
    D3dSetClearZ(1.0f);
    D3dSetClearStencil(0);
    // The back buffer keeps the last frame and the menu pages are see-through in the middle, so without a
    // world to cover the frame the menus start from black; otherwise hidden and old screens' texts stay.
    int clear = D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (!mWorld.mEnabled)
    {
        D3dSetClearColor(0, 0, 0);
        clear |= D3DCLEAR_TARGET;
    }
    D3dClear(clear);
    ApplyModelSwitches();
    ApplyProfileDetail();
    mWorld.Render();
    // Set again here because drawing the world may have changed the viewport the menus are to use.
    D3dSetViewportRel(mWorldViewport[0], mWorldViewport[1], mWorldViewport[2], mWorldViewport[3]);
    if (mMenuRoot)
        EntSendTreeUntil(mMenuRoot, EntMsg::Render, 0, nullptr, nullptr);
    // The menus draw without depth; the next frame's world, whose models keep the depth states they find,
    // draws with it.
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    FlushFonts();
    if (mFontDebug)
        mFontDebug->MakeCurrent();
    if (mConsole)
        mConsole->Render();
    if (mDevInfo)
        mDevInfo->Render();
    if (mEditor)
        mEditor->RenderPanels();
    D3dEndScene();
    // No path between setting the flag and this line returns early. A new one would have to clear
    // it, or no further frame would be drawn.
    gRendering = 0;
    return 0;
}

void Game::StepFrame()
{
    SlLog(SL_LOG_GENERAL, "-\n");
    Update(0);
    Render();
}

void Game::StartLevel()
{
    // 11 is GE_LEVEL_START; it goes to every live node under the world.
    if (mWorldNode)
        EntSendTree(mWorldNode, EntMsg::GameEvent, 0, EntArgFromInt(11), EntArgFromInt(0));
    gameOver = 0;
}

void Game::SetStatusMessage(const char* text)
{
    mStatusText[0] = 0;
    if (text)
    {
        // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
        // hand. Null leaves the message empty.
        strncpy(mStatusText, text, sizeof(mStatusText) - 1);
        mStatusText[sizeof(mStatusText) - 1] = 0;
    }
    // Starts the display time afresh, even for the same text.
    mStatusTime = 0;
}

void Game::SetWorldViewport(float x, float y, float w, float h)
{
    mWorldViewport[0] = x;
    mWorldViewport[1] = y;
    mWorldViewport[2] = w;
    mWorldViewport[3] = h;
}

int Game::BuildTrackWorld()
{
    RumbleStopAll();
    // The selection is dropped while its entities still exist; once the skeleton has been rebuilt
    // the editor forgets the old ones.
    if (mEditor)
        mEditor->ClearSelection();
    mWorld.BuildSkeleton(mWorldNode);
    if (mEditor)
        mEditor->ForgetEntities();
    int loaded = 0;
    for (int i = 0; mTrack && i < kTrackFiles; ++i)
    {
        DataPath file;
        // A file slot without a path is skipped silently. A file that yields nothing is reported,
        // and the remaining files are still loaded.
        if (mTrack->FilePath(mDataPath, i, &file) != 0)
            continue;
        if (mWorld.LoadEntityFile(file.Path(), mWorldNode) > 0)
            ++loaded;
        else
            DataProblemReport(
                "A track file is missing or damaged, so this track cannot be raced as it was made.",
                file.Path(), nullptr);
    }
    mWorld.FindEnvironmentEntities();
    mWorld.Unpause();
    mWorld.Enable();
    mWorld.mLoadFlag = 1;
    mWorld.mNumViewports = 1;
    // Puts the observer back where Shutdown last read its position.
    if (mDeveloper && mWorld.mObserver)
        EntSend(mWorld.mObserver, EntMsg::SetPos, 0, &observer);
    // One loaded file is enough for success. On -1 the world has still been enabled, so the caller
    // must deal with an empty one.
    if (loaded)
        return 0;
    SlLog(SL_LOG_GENERAL, "Game::BuildTrackWorld: %s\n",
          mTrack ? "no entity file of the track loaded" : "no track");
    return -1;
}

void Game::UnloadWorld()
{
    // Disabled first, so that the world no longer counts as active while it is taken down.
    mWorld.Disable();
    mWorld.Unload();
    if (mEditor)
        mEditor->ForgetEntities();
    mWorld.mNumViewports = 1;
    for (RacerSlot& slot : mRacers)
        slot.Reset();
}

// The order follows who uses what: settings are saved while the entities they are read from exist,
// entities go before their class list, and the graphics and script host go near the end. Pointers
// are cleared as their targets go.
int Game::Shutdown()
{
    // The editor's panels give their resources back while the device still exists.
    if (mEditor)
        mEditor->LeaveEditMode();
    if (mProfiles[0])
        mProfiles[0]->SaveOrTell();
    const GameMenus* menus = GameGetMenus();
    if (menus && mMenuManager)
        menus->releaseManager();
    mMenuManager = nullptr;
    ReleaseMenuPrecache();
    ReleaseMenuSounds();
    if (mSurfacesHeld && GameGetRacing())
        GameGetRacing()->releaseSurfaces();
    mSurfacesHeld = 0;
    // The position is asked for before the configuration is saved and the world unloaded, since it
    // comes from a living entity.
    if (mDeveloper && mWorld.mObserver)
        EntSend(mWorld.mObserver, EntMsg::GetPos, 0, &observer);
    if (SaveConfig(mSavePath.Path()) != 0)
        SlLog(SL_LOG_GENERAL, "Game: the configuration could not be saved in %s\n", mSavePath.Path());
    FreeConfigVars();
    mWorld.Unload();
    RumbleShutdown();
    // Scripts lose the entity root and the game before the tree is destroyed, so they cannot reach
    // freed nodes through either.
    ScriptSetEntityRoot(nullptr);
    ScriptLibGameSetGame(nullptr);
    DestroyRootEntities();
    for (RacerSlot& slot : mRacers)
        slot.Reset();
    mTracks.Free();
    FreeProfiles();
    mMusicList.Free();
    if (const GameRacing* racing = GameGetRacing())
        racing->freeData();
    if (mTimer)
        SlFree(mTimer);
    // Cleared because the destructor frees a timer that is still set.
    mTimer = nullptr;
    // Entities point to their class records, so the list goes after the tree.
    EntClassListDestroy();
    ReleasePrecache();
    ReleasePrecacheSounds();
    delete mConsole;
    mConsole = nullptr;
    StopSound();
    ShutdownGraphics();
    if (mScriptHost)
        ScriptHost::Destroy();
    mScriptHost = nullptr;
    StopDebugLog();
    DestroyEditor();
    SlTextUnload();
    mDataLoaded = 0;
    return 0;
}

// Runs inside long loads and returns 1 when it tried a frame, 0 when it was too early or there is
// no game.
int Game::ProgressRender(int, const char*)
{
    Game* game = sInstance;
    if (!game)
        return 0;
    uint64_t now = SlTimeMs();
    // Limits how often a load stops to draw. The flag lets the first call through whatever the
    // clock says.
    if (game->mProgressFrameDrawn && now - game->mLastProgressFrame < kGameProgressFrameMs)
        return 0;
    game->mLastProgressFrame = now;
    game->mProgressFrameDrawn = 1;
    ++game->mProgressTicks;
    PumpWindowMessages();
    // A long load must not starve the music's stream.
    SndServe();
    game->Render();
    return 1;
}

void Game::DiscError(int, int)
{
    SlLog(SL_LOG_GENERAL, "Game: a data file could not be read\n");
    // The error is logged in every case, but the screen needs an instance and is not started
    // twice.
    if (!sInstance || gDiscErrorShowing)
        return;
    gDiscErrorShowing = 1;
    sInstance->DrawDiscError();
    gDiscErrorShowing = 0;
}

void Game::DrawDiscError()
{
    // This can be called from any file read, so it needs a device and the menu font and stays out
    // of a frame already under way.
    if (!D3dScreen.device || !mFontMenu || gRendering)
        return;
    D3dSetClearColor(0, 0, 0);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    if (D3dBeginScene() != 0)
        return;
    Mat4 pixels;
    D3dSetWorldMatrix(&kMat4Identity);
    D3dSetViewMatrix(&kMat4Identity);
    D3dSetProjMatrix(D3dGetPixelOrthoMatrix(&pixels));
    // The current font and the menu font's alignment are put back afterwards, because the code
    // that was reading the file may be in the middle of using them.
    TextFont* current = TextFont::GetCurrent();
    TextAlign h = mFontMenu->hAlign, v = mFontMenu->vAlign;
    mFontMenu->MakeCurrent();
    mFontMenu->hAlign = TEXT_ALIGN_CENTRE;
    mFontMenu->vAlign = TEXT_ALIGN_CENTRE;
    // Centred across and a third of the way down: at 1024 by 768 the anchor is (512, 256).
    mFontMenu->DrawTextColored((float)D3dScreen.screenWidth / 2, (float)D3dScreen.screenHeight / 3,
                               kDiscErrorColor, kDiscErrorText);
    mFontMenu->Flush();
    mFontMenu->hAlign = h;
    mFontMenu->vAlign = v;
    if (current)
        current->MakeCurrent();
    D3dEndScene();
    D3dPresent();
}

void Game::ApplyProfileSettings()
{
    const Profile* p = mProfiles[0];
    if (!p)
        return;
    for (int pad = 0; pad < kGamePads; ++pad)
        RumbleSetStrength(pad, p->mVibration);
    ApplyProfileVolumes();
    if (const GameMenus* menus = GameGetMenus())
        menus->setVibration(p->mMenuVibration);
    // The middle setting 0.5 is neutral: it gives contrast 1, brightness 0 and gamma 0. Settings
    // from 0 to 1 span 0.5 to 1.5, -0.25 to 0.25 and -0.5 to 0.5.
    D3dSetContrast(p->mContrast + 0.5f);
    D3dSetBrightness((p->mBrightness - 0.5f) * 0.5f);
    D3dSetGamma(p->mGamma - 0.5f);
}

void Game::ApplyDefaultDetail()
{
    struct Detail
    {
        uint8_t effects;
        float level;
    };
    static const Detail kDetails[] = {{0, 0.1f}, {1, 0.5f}, {1, 0.9f}};
    Profile* p = mProfiles[0];
    // A level outside 0 to 2 leaves the profile as it is, which also keeps the table index in
    // range.
    if (!p || defaultDetail < 0 || defaultDetail > 2)
        return;
    // Level 1, for example, turns dust and clouds on and sets all three distances to 0.5.
    const Detail& d = kDetails[defaultDetail];
    p->mDrawDust = p->mDrawClouds = d.effects;
    p->mDrawDistance = p->mObjectDetail = p->mTerrainDetail = d.level;
}

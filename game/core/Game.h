// The one object that owns the game: configuration, the entity tree roots, the world, the timer and the
// frame; reached everywhere through Game::Get.
#pragma once

#include "ActionMap.h"
#include "DataPath.h"
#include "MusicList.h"
#include "RacerSlot.h"
#include "TrackList.h"
#include "Vec3.h"
#include "VirtualPad.h"
#include "Win32.h"
#include "WorldManager.h"

#include <cstddef>
#include <cstdint>

struct MDL3;
class ModelSet;
class DevInfoOverlay;
class GameConsole;
class GameEditor;
class MenuManager;
class SoundSample;
class TextFont;
class LuaScript;
class RaceRacer;
class Profile;
class ScriptHost;
struct Ent;
struct SlInputEvent;
struct SlTimer;
struct VarDb;

constexpr const char* kGameConfigFile = "Config.ini";
constexpr const char* kGameConfigSection = "Kx Config";
constexpr int kGameConfigVarCapacity = 30;
constexpr float kGameMaxStepMs = 33;
constexpr int kGameFpsPeriodMs = 500;
constexpr int kGamePads = 4;
constexpr int kGameLocalPlayers = 4;
constexpr float kGameFarClip = 1200.0f;
constexpr const char* kGameStartupScript = "StartupQuick.lua";
constexpr const char* kGameMowerDataFile = "MowerData.ini";
constexpr const char* kGameSurfacesFile = "Surfaces.ini";
constexpr const char* kGameCursorTexture = "Cursor1.dds";
constexpr const char* kGameMenuOverlayTexture = "Menu\\MenuOverlay2.dds";
constexpr const char* kGameRiderModelSet = "Models\\Rider\\Rider.ini";
// While loading, a frame is drawn (and the window's messages handled) at most this often.
constexpr uint64_t kGameProgressFrameMs = 66;
constexpr int kGamePrecacheEntries = 40;
// The profile's far-clip slider covers this much beyond the first 200 units.
constexpr float kGameFarClipBase = 200.0f;
constexpr float kGameObjectDistanceBase = 0.5f;
// While frames are captured, each frame is this long.
constexpr int kGameCaptureStepMs = 33;

constexpr const char* kGameSoundFilterFolder = "SoundFilters\\";
constexpr int kGameSoundVoices = 32;
constexpr int kGamePrecacheSounds = 32;

// The menu sound handles, in the order the menu precache loads them.
enum GameMenuSound
{
    GAME_SOUND_PRESS = 0,
    GAME_SOUND_RELEASE,
    GAME_SOUND_LOCKED,
    GAME_SOUND_ITEM,
    GAME_SOUND_MENU_PRESS,
    GAME_SOUND_MENU_RELEASE,
    GAME_SOUND_BEEP_LOW,
    GAME_SOUND_BEEP_HIGH,
    GAME_MENU_SOUNDS
};

class Game
{
  public:
    static Game* Get();
    static void Release();
    static Game* Instance() { return sInstance; }

    int Init(int argc, char** argv, HWND hwnd, HINSTANCE instance);
    // Once, from the loading screen.
    void LoadGameData();
    int Update(int unused);
    void PumpInput();
    // Posts the menu event of a navigation key (Esc, Enter, the arrows and the keypad arrows).
    static void MapMenuKeys(const SlInputEvent& e);
    int Render();
    int Shutdown();
    void RequestQuit() { mQuit = 1; }
    // Ends the program after this frame with a non-zero exit code: the game cannot go on.
    void RequestQuitWithError()
    {
        mQuit = 1;
        mExitCode = 1;
    }
    int GetExitCode() const { return mExitCode; }
    void StepFrame();

    void OnAppActivate();
    void OnAppDeactivate();
    void Resize(int width, int height);
    void SetCursorMode(HWND window, int free);
    void SetCursorFree(uint8_t free);
    // Restarts the input devices (pad 0, keyboard and mouse acquired, the cursor pinned), or stops them
    // and frees the cursor.
    void InputOn();
    void InputOff();
    void SetMenuMouse(int on);
    // Through the front end's menu manager: 0, or -1 when no screen became current (no front end, or a
    // class that is not a registered screen).
    int SetMenu(const char* className);
    int SetOverlayMenu(const char* className);
    // Editor Mode on or off; nothing without an editor.
    void ToggleEditorMode();
    // The developer's functions, from every input event: nothing unless mDeveloper.
    void OnGameFunction(const SlInputEvent* e);
    // "Script<n>.lua" of the data folder in a new auto-deleting script: its LoadFile result, or -1 when the
    // file does not exist or no script can be made.
    int RunNumberedScript(int n);
    // On: a new capture sequence from frame 0, every frame kGameCaptureStepMs long and saved. Off: stops.
    void ToggleFrameCapture();
    int IsCapturingFrames() const { return mCaptureOn; }
    // One frame rendered at 2048 x 1536 into a 2048 x 2048 target and saved as a TGA named after the local
    // time in the save folder; the render test saves the whole target as "TbRender.tga". 0 / -1.
    int SaveScreenshot();
    int RenderTest();
    // name in the save folder (created when missing). 0, or -1 (logged) when it does not fit.
    int OutputPath(char* out, size_t size, const char* name) const;

    // The progress handler while the game data loads: draws a frame when kGameProgressFrameMs have passed
    // since the last one and answers 1, else 0.
    static int ProgressRender(int step, const char* text);
    // Frames the progress handler has drawn: the loading screens scroll their strip by it.
    int ProgressTicks() const { return mProgressTicks; }
    // The file-error handler: a screen saying the disc may be damaged, drawn once; the game goes on.
    static void DiscError(int a, int b);

    // The vibration options were accepted; the pads already run with them.
    void ControlsMenuClosed() {}
    // Profile 0's display, vibration and volume settings to the device, the pads and the sound groups.
    void ApplyProfileSettings();
    // Profile 0's detail settings from "defaultDetail" (0 low, 1 medium, 2 high).
    void ApplyDefaultDetail();
    // A data file kept loaded for the whole run: 0, or -1 when it failed or the table is full.
    int PrecacheModel(const char* file);
    int PrecacheTexture(const char* file);
    void MenuPrecache();
    void ReleaseMenuPrecache();
    void AssetPrecache();
    // The surface table from "Surfaces.ini", held until shutdown.
    void LoadSurfaces();

    void StartLevel();
    void SetStatusMessage(const char* text);
    void SetWorldViewport(float x, float y, float w, float h);
    // "Player 1" to "Player 4", every chosen part the first; the profiles stay unchanged for saving.
    void ResetPlayerNames();
    void UnloadWorld();
    // Builds the world of the current track: the skeleton, then each of its entity files. -1 (logged, the
    // world built all the same) when there is no current track or none of its entity files loaded.
    int BuildTrackWorld();
    // Whether a new or chosen profile is written to its save container.
    void SetSavingEnabled(int on) { mSavingEnabled = on ? 1 : 0; }
    int IsSavingEnabled() const { return mSavingEnabled; }

    // Races: a mode's set-up chooses track, racers and laps (0, or -1 when the season's next race names
    // no track); the loading screen spawns the racers, the intro screen runs the intro and starts the race,
    // the "Race" entity then counts laps and orders the racers every frame.
    int SetupPointsRace();
    int SetupPracticeRace();
    int SetupFreeRace(int track);
    int SetupMultiRace(int track);
    void SpawnRacers();
    void StartRaceIntro();
    void StartRace();
    void UpdateRacerOrder();
    void CheckRacerLaps();
    void PlayRandomMusic();
    // Cross-fades to the music file named inside the data folder.
    void PlayDataMusic(const char* file);
    void ApplyRaceResults();
    void StartNewSeason(Profile* profile);
    void EndSeason(Profile* profile);
    void FinishRaceNow();
    // The racer entity of slot i, NULL when the slot has none.
    RaceRacer* RacerOf(int i) const;
    // A racer entity that is going away leaves its slot, so no slot points at it afterwards.
    void ForgetRacer(const Obj3Base* entity);
    int LocalRacerCount() const;

    // Sound: the menu handles (NULL when a sound did not load), a menu handle played once in the menu
    // group, the asset precache's shared sounds.
    SoundSample* MenuSound(int which) const;
    void PlayMenuSound(int which, float volume);
    void PrecacheSound(const char* file);
    void ApplyProfileVolumes();

    // The configuration variables.
    void CreateConfigVars();
    int LoadConfig(const char* path);
    int SaveConfig(const char* saveFolder);
    void FreeConfigVars();

    // Configuration variables, named after their keys.
    int32_t windowed = 0;
    int32_t runHwConfig = 0;
    int32_t mDeveloper = 0;
    int32_t forceOneLap = 0;
    int32_t defaultDetail = 0;
    int32_t detailOverride = 0;
    // Holds the configuration variables "drawWater", "drawHud" and "drawParentVis".
    WorldManager mWorld;
    ActionMap mActionMap;
    VirtualPad mPad;

    SlTimer* mTimer = nullptr;
    ScriptHost* mScriptHost = nullptr;
    LuaScript* mStartupScript = nullptr;
    GameConsole* mConsole = nullptr;
    TextFont* mFontDebug = nullptr;
    TextFont* mFontSmall = nullptr;
    TextFont* mFontLarge = nullptr;
    TextFont* mFontMenu = nullptr;
    TextFont* mFontTitle = nullptr;
    int32_t drawDevInfo = 0;
    int32_t drawModels = 1;
    int32_t quickStart = 0;
    VarDb* mConfigVars = nullptr;
    Vec3 observer = {0, 0, 0};
    float mFps = 0;
    DataPath mDataPath;
    DataPath mSavePath;
    // The profile of each local player; 0 is the main player.
    Profile* mProfiles[kGameLocalPlayers] = {};
    TrackList mTracks;
    // The current track: its own record, filled from the track list.
    TrackInfo* mTrack = nullptr;
    int32_t mNumRacers = 4;
    int32_t mDataLoaded = 0;
    int32_t mQuit = 0;
    int32_t mExitCode = 0;
    HWND mHwnd = nullptr;
    HINSTANCE mHinstance = nullptr;
    int32_t hRes = 800;
    int32_t vRes = 600;
    int32_t d3dFormat = 22;
    int32_t forceSoftwareVP = 0;
    int32_t lockVsync = 0;
    int32_t tripleBuffer = 0;
    int32_t wireFrame = 0;
    int32_t clearScreen = 1;
    uint8_t mCursorFree = 0;
    int32_t debug = 0;
    int32_t captureSeqNum = 0;
    int32_t mEditMode = 0;
    // The in-game editor's facade, set by the editor when it exists; NULL without one.
    GameEditor* mEditor = nullptr;
    DevInfoOverlay* mDevInfo = nullptr;
    int32_t mMenuMouse = 0;
    int32_t mMenuMask = 0;
    MenuManager* mMenuManager = nullptr;
    int32_t mInputEnabled = 1;
    int32_t mCursorTexture = -1;
    MDL3* mPrecacheModels[kGamePrecacheEntries] = {};
    int32_t mNumPrecacheModels = 0;
    int32_t mPrecacheTextures[kGamePrecacheEntries] = {};
    int32_t mNumPrecacheTextures = 0;
    uint8_t mMenuPrecached = 0;
    int32_t mMenuOverlayTexture = -1;
    int32_t mSurfacesHeld = 0;
    ModelSet* mRiderModelSet = nullptr;
    char mStatusText[128] = {};
    float mStatusTime = 0;
    float mWorldViewport[4] = {0, 0, 1, 1};
    uint8_t gameOver = 0;
    char mapName[260] = {};
    float mGameTime = 0;
    float mLastGameTime = 0;
    int32_t mNumCurLocalPlayers = 0;
    // The local player whose mower the front end's set-up screens work on (0..3).
    int32_t mSetupPlayer = 0;
    Ent* mRoot = nullptr;
    Ent* mGameLogicRoot = nullptr;
    Ent* mWorldNode = nullptr;
    Ent* mMenuRoot = nullptr;
    Ent* mOrthoCamera = nullptr;
    int32_t mTrackZones = 0;

    RacerSlot mRacers[kRacerSlots];
    // Slot indices by race position.
    int32_t mOrder[kRacerSlots] = {};
    int32_t mGameMode = GM_POINTS;
    int32_t mNumLaps = 3;
    int32_t mIntroDone = 1;
    int32_t mRaceOver = 0;
    int32_t mNextPlace = 0;
    int32_t mPlayersFinished = 0;
    int32_t mRaceWords[2] = {};
    LuaScript* mIntroScript = nullptr;
    MusicList mMusicList;
    int32_t mLastMusic = -1;
    // The data path of the race music last picked.
    char mRaceMusic[SL_PATH_SIZE] = {};
    SoundSample* mMenuSounds[GAME_MENU_SOUNDS] = {};
    SoundSample* mPrecacheSounds[kGamePrecacheSounds] = {};
    int32_t mNumPrecacheSounds = 0;

  private:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void FreeProfiles();
    void CreateEditor();
    void DestroyEditor();
    void StartDebugLog();
    void StopDebugLog();
    int RegisterStartupClasses();
    int CreateRootEntities();
    void CreateOrthoCamera();
    // The track's "CameraDirector" follows racer i's mower (and cuts between the followClass entities
    // when not NULL): the director, or NULL without one.
    Ent* DirectRacer(int i, const char* followClass);
    void StartMenus();
    void DestroyRootEntities();
    void AdvanceTimer();
    int InitGraphics();
    void ShutdownGraphics();
    int LoadFonts();
    void FlushFonts();
    void ApplyProfileDetail();
    void RunStartupScript();
    void ReadGameData();
    void DispatchInput(SlInputEvent* e);
    int SetupTrack(int listPosition);
    int SetupProfileRace(int mode, int track);
    void SetupOneLocalPlayer();
    void BindRacerPads();
    void BindLastPadToRacer0();
    void FinishRacer(int i);
    // Every local player is done: the results are booked and the results screen opens.
    void EndRace();
    void FreeIntroScript();
    void ReleasePrecache();
    void ApplyModelSwitches();
    // The frame between begin and end of scene; -1 when the scene could not begin.
    int RenderFrame();
    int32_t* DeveloperSwitch(int code);
    void OnEditorMouse(int released);
    void OnPadCombination(const SlInputEvent* e);
    void OnScriptFunction(int n);
    int OnTimeFunction(int code);
    int OnDetailFunction(int code);
    void OnViewFunction(int code);
    void ViewPlayer1();
    void PlayerToObserver();
    void ApplyCaptureStep(uint32_t previousTotal);
    void SaveCaptureFrame();
    int RenderIntoTarget(const char* name, int width, int height);
    int SaveTarget(int tex, const char* path, int width, int height);
    void DrawDiscError();
    void StartSound();
    void StopSound();
    void UpdateSound(float dt);
    SoundSample* LoadDataSound(const char* file);
    void MenuPrecacheSounds();
    // The front end plays the menu precache's sounds, or none once they are released.
    void HandMenuSounds();
    void ReleaseMenuSounds();
    void AssetPrecacheSounds();
    void ReleasePrecacheSounds();

    static Game* sInstance;
    static int sReferences;

    int32_t mFpsMs = 0;
    int32_t mFpsFrames = 0;
    uint64_t mLastProgressFrame = 0;
    int32_t mProgressFrameDrawn = 0;
    int32_t mProgressTicks = 0;
    int32_t mSavingEnabled = 1;
    int32_t mCaptureOn = 0;
    int32_t mCaptureStepMs = 0;
    int32_t mCaptureFrame = 0;
};

// The world manager, held inside the Game: it owns the "World" subtree of the entity tree, builds its
// skeleton, loads track entity files into it, steps it with a fixed step, feeds it input, renders its
// viewports and keeps their fades and the sound listener.
#pragma once

#include "Ent.h"
#include "EntityFile.h"
#include "Mat4.h"
#include "SlSystem.h"
#include "Vec3.h"
#include "ViewFade.h"
#include "WorldViewport.h"

#include <cstdint>

class GameEditor;
class Obj3Base;
struct SlInputEvent;
struct View;
struct WorldPhysics;

constexpr int kWorldMaxPlayers = 4;
constexpr int kWorldMaxFiles = 8;
constexpr float kWorldStep = 1.0f / 180.0f;
constexpr float kWorldGravityY = -9.8f;
constexpr float kWorldNearPlane = 0.1f;
// Height over width when the screen has no size yet.
constexpr float kWorldDefaultAspect = 0.75f;
constexpr float kWorldVisDistance = 2500.0f;
// GetRandomEntity collects at most this many entities.
constexpr int kWorldRandomMax = 256;
// Where the listener goes while viewport 0 has no camera.
constexpr float kWorldListenerAway = -10000.0f;

constexpr float kWorldFadeInDuration = 1.5f;
constexpr float kWorldDimValue = 0.5f;
constexpr float kWorldDimDuration = 0.5f;

class WorldManager
{
  public:
    WorldManager();
    // Unloads a world when one exists. The World node must still be alive then.
    ~WorldManager();
    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;

    // Under worldNode, in walk order: "First", "Middle" (EntNull), the static cell tree, "Last",
    // "VeryLast" (EntNull, with the "Particles" node), "NonRender" (a SwitchNode that is only updated).
    // Unloads the previous world first; leaves the world paused. 0, or -1 (logged) when a node is missing.
    int BuildSkeleton(Ent* worldNode);
    // Skeleton, the file, the environment entities, unpaused. 0, or -1 when the skeleton or file failed.
    int CreateWorld(const char* entityFile, Ent* worldNode);
    // Creates or updates the entities of the file's "Entities" section under parent, then starts each of
    // them once, in file order. The number of entities loaded, or -1 (logged) when nothing could be read.
    int LoadEntityFile(const char* path, Ent* parent);
    void FindEnvironmentEntities();
    // Destroys the World's children and purges them, forgets every world pointer and the World node,
    // resets the classes and disables the world.
    void Unload();

    int Update(int timeMs, float dt);
    void OnInput(SlInputEvent* ev);
    // The viewports of the layout of mNumViewports.
    void Render();
    // The viewport's camera view, the Render walk, the overlays and the fade's alpha. Nothing without a
    // camera or when the camera gives no view.
    void RenderViewport(int viewport);
    void RenderShadows();
    void RenderMarkers(const View& view, int viewport);
    // In Editor Mode, viewport 0: the editor gets the camera, every entity its debug drawing, and the
    // selection (with its parents under drawParentVis) its boxes and labels.
    void RenderEditorView(const View& view, int viewport);
    // Height over width of a viewport of the current layout in screen pixels; its projection's aspect.
    float ViewportAspect(int viewport) const;

    void Pause() { mPaused = 1; }
    void Unpause() { mPaused = 0; }
    // 1 when a World node exists (the world then runs), else 0.
    int Enable();
    void Disable() { mEnabled = 0; }

    // The viewport's player becomes e's object (NULL clears the slot), which also becomes its camera.
    // -1 for a viewport outside 0..3.
    int SetPlayerEntity(int viewport, Ent* e);
    int SetWindowEntity(int viewport, Obj3Base* camera);
    // The viewport's player object gives up / takes back its controller (the in-race pause menu).
    void DetachPlayer(int viewport);
    void AttachPlayer(int viewport);

    // Value 0, black, to 1.0 in 1.5 s (race intro).
    void FadeInViews();
    // Black, to 0.5 in 0.5 s.
    void DimViews();
    // To 1.0 in 0.5 s.
    void UndimViews();
    ViewFade* GetFade(int viewport);

    // One entity of that class (case-insensitive) under the World chosen at random, or NULL.
    Ent* GetRandomEntity(const char* className);
    // The entity file stored for a source-file index; NULL beyond the stored ones.
    const char* GetFileName(int index) const;

    // The viewports' players and cameras. Read them through Player and ViewCamera, which drop one whose
    // entity was destroyed since it was set.
    Obj3Base* mPlayers[kWorldMaxPlayers] = {};
    Obj3Base* Player(int viewport);
    Obj3Base* ViewCamera(int viewport);
    // Drops every pointer to e, which is about to be freed.
    void ForgetNode(const Ent* e);
    Ent* mObserver = nullptr;
    Ent* mEditorEntity = nullptr;
    // The editor's NULL-terminated selection block, when an editor exists.
    Ent** mSelection = nullptr;
    // The editor that views viewport 0 while in Editor Mode, when one exists.
    GameEditor* mEditor = nullptr;
    int32_t drawBoxes = 0;
    int32_t drawWater = 1;
    int32_t drawTerrain = 1;
    int32_t drawSky = 1;
    int32_t drawParticles = 1;
    int32_t drawEntDev = 0;
    int32_t drawShadows = 0;
    int32_t drawGrass = 1;
    int32_t drawFish = 1;
    int32_t drawHud = 1;
    int32_t drawParentVis = 1;
    float visDistace = kWorldVisDistance;
    int32_t mEnabled = 0;
    // The fixed physics steps run; the developer and the editor turn them off.
    int32_t mRunPhysics = 1;
    // The physics world, taken for the life of the world manager; NULL without physics.
    const WorldPhysics* mPhysics = nullptr;
    Vec3 mListenerPos = {0.0f, 0.0f, 0.0f};
    Mat4 mListenerMatrix;
    int32_t mPaused = 1;
    int32_t mFrozen = 0;
    char mFileNames[kWorldMaxFiles][SL_PATH_SIZE] = {};
    int32_t mLastFile = -1;
    Obj3Base* mCameras[kWorldMaxViewports] = {};
    ViewFade mFades[kWorldMaxViewports];
    Ent* mWorldNode = nullptr;
    Ent* mFirst = nullptr;
    Ent* mMiddle = nullptr;
    Ent* mLast = nullptr;
    Ent* mVeryLast = nullptr;
    Ent* mNonRender = nullptr;
    Ent* mEnvironment = nullptr;
    Ent* mTerrain = nullptr;
    Ent* mWater = nullptr;
    Ent* mSun = nullptr;
    Ent* mSkyBox = nullptr;
    Ent* mCloudDome = nullptr;
    Ent* mSkyDome = nullptr;
    Ent* mParticles = nullptr;
    Ent* mStaticTree = nullptr;
    // Local players with a player object; the Game keeps it equal to its local player count.
    int32_t mNumPlayers = 0;
    int32_t mNumViewports = 1;
    // Set by the track build and by scripts; the track-loading screen waits for it.
    int32_t mLoadFlag = 0;
    float mAccumulator = 0.0f;
    float mStep = kWorldStep;

  private:
    struct LoadLine;
    // What SetPlayerEntity and SetWindowEntity were given, with the serial of the object's node (0 for an
    // object without one, which its owner keeps alive).
    struct HeldObject
    {
        Obj3Base* object;
        uint64_t serial;
    };
    static HeldObject Hold(Obj3Base* object);
    static Obj3Base* Live(Obj3Base** slot, HeldObject* held);
    HeldObject mHeldPlayers[kWorldMaxPlayers] = {};
    HeldObject mHeldCameras[kWorldMaxViewports] = {};

    Ent* CreateNamed(const char* className, const char* name, Ent* parent);
    void ForgetWorldPointers();
    void StoreFileName(int index, const char* path);
    Ent* LoadLineEntity(LoadLine* line, const char* text, int count);
    Ent* CreateOrUpdate(const LoadLine& line);
    void NoteMissingSection(Ent* e, const LoadLine& line);
    Ent* UpdateExisting(Ent* existing, const LoadLine& line, int sectionStatus);
    Ent* CreateEntity(const LoadLine& line, int startVar1, int startVar2);
    Ent* PlacementParent(Ent* e, const LoadLine& line);
    void UpdateWorld(int timeMs, float dt);
    void StepFixed(float dt);
    void RunFades(float dt);
    // Each viewport's projection takes its own width and height, so split views are not squashed.
    void SetProjection(const View& view, int viewport);
    void DrawFade(ViewFade* fade);
    void StartAllFades(float target, float duration, int black);
};

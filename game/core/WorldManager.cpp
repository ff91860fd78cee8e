/*
 * Runs a world's entity tree from building and loading through updating and drawing to unloading.
 * CreateWorld makes the fixed group nodes, loads an entity file into the tree and looks up the
 * entities that are messaged directly. Update then drives physics, update messages and fades, and
 * Render draws each viewport through its camera; both do nothing until Enable succeeds. Entities
 * can be freed while the world runs, so kept node pointers are cleared by a free watcher, and
 * player and camera objects are checked by serial before use.
 */
#include "WorldManager.h"

#include "WorldPhysics.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "I3dModelDraw.h"
#include "I3dShadow.h"
#include "Mat4View.h"
#include "ModelSet.h"

#include "Ent3Base.h"
#include "EntClass.h"
#include "EntDebugDraw.h"
#include "EntMsg.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "EntWalk.h"
#include "GameEditor.h"
#include "Obj3Base.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlRand.h"
#include "SlStr.h"
#include "SlText.h"
#include "StaticCellTree.h"

#include <cstring>

namespace
{
constexpr const char* kNullClass = "EntNull";
constexpr const char* kSwitchClass = "SwitchNode";
constexpr const char* kParticlesClass = "Particles";
constexpr uint32_t kNonRenderCleared = OBJ_FLAG_RENDER | OBJ_FLAG_FIXED_STEP | OBJ_FLAG_POST_UPDATE;

// GetPos of a class without a position writes nothing: this stays, and lies in no static cell.
constexpr float kNoPosition = -1.0e30f;

// The cast is unchecked: a node passed here must hold an Obj3Base or no object.
Obj3Base* ObjectOf(Ent* e)
{
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}

int ValidViewport(int viewport)
{
    return viewport >= 0 && viewport < kWorldMaxViewports;
}

// Keeps a count that serves as a loop bound within its fixed array, with negative counts taken as
// 0.
int ClampCount(int count, int max)
{
    if (count < 0)
        return 0;
    return count > max ? max : count;
}

int Contains(Ent* const* list, int count, const Ent* e)
{
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == e)
            return 1;
    }
    return 0;
}
} // namespace

// What one load carries from line to line. LoadEntityFile sets path, parent, home, root and index
// once; fields and namedParent are rewritten as LoadLineEntity works through the lines.
struct WorldManager::LoadLine
{
    const char* path;
    EntityFileLine fields;
    // The load's parent, where named parents are searched.
    Ent* parent;
    // Where existing entities are searched and where entities with no other place go.
    Ent* home;
    Ent* namedParent;
    Ent* root;
    int index;
};

namespace
{
// Passes a freed node on to ForgetNode. The user pointer must be the manager, and the destructor
// has to give the same pair of function and pointer to take the watcher out again.
void ForgetWorldNode(const Ent* e, void* user)
{
    static_cast<WorldManager*>(user)->ForgetNode(e);
}
} // namespace

WorldManager::WorldManager()
{
    if (EntAddFreeWatcher(ForgetWorldNode, this) != 0)
        SlLog(SL_LOG_WARNING, "WorldManager: no room to watch freed entities\n");
    Mat4InitIdentity(&mListenerMatrix);
    mPhysics = WorldGetPhysics();
    if (mPhysics)
        mPhysics->acquire(0.0f, kWorldGravityY, 0.0f);
}

WorldManager::~WorldManager()
{
    // Unloading comes first, while the watcher is still registered and the physics still held, so
    // entities torn down here find both in place.
    if (mWorldNode)
        Unload();
    EntRemoveFreeWatcher(ForgetWorldNode, this);
    if (mPhysics)
        mPhysics->release();
}

Ent* WorldManager::CreateNamed(const char* className, const char* name, Ent* parent)
{
    Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
    if (!e)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::BuildSkeleton: cannot create %s \"%s\"\n", className, name);
        return nullptr;
    }
    EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
    return e;
}

// Makes the group nodes under worldNode and goes on after one fails, so -1 can also mean a partly
// built skeleton with mWorldNode set. An earlier world is unloaded first.
int WorldManager::BuildSkeleton(Ent* worldNode)
{
    if (!worldNode)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::BuildSkeleton: no World node\n");
        return -1;
    }
    if (mWorldNode)
        Unload();
    // File indices start over with each world: the first LoadEntityFile raises this to 0.
    mLastFile = -1;
    memset(mFileNames, 0, sizeof mFileNames);
    mWorldNode = worldNode;
    mFirst = CreateNamed(kNullClass, "First", worldNode);
    mMiddle = CreateNamed(kNullClass, "Middle", worldNode);
    mStaticTree = WorldBuildStaticTree(worldNode);
    mLast = CreateNamed(kNullClass, "Last", worldNode);
    mVeryLast = CreateNamed(kNullClass, "VeryLast", worldNode);
    mParticles = mVeryLast ? CreateNamed(kParticlesClass, "Particles", mVeryLast) : nullptr;
    mNonRender = CreateNamed(kSwitchClass, "NonRender", worldNode);
    if (Obj3Base* nonRender = ObjectOf(mNonRender))
        nonRender->ClearFlags(kNonRenderCleared);
    // Paused until CreateWorld has finished loading; Update would meanwhile send to the observer
    // alone.
    mPaused = 1;
    int complete = mFirst && mMiddle && mStaticTree && mLast && mVeryLast && mParticles && mNonRender;
    return complete ? 0 : -1;
}

int WorldManager::CreateWorld(const char* entityFile, Ent* worldNode)
{
    int built = BuildSkeleton(worldNode);
    // An incomplete skeleton does not stop the load as long as there is a World node; the return
    // value below still reports it.
    if (!mWorldNode)
        return -1;
    int loaded = LoadEntityFile(entityFile, worldNode);
    // These lookups search the tree, so they have to follow the load that puts the entities there.
    FindEnvironmentEntities();
    mPaused = 0;
    return built == 0 && loaded >= 0 ? 0 : -1;
}

// Past the end of the table only the name is lost: the load goes on, its entities carry the index
// all the same, and GetFileName gives NULL for it.
void WorldManager::StoreFileName(int index, const char* path)
{
    if (index >= kWorldMaxFiles)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: more than %i files, name of %s not kept\n",
              kWorldMaxFiles, path);
        return;
    }
    if (SlStrCopy(mFileNames[index], path, sizeof mFileNames[index]))
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: file name cut to %s\n", mFileNames[index]);
}

// Creates or updates one entity per line, then starts them all in a second pass. Returns the
// number of entities held, which is 0 for a file without the section, or -1 when the file cannot
// be read.
int WorldManager::LoadEntityFile(const char* path, Ent* parent)
{
    if (!path || !parent)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: no file or no parent\n");
        return -1;
    }
    // The index is used up before the file is read, so a file that fails to load still occupies
    // one and later files keep distinct numbers.
    int index = ++mLastFile;
    StoreFileName(index, path);
    if (SlTextLoad(path) < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: cannot read %s\n",
              SlPathForMessage(path, shown, sizeof shown));
        return -1;
    }
    SlTextLineReader* reader = SlTextOpenLines(kEntityFileSection);
    if (!reader)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s has no [%s] section\n",
              SlPathForMessage(path, shown, sizeof shown), kEntityFileSection);
        return 0;
    }
    Ent* collected[kEntityFileMaxEntities];
    int count = 0;
    LoadLine line = {};
    line.path = path;
    line.parent = parent;
    line.home = mWorldNode ? mWorldNode : parent;
    line.root = EntRoot(parent);
    line.index = index;
    char text[kEntityFileLineSize];
    while (SlTextReadLine(reader, text, sizeof text) == 0)
    {
        Ent* e = LoadLineEntity(&line, text, count);
        // A name listed twice gives the same entity again through UpdateExisting; holding it once
        // keeps it from getting Start twice. The write stays inside the array because
        // LoadLineEntity returns NULL once count reaches kEntityFileMaxEntities.
        if (e && !Contains(collected, count, e))
            collected[count++] = e;
    }
    SlTextCloseLines(reader);
    SlProgress(1, "done.");
    // Start waits until the last line is read, so a handler can already find entities listed
    // further down the file.
    for (int i = 0; i < count; ++i)
        EntSend(collected[i], EntMsg::Start);
    SlProgress(1, "done.");
    return count;
}

// The entity of one line of the "Entities" section, or NULL for a line that makes none; count entities of
// the file are held already.
Ent* WorldManager::LoadLineEntity(LoadLine* line, const char* text, int count)
{
    int kind = EntityFileParseLine(text, &line->fields);
    if (kind == ENTITY_LINE_SKIP)
        return nullptr;
    const char* name = line->fields.name;
    if (kind == ENTITY_LINE_BAD)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: no class for %s, skipped\n", line->path,
              name);
        return nullptr;
    }
    // The limit is tested before any lookup by name, so a line past it is dropped even when it
    // would only update an existing entity.
    if (count >= kEntityFileMaxEntities)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: more than %i entities, %s skipped\n",
              line->path, kEntityFileMaxEntities, name);
        return nullptr;
    }
    SlProgress(1, name);
    line->namedParent = nullptr;
    if (line->fields.parent[0])
    {
        // A parent that is not found does not cost the entity: namedParent stays NULL and
        // PlacementParent chooses a static cell or the home node instead. A parent in the same
        // file has to be listed before its children.
        line->namedParent = EntFindName(line->parent, line->fields.parent);
        if (!line->namedParent)
            SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: parent %s of %s not found\n", line->path,
                  line->fields.parent, name);
    }
    return CreateOrUpdate(*line);
}

// Decides by name: an entity of that name under home is updated in place, otherwise a new one is
// made. Both ways read their properties from the section selected here.
Ent* WorldManager::CreateOrUpdate(const LoadLine& line)
{
    // A class may have read another text file meanwhile: make the entity file current again.
    if (SlTextLoad(line.path) < 0)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: cannot read %s again, %s skipped\n", line.path,
              line.fields.name);
        return nullptr;
    }
    int sectionStatus = SlTextSetSection(line.fields.name);
    // The start values go to EntCreate itself, ahead of the LoadProperties message, so they are
    // read before the entity exists. An existing entity does not use them.
    int startVar1 = 0;
    int startVar2 = 0;
    SlTextGetInt(&startVar1, "start.var1", 0);
    SlTextGetInt(&startVar2, "start.var2", 0);
    Ent* existing = EntFindName(line.home, line.fields.name);
    Ent* e =
        existing ? UpdateExisting(existing, line, sectionStatus) : CreateEntity(line, startVar1, startVar2);
    if (e && sectionStatus != 0)
        NoteMissingSection(e, line);
    return e;
}

// A file cut short keeps its list of entities but loses their sections: those entities come up with every
// property at its default. A grouping node has nothing to keep in a section.
void WorldManager::NoteMissingSection(Ent* e, const LoadLine& line)
{
    // table stays NULL when the class does not fill it in, which marks a node without properties.
    VarDb* table = nullptr;
    void* record = nullptr;
    EntSend(e, EntMsg::GetPropertyTable, 0, &table, &record);
    if (!table)
        return;
    char shown[SL_HOST_PATH_SIZE];
    SlLog(SL_LOG_WARNING,
          "WorldManager::LoadEntityFile: %s has no section for %s, its properties are the defaults\n",
          SlPathForMessage(line.path, shown, sizeof shown), line.fields.name);
}

// The entity stays where it is: appending it again would link it twice.
Ent* WorldManager::UpdateExisting(Ent* existing, const LoadLine& line, int sectionStatus)
{
    // An entity cannot change class, so a clash of names leaves the old entity untouched and drops
    // the line.
    if (existing->cls != EntFindClassRecord(line.fields.className))
    {
        SlLog(SL_LOG_GENERAL,
              "WorldManager::LoadEntityFile: %s: %s exists with another class than %s, skipped\n", line.path,
              line.fields.name, line.fields.className);
        return nullptr;
    }
    EntLoadInfo info = {sectionStatus, line.fields.className, line.namedParent, line.root, line.index};
    char* name = const_cast<char*>(line.fields.name);
    EntSend(existing, EntMsg::LoadProperties, 0, nullptr, &info);
    // Set after LoadProperties, so the name from the file's list stands whatever the properties
    // contain.
    EntSend(existing, EntMsg::SetName, 0, name);
    EntSend(existing, EntMsg::SetSourceFile, 0, EntArgFromInt(line.index));
    return existing;
}

// Makes the entity, names it, loads its properties and only then links it into the tree. NULL,
// with nothing left behind, when the class is unknown or a step fails.
Ent* WorldManager::CreateEntity(const LoadLine& line, int startVar1, int startVar2)
{
    const char* className = line.fields.className;
    if (!EntFindClassRecord(className))
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: class %s is not registered, %s skipped\n",
              line.path, className, line.fields.name);
        return nullptr;
    }
    // Created without a tree parent; the named parent goes along merely as an argument. Where the
    // entity belongs can depend on its position, which is known only once the properties are
    // loaded.
    Ent* e = EntCreate(className, nullptr, reinterpret_cast<intptr_t>(line.namedParent),
                       EntArgFromInt(startVar1), EntArgFromInt(startVar2));
    if (!e)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: cannot create %s of class %s\n", line.path,
              line.fields.name, className);
        return nullptr;
    }
    EntLoadInfo info = {-1, className, line.namedParent, line.root, line.index};
    char* name = const_cast<char*>(line.fields.name);
    // Named before LoadProperties so that the class can see the name while loading, and again
    // afterwards in case the properties replaced it.
    EntSend(e, EntMsg::SetName, 0, name);
    EntSend(e, EntMsg::LoadProperties, 0, nullptr, &info);
    EntSend(e, EntMsg::SetName, 0, name);
    EntSend(e, EntMsg::SetSourceFile, 0, EntArgFromInt(line.index));
    if (EntAppendChild(e, PlacementParent(e, line)) != 0)
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::LoadEntityFile: %s: cannot place %s, skipped\n", line.path,
              line.fields.name);
        // An entity that could not be linked is reached by no tree walk, so it has to be freed
        // here.
        EntFreeNode(e);
        return nullptr;
    }
    return e;
}

// The named parent; else the deepest static cell holding the entity's position; else the World, for
// entities without a position or outside every cell.
Ent* WorldManager::PlacementParent(Ent* e, const LoadLine& line)
{
    if (line.namedParent)
        return line.namedParent;
    Vec3 pos = {kNoPosition, kNoPosition, kNoPosition};
    EntSend(e, EntMsg::GetPos, 0, &pos);
    Ent* cell = WorldFindStaticCell(mStaticTree, &pos);
    return cell ? cell : line.home;
}

// Environment, Terrain and Observer are found by entity name, the others by class. Renaming a
// Water entity in the file therefore changes nothing, while a renamed Terrain is no longer found.
void WorldManager::FindEnvironmentEntities()
{
    Ent* world = mWorldNode;
    mEnvironment = EntFindName(world, "Environment");
    mTerrain = EntFindName(world, "Terrain");
    mWater = EntFindClass(world, "Water");
    mSun = EntFindClass(world, "SUN");
    mSkyBox = EntFindClass(world, "SKYBOX1");
    mSkyDome = EntFindClass(world, "SKYDOME");
    mCloudDome = EntFindClass(world, "CLOUDDOME");
    mObserver = EntFindName(world, "Observer");
}

// A script may destroy any entity, those the world keeps among them: the world then stops sending to it
// before another entity can be made at its address.
void WorldManager::ForgetNode(const Ent* e)
{
    // A node pointer added to the class belongs in this list too, or it would dangle once its
    // entity is freed. Players and cameras are kept as objects and checked by Live instead.
    Ent** held[] = {&mWorldNode,  &mFirst,     &mMiddle,      &mLast,     &mVeryLast,    &mNonRender,
                    &mStaticTree, &mParticles, &mEnvironment, &mTerrain,  &mWater,       &mSun,
                    &mSkyBox,     &mCloudDome, &mSkyDome,     &mObserver, &mEditorEntity};
    // The loop does not stop at the first match, since one entity can be held by several members.
    for (Ent** node : held)
        if (*node == e)
            *node = nullptr;
}

// mEditorEntity is not among these; ForgetNode clears it when its entity is freed.
void WorldManager::ForgetWorldPointers()
{
    mWorldNode = nullptr;
    mFirst = mMiddle = mLast = mVeryLast = mNonRender = nullptr;
    mStaticTree = mParticles = nullptr;
    mEnvironment = mTerrain = mWater = mSun = mSkyBox = mCloudDome = mSkyDome = nullptr;
    mObserver = nullptr;
}

void WorldManager::Unload()
{
    if (!mWorldNode)
        return;
    // ForgetNode can clear mWorldNode while entities are being freed, so the purge works from a
    // local copy.
    Ent* world = mWorldNode;
    EntSendChildren(world, EntMsg::Destroy, 0, nullptr, nullptr);
    EntPurge(world);
    ForgetWorldPointers();
    // The shared terrain and the classes are reset after the purge, once the world's entities have
    // been torn down.
    Ent3Base::ResetSharedTerrain();
    EntResetClasses();
    // Slots and held serials are emptied together, so Live finds neither an object to return nor a
    // serial to look up.
    memset(mPlayers, 0, sizeof mPlayers);
    memset(mCameras, 0, sizeof mCameras);
    memset(mHeldPlayers, 0, sizeof mHeldPlayers);
    memset(mHeldCameras, 0, sizeof mHeldCameras);
    mEnabled = 0;
}

// Fails without a World node. Unload switches the world off again, so each new world needs another
// call.
int WorldManager::Enable()
{
    mEnabled = mWorldNode ? 1 : 0;
    return mEnabled;
}

int WorldManager::Update(int timeMs, float dt)
{
    if (!mEnabled)
        return 0;
    // While paused, the observer alone is updated; while frozen, no entity is. Fades advance in
    // both states, so a dimmed pause screen still reaches its target.
    if (mPaused && !mFrozen)
        EntSend(mObserver, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(timeMs));
    if (!mPaused && !mFrozen)
        UpdateWorld(timeMs, dt);
    RunFades(dt);
    return 0;
}

void WorldManager::UpdateWorld(int timeMs, float dt)
{
    // The fixed steps run first, so Update and PostUpdate see the positions the physics reached
    // for this frame. PostUpdate is a second walk that begins after the Update walk has ended.
    if (mRunPhysics)
        StepFixed(dt);
    EntSendTreeUntil(mWorldNode, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(timeMs));
    EntSendTreeUntil(mWorldNode, EntMsg::PostUpdate, 0, EntArgFromFloat(dt), EntArgFromInt(timeMs));
}

void WorldManager::StepFixed(float dt)
{
    mAccumulator += dt;
    while (mAccumulator >= mStep)
    {
        // Each step finds contacts, lets the entities act through FixedStep and then advances the
        // physics, so what they apply there counts in the same step.
        if (mPhysics)
            mPhysics->collide();
        mAccumulator -= mStep;
        EntSendTreeUntil(mWorldNode, EntMsg::FixedStep, 0, EntArgFromFloat(mStep), nullptr);
        if (mPhysics)
            mPhysics->step(mStep);
    }
}

// StartAllFades starts every fade, but only those of viewports in use advance; the others hold
// their value until the viewport count takes them in.
void WorldManager::RunFades(float dt)
{
    int count = ClampCount(mNumViewports, kWorldMaxViewports);
    for (int i = 0; i < count; ++i)
        mFades[i].Advance(dt);
}

void WorldManager::OnInput(SlInputEvent* ev)
{
    if (!mEnabled)
        return;
    int count = ClampCount(mNumPlayers, kWorldMaxPlayers);
    // Each player gets the same event, with no stop after one has used it. Player gives NULL for a
    // destroyed entity, which is then passed over.
    for (int i = 0; i < count; ++i)
    {
        if (Obj3Base* player = Player(i))
            player->OnInput(ev);
    }
}

void WorldManager::Render()
{
    if (!mEnabled)
        return;
    // The switches are sent again on every call, so a change shows in the next frame, and
    // visibility set elsewhere on these entities is overridden. drawSky governs both the box and
    // the dome.
    EntSend(mTerrain, EntMsg::SetVisible, 0, EntArgFromInt(drawTerrain));
    EntSend(mWater, EntMsg::SetVisible, 0, EntArgFromInt(drawWater));
    EntSend(mSkyBox, EntMsg::SetVisible, 0, EntArgFromInt(drawSky));
    EntSend(mSkyDome, EntMsg::SetVisible, 0, EntArgFromInt(drawSky));
    EntSend(mParticles, EntMsg::SetVisible, 0, EntArgFromInt(drawParticles));
    I3dModelSetDistanceScale(D3dGetObjDistance());
    ModelSetSetAnimDistanceScale(D3dGetObjDistance());
    int count = WorldViewportCount(mNumViewports);
    for (int i = 0; i < count; ++i)
    {
        WorldViewportRect rect;
        if (WorldViewportLayout(mNumViewports, i, &rect) == 0)
            D3dSetViewportRel(rect.x, rect.y, rect.w, rect.h);
        RenderViewport(i);
    }
}

// Height over width, not the reverse: a full 640 x 480 screen gives 0.75. rect begins as the whole
// screen, and a side of no size falls back to the default instead of dividing by zero.
float WorldManager::ViewportAspect(int viewport) const
{
    WorldViewportRect rect = {0, 0, 1, 1};
    WorldViewportLayout(mNumViewports, viewport, &rect);
    float w = rect.w * (float)D3dScreen.screenWidth;
    float h = rect.h * (float)D3dScreen.screenHeight;
    return w > 0 && h > 0 ? h / w : kWorldDefaultAspect;
}

// Both kinds of projection share the near plane and take visDistace as the far plane, so changing
// it affects every camera.
void WorldManager::SetProjection(const View& view, int viewport)
{
    Mat4 projection;
    if (!view.perspective)
        Mat4Ortho(&projection, view.orthoWidth, view.orthoHeight, kWorldNearPlane, visDistace);
    else
        Mat4Perspective(&projection, view.fov, ViewportAspect(viewport), kWorldNearPlane, visDistace);
    D3dSetProjMatrix(&projection);
}

// Lays the fade's colour over the current viewport as one blended rectangle. The three matrices
// are left at identity, so a pass that follows has to set its own.
void WorldManager::DrawFade(ViewFade* fade)
{
    // This call also stores the alpha that OverlayColor packs below.
    int alpha = fade->OverlayAlpha();
    if (alpha < 0)
        return;
    Mat4 identity;
    // With identity matrices the fade's edges, from -1 to 1, act directly as clip-space
    // coordinates.
    Mat4InitIdentity(&identity);
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&identity);
    D3dSetProjMatrix(&identity);
    // The cover must hide the scene whatever its depth, so the depth test is off for this one
    // rectangle.
    D3dSetZEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTextureFactor(fade->OverlayColor());
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dDrawRect(fade->mLeft, fade->mTop, fade->mRight, fade->mBottom, 0.0f);
    D3dSetZEnable(1);
}

// The developer pass of the "drawBoxes" switch: the entities' labels, boxes and markers over the frame.
void WorldManager::RenderMarkers(const View& view, int viewport)
{
    // DrawFade may have left identity matrices behind, so the camera's are set again.
    D3dSetViewMatrix(&view.view);
    SetProjection(view, viewport);
    // The switch is on for this walk alone, so the DebugRender that RenderEditorView sends runs
    // without it.
    EntSetMarkerPass(1);
    EntSendTree(mWorldNode, EntMsg::DebugRender, 0, nullptr, nullptr);
    EntSetMarkerPass(0);
    D3dSetZEnable(1);
}

// The entities' shadow volumes count into the stencil buffer, then the counted pixels are darkened.
void WorldManager::RenderShadows()
{
    // The passes below may replace the matrices; the sun's and camera's overlays that follow need
    // the view's own, so they are saved here and put back.
    Mat4 view, projection;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&projection);
    I3dShadowVolumeStates();
    EntSendTree(mWorldNode, EntMsg::RenderShadow, 0, nullptr, nullptr);
    I3dShadowDarken();
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&projection);
    // Sets depth test, depth writes and culling for ordinary drawing, so that later passes do not
    // inherit the shadow states.
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
}

// Draws one view back to front in a fixed order: world, shadows, sun overlay, camera overlay,
// fade, then the developer passes, which therefore stay visible through a fade. Nothing is drawn
// without a live camera or when its GetView does not return 1.
void WorldManager::RenderViewport(int viewport)
{
    Obj3Base* camera = ViewCamera(viewport);
    if (!camera)
        return;
    View view = {};
    if (camera->GetView(&view) != 1)
        return;
    D3dSetViewMatrix(&view.view);
    D3dSetCameraPos(&view.position);
    // Set only while this view is being drawn, so of several cameras the one in use can be told
    // apart; the last line clears it.
    camera->mActiveView = 1;
    // There is one listener for all views, and it follows the first viewport's camera.
    if (viewport == 0)
    {
        mListenerPos = view.position;
        camera->GetMatrix(&mListenerMatrix);
    }
    // Moved to the camera before each view, so dome and sun keep their distance however far the
    // camera travels, in split screen as well.
    EntSend(mSkyDome, EntMsg::SetPos, 0, &view.position);
    EntSend(mSun, EntMsg::SetPos, 0, &view.position);
    SetProjection(view, viewport);
    EntSendTreeUntil(mWorldNode, EntMsg::Render, 0, nullptr, nullptr);
    // Shadow volumes are counted against the depth of the finished scene, so they have to follow
    // the world's Render walk.
    if (drawShadows)
        RenderShadows();
    EntSend(mSun, EntMsg::RenderOverlay);
    camera->RenderOverlayTree();
    DrawFade(&mFades[viewport]);
    if (drawBoxes)
        RenderMarkers(view, viewport);
    RenderEditorView(view, viewport);
    camera->mActiveView = 0;
}

// Edit mode draws in the first viewport only. The editor gets the same field of view and view
// matrix as the picture, and both matrices are set again because DrawFade may have replaced them.
void WorldManager::RenderEditorView(const View& view, int viewport)
{
    if (viewport != 0 || !mEditor || !mEditor->IsEditMode())
        return;
    mEditor->SetFov(view.fov);
    mEditor->SetCameraMatrix(&view.view);
    D3dSetViewMatrix(&view.view);
    SetProjection(view, viewport);
    EntSendTree(mWorldNode, EntMsg::DebugRender, 0, nullptr, nullptr);
    for (int i = 0; mSelection && mSelection[i] && i < kEditorSelectionSize; ++i)
    {
        Ent* e = mSelection[i];
        if (Obj3Base* o = ObjectOf(e))
            o->ForceDebugRender();
        if (drawParentVis && e->parent)
            if (Obj3Base* p = ObjectOf(e->parent))
                p->ForceDebugRender();
    }
}

// An object without a node gets serial 0, which makes Live return it unchecked.
WorldManager::HeldObject WorldManager::Hold(Obj3Base* object)
{
    return {object, object && object->mNode ? object->mNode->serial : 0};
}

// The object's node is looked up by its serial, never read through the object: a destroyed entity's object
// is gone, and another entity may since have been made at its node's address. A slot set directly (not
// through the setters) is taken as it is.
Obj3Base* WorldManager::Live(Obj3Base** slot, HeldObject* held)
{
    if (*slot && *slot == held->object && held->serial)
    {
        Ent* node = EntFindSerial(held->serial);
        // A node that still exists but now carries another object counts as gone too.
        if (!node || node->object != *slot)
        {
            *slot = nullptr;
            *held = {};
        }
    }
    return *slot;
}

Obj3Base* WorldManager::Player(int viewport)
{
    return ValidViewport(viewport) ? Live(&mPlayers[viewport], &mHeldPlayers[viewport]) : nullptr;
}

Obj3Base* WorldManager::ViewCamera(int viewport)
{
    return ValidViewport(viewport) ? Live(&mCameras[viewport], &mHeldCameras[viewport]) : nullptr;
}

// Gives viewport its player and points its camera at the same entity. A NULL entity empties both.
int WorldManager::SetPlayerEntity(int viewport, Ent* e)
{
    if (!ValidViewport(viewport))
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::SetPlayerEntity: no viewport %i\n", viewport);
        return -1;
    }
    Obj3Base* player = ObjectOf(e);
    // Fetched through Player, so a destroyed predecessor comes back as NULL and is not called
    // below.
    Obj3Base* old = Player(viewport);
    if (player != old)
    {
        // The old player lets go of the controller before the new one takes it. With an unchanged
        // player neither call is made.
        if (old)
            old->SetController(-1);
        if (player)
            player->SetController(viewport);
        mPlayers[viewport] = player;
        mHeldPlayers[viewport] = Hold(player);
    }
    // Runs even for an unchanged player, so the call also brings the view back from another
    // camera.
    return SetWindowEntity(viewport, player);
}

int WorldManager::SetWindowEntity(int viewport, Obj3Base* camera)
{
    if (!ValidViewport(viewport))
    {
        SlLog(SL_LOG_GENERAL, "WorldManager::SetWindowEntity: no viewport %i\n", viewport);
        return -1;
    }
    mCameras[viewport] = camera;
    mHeldCameras[viewport] = Hold(camera);
    // Without a camera RenderViewport no longer moves the listener, which would otherwise stay
    // where the last view left it.
    if (viewport == 0 && !camera)
    {
        Vec3Set(&mListenerPos, kWorldListenerAway, kWorldListenerAway, kWorldListenerAway);
        Mat4InitIdentity(&mListenerMatrix);
    }
    return 0;
}

// Takes only the controller away. The player and camera slots stay filled, so the view goes on and
// AttachPlayer can hand control back.
void WorldManager::DetachPlayer(int viewport)
{
    if (Obj3Base* player = Player(viewport))
        player->SetController(-1);
}

void WorldManager::AttachPlayer(int viewport)
{
    if (Obj3Base* player = Player(viewport))
        player->SetController(viewport);
}

// Starts every fade, also those of viewports not in use. With black 0 each keeps its present
// colour.
void WorldManager::StartAllFades(float target, float duration, int black)
{
    for (ViewFade& fade : mFades)
    {
        if (black)
            fade.SetColor(0, 0, 0);
        fade.Start(target, duration);
    }
}

void WorldManager::FadeInViews()
{
    // Start works out its rate from the current value, so the value is put at fully covered first;
    // a view already at 1.0 would otherwise have nothing to fade.
    for (ViewFade& fade : mFades)
        fade.mValue = 0.0f;
    StartAllFades(1.0f, kWorldFadeInDuration, 1);
}

void WorldManager::DimViews()
{
    StartAllFades(kWorldDimValue, kWorldDimDuration, 1);
}

void WorldManager::UndimViews()
{
    // The colour is left alone, so the cover lifts in whatever colour it was lowered.
    StartAllFades(1.0f, kWorldDimDuration, 0);
}

// The pointer leads into the manager's own array, so it is valid only as long as the manager and
// is not the caller's to free.
ViewFade* WorldManager::GetFade(int viewport)
{
    return ValidViewport(viewport) ? &mFades[viewport] : nullptr;
}

// Gathers matching entities from the whole tree into a local array of kWorldRandomMax and picks
// among them, so entities beyond that number cannot be chosen. NULL without a world, a class name
// or a match.
Ent* WorldManager::GetRandomEntity(const char* className)
{
    if (!mWorldNode || !className)
        return nullptr;
    Ent* found[kWorldRandomMax];
    int count = EntFindAllOfClass(mWorldNode, found, kWorldRandomMax, className);
    if (count <= 0)
        return nullptr;
    int choices = count < kWorldRandomMax - 1 ? count : kWorldRandomMax - 1;
    return found[SlRandInt(choices)];
}

const char* WorldManager::GetFileName(int index) const
{
    // mLastFile also counts files past the end of the name table, so the index is held against
    // both limits.
    if (index < 0 || index > mLastFile || index >= kWorldMaxFiles)
        return nullptr;
    return mFileNames[index];
}

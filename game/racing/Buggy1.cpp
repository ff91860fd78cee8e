/*
 * Runs a racing mower from class set-up to destruction. ClsInit loads what the mowers share,
 * OnCreate gives the object its neutral state, and Start builds the spec, makes the model and
 * bodies from it and puts them on the grid. FixedStep advances the drive and copies its placement
 * back into the mower, while Update does the per-frame work: timing, player or computer control,
 * sounds, camera, zones and effects. The lap clock, engine start and stuck check wait for
 * mRaceStarted, which the countdown's go event sets.
 */
#include "Buggy1.h"

#include "DataProblem.h"
#include "Dx8Kernel.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "Game.h"
#include "I3dModel.h"
#include "I3dModelRegistry.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "MowerSounds.h"
#include "MowerTuning.h"
#include "PhysConstants.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "Profile.h"
#include "RacerList.h"
#include "Rumble.h"
#include "SlController.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlStr.h"
#include "SurfaceTable.h"
#include "TweakCursor.h"
#include "VarDb.h"
#include "Waypoint.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr char kNoName[] = "!";
constexpr float kTransformPitch = -1.5708f;
constexpr float kStartReverseTimer = 0.1f;
// Classes whose objects answer the height message as the terrain does.
constexpr const char* kTerrainClasses[] = {"Terrain", "Terrain2"};

VarDb* gTuningTable = nullptr;
int gReferencesHeld = 0;
ModelSet* gRiderSet = nullptr;
int gRiderHeadBone = -1;
// The damaged model last reported in this world: the mowers that share it tell the player once.
char gReportedModel[SL_PATH_SIZE];

int IsTerrainObject(Obj3Base* o)
{
    if (!o || !o->mNode || o->mNode->dead || !o->mNode->cls)
        return 0;
    for (const char* name : kTerrainClasses)
        if (EntNameEqualNoCase(o->mNode->cls->name, name))
            return 1;
    return 0;
}

// Without a device no model loads (the game run headless); with one, a model that fails is damaged data.
void ReportDamagedModel(const char* path)
{
    // Only the last path is remembered: failures in the order A, A, B, A report A twice and B
    // once. ClsReset forgets it.
    if (!D3dScreen.device || I3dModelNamesNoModel(path) || strcmp(gReportedModel, path) == 0)
        return;
    SlStrCopy(gReportedModel, path, sizeof gReportedModel);
    DataProblemReport("A mower model is missing or damaged, so a mower races without its body.", path,
                      nullptr);
}
} // namespace

int MowerDataNameSafe(const char* name)
{
    // strnlen stops at SL_PATH_SIZE, so a name with no terminator within that range is refused and
    // not read any further.
    if (!name || !name[0] || strnlen(name, SL_PATH_SIZE) >= SL_PATH_SIZE)
        return 0;
    if (name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
        return 0;
    const char* part = name;
    while (*part)
    {
        size_t len = strcspn(part, "\\/");
        // Parts are compared whole: "a\..\b" is split into a, .. and b and refused, while "a..b"
        // is one part of four characters and passes.
        if (len == 2 && part[0] == '.' && part[1] == '.')
            return 0;
        part += len;
        if (*part)
            ++part;
    }
    return 1;
}

Buggy1::Buggy1()
{
    Mat4InitIdentity(&mRotation);
}

Buggy1::~Buggy1()
{
    // These steps also run in Destroy, which leaves null pointers behind, so a mower that was
    // destroyed first has nothing freed twice here.
    EndSounds();
    delete mRiderInstance;
    DestroyBodies();
    ReleaseModel();
    RacerList::Remove(this);
    if (Game* game = Game::Instance())
        game->ForgetRacer(this);
}

void Buggy1::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&Buggy1::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Buggy1::mName), kEntNameSize, kNoName, kPropertyFlags);
    VarDbAddLabel(db, "Position:");
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, 0, 5000, kPropertyFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -200, 3000, kPropertyFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, 0, 5000, kPropertyFlags);
    VarDbAddLabel(db, "Start:");
    VarDbAddInt(db, "gate", EntFieldOffset(&Buggy1::mGate), 0, -1, kMowerStartGates - 1, kPropertyFlags);
    VarDbAddFloat(db, "heading", EntFieldOffset(&Buggy1::mHeading), 0, 0, 6.283f, kPropertyFlags);
}

int Buggy1::ClsInit(const char* dataFolder, int count)
{
    SlLog(1, "Entering ClsInit()...\n");
    EntClassOf::ClsInit(dataFolder, count);
    VarDbFree(gTuningTable);
    gTuningTable = MowerTuningCreateTable();
    // The developer keys tune the class-wide values the table points at.
    gTweakCursor.SetTable(gTuningTable);
    gTweakCursor.SetTarget(nullptr);
    // ClsInit may run again without a shutdown; the flag keeps the world and the surface table to
    // one reference each, matching the single release in ClsShutdown.
    if (!gReferencesHeld)
    {
        PhysWorld::Acquire();
        SurfaceTable::Acquire();
    }
    gReferencesHeld = 1;
    MowerSpecFillPresets();
    MowerSoundsLoad(dataFolder);
    LoadRiderSet();
    return 0;
}

void Buggy1::LoadRiderSet()
{
    if (gRiderSet)
        gRiderSet->Release();
    DataPath path = DataFolder();
    path.SetFile(kMowerRiderSet);
    gRiderSet = ModelSetLoad(path.Path(), nullptr);
    gRiderHeadBone = gRiderSet ? gRiderSet->GetBoneId(kMowerRiderHeadBone) : -1;
    if (!gRiderSet)
        SlLog(SL_LOG_GENERAL, "Buggy1: no rider model set %s\n", path.Path());
}

ModelSet* Buggy1::RiderSet()
{
    return gRiderSet;
}

int Buggy1::RiderHeadBone()
{
    return gRiderHeadBone;
}

int Buggy1::ClsReset()
{
    Ent3Base::ResetSharedTerrain();
    gReportedModel[0] = 0;
    return 0;
}

void Buggy1::ClsShutdown()
{
    // Takes the table away from the cursor before freeing it, so that the developer keys are not
    // left pointing into freed memory.
    gTweakCursor.SetTable(nullptr);
    VarDbFree(gTuningTable);
    gTuningTable = nullptr;
    MowerSoundsRelease();
    if (gReferencesHeld)
    {
        SurfaceTable::Release();
        PhysWorld::Release();
    }
    gReferencesHeld = 0;
    if (gRiderSet)
        gRiderSet->Release();
    gRiderSet = nullptr;
    gRiderHeadBone = -1;
    EntClassOf::ClsShutdown();
}

// The procedure address identifies the class. The cast goes through Obj3Base because Buggy1 has
// several bases, and a cast between related classes adjusts the address for the base it starts
// from.
Buggy1* Buggy1::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &Buggy1::Proc)
        return nullptr;
    return static_cast<Buggy1*>(static_cast<Obj3Base*>(e->object));
}

VarDb* Buggy1::TuningTable()
{
    return gTuningTable;
}

// One set of rules serves every mower. It starts at 3 laps with both switches off, and Update
// refreshes it whenever there is a game.
MowerRaceRules& Buggy1::Rules()
{
    static MowerRaceRules rules = {0, 0, 3};
    return rules;
}

int Buggy1::OnCreate(Ent* node)
{
    SlLog(1, "Entering Create()...\n");
    mPos = {0, 0, 0};
    mAttributes &= ~4;
    mController = -1;
    mPad = -1;
    mPadState = SlControllerGetNull();
    Mat4InitIdentity(&mRotation);
    Mat4RotateY(&mRotation, mHeading);
    RacerList::Add(this);
    mIsAI = 1;
    mDrive.mRearBrakeLock = 1;
    mDrive.mLeanA = mDrive.mLeanB = 0.5f;
    mDrive.mAutomatic = 1;
    mDrive.SetHost(this);
    mFlagState = 0;
    ClearRaceData();
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    if (mProfile)
        mRigMode = mProfile->mCameraMode;
    mRig.SetOwner(node ? node : mNode);
    mRig.SetMode(mRigMode);
    delete mRiderInstance;
    mRiderInstance = gRiderSet ? gRiderSet->CreateInstance() : nullptr;
    mImpactCooldown = 0;
    CreateHud();
    CreateSprays();
    return 1;
}

void Buggy1::ClearRaceData()
{
    SetCurrentZone(nullptr);
    mZoneState = TZS_NOCURRENT;
    mOffTrackTime = 0;
    mLaps = 0;
    mLapTime = mLastLap = mBestLap = mRaceTime = 0;
}

void Buggy1::ResetStuckTimers()
{
    mStuckFlipped = kMowerStuckFlippedTime;
    mStuckPushing = kMowerStuckPushingTime;
    mStuckReversing = kMowerStuckReversingTime;
}

// The order matters: the spec names the model file and shapes the bodies, the bodies must exist
// before PlaceOnGrid moves them, and the camera is placed from the position the grid gives.
int Buggy1::Start()
{
    Ent3Base::Start();
    ClearRaceData();
    ResetStuckTimers();
    mDrive.mDragFactor = kDriveDragFactor;
    BuildMowerSpec(mChassisItem, &mSpec, mEngineItem, mTireItem, mBrakeItem, mSprocketItem, mStarterItem);
    mSpecInUse = &mSpec;
    mRig.mHeadOffset = mSpec.mCameraOffset;
    mJerseyTexture = JerseyTexture();
    LoadModel();
    CreateBodies();
    mDrive.Reset();
    UpdateTransform();
    PlaceOnGrid();
    PlaceCamera();
    AiReset();
    mDrive.mEngineRunning = 0;
    mDrive.mReverseTimer = kStartReverseTimer;
    mLifeTime = 0;
    // A local player's mower gets the longest delay, a computer racer's a random one between the
    // two limits. Update counts it down only after the go signal and then starts the engine.
    mStartDelay =
        mLocal ? mSpec.mStartMaxDelay : SlRandFloatRange(mSpec.mStartMinDelay, mSpec.mStartMaxDelay);
    if (mPad >= 0 && mProfile)
        RumbleSetStrength(mPad, mProfile->mVibration);
    return 1;
}

void Buggy1::PlaceOnGrid()
{
    Waypoint* start = nullptr;
    // The gate is tested first so that a mower without one keeps its own position and heading and
    // logs no failure.
    if (mGate >= 0 && FindStartWaypoint(&start))
    {
        mPos = start->mPos;
        mHeading = start->mHeading;
    }
    float h;
    // The ground height replaces the waypoint's y: ground at 12 puts the mower at 12.5. Without a
    // height, y stays as it is.
    if (TerrainHeight(mPos.x, mPos.z, &h) == 0)
        mPos.y = h + kMowerSpawnLift;
    Mat4InitIdentity(&mRotation);
    Mat4RotateY(&mRotation, mHeading);
    Place(&mRotation, &mPos);
    UpdateWorldMatrix();
}

void Buggy1::PlacedMatrix(Mat4* out) const
{
    *out = mRotation;
    out->m[3][0] = mPos.x;
    out->m[3][1] = mPos.y;
    out->m[3][2] = mPos.z;
}

void Buggy1::PlaceCamera()
{
    const Vec3 local = {0, kMowerCameraStartUp, kMowerCameraStartBack};
    Vec3 eye;
    Mat4 world;
    PlacedMatrix(&world);
    Mat4TransformPoint(&local, &world, &eye);
    // The camera starts 50 above and 200 behind in the mower's own axes, and one step of 1/30 s
    // then gives the rig a view before the first Update.
    mRig.mCamera.SetSourcePos(&eye);
    UpdateCamera(kMowerCameraStartStep);
}

void Buggy1::UpdateCamera(float dt)
{
    PlacedMatrix(&mRig.mOwnerMatrix);
    mRig.mSway[0] = mDrive.mControls.mLeanSide.GetValue();
    mRig.mSway[1] = mDrive.mControls.mLeanFwd.GetValue();
    mRig.Update(dt);
}

int Buggy1::GetView(View* view)
{
    if (!view)
        return 0;
    view->perspective = 1;
    mRig.GetView(&view->view, &view->fov);
    view->position = mPos;
    return 1;
}

void Buggy1::Place(const Mat4* rotation, const Vec3* position)
{
    mPhysGroup.Place(rotation, position);
    // FixedStep copies the drive's placement over mRotation and mPos, so the drive must get the
    // new values here too, not just the bodies.
    mDrive.mRotation = *rotation;
    mDrive.mPosition = *position;
}

int Buggy1::LoadModel()
{
    ReleaseModel();
    // The fallback box, -0.5 to 0.5 on each axis, goes in first so that each early return below
    // leaves the mower with a box.
    const float half = kMowerFallbackBox / 2;
    const float fallback[6] = {-half, -half, -half, half, half, half};
    memcpy(mLocalBox, fallback, sizeof fallback);
    if (!MowerDataNameSafe(mSpec.mModelFile))
    {
        SlLog(1, "Buggy1: model name refused: %.*s\n", SL_PATH_SIZE - 1, mSpec.mModelFile);
        return -1;
    }
    DataPath path = DataFolder();
    DataPath textures = DataFolder();
    path.SetFile(mSpec.mModelFile);
    textures.SetFile(kMowerTextureFolder);
    mModel = I3dModelLoad(path.Path(), 1);
    if (!mModel)
    {
        ReportDamagedModel(path.Path());
        return -1;
    }
    I3dModelLoadTextures(mModel, textures.Path());
    if (mModel->numNodes <= 0 || !mModel->nodes)
        return 0;
    const BBox& b = mModel->nodes[0].bounds;
    const float box[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    memcpy(mLocalBox, box, sizeof box);
    for (int i = 0; i < MOWER_NODE_COUNT; ++i)
        mModelNodes[i] = I3dNodeFind(&mModel->nodes[0], kMowerNodeNames[i]);
    return 0;
}

void Buggy1::ReleaseModel()
{
    // These point into the model, so they are cleared with it; a stale one would outlive the node
    // it points to.
    for (MDL3NODE*& node : mModelNodes)
        node = nullptr;
    if (!mModel)
        return;
    I3dModelReleaseTextures(mModel);
    I3dModelRelease(mModel);
    mModel = nullptr;
}

int Buggy1::FindStartWaypoint(Waypoint** out)
{
    Waypoint* w = nullptr;
    // A gate outside 0 to 7 skips the search and fails like a missing waypoint; gate 3 looks up
    // "WptStart3".
    if (mGate >= 0 && mGate < kMowerStartGates && mNode)
    {
        char name[kEntNameSize];
        snprintf(name, sizeof name, "WptStart%d", mGate);
        w = Waypoint::FromNode(EntFindName(EntRoot(mNode), name));
    }
    if (out)
        *out = w;
    if (!w)
        SlLog(1, "Waypoint Start Pos failed!\n");
    return w ? 1 : 0;
}

int Buggy1::CreateBodies()
{
    // Clears any earlier set, so Start can run again. If creation fails, mChassis stays null and
    // FixedStep then does nothing.
    DestroyBodies();
    MowerBodies bodies;
    if (MowerBodiesCreate(mSpec, &mPhysGroup, &bodies) != 0)
    {
        SlLog(1, "Buggy1: no physics world, no bodies\n");
        return -1;
    }
    mChassis = bodies.chassis;
    mRider = bodies.rider;
    mRiderJoint = bodies.riderJoint;
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        mWheels[i] = bodies.wheels[i];
        mWheelJoints[i] = bodies.wheelJoints[i];
    }
    mDrive.Attach(&mSpec, mChassis, mWheels, mWheelJoints);
    return 0;
}

void Buggy1::DestroyBodies()
{
    // Users go before what they use: the drive lets go first, the group unlinks next, and the
    // joints are deleted before the bodies they connect.
    mDrive.Detach();
    mPhysGroup.UnlinkAll();
    delete mRiderJoint;
    mRiderJoint = nullptr;
    for (PhysJoint*& joint : mWheelJoints)
    {
        delete joint;
        joint = nullptr;
    }
    for (PhysObject*& wheel : mWheels)
    {
        delete wheel;
        wheel = nullptr;
    }
    delete mRider;
    mRider = nullptr;
    delete mChassis;
    mChassis = nullptr;
}

int Buggy1::Destroy()
{
    // The panels and sprays are children of this node, so marking the children dead ends them. The
    // arrays are emptied next so that nothing here reaches a dead node.
    for (Ent* child = mNode ? mNode->firstChild : nullptr; child; child = child->next)
        EntMarkDead(child);
    for (Ent*& e : mHud)
        e = nullptr;
    for (Ent*& e : mSprays)
        e = nullptr;
    EndSounds();
    DestroyBodies();
    RacerList::Remove(this);
    delete mRiderInstance;
    mRiderInstance = nullptr;
    ReleaseModel();
    if (mPad >= 0)
        RumbleStop(mPad);
    return Ent3Base::Destroy();
}

int Buggy1::GameEvent(int kind, int)
{
    if (kind != GE_COUNTDOWN_GO)
        return 1;
    // Until now Update has skipped the lap clock and the start delay; this flag opens that path,
    // with the lap count and running times back at zero. mBestLap and mLastLap are left alone.
    mRaceStarted = 1;
    mFlagState = 1;
    mLaps = 0;
    mLapTime = 0;
    mRaceTime = 0;
    StartCrankSound();
    return 1;
}

void Buggy1::SetController(int controller)
{
    if (controller < -1 || controller >= SL_PAD_COUNT)
    {
        SlLog(1, "Buggy1: controller %d refused\n", controller);
        return;
    }
    if (mPad >= 0)
        RumbleStop(mPad);
    mController = controller;
    // Below zero the computer drives: the null pad replaces the real one so that no old input is
    // read, and AiReset prepares the driver. mPad, which serves the rumble, is not changed here.
    if (controller < 0)
    {
        mPadState = SlControllerGetNull();
        mIsAI = 1;
        AiReset();
        return;
    }
    mPadState = SlControllerGet(controller);
    mIsAI = 0;
}

void Buggy1::SetPad(int pad)
{
    if (pad < -1 || pad >= SL_PAD_COUNT)
    {
        SlLog(1, "Buggy1: pad %d refused\n", pad);
        return;
    }
    mPad = pad;
    if (pad >= 0 && mProfile)
        RumbleSetStrength(pad, mProfile->mVibration);
}

void Buggy1::PlayDriveSound(int sound, float volume)
{
    int kind = sound == DRIVE_SOUND_SHIFT_UP ? MOWER_SOUND_SHIFT_UP : MOWER_SOUND_SHIFT_DOWN;
    PlaySound(MowerSoundGet(kind), volume, &mPos);
}

void Buggy1::PlaySound(SoundSample* sample, float volume, const Vec3* position)
{
    if (!mLocal)
        SndPlay3d(SND_GROUP_EFFECTS, sample, 1, volume, position, kMowerEffectMinDist, kMowerEffectMaxDist);
    else
        SndPlay(SND_GROUP_EFFECTS, sample, 1, volume, 0.0f, 1.0f);
}

void Buggy1::StartCrankSound()
{
    mCrankVoice.End();
    SoundSample* crank = MowerSoundGet(MOWER_SOUND_CRANK);
    if (!mLocal)
        mCrankVoice = SoundVoiceRef(SndPlay3d(SND_GROUP_ENGINE, crank, 0, kMowerCrankVolume, &mPos,
                                              kMowerCrankMinDist, kMowerCrankMaxDist));
    else
        mCrankVoice = SoundVoiceRef(SndPlay(SND_GROUP_ENGINE, crank, 0, kMowerCrankVolume, 0.0f, 1.0f));
}

void Buggy1::StartEngineSound()
{
    mCrankVoice.End();
    mEngineVoice.End();
    mEngineVoice = SoundVoiceRef(
        SndPlay(SND_GROUP_ENGINE, MowerSoundGet(MOWER_SOUND_ENGINE), 0, kMowerEngineVolume, 0.0f, 1.0f));
    Game* game = Game::Instance();
    int splitLocal = mLocal && game && game->mNumCurLocalPlayers >= 2;
    SoundVoice* v = mEngineVoice.Get();
    // With two or more local players, a local mower's engine stays centred. Any other mower's
    // voice gets a position and distances, starting at the origin. The voice can be null here, so
    // it is tested first.
    if (v && !splitLocal)
    {
        v->SetPosition(0.0f, 0.0f, 0.0f);
        v->SetDistances(kMowerEngineMinDist, kMowerEngineMaxDist);
    }
}

void Buggy1::EndSounds()
{
    mCrankVoice.End();
    mEngineVoice.End();
}

// A quarter turn about x, since -1.5708 radians is -90 degrees. Within Start this is only
// temporary: PlaceOnGrid replaces it with a rotation made from the heading.
int Buggy1::UpdateTransform()
{
    Mat4InitIdentity(&mRotation);
    Mat4RotateX(&mRotation, kTransformPitch);
    return 1;
}

void Buggy1::UpdateWorldMatrix()
{
    mMatrix = mRotation;
    // mMatrix carries the rotation alone; the position enters through mWorldBox. The box is
    // shifted, not turned: the fallback box at x = 10 spans 9.5 to 10.5.
    mMatrix.m[3][0] = mMatrix.m[3][1] = mMatrix.m[3][2] = 0;
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
}

int Buggy1::GetOrientation(void* p)
{
    if (!p)
        return 0;
    Mat4* m = static_cast<Mat4*>(p);
    *m = mRotation;
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0;
    return 1;
}

int Buggy1::GetWorldMatrix(Mat4* m)
{
    if (!m)
        return 0;
    *m = mRotation;
    Vec3 eye;
    // Transformed as a vector, without translation, so that the position is added just once below.
    Mat4TransformVector(&mSpec.mEyeOffset, &mRotation, &eye);
    m->m[3][0] = mPos.x + eye.x;
    m->m[3][1] = mPos.y + eye.y;
    m->m[3][2] = mPos.z + eye.z;
    return 1;
}

int Buggy1::FixedStep(float h)
{
    if (!(Info().flags & ENT_CLASS_UPDATE) || !mChassis)
        return 1;
    mDrive.FixedStep(h);
    mRotation = mDrive.mRotation;
    mPos = mDrive.mPosition;
    return 1;
}

void Buggy1::RunPlayerControls(float dt)
{
    // Cleared on each call because the flags are single requests; a leftover respawn or
    // stepRigMode would act again on the next update.
    mActions = {};
    mDrive.PlayerControls(mPadState, dt, &mActions);
    if (mActions.stepRigMode)
    {
        mRigMode = MowerNextRigMode(mRigMode);
        mRig.SetMode(mRigMode);
        MowerStoreCameraMode(mProfile, mController, mRigMode);
    }
    if (mActions.setLookOffset)
        mRig.SetLookOffset(mActions.lookOffset);
    if (mActions.stepHudMode)
        mHudMode = MowerNextHudMode(mHudMode, Rules().developer);
    if (mActions.respawn)
        Respawn();
}

int Buggy1::Update(float dt, int)
{
    if (!(Info().flags & ENT_CLASS_UPDATE))
        return 1;
    if (Game* game = Game::Instance())
    {
        Rules().developer = game->mDeveloper;
        Rules().ignoreZones = game->mTrackZones;
        Rules().numLaps = game->mNumLaps;
    }
    mLifeTime += dt;
    if (mRaceStarted)
    {
        LapTiming(dt);
        if (!mDrive.mEngineRunning)
        {
            mStartDelay -= dt;
            if (mStartDelay <= 0)
            {
                mDrive.StartEngine();
                StartEngineSound();
            }
        }
    }
    if (mIsAI)
        AiUpdate(dt);
    else
        RunPlayerControls(dt);
    mDrive.ShapeControls(dt);
    UpdateWorldMatrix();
    UpdateEngineSound();
    UpdateLanding();
    UpdateCamera(dt);
    mDrive.UpdateGearbox(dt);
    mDrive.UpdateGrip(Rules().developer);
    TrackZones(dt);
    if (mRaceStarted)
    {
        if (StuckCheck(dt))
            Respawn();
        // Cleared after the stuck check so that the check can still see contacts gathered since
        // the last update.
        if (mChassis)
            mChassis->mTouched = 0;
        ForgetFreedSprays();
        UpdateSprays();
        mDrive.UpdateWheelSlips();
        mDrive.UpdateEngineSpeed();
    }
    UpdateRumble();
    UpdateRider(dt);
    UpdateImpacts(dt);
    // Runs last, so the steps above can compare mTouched with mTouchedPrev and tell a wheel that
    // has just landed from one already down. The flag is then saved and cleared for the next
    // contacts.
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        if (!mWheels[i])
            continue;
        mTouchedPrev[i] = mWheels[i]->mTouched;
        mWheels[i]->mTouched = 0;
    }
    return 1;
}

int Buggy1::TerrainHeight(float x, float z, float* out)
{
    Obj3Base* terrain = Ent3Base::SharedTerrain();
    if (!IsTerrainObject(terrain))
        return -1;
    Vec3 at = {x, 0, z};
    // Starts as NaN so that a message left unanswered fails the finite test below, and *out is
    // then not written.
    float h = NAN;
    terrain->HandleMsg(EntMsg::GetElevation, 0, &at, &h);
    if (!std::isfinite(h))
        return -1;
    *out = h;
    return 0;
}

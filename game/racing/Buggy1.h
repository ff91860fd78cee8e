// "Buggy1": the racing mower. It owns its bodies (chassis box, optional rider on a fixed joint, four
// sphere wheels on hinge-2 joints) and drives them through its DriveTrain; it starts on its grid slot,
// tracks its progress round the lap chain under "Track0Zones" and is put back on the track when it is
// stuck or has left it. The terrain is the entity named "Terrain", asked for heights by message only.
#pragma once

#include "CameraRig.h"
#include "DriveTrain.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "Mat4.h"
#include "MowerAi.h"
#include "MowerBodies.h"
#include "MowerControls.h"
#include "MowerSpec.h"
#include "MowerSprays.h"
#include "PhysGroup.h"
#include "RaceRacer.h"
#include "SoundSystem.h"
#include "Vec3.h"

#include <cstdint>

class ModelInstance;
class ModelSet;
class PhysJoint;
class PhysObject;
struct MDL3;
struct MDL3NODE;
class Profile;
class TrackZone;
class Waypoint;
struct SlController;

enum TrackZoneState
{
    TZS_NOCURRENT = 0,
    TZS_INCURRENT = 1,
    TZS_INNEXT = 2,
    TZS_OUTOFZONE = 3,
    TZS_COUNT = 4,
};

extern const char* const kTrackZoneStateNames[TZS_COUNT];

constexpr int kMowerRacerNameSize = 24;
constexpr const char* kMowerTextureFolder = "Models\\Mowers\\";
constexpr float kMowerFallbackBox = 1.0f;

enum MowerModelNode
{
    MOWER_NODE_RF_TIRE = 0,
    MOWER_NODE_LF_TIRE = 1,
    MOWER_NODE_REAR_TIRES = 2,
    MOWER_NODE_STEERING_WHEEL = 3,
    MOWER_NODE_COUNT = 4,
};

constexpr const char* kMowerNodeNames[MOWER_NODE_COUNT] = {"RFtire", "LFtire", "RearTires", "SteeringWheel"};

constexpr const char* kMowerRiderSet = "Models\\Rider\\Rider.ini";
constexpr const char* kMowerRiderHeadBone = "headx";
constexpr float kMowerDrawDistanceScale = 1.8f;
// The rider's model stands on its back in the set's frame: turned up about x, round about z, then moved
// to the chassis's rider offset.
constexpr float kMowerRiderPitch = 1.5708f;

// 1 for a model or texture name that stays inside the data folder: relative, without a drive or a ".."
// part, and shorter than a path.
int MowerDataNameSafe(const char* name);
constexpr int kMowerStartGates = 8;
constexpr float kMowerSpawnLift = 0.5f;
constexpr float kMowerRespawnLift = 0.75f;
// The rig's camera starts at this mower-local point, updated once by one step.
constexpr float kMowerCameraStartUp = 50.0f;
constexpr float kMowerCameraStartBack = -200.0f;
constexpr float kMowerCameraStartStep = 1.0f / 30.0f;
constexpr float kMowerOffTrackLimit = 6.0f;
constexpr float kMowerStuckFlippedTime = 3.0f;
constexpr float kMowerStuckPushingTime = 1.0f;
constexpr float kMowerStuckReversingTime = 8.0f;
constexpr float kMowerStuckSpeed = 0.2f;
constexpr float kMowerStuckThrottle = -0.1f;
constexpr float kMowerStuckBrake = 0.1f;
// Free-spot search: candidates this far apart behind the point, free when no other mower is nearer
// than the square root of the clearance in the ground plane.
constexpr float kMowerSpotStep = 2.0f;
constexpr float kMowerSpotClearance2 = 2.0f;
constexpr int kMowerSpotCandidates = 3;
// Progress key: (laps x 100 + zone id + 2) x 1000000 - d2.
constexpr int64_t kMowerKeyLapFactor = 100;
constexpr int64_t kMowerKeyZoneBase = 2;
constexpr int64_t kMowerKeyScale = 1000000;
constexpr float kMowerKeyMaxDistance2 = 999999.0f;
// Zone ids above this would reach the next lap's keys.
constexpr int kMowerKeyMaxZoneId = 97;
// Half the spacing of the height samples that give the ground normal.
constexpr float kMowerNormalSpan = 0.5f;

// The head-up display children every mower makes, in the order they are made.
enum MowerHudChild
{
    MOWER_HUD_LAP_INFO = 0,
    MOWER_HUD_LAP_TIMES = 1,
    MOWER_HUD_OFF_TRACK = 2,
    MOWER_HUD_SPEEDOMETER = 3,
    MOWER_HUD_RACER_LIST = 4,
    MOWER_HUD_COUNT = 5,
};

// What the game sets for every mower: its "developer" and "ignoreZones" variables and the race's laps.
struct MowerRaceRules
{
    int32_t developer;
    int32_t ignoreZones;
    int32_t numLaps;
};

class Buggy1 : public EntClassOf<Buggy1, Ent3Base>, public DriveTrainHost, public RaceRacer
{
  public:
    static constexpr char kClassName[] = "Buggy1";
    static constexpr uint32_t kClassFlags = 27;
    static constexpr int kPropertyCount = 8;

    Buggy1();
    ~Buggy1() override;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    static int ClsReset();
    static void ClsShutdown();
    // The mower of a live "Buggy1" node, or NULL for any other node.
    static Buggy1* FromNode(Ent* e);
    static MowerRaceRules& Rules();
    // The class's developer tuning table (MowerTuning.h), from ClsInit to ClsShutdown.
    static VarDb* TuningTable();

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int FixedStep(float h) override;
    int UpdateTransform() override;
    int GetOrientation(void* p) override;
    int GetWorldMatrix(Mat4* m) override;
    int GetView(View* view) override;
    int Render() override;
    int GameEvent(int kind, int value) override;
    // Feeds the head-up display children by the HUD mode's mask, or draws the developer readout.
    int RenderOverlay() override;
    // Pad-state events for the mower's pad and, in developer mode, the developer keys.
    int OnInput(SlInputEvent* ev) override;
    // -1: a computer racer; 0 .. 3: a local player's pad.
    void SetController(int controller) override;
    // The shift sounds, through PlaySound.
    void PlayDriveSound(int sound, float volume) override;
    // Group 10, once: 3-D at position (distances 4..40) for a computer racer, 2-D and centred for a local
    // player's mower.
    void PlaySound(SoundSample* sample, float volume, const Vec3* position);

    // The race's view of the mower (MowerRacer.cpp).
    int RaceLaps() override { return mLaps; }
    float RaceBestLap() override { return mBestLap; }
    float RaceTotalTime() override { return mRaceTime; }
    float RaceLastLap() override { return mLastLap; }
    const char16_t* RaceName() override { return mRacerName; }
    void SetRacePosition(int position) override { mPosition = position; }
    void SetGate(int gate) override { mGate = gate; }
    void SetupLocalRacer(Profile* profile) override;
    int SetupComputerRacer(int brags) override;

    void SetPad(int pad) override;
    // 1 when "WptStart<gate>" is a waypoint (out: it), else 0 (logged).
    int FindStartWaypoint(Waypoint** out = nullptr);
    int CreateBodies();
    void DestroyBodies();
    // The spec's model from the class's data folder with its textures from kMowerTextureFolder, and its
    // nodes (each may be missing); without it the local box is a 1 x 1 x 1 box. 0, or -1 without a model.
    int LoadModel();
    void ReleaseModel();
    // The starter at the go signal, then the engine loop once the engine runs; both end with the mower.
    void StartCrankSound();
    void StartEngineSound();
    void EndSounds();

    // Drawing (MowerRender.cpp). The class's rider set and its head bone, from ClsInit to ClsShutdown.
    static void LoadRiderSet();
    static ModelSet* RiderSet();
    static int RiderHeadBone();
    static int& RiderSwitch();
    // Translation by the spec's modelOffset, then mRotation, then the position.
    void ModelMatrix(Mat4* out) const;
    void RiderMatrix(const Mat4* model, Mat4* out) const;
    void TurnModelNodes();
    void ResetModelNodes();
    void DrawModel(const Mat4* model);
    void DrawRider(const Mat4* model);
    // The texture of the mower's jersey, -1 for none.
    int JerseyTexture() const;

    // Presentation (MowerEffects.cpp, MowerOverlay.cpp).
    void CreateHud();
    void CreateSprays();
    void UpdateEngineSound();
    void UpdateLanding();
    void UpdateSprays();
    void UpdateRumble();
    void UpdateRider(float dt);
    void UpdateImpacts(float dt);
    // The child's object when it is still a live child of that class, else NULL.
    template <class T> T* HudChild(int child) const;
    void FeedHud(uint32_t mask);
    void DrawDeveloperReadout();
    void DeveloperKey(int scanCode);
    void UsePreset(int preset);
    void ZeroVelocities();
    // The largest x, y and z decelerations the impact test has seen, for every mower.
    static Vec3& ImpactStats();

    // Race tracking.
    void TrackZones(float dt);
    void CrossLapLine();
    void LapTiming(float dt);
    int64_t GetProgressKey() override;
    static int64_t ProgressKey(int laps, int zoneId, float distance2);
    int StuckCheck(float dt);
    void Respawn();
    // The first free candidate behind p along heading (0, 1 or 2), or 0 with out = p when none is free.
    int FindFreeSpot(const Vec3* p, float heading, Vec3* out) const;
    // The current zone while it is still a zone of the lap chain; forgets one that is gone.
    TrackZone* CurrentZone();
    TrackZone* NextZone(TrackZone* zone);
    // Terrain height at (x, z): 0, or -1 when there is no terrain or it gives no finite height.
    int TerrainHeight(float x, float z, float* out);

    // Computer driver (MowerAi.cpp).
    void AiUpdate(float dt);
    // Before the go signal a full reset onto the start waypoint, afterwards a re-acquire of the lane.
    void AiReset();
    void AiFullReset();
    void AiReacquire();
    // The waypoint is going: the driver stops aiming at it.
    void AiForgetWaypoint(const Waypoint* w);
    // mSteerOut from a steering angle request: clamped to the spec's maxSteer m, then (a / m)^3.
    void SetSteerOut(float a);
    void SetSteerLeftOnly(float a);
    void SetSteerRightOnly(float a);
    // mTargetAngle, mTargetDist, mNextAngle, mSegmentLength and mCorner: 0, or -1 without a target.
    int AiTargetInfo();
    // Sum of the turns from (a, b) on along the lane while the links stay short; at most
    // kAiCornerMaxDepth links, and never past the start of a closed loop.
    float CornerSeverity(Waypoint* a, Waypoint* b) const;
    static float AiTargetSpeed(float skill, float corner);
    // Ground bearing of to (negative to the left of forward) and its ground distance.
    static float Bearing(const Vec3& from, const Vec3& forward, const Vec3& right, const Vec3& to,
                         float* distance);
    float AiReach() const;
    // The nearest "Waypoint" child of "Line0" or "Line1", NULL when there is none.
    Waypoint* NearestLaneWaypoint(int lane);

    int32_t mGate = 0;
    float mHeading = 0;
    Mat4 mRotation;
    PhysGroup mPhysGroup;
    PhysObject* mChassis = nullptr;
    PhysObject* mRider = nullptr;
    PhysObject* mWheels[kMowerWheelCount] = {};
    PhysJoint* mRiderJoint = nullptr;
    PhysJoint* mWheelJoints[kMowerWheelCount] = {};
    MowerSpec mSpec = {};
    MowerSpec* mSpecInUse = nullptr;
    MDL3* mModel = nullptr;
    MDL3NODE* mModelNodes[MOWER_NODE_COUNT] = {};
    Mat4 mNodeTurns[MOWER_NODE_COUNT] = {};
    ModelInstance* mRiderInstance = nullptr;
    int32_t mJerseyTexture = -1;
    uint8_t mDrawModel = 1;
    const ChassisItem* mChassisItem = nullptr;
    const EngineItem* mEngineItem = nullptr;
    const TireItem* mTireItem = nullptr;
    const BrakeItem* mBrakeItem = nullptr;
    const SprocketItem* mSprocketItem = nullptr;
    const StarterItem* mStarterItem = nullptr;
    DriveTrain mDrive;
    MowerPadActions mActions = {};
    int32_t mController = -1;
    SlController* mPadState = nullptr;
    int32_t mPad = -1;
    int32_t mIsAI = 1;
    uint8_t mLocal = 0;
    Profile* mProfile = nullptr;
    char16_t mRacerName[kMowerRacerNameSize] = {};
    float mAggro = 0;
    // Index into the jersey list, -1 for none.
    int32_t mJersey = -1;
    // Live race position written by the race (0 = leading).
    int32_t mPosition = 10;
    int32_t mRigMode = 0;
    CameraRig mRig;
    int32_t mHudMode = 0;
    int32_t mRaceStarted = 0;
    int32_t mFlagState = 0;
    float mStartDelay = 0;
    float mLifeTime = 0;
    SoundVoiceRef mEngineVoice;
    SoundVoiceRef mCrankVoice;
    uint8_t mTouchedPrev[kMowerWheelCount] = {};
    Vec3 mPrevLocalVel = {0, 0, 0};
    float mImpactCooldown = 0;
    uint8_t mDrawBodies = 0;
    Ent* mSprays[MOWER_SPRAY_COUNT] = {};
    Ent* mHud[MOWER_HUD_COUNT] = {};
    // The serials of the children's nodes: a script may destroy a spray or a panel, and another entity may
    // then be made at its node's address.
    uint64_t mSpraySerials[MOWER_SPRAY_COUNT] = {};
    uint64_t mHudSerials[MOWER_HUD_COUNT] = {};

    TrackZone* mCurrentZone = nullptr;
    // The serial of the current zone's node: a zone destroyed since is never taken for another zone
    // made at its address.
    uint64_t mCurrentZoneSerial = 0;
    int32_t mZoneState = TZS_NOCURRENT;
    float mOffTrackTime = 0;
    int32_t mLaps = 0;
    float mLapTime = 0;
    float mLastLap = 0;
    float mBestLap = 0;
    float mRaceTime = 0;
    float mStuckFlipped = kMowerStuckFlippedTime;
    float mStuckPushing = kMowerStuckPushingTime;
    float mStuckReversing = kMowerStuckReversingTime;
    int32_t mRespawns = 0;

    int32_t mAiState = AI_OFF;
    Waypoint* mWaypoint = nullptr;
    Waypoint* mOtherWaypoint = nullptr;
    int32_t mLane = 0;
    int32_t mOtherLane = 1;
    const char* mWaypointName = "";
    const char* mOtherWaypointName = "";
    int32_t mAdvance = 0;
    float mTargetAngle = 0;
    float mTargetDist = 0;
    float mPrevTargetDist = 0;
    float mNextAngle = 0;
    float mSegmentLength = 0;
    float mCorner = 0;
    float mSteerOut = 0;
    float mThrottleOut = 0;
    float mBrakeOut = 0;
    SpringSmoother mAiSteer;
    SpringSmoother mAiThrottle;
    SpringSmoother mAiBrake;
    float mSecondGearThrottle = kAiSecondThrottleBase;
    float mSkill = 0;
    Buggy1* mAheadMower = nullptr;
    Buggy1* mSideMower = nullptr;
    float mAheadDist = 0;
    float mSideDist = 0;
    int32_t mAvoiding = 0;
    float mAvoidSteer = 0;
    int32_t mSlowDown = 0;
    int32_t mLaneChange = 0;
    float mLaneChangeTime = 0;
    float mLaneBlend = 0;
    float mLaneTimer = 0;
    float mBumpTimer = 0;
    int32_t mSpinCount = 0;
    int32_t mPrevPosition = 10;

  private:
    void ClearRaceData();
    void ResetStuckTimers();
    void PlaceOnGrid();
    void Place(const Mat4* rotation, const Vec3* position);
    Ent* ZonesNode();
    int CurrentZoneIsInChain();
    void SetCurrentZone(TrackZone* zone);
    // Drops the sprays whose entities were freed since they were made.
    void ForgetFreedSprays();
    TrackZone* FirstZoneAt(float x, float z);
    void GroundNormal(const Vec3* at, Vec3* out);
    void RunPlayerControls(float dt);
    float MaxSteer() const;
    void AiResetOutputs();
    int AiAdvance();
    void AiSpinCheck();
    void AiScanTraffic();
    void AiReactAhead();
    void AiReactSide();
    int AiFlagState() const;
    void AiFollow();
    void AiTurn(int right);
    void AiGearAndThrottle();
    int AiApproachingFast(float reach) const;
    void AiBrake();
    void AiApply(float dt);
    void AiAdjustSkill(float dt);
    void UpdateWorldMatrix();
    // mRotation moved to the position.
    void PlacedMatrix(Mat4* out) const;
    void PlaceCamera();
    void UpdateCamera(float dt);
};

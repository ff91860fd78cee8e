// The mower's vehicle model: its controls, gearbox and engine speed, and the forces and torques it puts on
// the chassis and wheel bodies in every fixed step. The mower owns the spec, the bodies and the joints;
// the drive train points at them from Attach to Detach and skips whatever is missing. Nothing that is not
// a finite number is handed to the physics layer: such a force is dropped and counted (logged once).
#pragma once

#include "Gearbox.h"
#include "Mat4.h"
#include "MowerControls.h"
#include "MowerSpec.h"
#include "Vec3.h"

#include <cstdint>

class PhysJoint;
class PhysObject;
struct MowerTuning;
struct SlController;

enum DriveSound
{
    DRIVE_SOUND_SHIFT_UP = 0,
    DRIVE_SOUND_SHIFT_DOWN = 1,
    DRIVE_SOUND_COUNT = 2,
};

constexpr const char* kDriveSoundFiles[DRIVE_SOUND_COUNT] = {"Sound\\ShiftUp.wav", "Sound\\ShiftDown.wav"};
constexpr float kDriveShiftVolume = 0.9f;

constexpr float kDriveIdleRpm = 1000.0f;
constexpr float kDriveMaxRpm = 7000.0f;
constexpr float kDriveReverseDelay = 0.1f;
constexpr float kDriveDragFactor = 5.0f;
constexpr float kDriveDragCoefficient = 0.60557f;
constexpr float kDriveFirstGearRatio = 0.7f;
constexpr float kDriveReverseGearRatio = 0.2f;
constexpr float kDriveOtherGearRatio = 1.0f;

// The automatic gearbox.
constexpr float kDriveShiftUpRpm = 3800.0f;
constexpr float kDriveShiftUpSpeed = 13.6f;
constexpr float kDriveShiftDownSpeed = 9.09f;
constexpr float kDriveStandstillSpeed = 0.5f;

// Brake values: above kDriveBrakeOn the brake torque exists, above kDriveBrakeLock the wheels are braked
// and may lock, above kDriveBrakeSlide the rear wheels of a mower with the rear-lock option slide.
constexpr float kDriveBrakeOn = 0.01f;
constexpr float kDriveBrakeLock = 0.1f;
constexpr float kDriveBrakeSlide = 0.98f;
constexpr float kDriveSlideGrip = 0.3f;
constexpr float kDriveFrontLockTime = 0.05f;
constexpr float kDriveRollSpin = 0.01f;

// Rider lean: the smoothed values turn through a quarter circle to an offset of the push point.
constexpr float kDriveLeanAngle = 1.570796f;
constexpr float kDriveLeanReach = 12.0f;
constexpr float kDriveLeanFwdForce = 2000.0f;
constexpr float kDriveLeanSideForce = 6000.0f;
constexpr float kDriveNoGripLift = 70.5f;

constexpr float kDriveSteerBand = 0.01f;
constexpr float kDriveSlipMinSpeed = 0.01f;
// 2^-23: below this the chassis's forward speed counts as none for the lateral ratio.
constexpr float kDriveLateralMinSpeed = 1.1920929e-7f;
// Shorter velocities and flattened axes have no direction.
constexpr float kDriveMinDirLength = 1e-6f;

// What the drive train asks of the mower that owns it.
class DriveTrainHost
{
  public:
    virtual void PlayDriveSound(int sound, float volume) = 0;

  protected:
    ~DriveTrainHost() = default;
};

class DriveTrain
{
  public:
    DriveTrain();

    // Arrays indexed by MowerWheel; any pointer may be NULL.
    void Attach(MowerSpec* spec, PhysObject* chassis, PhysObject* const wheels[kMowerWheelCount],
                PhysJoint* const joints[kMowerWheelCount]);
    // Before the mower destroys its bodies.
    void Detach();
    void SetHost(DriveTrainHost* host) { mHost = host; }
    // NULL: the class-wide values (gMowerTuning).
    void SetTuning(const MowerTuning* tuning);
    // The state of a mower at its start; the options (gearbox kind, rear lock, lean factors) stay.
    void Reset();
    // The engine runs; a manual gearbox goes straight into first gear.
    void StartEngine();

    // Per frame, in this order: the controls (PlayerControls, or the computer driver's targets),
    // ShapeControls, UpdateGearbox, UpdateGrip, and while racing UpdateWheelSlips and UpdateEngineSpeed.
    // pad NULL reads as an all-zero pad.
    void PlayerControls(const SlController* pad, float dt, MowerPadActions* actions);
    void AutomaticGearbox(const SlController* pad, float dt);
    void ShapeControls(float dt);
    // The gearbox's step; with the engine off it is held in neutral.
    void UpdateGearbox(float dt);
    void UpdateGrip(int developer);
    void UpdateWheelSlips();
    void UpdateEngineSpeed();

    // Per fixed step of h seconds: chassis state, rider lean, drive and brakes, air drag, down force,
    // steering stops.
    void FixedStep(float h);
    void ReadChassisState();
    void ApplyLeanForces(float h);
    void ApplyDrive(float h);
    void ApplyAirDrag(float h);
    void ApplyDownForce();
    void ApplySteeringStops();

    static float GearRatio(int gear);
    // raw raised to idle when between 0 and it, cut at kDriveMaxRpm; exactly 0 stays 0, and what is not a
    // number gives 0.
    static float ClampRpm(float raw, float idle = kDriveIdleRpm);
    // The signed spin of a wheel from its body-frame angular velocity: negative while it rolls forward.
    static float SpinMeasure(const Vec3* localAngularVel);

    MowerControls mControls;
    Gearbox mGearbox;
    int32_t mAutomatic;
    int32_t mRearBrakeLock;
    float mLeanA;
    float mLeanB;
    uint8_t mEngineRunning;
    float mReverseTimer;
    float mRpm;
    float mIdleRpm;
    float mGearRatio;
    float mInvGearRatio;

    Vec3 mPosition;
    Mat4 mRotation;
    float mSpeed;
    Vec3 mVelocity;
    // Zero while the chassis does not move.
    Vec3 mTravelDir;
    // Each keeps its last direction while the chassis axis points straight up or down.
    Vec3 mForwardFlat;
    Vec3 mRightFlat;
    Vec3 mUp;
    float mLateralRatio;

    // Indexed by MowerWheel.
    float mSpinSign[kMowerWheelCount];
    uint8_t mLocked[kMowerWheelCount];
    float mLockTimer[2];
    float mWheelSlip[kMowerWheelCount];
    int32_t mRollState;
    float mDragFactor;
    float mFrontAngle;
    float mRearAngle;

    // Forces and settings dropped because they were not finite numbers.
    int32_t mRefused;

    // Developer switches shared by all mowers.
    static int sSteerDifferential;
    static int sChassisReaction;

  private:
    void PlayShiftSound(int sound);
    void PadButtons(const SlController* pad, float dt, MowerPadActions* actions);
    void Pedals(const SlController* pad);
    void ShiftUpWithSound();
    void ShiftDownWithSound();

    float WheelSpin(int wheel);
    float RearSpin(int braking);
    void RecordSpinSigns();
    float EngineTorque();
    float RollingTorque(float s);
    void DriveRearWheels(float d);
    void BrakeRearWheel(int wheel, float d, float b);
    void BrakeFrontWheels(float f, float h);
    void LockWheel(int wheel);
    void ReleaseWheel(int wheel);
    void ClearLocks();
    void AddWheelTorque(int wheel, float torque);

    int Accept(float x, float y, float z, const char* what);
    void AddForce(float x, float y, float z);
    void AddForceAt(float fx, float fy, float fz, float px, float py, float pz);
    void SetJointParam(PhysJoint* joint, int param, float value);

    MowerSpec* mSpec;
    PhysObject* mChassis;
    PhysObject* mWheels[kMowerWheelCount];
    PhysJoint* mWheelJoints[kMowerWheelCount];
    const MowerTuning* mTuning;
    DriveTrainHost* mHost;
};

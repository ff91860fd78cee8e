// The physical description of one mower: a built-in base preset overlaid with the chosen parts.
#pragma once

#include "SlSystem.h"
#include "Vec3.h"

#include <cstdint>

class Curve;
struct ChassisItem;
struct EngineItem;
struct TireItem;
struct BrakeItem;
struct SprocketItem;
struct StarterItem;

constexpr int kMowerSpecNameSize = 64;
constexpr int kMowerWheelCount = 4;

enum MowerWheel
{
    MOWER_WHEEL_FL = 0,
    MOWER_WHEEL_FR = 1,
    MOWER_WHEEL_RL = 2,
    MOWER_WHEEL_RR = 3,
};

enum MowerPreset
{
    MOWER_PRESET_TEST_LAWN_MOWER = 0,
    MOWER_PRESET_MONSTER_TRUCK = 1,
    MOWER_PRESET_COMPACT_SUV = 2,
    MOWER_PRESET_BP_CLASS = 3,
    MOWER_PRESET_COUNT = 4,
};

// The values every spec starts from before its parts are laid over it.
constexpr const char* kMowerDefaultModel = "Models\\Mowers\\MowerVariationA.md3";
constexpr float kMowerDefaultBrakeTorque = 630.0f;
constexpr float kMowerDefaultFinalDrive = 6.5f;
constexpr float kMowerDefaultStartMinDelay = 0.2f;
constexpr float kMowerDefaultStartMaxDelay = 0.5f;
constexpr float kMowerDefaultMaxSteer = 0.65f;

struct MowerWheelSpec
{
    float mRadius;
    float mMass;
    // Wheel centre and hinge-2 anchor relative to the chassis.
    Vec3 mPos;
    // Nothing in the simulation reads it.
    int32_t mDriven;
    // Largest steering angle; 0 for a wheel that does not steer.
    float mSteer;
    float mSuspCfm;
    float mSuspErp;
    float mMu1;
    float mMu2;
    // Nothing in the simulation reads these two.
    float mRollA;
    float mRollB;
    float mBrakeShare;
    float mTorqueShare;
    // Rolling resistance torque.
    float mMuRolling;
};

struct MowerSpec
{
    char mName[kMowerSpecNameSize];
    // Relative to the mower class's data folder.
    char mModelFile[SL_PATH_SIZE];
    Vec3 mChassisBox;
    float mChassisMass;
    Vec3 mRiderBox;
    // 0: no rider body.
    float mRiderMass;
    Vec3 mRiderPos;
    Vec3 mModelOffset;
    Vec3 mCameraOffset;
    Vec3 mRiderOffset;
    // The computer driver divides its steering by it.
    float mMaxSteer;
    // Engine torque at curve value 1.
    float mMaxTorque;
    MowerWheelSpec mWheels[kMowerWheelCount];
    // The cockpit eye the mower reports as its world matrix.
    Vec3 mEyeOffset;
    uint8_t mFourWheelBrake;
    float mBrakeTorque;
    float mFinalDrive;
    float mStartMinDelay;
    float mStartMaxDelay;
    // Torque factor over RPM, owned by the engine item; NULL: a constant 1.
    const Curve* mTorqueCurve;
};

// The four presets, filled on first use. The developer's preset keys point a mower's spec at one of them.
MowerSpec* MowerSpecPreset(int preset);
// Fills the presets again (the mower class's initialisation).
void MowerSpecFillPresets();

// The mower class's tuning vectors "modelOffset.y", "cameraOffset.y" and "riderAttach.y": the offsets of
// the chassis of the last spec built with one.
extern Vec3 gMowerTuneModelOffset;
extern Vec3 gMowerTuneCameraOffset;
extern Vec3 gMowerTuneRiderAttach;

// out = "BP Class" with the defaults above, then the parts; a NULL part keeps what it would set. Part values
// that would break the simulation (no steering, a mass or radius of 0 or less, not a number) keep the
// value they would replace.
void BuildMowerSpec(const ChassisItem* chassis, MowerSpec* out, const EngineItem* engine,
                    const TireItem* tires, const BrakeItem* brake, const SprocketItem* sprocket,
                    const StarterItem* starter);

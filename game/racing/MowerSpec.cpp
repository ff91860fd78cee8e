/*
 * Builds the physical description of a mower in layers. The constant preset table is expanded into
 * four writable specs, and a build copies the BP Class one, resets the defaults and lays each
 * given part over it. Part values pass through small filters that keep the value already there
 * when the new one is unusable. The presets are filled on first request, and each build with a
 * chassis also updates the shared tuning vectors.
 */
#include "MowerSpec.h"

#include "PartItem.h"
#include "SlStr.h"

#include <cmath>
#include <cstring>

Vec3 gMowerTuneModelOffset;
Vec3 gMowerTuneCameraOffset;
Vec3 gMowerTuneRiderAttach;

namespace
{
// One axle's data, expanded by FillWheel into a left and a right wheel.
struct AxleData
{
    float radius;
    float mass;
    // The left wheel; the right one mirrors x.
    Vec3 pos;
    int32_t driven;
    float steer;
    float mu1;
    float mu2;
    float brakeShare;
    float torqueShare;
};

struct PresetData
{
    const char* name;
    Vec3 chassisBox;
    float chassisMass;
    Vec3 riderBox;
    float riderMass;
    Vec3 riderPos;
    Vec3 modelOffset;
    float maxTorque;
    AxleData front;
    AxleData rear;
    float suspCfm;
    float suspErp;
    float rollA;
    float rollB;
    float muRolling;
    Vec3 eyeOffset;
};

// The initialisers go by position, so a field added to or moved in PresetData or AxleData needs
// the same change in all four rows.
const PresetData kPresets[MOWER_PRESET_COUNT] = {
    {"Test Lawn Mower",
     {1.2f, 0.5f, 2.2f},
     100,
     {0.4f, 0.25f, 0.3f},
     10,
     {0, 0.425f, 0},
     {0, -0.55f, 0},
     500,
     {0.5f, 5, {-1.68f, 0, 1.1f}, 0, 0.75f, 96500, 96500, 0, 0},
     {0.6f, 5, {-1.8f, 0.05f, -1.1f}, 1, 0, 16500, 16500, 0, 0},
     0.004f,
     0.25f,
     0.0002f,
     0.027f,
     0,
     {-0.4f, 1, -2.5f}},
    {"Monster Truck",
     {1.8f, 1.2f, 4.0f},
     100,
     {0, 0, 0},
     0,
     {0, 0, 0},
     {0, 0, 0},
     155,
     {1.2f, 5, {-2.34f, -0.6f, 2.0f}, 1, 0.75f, 96500, 96500, 0, 0},
     {1.2f, 5, {-2.34f, -0.6f, -2.0f}, 1, 0, 16500, 16500, 0, 0},
     0.01f,
     0.25f,
     0.0002f,
     0.027f,
     0,
     {0, 0.7f, -4}},
    {"Compact SUV",
     {1.524f, 1.3462f, 4.572f},
     90,
     {0, 0, 0},
     0,
     {0, 0, 0},
     {0, 0, 0},
     155,
     {0.3302f, 1, {-1.15824f, -0.6731f, 2.286f}, 1, 0.75f, 96500, 96500, 0, 0},
     {0.3302f, 1, {-1.15824f, -0.6731f, -2.286f}, 1, 0, 16500, 16500, 0, 0},
     0.004f,
     0.25f,
     0.0002f,
     0.027f,
     0,
     {0, 0.7f, -4}},
    {"BP Class",
     {1.1176f, 0.7112f, 1.6764f},
     95,
     {0.2f, 0.65f, 0.2f},
     5,
     {0, 0.254f, 0},
     {0, -0.45f, 0},
     17700,
     {0.2032f, 2.36f, {-0.80264f, -0.3556f, 0.8382f}, 0, 0.65f, 1, 1.1f, 0, 0},
     {0.254f, 3.38f, {-0.8636f, -0.3556f, -0.8382f}, 0, 0, 1.4f, 1.081f, 600, 1},
     0.004f,
     0.25f,
     0,
     0,
     5,
     {0, 2.1f, -4}},
};

// Writable, and handed out by pointer: a change made through MowerSpecPreset lasts until the
// presets are filled again.
MowerSpec gPresets[MOWER_PRESET_COUNT];
int gPresetsFilled;

void FillWheel(MowerWheelSpec* wheel, const AxleData& axle, const PresetData& data, float side)
{
    wheel->mRadius = axle.radius;
    wheel->mMass = axle.mass;
    // side is 1 for the left wheel and -1 for the right, so the BP Class front x of -0.80264
    // becomes 0.80264 on the right.
    wheel->mPos = {axle.pos.x * side, axle.pos.y, axle.pos.z};
    wheel->mDriven = axle.driven;
    wheel->mSteer = axle.steer;
    wheel->mSuspCfm = data.suspCfm;
    wheel->mSuspErp = data.suspErp;
    wheel->mMu1 = axle.mu1;
    wheel->mMu2 = axle.mu2;
    wheel->mRollA = data.rollA;
    wheel->mRollB = data.rollB;
    wheel->mBrakeShare = axle.brakeShare;
    wheel->mTorqueShare = axle.torqueShare;
    wheel->mMuRolling = data.muRolling;
}

void ApplyDefaults(MowerSpec* spec)
{
    // Touches only fields that PresetData does not supply, so it can run again on a filled spec
    // without undoing the preset's own values.
    SlStrCopy(spec->mModelFile, kMowerDefaultModel, sizeof(spec->mModelFile));
    spec->mBrakeTorque = kMowerDefaultBrakeTorque;
    spec->mFourWheelBrake = 0;
    spec->mFinalDrive = kMowerDefaultFinalDrive;
    spec->mStartMinDelay = kMowerDefaultStartMinDelay;
    spec->mStartMaxDelay = kMowerDefaultStartMaxDelay;
    spec->mTorqueCurve = nullptr;
    spec->mMaxSteer = kMowerDefaultMaxSteer;
}

void FillPreset(MowerSpec* spec, const PresetData& data)
{
    // The camera and rider offsets have no preset data and stay zero from this. It must come
    // before the defaults, which it would otherwise wipe.
    memset(spec, 0, sizeof(*spec));
    SlStrCopy(spec->mName, data.name, sizeof(spec->mName));
    spec->mChassisBox = data.chassisBox;
    spec->mChassisMass = data.chassisMass;
    spec->mRiderBox = data.riderBox;
    spec->mRiderMass = data.riderMass;
    spec->mRiderPos = data.riderPos;
    spec->mModelOffset = data.modelOffset;
    spec->mMaxTorque = data.maxTorque;
    FillWheel(&spec->mWheels[MOWER_WHEEL_FL], data.front, data, 1);
    FillWheel(&spec->mWheels[MOWER_WHEEL_FR], data.front, data, -1);
    FillWheel(&spec->mWheels[MOWER_WHEEL_RL], data.rear, data, 1);
    FillWheel(&spec->mWheels[MOWER_WHEEL_RR], data.rear, data, -1);
    spec->mEyeOffset = data.eyeOffset;
    // The developer's preset keys drive these specs directly, so they need working brakes and steering.
    ApplyDefaults(spec);
}

float Finite(float value, float keep)
{
    return std::isfinite(value) ? value : keep;
}

float Positive(float value, float keep)
{
    // The finite check is needed for infinity, which would pass value > 0; NaN fails either way.
    return std::isfinite(value) && value > 0 ? value : keep;
}

float NotNegative(float value, float keep)
{
    return std::isfinite(value) && value >= 0 ? value : keep;
}

Vec3 Offset(const Vec3& part, const Vec3& keep)
{
    // x is forced to 0 whatever the part says, and y and z fall back separately: a part of {0.3,
    // NaN, 0.2} over {0, -0.45, 0} gives {0, -0.45, 0.2}.
    return {0, Finite(part.y, keep.y), Finite(part.z, keep.z)};
}

void ApplyChassis(const ChassisItem* chassis, MowerSpec* out)
{
    out->mChassisMass = Positive(chassis->mHead.mMass, out->mChassisMass);
    const char* model = chassis->mHead.mModelFile;
    // An empty name or a lone "!" keeps the model already in the spec.
    if (model[0] && strcmp(model, "!") != 0)
        SlStrCopy(out->mModelFile, model, sizeof(out->mModelFile));
    out->mModelOffset = Offset(chassis->mModelOffset, out->mModelOffset);
    out->mCameraOffset = Offset(chassis->mCameraOffset, out->mCameraOffset);
    out->mRiderOffset = Offset(chassis->mRiderOffset, out->mRiderOffset);
    // Must stay above 0 because the computer driver divides by it. The wheels' own mSteer is not
    // changed here.
    out->mMaxSteer = Positive(chassis->mSteerAngle[MOWER_WHEEL_FL], out->mMaxSteer);
    // Copied after the filters, so the tuning vectors hold the values in use and not the chassis's
    // raw ones.
    gMowerTuneModelOffset = out->mModelOffset;
    gMowerTuneCameraOffset = out->mCameraOffset;
    gMowerTuneRiderAttach = out->mRiderOffset;
}

// Friction and rolling resistance may be 0, but mass and radius must be above it. Position,
// suspension, steering and the brake and torque shares stay as the preset set them.
void ApplyAxle(MowerWheelSpec* wheel, float mass, float radius, float mu1, float mu2, float muRolling)
{
    wheel->mMass = Positive(mass, wheel->mMass);
    wheel->mRadius = Positive(radius, wheel->mRadius);
    wheel->mMu1 = NotNegative(mu1, wheel->mMu1);
    wheel->mMu2 = NotNegative(mu2, wheel->mMu2);
    wheel->mMuRolling = NotNegative(muRolling, wheel->mMuRolling);
}

void ApplyTires(const TireItem* t, MowerSpec* out)
{
    // Both loops rely on the enum order, with the front pair at 0 and 1 and the rear pair at 2 and
    // 3.
    for (int w = MOWER_WHEEL_FL; w <= MOWER_WHEEL_FR; ++w)
        ApplyAxle(&out->mWheels[w], t->mFrontMass, t->mFrontRadius, t->mFrontMu1, t->mFrontMu2,
                  t->mFrontMuRolling);
    for (int w = MOWER_WHEEL_RL; w <= MOWER_WHEEL_RR; ++w)
        ApplyAxle(&out->mWheels[w], t->mRearMass, t->mRearRadius, t->mRearMu1, t->mRearMu2,
                  t->mRearMuRolling);
}
} // namespace

// Refills the same array, so pointers handed out earlier stay valid but see their specs return to
// the table's values.
void MowerSpecFillPresets()
{
    for (int i = 0; i < MOWER_PRESET_COUNT; ++i)
        FillPreset(&gPresets[i], kPresets[i]);
    gPresetsFilled = 1;
}

MowerSpec* MowerSpecPreset(int preset)
{
    // A caller with an index from outside must be ready for null; BuildMowerSpec passes a constant
    // in range.
    if (preset < 0 || preset >= MOWER_PRESET_COUNT)
        return nullptr;
    if (!gPresetsFilled)
        MowerSpecFillPresets();
    return &gPresets[preset];
}

void BuildMowerSpec(const ChassisItem* chassis, MowerSpec* out, const EngineItem* engine,
                    const TireItem* tires, const BrakeItem* brake, const SprocketItem* sprocket,
                    const StarterItem* starter)
{
    if (!out)
        return;
    *out = *MowerSpecPreset(MOWER_PRESET_BP_CLASS);
    // The preset just copied is writable and may have been changed since it was filled, so the
    // defaults are set again before the parts.
    ApplyDefaults(out);
    if (chassis)
        ApplyChassis(chassis, out);
    if (engine)
    {
        // Only has to be finite, so an engine may set a torque of 0 or below.
        out->mMaxTorque = Finite(engine->mMaxTorque, out->mMaxTorque);
        // Points into the engine item and copies nothing, so the item must outlive the spec. An
        // empty curve becomes null, which counts as a constant 1.
        out->mTorqueCurve = engine->mTorqueCurve.Count() > 0 ? &engine->mTorqueCurve : nullptr;
    }
    if (sprocket)
        out->mFinalDrive = Positive(sprocket->mRatio, out->mFinalDrive);
    if (brake)
    {
        out->mBrakeTorque = NotNegative(brake->mTorque, out->mBrakeTorque);
        // Only exactly 1 turns it on; any other value, 2 included, gives 0.
        out->mFourWheelBrake = brake->mFourWheel == 1;
    }
    if (tires)
        ApplyTires(tires, out);
    if (starter)
    {
        // Each delay falls back on its own: a minimum of -1 keeps 0.2 even when the maximum is
        // taken from the part.
        out->mStartMinDelay = NotNegative(starter->mMinDelay, out->mStartMinDelay);
        out->mStartMaxDelay = NotNegative(starter->mMaxDelay, out->mStartMaxDelay);
    }
}

/*
 * Turns controls into forces and torques on a chassis and its wheel bodies. Per-frame calls set
 * control targets, smooth them, move the gearbox, set wheel grip and work out mRpm; FixedStep then
 * reads the chassis and pushes on the bodies. The two halves meet in shared state: the frame side
 * leaves the shaped controls, mGearbox.mCurrent and mRpm for the torque sums, and the step leaves
 * mSpeed for control shaping and automatic shifts. Throttle is negative when applied, and a
 * wheel's spin is negative when it rolls forward, so signs need care throughout. Forces, torques
 * and joint settings pass through Accept before they reach the physics objects.
 */
#include "DriveTrain.h"

#include "Curve.h"
#include "MowerTuning.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "SlController.h"
#include "SlLog.h"

#include <cmath>
#include <cstring>
#include <numbers>

int DriveTrain::sSteerDifferential = 1;
int DriveTrain::sChassisReaction = 0;

namespace
{
constexpr float kSecondsPerMinute = 60.0f;
// A front wheel's position in this array is also its index into mLockTimer, so the order ties the
// two together.
constexpr int kFrontWheels[2] = {MOWER_WHEEL_FL, MOWER_WHEEL_FR};
constexpr int kRearWheels[2] = {MOWER_WHEEL_RL, MOWER_WHEEL_RR};
// The wheels whose grip lets the rider's lean push the chassis down.
constexpr int kLeanGripWheels[3] = {MOWER_WHEEL_FL, MOWER_WHEEL_FR, MOWER_WHEEL_RL};

// Zero counts as positive. A wheel that was rolling forward, with negative spin, therefore reads
// as having changed sign as soon as it stops.
int Sign(float v)
{
    return v < 0 ? -1 : 1;
}

int Pressed(const SlController* pad, uint32_t bit)
{
    return (pad->pressed & bit) ? 1 : 0;
}

int Released(const SlController* pad, uint32_t bit)
{
    return (pad->released & bit) ? 1 : 0;
}

void SetLook(MowerPadActions* actions, int offset)
{
    actions->setLookOffset = 1;
    actions->lookOffset = offset;
}

// Row r of the rotation with y dropped, normalised; unchanged when nothing is left of it.
void FlatAxis(const Mat4* rotation, int r, Vec3* axis)
{
    Vec3 flat = {rotation->m[r][0], 0, rotation->m[r][2]};
    float length = Vec3Length(&flat);
    // Written as a negated "greater than" so that a NaN length is refused too. The caller's axis
    // then keeps its earlier direction.
    if (!(length > kDriveMinDirLength) || !std::isfinite(length))
        return;
    Vec3Scale(&flat, 1 / length, axis);
}
} // namespace

DriveTrain::DriveTrain()
    : mAutomatic(1), mRearBrakeLock(1), mLeanA(0.5f), mLeanB(0.5f), mRefused(0), mSpec(nullptr),
      mChassis(nullptr), mWheels(), mWheelJoints(), mTuning(&gMowerTuning), mHost(nullptr)
{
    // Reset leaves the options, the tuning and mRefused alone, which is why the initialiser list
    // has to set them.
    Reset();
}

void DriveTrain::Attach(MowerSpec* spec, PhysObject* chassis, PhysObject* const wheels[kMowerWheelCount],
                        PhysJoint* const joints[kMowerWheelCount])
{
    mSpec = spec;
    mChassis = chassis;
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        // A null array clears its whole set of pointers, which is what Detach relies on.
        mWheels[i] = wheels ? wheels[i] : nullptr;
        mWheelJoints[i] = joints ? joints[i] : nullptr;
    }
}

void DriveTrain::Detach()
{
    Attach(nullptr, nullptr, nullptr, nullptr);
}

void DriveTrain::SetTuning(const MowerTuning* tuning)
{
    mTuning = tuning ? tuning : &gMowerTuning;
}

void DriveTrain::Reset()
{
    mControls.Reset();
    mGearbox.Reset();
    mEngineRunning = 0;
    mReverseTimer = kDriveReverseDelay;
    mRpm = 0;
    mIdleRpm = kDriveIdleRpm;
    mGearRatio = kDriveOtherGearRatio;
    mInvGearRatio = 1 / kDriveOtherGearRatio;
    Vec3Set(&mPosition, 0, 0, 0);
    Mat4InitIdentity(&mRotation);
    mSpeed = 0;
    Vec3Set(&mVelocity, 0, 0, 0);
    Vec3Set(&mTravelDir, 0, 0, 0);
    Vec3Set(&mForwardFlat, 0, 0, 1);
    Vec3Set(&mRightFlat, 1, 0, 0);
    Vec3Set(&mUp, 0, 1, 0);
    mLateralRatio = 0;
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        mSpinSign[i] = 0;
        mLocked[i] = 0;
        mWheelSlip[i] = 0;
    }
    mLockTimer[0] = mLockTimer[1] = 0;
    mRollState = 0;
    mDragFactor = kDriveDragFactor;
    mFrontAngle = 0;
    mRearAngle = 0;
}

void DriveTrain::StartEngine()
{
    mEngineRunning = 1;
    // An automatic gearbox is left as it is here; AutomaticGearbox shifts it up out of neutral
    // once throttle is applied.
    if (!mAutomatic)
        mGearbox.SetGear(GEAR_FIRST);
}

void DriveTrain::PlayShiftSound(int sound)
{
    if (mHost)
        mHost->PlayDriveSound(sound, kDriveShiftVolume);
}

void DriveTrain::ShiftUpWithSound()
{
    if (mGearbox.ShiftUp())
        PlayShiftSound(DRIVE_SOUND_SHIFT_UP);
}

void DriveTrain::ShiftDownWithSound()
{
    if (mGearbox.ShiftDown())
        PlayShiftSound(DRIVE_SOUND_SHIFT_DOWN);
}

void DriveTrain::PlayerControls(const SlController* pad, float dt, MowerPadActions* actions)
{
    if (!pad)
        pad = SlControllerGetNull();
    // Gives the code below somewhere to write when the caller does not want the actions, so it
    // needs no null tests.
    MowerPadActions unused;
    if (!actions)
        actions = &unused;
    memset(actions, 0, sizeof *actions);
    // The buttons come before the pedals because leaving reverse resets the throttle, and Pedals
    // then sets the new target on top of that reset.
    PadButtons(pad, dt, actions);
    mControls.mSteer.SetTarget(MowerControls::SteerResponse(pad->leftX));
    mControls.mLeanInputX = pad->rightX;
    mControls.mLeanInputY = pad->rightY;
    Pedals(pad);
}

void DriveTrain::PadButtons(const SlController* pad, float dt, MowerPadActions* actions)
{
    actions->stepRigMode = Pressed(pad, SL_PAD_LEFT_SHOULDER);
    actions->respawn = Pressed(pad, SL_PAD_Y);
    actions->stepHudMode = Pressed(pad, SL_PAD_RIGHT_SHOULDER);
    // B and X move the look offset with an automatic gearbox but shift up and down with a manual
    // one, where B wins if both are pressed. Later tests overwrite earlier ones: if B is pressed
    // and A released in the same call, the result is kLookOffsetNone.
    if (mAutomatic)
    {
        AutomaticGearbox(pad, dt);
        if (Pressed(pad, SL_PAD_B))
            SetLook(actions, kLookOffsetB);
        if (Released(pad, SL_PAD_B))
            SetLook(actions, kLookOffsetNone);
        if (Pressed(pad, SL_PAD_X))
            SetLook(actions, kLookOffsetX);
        if (Released(pad, SL_PAD_X))
            SetLook(actions, kLookOffsetNone);
    }
    else if (Pressed(pad, SL_PAD_B))
        ShiftUpWithSound();
    else if (Pressed(pad, SL_PAD_X))
        ShiftDownWithSound();
    if (Pressed(pad, SL_PAD_A))
        SetLook(actions, kLookOffsetA);
    if (Released(pad, SL_PAD_A))
        SetLook(actions, kLookOffsetNone);
}

void DriveTrain::Pedals(const SlController* pad)
{
    if (!mEngineRunning)
    {
        mControls.mThrottle.SetTarget(0);
        mControls.mBrake.SetTarget(0);
        return;
    }
    // In automatic reverse the left trigger becomes the throttle. A left trigger of 0.8 with the
    // right one released gives a throttle target of -0.8 and no brake; EngineTorque then flips the
    // sign of the torque for reverse.
    if (mAutomatic && mGearbox.mCurrent == GEAR_REVERSE && pad->leftTrigger > kControlThreshold &&
        pad->rightTrigger < kControlThreshold)
    {
        mControls.mBrake.SetTarget(0);
        mControls.mThrottle.SetTarget(-pad->leftTrigger);
        return;
    }
    mControls.mBrake.SetTarget(pad->leftTrigger);
    mControls.mThrottle.SetTarget(-pad->rightTrigger);
}

// Shift decisions go by mTarget, while the pedals, torque and gear ratio go by mCurrent.
void DriveTrain::AutomaticGearbox(const SlController* pad, float dt)
{
    if (!pad)
        pad = SlControllerGetNull();
    float throttle = mControls.mThrottle.GetValue();
    switch (mGearbox.mTarget)
    {
    case GEAR_NEUTRAL:
        if (throttle < -kControlThreshold)
        {
            // The shift is tested before mEngineRunning, so it is requested even with the engine
            // off and just the sound is withheld. UpdateGearbox then puts the gearbox back in
            // neutral.
            if (mGearbox.ShiftUp() && mEngineRunning)
                PlayShiftSound(DRIVE_SOUND_SHIFT_UP);
            return;
        }
        if (mControls.mBrake.GetValue() <= kControlThreshold)
            return;
        // Reverse needs the brake held in neutral until the delay has run out. With 0.1 seconds
        // and a dt of 0.03 the timer goes 0.07, 0.04, 0.01, -0.02, so the fourth call shifts down.
        mReverseTimer -= dt;
        if (mReverseTimer < 0 && mGearbox.ShiftDown() && mEngineRunning)
            PlayShiftSound(DRIVE_SOUND_SHIFT_DOWN);
        return;
    case GEAR_FIRST:
        // Shifting up needs more than 13.6 of speed, while second gear is kept down to 9.09. At a
        // speed of 11 either gear stays put, which stops the gearbox from hunting between them.
        if (mRpm > kDriveShiftUpRpm && mSpeed > kDriveShiftUpSpeed)
            ShiftUpWithSound();
        else if (mSpeed < kDriveStandstillSpeed && throttle > -kControlThreshold)
        {
            // Refilled on the way into neutral so that going on into reverse waits for the full
            // delay.
            mReverseTimer = kDriveReverseDelay;
            ShiftDownWithSound();
        }
        return;
    case GEAR_SECOND:
        if (mSpeed < kDriveShiftDownSpeed)
            ShiftDownWithSound();
        return;
    case GEAR_REVERSE:
        // Reads the raw triggers because in reverse Pedals feeds the left trigger to the throttle
        // and holds the brake target at 0, so the brake value says nothing about the rider's wish.
        if (pad->rightTrigger > kControlThreshold || pad->leftTrigger < kControlThreshold)
        {
            mReverseTimer = kDriveReverseDelay;
            mGearbox.ShiftUp();
            // Throttle built up in reverse would otherwise count as forward throttle in neutral
            // and shift straight up into first on the next call.
            mControls.mThrottle.Reset(0);
            PlayShiftSound(DRIVE_SOUND_SHIFT_UP);
        }
        return;
    }
}

void DriveTrain::ShapeControls(float dt)
{
    mControls.Shape(dt, mSpeed);
    // Applied throttle is negative, hence the absolute value.
    if (mChassis && std::fabs(mControls.mThrottle.GetValue()) > kControlThreshold)
        mChassis->Enable();
    // The angles are running sums of rate times dt and are not wrapped. One front and one rear
    // wheel stand for their axles.
    if (mWheelJoints[MOWER_WHEEL_FR])
        mFrontAngle += dt * mWheelJoints[MOWER_WHEEL_FR]->GetHinge2Angle2Rate();
    if (mWheelJoints[MOWER_WHEEL_RL])
        mRearAngle += dt * mWheelJoints[MOWER_WHEEL_RL]->GetHinge2Angle2Rate();
}

void DriveTrain::UpdateGearbox(float dt)
{
    mGearbox.Update(dt);
    // Comes after Update so that a shift finished in this step is overruled as well.
    if (!mEngineRunning)
        mGearbox.SetGear(GEAR_NEUTRAL);
}

void DriveTrain::UpdateGrip(int developer)
{
    if (!mSpec)
        return;
    // The factor multiplies the stored spec or tuning value, not the wheel's current grip, so it
    // does not build up over frames and full grip returns once the brake eases. With the brake
    // above 0.98 a mMu1 of 2 becomes 0.6.
    float f = mRearBrakeLock && mControls.mBrake.GetValue() > kDriveBrakeSlide ? kDriveSlideGrip : 1.0f;
    const MowerTuning& t = *mTuning;
    for (int i : kRearWheels)
    {
        if (!mWheels[i])
            continue;
        mWheels[i]->mMu = f * (developer ? t.mRearMu1 : mSpec->mWheels[i].mMu1);
        mWheels[i]->mMu2 = f * (developer ? t.mRearMu2 : mSpec->mWheels[i].mMu2);
    }
    if (!developer)
        return;
    // Written into the spec itself, where EngineTorque and UpdateEngineSpeed read these values.
    mSpec->mMaxTorque = t.mTorque;
    mSpec->mFinalDrive = t.mFinalDriveRatio;
    for (int i : kFrontWheels)
    {
        if (!mWheels[i])
            continue;
        mWheels[i]->mMu = t.mFrontMu1;
        mWheels[i]->mMu2 = t.mFrontMu2;
    }
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        mSpec->mWheels[i].mMuRolling = t.mMuRolling;
        SetJointParam(mWheelJoints[i], PHYS_PARAM_SUSPENSION_ERP, t.mWheelErp);
        SetJointParam(mWheelJoints[i], PHYS_PARAM_SUSPENSION_CFM, t.mWheelCfm);
    }
}

void DriveTrain::UpdateWheelSlips()
{
    if (!mSpec || !mChassis)
        return;
    Vec3 v;
    mChassis->GetLocalLinearVel(&v);
    float z = v.z;
    // Keeps the divisor away from zero while holding its sign; a NaN speed also ends up as the
    // small positive value.
    if (!(std::fabs(z) >= kDriveSlipMinSpeed))
        z = z < 0 ? -kDriveSlipMinSpeed : kDriveSlipMinSpeed;
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        if (!mWheels[i])
            continue;
        Vec3 w;
        mWheels[i]->GetLocalAngularVel(&w);
        // Zero means the tread speed matches the chassis. A spin of 30 at radius 0.2 gives 6; at a
        // forward speed of 5 that is 6 / 5 - 1 = 0.2. A wheel that does not turn gives -1.
        mWheelSlip[i] = w.x * mSpec->mWheels[i].mRadius / z - 1;
    }
}

float DriveTrain::GearRatio(int gear)
{
    if (gear == GEAR_FIRST)
        return kDriveFirstGearRatio;
    if (gear == GEAR_REVERSE)
        return kDriveReverseGearRatio;
    return kDriveOtherGearRatio;
}

float DriveTrain::ClampRpm(float raw, float idle)
{
    // Positive infinity is caught here and becomes the maximum. NaN fails both comparisons and
    // falls through to 0, while a finite negative value passes unchanged.
    if (raw > kDriveMaxRpm)
        return kDriveMaxRpm;
    if (raw > 0 && raw < idle)
        return idle;
    return std::isfinite(raw) ? raw : 0.0f;
}

void DriveTrain::UpdateEngineSpeed()
{
    PhysObject* rl = mWheels[MOWER_WHEEL_RL];
    PhysObject* rr = mWheels[MOWER_WHEEL_RR];
    if (!mSpec || !rl || !rr)
        return;
    float w = std::fmax(rl->GetAngularSpeed(), rr->GetAngularSpeed());
    mGearRatio = GearRatio(mGearbox.mCurrent);
    mInvGearRatio = 1 / mGearRatio;
    // Converts radians per second at the wheel to engine revolutions per minute. With a final
    // drive of 4 and a wheel at 70, first gear gives 70 * 4 / 0.7 = 400 rad/s, about 3820 rpm,
    // just past the shift-up point; a ratio of 1 gives about 2674.
    float raw = mInvGearRatio * mSpec->mFinalDrive * w / (2 * std::numbers::pi_v<float>)*kSecondsPerMinute;
    mRpm = ClampRpm(raw, mIdleRpm);
}

void DriveTrain::FixedStep(float h)
{
    // Must come first: the lean forces read mUp, and the air drag reads mSpeed and mTravelDir.
    // Later in the order they would work from the previous step's values.
    ReadChassisState();
    ApplyLeanForces(h);
    ApplyDrive(h);
    ApplyAirDrag(h);
    ApplyDownForce();
    ApplySteeringStops();
}

void DriveTrain::ReadChassisState()
{
    if (!mChassis)
        return;
    mChassis->GetPosition(&mPosition);
    mChassis->GetRotation(&mRotation);
    mChassis->GetLinearVel(&mVelocity);
    mSpeed = Vec3Length(&mVelocity);
    if (mSpeed > kDriveMinDirLength && std::isfinite(mSpeed))
        Vec3Scale(&mVelocity, 1 / mSpeed, &mTravelDir);
    else
        Vec3Set(&mTravelDir, 0, 0, 0);
    Vec3 local;
    mChassis->GetLocalLinearVel(&local);
    // Sideways speed over forward speed, without sign: 1 across and 4 along gives 0.25.
    mLateralRatio = std::fabs(local.z) > kDriveLateralMinSpeed ? std::fabs(local.x / local.z) : 0.0f;
    FlatAxis(&mRotation, 2, &mForwardFlat);
    FlatAxis(&mRotation, 0, &mRightFlat);
    Vec3Set(&mUp, mRotation.m[1][0], mRotation.m[1][1], mRotation.m[1][2]);
}

void DriveTrain::ApplyLeanForces(float h)
{
    if (!mChassis)
        return;
    // The sine flattens towards full lean: a value of 0.5 moves the push point 8.5, and 1 moves it
    // the whole 12.
    float side = std::sin(mControls.mLeanSide.GetValue() * kDriveLeanAngle) * kDriveLeanReach;
    float fwd = std::sin(mControls.mLeanFwd.GetValue() * kDriveLeanAngle) * kDriveLeanReach;
    int grip = 0;
    for (int i : kLeanGripWheels)
        grip |= mWheels[i] && mWheels[i]->mGripContact;
    // Overturned, or with no grip on the listed wheels, the mower gets a small upward push at the
    // lean point instead, so leaning can still tip it. The negated test sends a NaN mUp.y this way
    // too.
    if (!(mUp.y >= 0) || !grip)
    {
        AddForceAt(0, kDriveNoGripLift * h, 0, side, 0, fwd);
        return;
    }
    AddForceAt(0, -kDriveLeanFwdForce * mLeanA * h, 0, 0, 0, fwd);
    AddForceAt(0, -kDriveLeanSideForce * mLeanB * h, 0, side, 0, 0);
    // The contact flags are used up here and must be set again before a later step can count as
    // having grip.
    for (int i : kLeanGripWheels)
        if (mWheels[i])
            mWheels[i]->mGripContact = 0;
}

float DriveTrain::WheelSpin(int wheel)
{
    Vec3 w;
    mWheels[wheel]->GetLocalAngularVel(&w);
    return SpinMeasure(&w);
}

float DriveTrain::SpinMeasure(const Vec3* localAngularVel)
{
    // The size comes from the whole vector and just the sign from x, so (3, 0, 4) gives -5.
    float length = Vec3Length(localAngularVel);
    return localAngularVel->x > 0 ? -length : length;
}

// Braking takes the faster rear wheel, driving the slower one.
float DriveTrain::RearSpin(int braking)
{
    float left = WheelSpin(MOWER_WHEEL_RL);
    float right = WheelSpin(MOWER_WHEEL_RR);
    int leftFaster = std::fabs(left) > std::fabs(right);
    // With left at -10 and right at -6, braking returns -10 and driving returns -6. On a tie it
    // returns the right wheel when braking and the left when driving.
    return leftFaster == (braking != 0) ? left : right;
}

// Runs in unbraked steps, so during braking mSpinSign still holds the spin from before the brake
// took hold. The brake methods compare against it to see when a wheel has stopped or turned back.
void DriveTrain::RecordSpinSigns()
{
    for (int i = 0; i < kMowerWheelCount; ++i)
        if (mWheels[i])
            mSpinSign[i] = WheelSpin(i);
}

// The gear sets the direction of the torque, not its size; the ratio matters through mRpm on the
// curve. A curve value of 0.8, a maximum of 100 and a throttle of -0.5 give 40, or -40 in reverse.
// Without a curve the factor is 1.
float DriveTrain::EngineTorque()
{
    float curve = mSpec->mTorqueCurve ? mSpec->mTorqueCurve->Evaluate(mRpm) : 1.0f;
    float e = -(curve * mSpec->mMaxTorque * mControls.mThrottle.GetValue());
    if (mGearbox.mCurrent == GEAR_REVERSE)
        return -e;
    if (mGearbox.mCurrent == GEAR_NEUTRAL)
        return 0;
    return e;
}

float DriveTrain::RollingTorque(float s)
{
    // One missing or airborne wheel is enough to drop rolling resistance, and mRollState -2 marks
    // that case.
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        if (!mWheels[i] || !mWheels[i]->mTouched)
        {
            mRollState = -2;
            return 0;
        }
    }
    float mu = mSpec->mWheels[MOWER_WHEEL_FL].mMuRolling;
    // Positive spin is backward rolling, so a positive torque opposes it. Within 0.01 of
    // standstill no torque is given, which keeps it from rocking a resting wheel back and forth.
    if (s > kDriveRollSpin)
    {
        mRollState = 1;
        return mu;
    }
    if (s < -kDriveRollSpin)
    {
        mRollState = -1;
        return -mu;
    }
    mRollState = 0;
    return 0;
}

void DriveTrain::ApplyDrive(float h)
{
    if (!mSpec || !mWheels[MOWER_WHEEL_RL] || !mWheels[MOWER_WHEEL_RR])
        return;
    float brake = mControls.mBrake.GetValue();
    int braking = brake > kDriveBrakeLock;
    float s = RearSpin(braking);
    if (!braking)
    {
        RecordSpinSigns();
        ClearLocks();
    }
    float d = EngineTorque() + RollingTorque(s);
    float b = 0;
    // The brake torque takes the sign of the spin and so works against it: rolling forward at -8
    // with brake 0.5 and a brake torque of 200 gives -100.
    if (brake > kDriveBrakeOn)
        b = (s > 0 ? 1.0f : -1.0f) * brake * mSpec->mBrakeTorque;
    if (!braking)
    {
        DriveRearWheels(d);
        return;
    }
    for (int i : kRearWheels)
        BrakeRearWheel(i, d, b);
    if (mSpec->mFourWheelBrake)
        BrakeFrontWheels(std::fmax(b - d, 0.0f), h);
}

void DriveTrain::DriveRearWheels(float d)
{
    float left = d;
    float right = d;
    if (sSteerDifferential)
    {
        float steer = mControls.mSteer.GetValue();
        // Steering moves torque between the rear wheels without changing the sum: a steer value of
        // 1 gives 1.5 d on the left and 0.5 d on the right.
        left = (1 + steer / 2) * d;
        right = (1 - steer / 2) * d;
    }
    AddWheelTorque(MOWER_WHEEL_RL, left);
    AddWheelTorque(MOWER_WHEEL_RR, right);
}

void DriveTrain::BrakeRearWheel(int wheel, float d, float b)
{
    // A changed sign means the brake has brought the wheel to rest or past it. More brake torque
    // would now spin it backwards, so it is locked instead.
    int turned = Sign(WheelSpin(wheel)) != Sign(mSpinSign[wheel]);
    if (!mLocked[wheel] && !turned)
    {
        AddWheelTorque(wheel, d + b);
        return;
    }
    // A locked wheel stays locked until the drive torque beats the brake: 120 against 100 frees
    // it, 100 against 100 does not.
    if (!mLocked[wheel] || std::fabs(d) <= std::fabs(b))
    {
        LockWheel(wheel);
        return;
    }
    ReleaseWheel(wheel);
    AddWheelTorque(wheel, d + b);
}

void DriveTrain::BrakeFrontWheels(float f, float h)
{
    for (int k = 0; k < 2; ++k)
    {
        int wheel = kFrontWheels[k];
        if (!mWheels[wheel])
            continue;
        if (mLocked[wheel])
        {
            // Front locks are short pulses, unlike the rear ones. With h at 0.02 the timer goes
            // 0.03, 0.01, -0.01 and the third step frees the wheel; if it is still not turning in
            // its recorded direction on the next step, it locks again.
            mLockTimer[k] -= h;
            if (mLockTimer[k] < 0)
                ReleaseWheel(wheel);
            continue;
        }
        if (Sign(WheelSpin(wheel)) != Sign(mSpinSign[wheel]))
        {
            LockWheel(wheel);
            mLockTimer[k] = kDriveFrontLockTime;
            continue;
        }
        AddWheelTorque(wheel, f);
    }
}

// The wheel must exist; callers check that. The spin is cleared before the body is disabled, so
// the wheel starts from rest when ReleaseWheel enables it.
void DriveTrain::LockWheel(int wheel)
{
    static const Vec3 kStill = {0, 0, 0};
    mLocked[wheel] = 1;
    mWheels[wheel]->SetLocalAngularVel(&kStill);
    mWheels[wheel]->Disable();
}

void DriveTrain::ReleaseWheel(int wheel)
{
    mLocked[wheel] = 0;
    mWheels[wheel]->Enable();
}

// A wheel is locked only while the brake holds it.
void DriveTrain::ClearLocks()
{
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        // Enables just the wheels that were locked here, leaving bodies disabled for some other
        // reason alone. The flag is cleared even when the wheel is missing.
        if (mLocked[i] && mWheels[i])
            mWheels[i]->Enable();
        mLocked[i] = 0;
    }
    mLockTimer[0] = mLockTimer[1] = 0;
}

void DriveTrain::AddWheelTorque(int wheel, float torque)
{
    if (!mWheels[wheel] || !Accept(torque, 0, 0, "wheel torque"))
        return;
    mWheels[wheel]->AddRelTorque(torque, 0, 0);
    // Optional equal and opposite twist on the chassis for the torque given to the wheel.
    if (sChassisReaction && mChassis)
        mChassis->AddRelTorque(-torque, 0, 0);
}

void DriveTrain::ApplyAirDrag(float h)
{
    // Drag grows with the square of speed and points against travel. At a speed of 10, a drag
    // factor of 5 and h of 0.01 it is about -3.03. If mSpeed is not finite the product is not
    // either, and Accept drops it.
    float f = -kDriveDragCoefficient * mDragFactor * mSpeed * mSpeed * h;
    AddForce(f * mTravelDir.x, f * mTravelDir.y, f * mTravelDir.z);
}

void DriveTrain::ApplyDownForce()
{
    AddForce(0, mTuning->mDownForce, 0);
}

void DriveTrain::ApplySteeringStops()
{
    if (!mSpec || !mChassis)
        return;
    Vec3 axis;
    mChassis->GetAxisX(&axis);
    float steer = mControls.mSteer.GetValue();
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        float wheelSteer = mSpec->mWheels[i].mSteer;
        if (wheelSteer == 0)
        {
            // The chassis turns, so an unsteered wheel's rotation axis has to be refreshed in each
            // step.
            if (mWheels[i] && Accept(axis.x, axis.y, axis.z, "rotation axis"))
                mWheels[i]->SetFiniteRotationAxis(axis.x, axis.y, axis.z);
            continue;
        }
        float a = -(steer * wheelSteer);
        // Steering works by squeezing the joint between two stops 0.01 apart. With steer 0.5 and
        // mSteer 0.6, a is -0.3 and the stops become -0.31 and -0.30.
        float lo = a > 0 ? a + kDriveSteerBand : a - kDriveSteerBand;
        // When the band moves up, the new low stop can lie above the old high stop for a moment.
        // The second pass writes the pair again once both are in order, so the result does not
        // depend on how the joint treats that moment.
        for (int pass = 0; pass < 2; ++pass)
        {
            SetJointParam(mWheelJoints[i], PHYS_PARAM_LO_STOP, lo);
            SetJointParam(mWheelJoints[i], PHYS_PARAM_HI_STOP, lo + kDriveSteerBand);
        }
    }
}

int DriveTrain::Accept(float x, float y, float z, const char* what)
{
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
        return 1;
    // Just the first refusal is logged, so a fault that recurs in each step cannot flood the log.
    // Reset does not clear the count.
    if (mRefused++ == 0)
        SlLog(SL_LOG_GENERAL, "DriveTrain: %s is not a number, not applied\n", what);
    return 0;
}

void DriveTrain::AddForce(float x, float y, float z)
{
    if (mChassis && Accept(x, y, z, "chassis force"))
        mChassis->AddForceXYZ(x, y, z);
}

void DriveTrain::AddForceAt(float fx, float fy, float fz, float px, float py, float pz)
{
    // The chassis test comes first, so a missing body is skipped without counting as a refusal.
    if (mChassis && Accept(fx, fy, fz, "chassis force") && Accept(px, py, pz, "force point"))
        mChassis->AddForceAtRelPos(fx, fy, fz, px, py, pz);
}

void DriveTrain::SetJointParam(PhysJoint* joint, int param, float value)
{
    if (joint && Accept(value, 0, 0, "joint setting"))
        joint->SetHinge2Param(param, value);
}

/*
 * Tests the DriveTrain's forces on a MowerRig, a mower of bodies and joints in a physics world
 * with a plane or a height field as ground. Some tests drive whole frames and judge speed, heading
 * and position. Others set spins, contact flags and controls by hand, call one step such as
 * ApplyDrive, and read the torque it left on a body. Torques add up on a body until the world
 * steps, so the table tests call Step between cases. Body(-1) is the chassis and 0 upwards are the
 * wheels.
 */
#include "DriveTrain.h"
#include "Curve.h"
#include "MowerRig.h"
#include "MowerSpec.h"
#include "MowerTuning.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using racingtest::Finite;
using racingtest::kFrame;
using racingtest::kRigStep;
using racingtest::MowerRig;
using racingtest::Pad;

// About 106 N m at the wheels up to 5000 rpm, falling to nothing at the rpm limit.
const CurvePoint kGoverned[] = {{0, 0.006f}, {5000, 0.006f}, {7000, 0}};
const Curve kGovernedCurve(kGoverned, 3);

// The mower settles at a height of about 0.56, so from 0.7 it drops a short way onto its wheels.
const Vec3 kStart = {512, 0.7f, 512};

class DriveTrainTest : public racingtest::WorldTest
{
  protected:
    // The ground is the plane y = 0, facing up. The governed curve lets the torque run out at the
    // rpm limit, so a mower at full throttle does not go on speeding up the engine for ever.
    void SetUp() override
    {
        WorldTest::SetUp();
        mWorld->SetGravity(0, kPhysGravityY, 0);
        PhysObject* plane = Make(kPhysStatic, PHYS_CAT_TERRAIN);
        plane->AddPlane(0, 1, 0, 0);
        BuildMowerSpec(nullptr, &mSpec, nullptr, nullptr, nullptr, nullptr, nullptr);
        mSpec.mTorqueCurve = &kGovernedCurve;
    }

    // Settled on its wheels with the engine running.
    std::unique_ptr<MowerRig> Rig(float heading = 0)
    {
        // One second without input lets the drop die out before the engine starts, so that each
        // test begins from a mower at rest.
        auto rig = std::make_unique<MowerRig>(mWorld, mSpec, kStart, heading);
        SlController idle = Pad(0);
        for (int i = 0; i < 60; ++i)
            rig->Frame(&idle);
        rig->mDrive.StartEngine();
        return rig;
    }

    // Full throttle until the speed is reached (at most 10 s).
    static void DriveUpTo(MowerRig* rig, float speed)
    {
        // Sets first gear directly, which skips the wait in neutral and the shift with its sounds.
        // The speed may end below the one asked for if the time runs out, so callers that depend
        // on it check it.
        rig->mDrive.mGearbox.SetGear(GEAR_FIRST);
        for (int i = 0; i < 600 && rig->mDrive.mSpeed < speed; ++i)
            rig->FrameWithTargets(-1, 0, 0);
    }

    // Reads the torque in the body's own axes. A wheel turns about its local x, so x is the part
    // that drives or brakes it, whichever way the wheel is facing.
    static Vec3 LocalTorque(PhysObject* o)
    {
        Vec3 t;
        o->GetLocalTorque(&t);
        return t;
    }

    MowerSpec mSpec;
};
} // namespace

TEST_F(DriveTrainTest, FullThrottleShiftsIntoSecondAtTheShiftPointWithEveryForceFinite)
{
    // The test watches the gearbox from outside: it compares the target before and after each
    // frame to find the one frame in which the shift to second begins.
    auto rig = Rig();
    EXPECT_NEAR(rig->Position().y, 0.56f, 0.05f) << "settled on its wheels";
    SlController full = Pad(1);
    int shiftFrame = -1;
    int shiftingFrames = 0;
    for (int i = 0; i < 600 && rig->mDrive.mGearbox.mCurrent != GEAR_SECOND; ++i)
    {
        float rpmBefore = rig->mDrive.mRpm;
        int targetBefore = rig->mDrive.mGearbox.mTarget;
        rig->Frame(&full);
        // Counts only frames that began with second gear as the target and ended still shifting.
        // Of the 6 frames in 0.1 s the one that starts the shift and the one that completes it
        // drop out, which leaves 4, or 5 through rounding.
        if (rig->mDrive.mGearbox.mCurrent == GEAR_SHIFTING && targetBefore == GEAR_SECOND)
            ++shiftingFrames;
        // The remaining checks belong to the single frame in which the target changes from first
        // to second.
        if (targetBefore != GEAR_FIRST || rig->mDrive.mGearbox.mTarget != GEAR_SECOND)
            continue;
        shiftFrame = i;
        EXPECT_GT(rpmBefore, kDriveShiftUpRpm);
        EXPECT_GT(rig->mDrive.mSpeed, kDriveShiftUpSpeed);
    }
    ASSERT_GT(shiftFrame, 0) << "reached second gear";
    EXPECT_EQ(rig->mDrive.mGearbox.mCurrent, GEAR_SECOND);
    EXPECT_GE(shiftingFrames, 4) << "the shift took its 0.1 s";
    EXPECT_LE(shiftingFrames, 5);
    // One shift from neutral into first and one from first into second.
    EXPECT_EQ(rig->mSounds, (std::vector<int>{DRIVE_SOUND_SHIFT_UP, DRIVE_SOUND_SHIFT_UP}));

    for (int i = 0; i < 240; ++i)
        rig->Frame(&full);
    EXPECT_GT(rig->mDrive.mSpeed, 20.0f);
    EXPECT_LE(rig->mDrive.mRpm, kDriveMaxRpm);
    EXPECT_GT(rig->Position().z, kStart.z + 60) << "it drove forward";
    EXPECT_NEAR(rig->Position().y, 0.56f, 0.05f) << "still on its wheels";
    EXPECT_NEAR(rig->mDrive.mWheelSlip[MOWER_WHEEL_RL], 0.0f, 0.05f) << "rolling, not spinning";
    EXPECT_EQ(rig->mBadForceSteps, 0);
    EXPECT_EQ(rig->mDrive.mRefused, 0);
    EXPECT_TRUE(Finite(rig->mDrive.mTravelDir));
}

TEST_F(DriveTrainTest, BrakingStopsTheMower)
{
    auto rig = Rig();
    DriveUpTo(rig.get(), 10);
    ASSERT_GE(rig->mDrive.mSpeed, 10.0f);
    // Collected over the whole stop, since the wheels may not be locked in the first frames.
    int locked = 0;
    int frames = 0;
    // Full brake slides the locked rear wheels at 0.3 of their grip: about 2 m/s^2.
    for (; frames < 480 && rig->mDrive.mSpeed > 0.2f; ++frames)
    {
        rig->FrameWithTargets(0, 1, 0);
        locked |= rig->mDrive.mLocked[MOWER_WHEEL_RL];
    }
    EXPECT_LE(rig->mDrive.mSpeed, 0.2f);
    EXPECT_LT(frames, 480);
    EXPECT_TRUE(locked) << "full brake locks the rear wheels";
    // One more second of full brake at standstill, where a brake torque with the wrong sign would
    // push the mower backwards.
    for (int i = 0; i < 60; ++i)
        rig->FrameWithTargets(0, 1, 0);
    EXPECT_LT(rig->mDrive.mSpeed, 0.2f) << "and holds it";
    EXPECT_EQ(rig->mBadForceSteps, 0);
}

TEST_F(DriveTrainTest, SteeringTurnsTowardsTheStick)
{
    // The mower's right is its +x side; a turn to the right raises the heading.
    for (float steer : {1.0f, -1.0f})
    {
        SCOPED_TRACE(testing::Message() << "steer " << steer);
        // A new rig for each direction starts again at heading 0 and x = 512, so the two turns can
        // be compared by sign alone.
        auto rig = Rig();
        DriveUpTo(rig.get(), 6);
        float start = rig->Heading();
        Vec3 from = rig->Position();
        // A light throttle keeps the mower rolling through the turn, and half steering keeps it on
        // its wheels.
        for (int i = 0; i < 60; ++i)
            rig->FrameWithTargets(-0.3f, 0, steer * 0.5f);
        float turned = rig->Heading() - start;
        EXPECT_GT(turned * steer, 0.3f);
        Vec3 to = rig->Position();
        EXPECT_GT((to.x - from.x) * steer, 0.5f) << "it went off to that side";
        EXPECT_EQ(rig->mBadForceSteps, 0);
    }
}

TEST_F(DriveTrainTest, AMowerAtRestHasNoTravelDirectionAndNoDrag)
{
    MowerRig rig(mWorld, mSpec, kStart);
    // Contacts are made before the step, as in a normal run, but the mower has not moved. At speed
    // 0 there is no direction to normalise, so the travel direction must stay a zero vector and
    // not become a division by zero.
    mWorld->Collide();
    rig.mDrive.FixedStep(kRigStep);
    EXPECT_EQ(rig.mDrive.mSpeed, 0.0f);
    EXPECT_EQ(rig.mDrive.mTravelDir.x, 0.0f);
    EXPECT_EQ(rig.mDrive.mTravelDir.y, 0.0f);
    EXPECT_EQ(rig.mDrive.mTravelDir.z, 0.0f);
    EXPECT_EQ(rig.mDrive.mLateralRatio, 0.0f);
    Vec3 f;
    rig.Body(-1)->GetForce(&f);
    EXPECT_TRUE(Finite(f));
    EXPECT_EQ(rig.mDrive.mRefused, 0);

    // Standing on its tail the chassis's forward axis has no ground direction: the last one stays.
    Mat4 up;
    memset(&up, 0, sizeof up);
    // The rows are the body's axes: right stays (1, 0, 0), up becomes (0, 0, -1) and forward
    // becomes (0, 1, 0). Forward has no part left along the ground, so the flat directions must
    // keep the values of the step before.
    up.m[0][0] = up.m[3][3] = 1;
    up.m[1][2] = -1;
    up.m[2][1] = 1;
    rig.Body(-1)->SetRotation(&up);
    rig.mDrive.ReadChassisState();
    EXPECT_FLOAT_EQ(rig.mDrive.mForwardFlat.z, 1.0f);
    EXPECT_FLOAT_EQ(rig.mDrive.mRightFlat.x, 1.0f);
    EXPECT_NEAR(rig.mDrive.mUp.y, 0.0f, 1e-6f);
}

TEST_F(DriveTrainTest, ValuesThatAreNotNumbersNeverReachThePhysics)
{
    auto rig = Rig();
    DriveUpTo(rig.get(), 5);
    // Bad values come in from two sides at once, a tuning entry and the controls. The rig is
    // already rolling, so forces that depend on speed are in play as well.
    MowerTuning tuning = kMowerTuningDefaults;
    tuning.mDownForce = NAN;
    rig->mDrive.SetTuning(&tuning);
    rig->mDrive.mControls.mSteer.Reset(NAN);
    rig->mDrive.mControls.mLeanSide.Reset(INFINITY);
    rig->mDrive.mControls.mThrottle.Reset(NAN);
    for (int i = 0; i < 30; ++i)
        rig->FrameWithTargets(NAN, 0, NAN);
    EXPECT_EQ(rig->mBadForceSteps, 0);
    // Shows that bad forces were really worked out and turned away. Without it the test would also
    // pass if the values had simply been ignored.
    EXPECT_GT(rig->mDrive.mRefused, 0);
    Vec3 p = rig->Position();
    EXPECT_TRUE(Finite(p));
    Vec3 w;
    rig->Body(MOWER_WHEEL_RL)->GetAngularVel(&w);
    EXPECT_TRUE(Finite(w));
    std::string log = LogText();
    const char* line = "is not a number, not applied\n";
    size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Refusals go on for 30 frames, but a second message would flood the log, so the text may
    // occur only once.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once";
    // The last "DriveTrain: " before the message has to stand at the very start of the log, so
    // nothing was written ahead of it.
    EXPECT_EQ(log.rfind("DriveTrain: ", at), 0u) << log;
}

TEST_F(DriveTrainTest, RiderLeanPushesDownWithGripAndLiftsWithout)
{
    struct Case
    {
        const char* what;
        int gripWheel;
        int upsideDown;
        float forceY;
    };
    // The lean controls are at rest, and there half of the forward and half of the side force push
    // down. Both forces are scaled by the step length.
    const float leanDown = -(kDriveLeanFwdForce + kDriveLeanSideForce) * 0.5f * kRigStep;
    const float lift = kDriveNoGripLift * kRigStep;
    // Only a grip flag on the front-left or rear-left wheel gives the push in these cases. With
    // grip on the rear-right alone, with none, or upside down, the chassis gets the lift instead.
    // A gripWheel of -1 matches no wheel.
    const Case cases[] = {
        {"front-left grip", MOWER_WHEEL_FL, 0, leanDown},  {"rear-left grip", MOWER_WHEEL_RL, 0, leanDown},
        {"rear-right grip only", MOWER_WHEEL_RR, 0, lift}, {"no grip", -1, 0, lift},
        {"upside down", MOWER_WHEEL_FL, 1, lift},
    };
    MowerRig rig(mWorld, mSpec, kStart);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kMowerWheelCount; ++i)
            rig.Body(i)->mGripContact = i == c.gripWheel;
        // Written by hand, because ApplyLeanForces takes the up axis from the last reading and the
        // body itself is never turned over.
        rig.mDrive.mUp.y = c.upsideDown ? -1.0f : 1.0f;
        Vec3 before;
        // There is no world step between the cases, so force from earlier ones is still on the
        // chassis and only the difference counts.
        rig.Body(-1)->GetForce(&before);
        rig.mDrive.ApplyLeanForces(kRigStep);
        Vec3 after;
        rig.Body(-1)->GetForce(&after);
        EXPECT_NEAR(after.y - before.y, c.forceY, 1e-3f);
        if (c.forceY < 0)
        {
            // The flag is cleared by the force it allowed, so a contact has to set it again before
            // the next push.
            EXPECT_EQ(rig.Body(c.gripWheel)->mGripContact, 0) << "the grip flag is used up";
        }
    }
    rig.Body(MOWER_WHEEL_RR)->mGripContact = 1;
    rig.Body(MOWER_WHEEL_FL)->mGripContact = 1;
    rig.mDrive.mUp.y = 1;
    rig.mDrive.ApplyLeanForces(kRigStep);
    EXPECT_EQ(rig.Body(MOWER_WHEEL_RR)->mGripContact, 1) << "the rear-right wheel's flag is not read";
}

TEST_F(DriveTrainTest, EngineTorqueByGearAndItsShareBetweenTheRearWheels)
{
    // Without a curve the torque is the plain mMaxTorque at any rpm, which lets the table use
    // simple multiples of it. The rig hangs at a height of 5 so that no ground contact adds
    // anything.
    mSpec.mTorqueCurve = nullptr;
    MowerRig rig(mWorld, mSpec, {512, 5, 512});
    const float e = mSpec.mMaxTorque;
    struct Case
    {
        int gear;
        float throttle;
        float steer;
        int differential;
        int reaction;
        float left, right, chassis;
    };
    // With steering s the left wheel gets 1 + s/2 and the right one 1 - s/2 of the torque: 0.5
    // gives 1.25 and 0.75. The sum stays the same. The reaction on the chassis is minus that sum,
    // and a gearbox in the middle of a shift still drives.
    const Case cases[] = {
        {GEAR_FIRST, -1, 0, 1, 0, e, e, 0},
        {GEAR_SECOND, -0.5f, 0, 1, 0, e / 2, e / 2, 0},
        {GEAR_SHIFTING, -1, 0, 1, 0, e, e, 0},
        {GEAR_NEUTRAL, -1, 0, 1, 0, 0, 0, 0},
        {GEAR_REVERSE, -1, 0, 1, 0, -e, -e, 0},
        {GEAR_FIRST, 1, 0, 1, 0, -e, -e, 0},
        {GEAR_FIRST, -1, 0.5f, 1, 0, 1.25f * e, 0.75f * e, 0},
        {GEAR_FIRST, -1, 0.5f, 0, 0, e, e, 0},
        {GEAR_FIRST, -1, 0, 1, 1, e, e, -2 * e},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "gear " << c.gear << " throttle " << c.throttle << " steer " << c.steer
                     << " differential " << c.differential << " reaction " << c.reaction);
        DriveTrain::sSteerDifferential = c.differential;
        DriveTrain::sChassisReaction = c.reaction;
        rig.mDrive.mGearbox.SetGear(c.gear == GEAR_SHIFTING ? GEAR_FIRST : c.gear);
        // There is no direct way to set the shifting state here, so a shift is begun from first
        // gear and left unfinished.
        if (c.gear == GEAR_SHIFTING)
            rig.mDrive.mGearbox.ShiftUp();
        rig.mDrive.mControls.mThrottle.Reset(c.throttle);
        rig.mDrive.mControls.mSteer.Reset(c.steer);
        for (int i = -1; i < kMowerWheelCount; ++i)
        {
            // A wheel that does not turn has no rolling torque, so what is measured is the
            // engine's share alone. The same is why the roll state has to be 0.
            rig.Body(i)->SetAngularVelXYZ(0, 0, 0);
            rig.Body(i)->mTouched = 1;
        }
        rig.mDrive.ApplyDrive(kRigStep);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_RL)).x, c.left, 1e-2f);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_RR)).x, c.right, 1e-2f);
        EXPECT_NEAR(LocalTorque(rig.Body(-1)).x, c.chassis, 1e-2f);
        EXPECT_EQ(rig.mDrive.mRollState, 0);
        // Stepping the world clears the torques, or the next case would read the sum of both.
        mWorld->Step(kRigStep);
    }
    // Both switches are static and would carry over into the tests that follow.
    DriveTrain::sSteerDifferential = 1;
    DriveTrain::sChassisReaction = 0;
}

TEST_F(DriveTrainTest, RollingTorqueOpposesTheSpinOnlyWithEveryWheelOnTheGround)
{
    MowerRig rig(mWorld, mSpec, kStart);
    const float mu = mSpec.mWheels[MOWER_WHEEL_FL].mMuRolling;
    ASSERT_GT(mu, 0.0f);
    struct Case
    {
        float spinX;
        int airborne;
        float torque;
        int state;
    };
    // The torque works against the spin: 10 gives -mu, -10 gives +mu, and 0.005 counts as standing
    // still. One wheel in the air, front or rear, takes the torque from all of them and is
    // reported as state -2.
    const Case cases[] = {
        {10, -1, -mu, -1},           {-10, -1, mu, 1}, {0.005f, -1, 0, 0}, {10, MOWER_WHEEL_FR, 0, -2},
        {10, MOWER_WHEEL_RL, 0, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "spin " << c.spinX << " airborne " << c.airborne);
        for (int i = 0; i < kMowerWheelCount; ++i)
        {
            rig.Body(i)->SetAngularVelXYZ(c.spinX, 0, 0);
            rig.Body(i)->mTouched = i != c.airborne;
        }
        rig.mDrive.ApplyDrive(kRigStep);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_RL)).x, c.torque, 1e-4f);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_RR)).x, c.torque, 1e-4f);
        EXPECT_EQ(rig.mDrive.mRollState, c.state);
        mWorld->Step(kRigStep);
    }
}

TEST_F(DriveTrainTest, BrakedRearWheelsLockWhenTheyTurnAndAStrongerDriveReleasesThem)
{
    mSpec.mTorqueCurve = nullptr;
    MowerRig rig(mWorld, mSpec, {512, 5, 512});
    PhysObject* left = rig.Body(MOWER_WHEEL_RL);
    // The first call runs without brake, and that is when the direction of each wheel's spin is
    // recorded. Later braking compares the wheel with this record, so the step cannot be left out.
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        rig.Body(i)->SetAngularVelXYZ(8, 0, 0);
        rig.Body(i)->mTouched = 1;
    }
    rig.mDrive.ApplyDrive(kRigStep);
    EXPECT_LT(rig.mDrive.mSpinSign[MOWER_WHEEL_RL], 0.0f) << "rolling forward recorded while not braking";
    mWorld->Step(kRigStep);

    rig.mDrive.mControls.mBrake.Reset(0.5f);
    const float b = 0.5f * mSpec.mBrakeTorque;
    // The world step may have changed the spin, so it is set again before the torque is measured.
    left->SetAngularVelXYZ(8, 0, 0);
    rig.Body(MOWER_WHEEL_RR)->SetAngularVelXYZ(8, 0, 0);
    rig.mDrive.ApplyDrive(kRigStep);
    const float mu = mSpec.mWheels[MOWER_WHEEL_FL].mMuRolling;
    // Rolling torque and brake torque both act against the forward spin, hence -mu - b, here with
    // half of the full brake torque.
    EXPECT_NEAR(LocalTorque(left).x, -mu - b, 1e-3f) << "still turning forward: the brake torque holds it";
    EXPECT_EQ(rig.mDrive.mLocked[MOWER_WHEEL_RL], 0);
    mWorld->Step(kRigStep);

    // The brake can only slow a wheel. If the wheel now turns the other way, the brake has carried
    // it through zero, so it is locked: its spin is set to 0 and it gets no torque that would
    // start it again.
    left->SetAngularVelXYZ(-1, 0, 0);
    rig.mDrive.ApplyDrive(kRigStep);
    EXPECT_EQ(rig.mDrive.mLocked[MOWER_WHEEL_RL], 1) << "turned against its recorded spin";
    Vec3 w;
    left->GetAngularVel(&w);
    EXPECT_EQ(Vec3Length(&w), 0.0f);
    EXPECT_EQ(LocalTorque(left).x, 0.0f);
    mWorld->Step(kRigStep);

    // The brake is still at one half, but the full engine torque is larger, so the wheel is let go
    // and driven forward.
    rig.mDrive.mGearbox.SetGear(GEAR_FIRST);
    rig.mDrive.mControls.mThrottle.Reset(-1);
    rig.mDrive.ApplyDrive(kRigStep);
    EXPECT_EQ(rig.mDrive.mLocked[MOWER_WHEEL_RL], 0) << "the drive beats the brake";
    EXPECT_GT(LocalTorque(left).x, 0.0f);
    mWorld->Step(kRigStep);

    rig.mDrive.mControls.mBrake.Reset(0);
    // The lock is set by hand, as a leftover, to show that it is dropped in the first step without
    // brake.
    rig.mDrive.mLocked[MOWER_WHEEL_RR] = 1;
    rig.mDrive.ApplyDrive(kRigStep);
    EXPECT_EQ(rig.mDrive.mLocked[MOWER_WHEEL_RR], 0) << "no wheel stays locked without the brake";
    mWorld->Step(kRigStep);
}

TEST_F(DriveTrainTest, FourWheelBrakesGiveTheFrontWheelsWhatTheBrakeHasOverTheDrive)
{
    mSpec.mTorqueCurve = nullptr;
    // A small engine torque, so that brake and drive are close enough in size for either to win.
    mSpec.mMaxTorque = 200;
    mSpec.mFourWheelBrake = 1;
    const float mu = mSpec.mWheels[MOWER_WHEEL_FL].mMuRolling;
    struct Case
    {
        const char* what;
        float spinX;
        float brake;
        float throttle;
        float front;
    };
    // Rolling backwards the brake torque is positive: the front wheels get B - D while that is positive.
    const Case cases[] = {
        {"rolling back, no drive", -6, 0.5f, 0, 0.5f * kMowerDefaultBrakeTorque - mu},
        {"rolling back, drive above brake", -6, 0.2f, -1, 0},
        {"rolling forward", 6, 0.5f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MowerRig rig(mWorld, mSpec, {512, 5, 512});
        rig.mDrive.mGearbox.SetGear(GEAR_FIRST);
        for (int i = 0; i < kMowerWheelCount; ++i)
        {
            rig.Body(i)->SetAngularVelXYZ(c.spinX, 0, 0);
            rig.Body(i)->mTouched = 1;
        }
        // One step without brake records the backward or forward spin. The world step after it may
        // change the spins, so they are set again before the brake goes on.
        rig.mDrive.ApplyDrive(kRigStep);
        mWorld->Step(kRigStep);
        for (int i = 0; i < kMowerWheelCount; ++i)
            rig.Body(i)->SetAngularVelXYZ(c.spinX, 0, 0);
        rig.mDrive.mControls.mBrake.Reset(c.brake);
        rig.mDrive.mControls.mThrottle.Reset(c.throttle);
        rig.mDrive.ApplyDrive(kRigStep);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_FL)).x, c.front, 1e-3f);
        EXPECT_NEAR(LocalTorque(rig.Body(MOWER_WHEEL_FR)).x, c.front, 1e-3f);
        mWorld->Step(kRigStep);
    }

    // A front wheel that turns against its recorded spin is held for 0.05 s.
    MowerRig rig(mWorld, mSpec, {600, 5, 512});
    for (int i = 0; i < kMowerWheelCount; ++i)
        rig.Body(i)->SetAngularVelXYZ(6, 0, 0);
    // Records the forward spin while the brake is still off; the front-left wheel is then turned
    // the other way, which triggers the hold.
    rig.mDrive.ApplyDrive(kRigStep);
    rig.mDrive.mControls.mBrake.Reset(1);
    rig.Body(MOWER_WHEEL_FL)->SetAngularVelXYZ(-1, 0, 0);
    int lockedSteps = 0;
    for (int i = 0; i < 20; ++i)
    {
        rig.mDrive.ApplyDrive(kRigStep);
        lockedSteps += rig.mDrive.mLocked[MOWER_WHEEL_FL];
        // Leaves the loop at the first release. The first step is exempt, so a lock that only
        // shows in the second one is still counted.
        if (i > 0 && !rig.mDrive.mLocked[MOWER_WHEEL_FL])
            break;
    }
    // 0.05 s at 180 steps a second are 9 steps. The hold ends only when its timer falls below 0,
    // so rounding may add a tenth.
    EXPECT_GE(lockedSteps, 9) << "0.05 s of 1/180 s steps, released below 0";
    EXPECT_LE(lockedSteps, 10);
}

TEST_F(DriveTrainTest, EngineSpeedFromTheFasterRearWheel)
{
    MowerRig rig(mWorld, mSpec, {512, 5, 512});
    // Turns a wheel's radians per second into engine turns per minute at a gear ratio of 1, which
    // is second gear's.
    const float toRpm = mSpec.mFinalDrive / 6.2831853f * 60;
    struct Case
    {
        int gear;
        float left, right;
        float rpm;
    };
    // The wheel with the larger spin counts, whatever its sign: 40 and -50 give 50. The result is
    // divided by the gear ratio, 0.7 in first and 0.2 in reverse. A slow wheel is raised to 1000,
    // while two wheels at rest give 0.
    const Case cases[] = {
        {GEAR_SECOND, 0, 0, 0},
        {GEAR_SECOND, 5, 2, 1000},
        {GEAR_SECOND, 40, 60, 60 * toRpm},
        {GEAR_FIRST, 40, -50, 50 * toRpm / 0.7f},
        {GEAR_REVERSE, -10, 0, 10 * toRpm / 0.2f},
        {GEAR_NEUTRAL, 200, 0, 7000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gear " << c.gear << " wheels " << c.left << ", " << c.right);
        rig.mDrive.mGearbox.SetGear(c.gear);
        rig.Body(MOWER_WHEEL_RL)->SetAngularVelXYZ(c.left, 0, 0);
        rig.Body(MOWER_WHEEL_RR)->SetAngularVelXYZ(c.right, 0, 0);
        rig.mDrive.UpdateEngineSpeed();
        EXPECT_NEAR(rig.mDrive.mRpm, c.rpm, 0.5f);
        EXPECT_FLOAT_EQ(rig.mDrive.mGearRatio, DriveTrain::GearRatio(c.gear));
        EXPECT_FLOAT_EQ(rig.mDrive.mInvGearRatio, 1 / DriveTrain::GearRatio(c.gear));
    }

    struct Clamp
    {
        float raw, rpm;
    };
    // Exactly 0 stays 0 but anything above it is at least 1000, so the value jumps there. Infinity
    // becomes the upper limit, and a value that is not a number becomes 0.
    const Clamp clamps[] = {{0, 0},       {1, 1000},    {500, 1000},      {999, 1000}, {3000, 3000},
                            {7000, 7000}, {9000, 7000}, {INFINITY, 7000}, {NAN, 0}};
    for (const Clamp& c : clamps)
        EXPECT_EQ(DriveTrain::ClampRpm(c.raw), c.rpm) << "raw " << c.raw;
}

TEST_F(DriveTrainTest, GripSlidesTheRearWheelsUnderFullBrakeAndTakesTheDeveloperValues)
{
    MowerRig rig(mWorld, mSpec, kStart);
    const MowerWheelSpec& rear = mSpec.mWheels[MOWER_WHEEL_RL];
    struct Case
    {
        int rearLock;
        float brake;
        float factor;
    };
    // The slide starts between a brake value of 0.98 and 0.99, so a brake that is almost full
    // still has the whole grip. With the rear lock switched off even a full brake changes nothing.
    const Case cases[] = {{1, 0.99f, kDriveSlideGrip}, {1, 0.98f, 1}, {0, 1, 1}, {1, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rear lock " << c.rearLock << " brake " << c.brake);
        rig.mDrive.mRearBrakeLock = c.rearLock;
        rig.mDrive.mControls.mBrake.Reset(c.brake);
        rig.mDrive.UpdateGrip(0);
        for (int i : {MOWER_WHEEL_RL, MOWER_WHEEL_RR})
        {
            // Checked against the spec each time. The factor must be applied to the original
            // value, or the grip would shrink with each call.
            EXPECT_FLOAT_EQ(rig.Body(i)->mMu, c.factor * rear.mMu1);
            EXPECT_FLOAT_EQ(rig.Body(i)->mMu2, c.factor * rear.mMu2);
        }
        EXPECT_FLOAT_EQ(rig.Body(MOWER_WHEEL_FL)->mMu, mSpec.mWheels[MOWER_WHEEL_FL].mMu1)
            << "front untouched";
    }
    EXPECT_FLOAT_EQ(rig.mSpec.mMaxTorque, 17700) << "developer off: the spec stays";

    MowerTuning tuning = kMowerTuningDefaults;
    tuning.mWheelErp = 0.3f;
    // The tuning has to be given to the drive train first; the argument 1 of UpdateGrip then
    // copies it into the rig's spec, the wheels and the suspension joints. The slide factor comes
    // on top of the tuned rear values.
    rig.mDrive.SetTuning(&tuning);
    rig.mDrive.mRearBrakeLock = 1;
    rig.mDrive.mControls.mBrake.Reset(1);
    rig.mDrive.UpdateGrip(1);
    EXPECT_FLOAT_EQ(rig.mSpec.mMaxTorque, tuning.mTorque);
    EXPECT_FLOAT_EQ(rig.mSpec.mFinalDrive, tuning.mFinalDriveRatio);
    EXPECT_FLOAT_EQ(rig.Body(MOWER_WHEEL_FR)->mMu, tuning.mFrontMu1);
    EXPECT_FLOAT_EQ(rig.Body(MOWER_WHEEL_FR)->mMu2, tuning.mFrontMu2);
    EXPECT_FLOAT_EQ(rig.Body(MOWER_WHEEL_RR)->mMu, kDriveSlideGrip * tuning.mRearMu1);
    EXPECT_FLOAT_EQ(rig.Body(MOWER_WHEEL_RR)->mMu2, kDriveSlideGrip * tuning.mRearMu2);
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        EXPECT_FLOAT_EQ(rig.mSpec.mWheels[i].mMuRolling, tuning.mMuRolling);
        EXPECT_NEAR(rig.mJoints[i]->GetHinge2Param(PHYS_PARAM_SUSPENSION_ERP), 0.3f, 1e-6f);
        EXPECT_NEAR(rig.mJoints[i]->GetHinge2Param(PHYS_PARAM_SUSPENSION_CFM), tuning.mWheelCfm, 1e-6f);
    }
}

TEST_F(DriveTrainTest, SteeringStopsHoldTheFrontWheelsInANarrowBand)
{
    MowerRig rig(mWorld, mSpec, kStart);
    const float steer = mSpec.mWheels[MOWER_WHEEL_FL].mSteer;
    ASSERT_GT(steer, 0.0f);
    // The stops are set against the sign of the steering, and the band lies 0.01 wide. Half
    // steering gives -0.5 * steer - 0.01 up to -0.5 * steer; minus one half gives 0.5 * steer +
    // 0.01 up to 0.5 * steer + 0.02.
    struct Case
    {
        float value;
        float lo;
    };
    const Case cases[] = {{0.5f, -0.5f * steer - 0.01f},
                          {-0.5f, 0.5f * steer + 0.01f},
                          {0, -0.01f},
                          {-1, steer + 0.01f},
                          {1, -steer - 0.01f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "steering " << c.value);
        rig.mDrive.mControls.mSteer.Reset(c.value);
        rig.mDrive.ApplySteeringStops();
        for (int i : {MOWER_WHEEL_FL, MOWER_WHEEL_FR})
        {
            EXPECT_NEAR(rig.mJoints[i]->GetHinge2Param(PHYS_PARAM_LO_STOP), c.lo, 1e-6f);
            EXPECT_NEAR(rig.mJoints[i]->GetHinge2Param(PHYS_PARAM_HI_STOP), c.lo + 0.01f, 1e-6f);
        }
    }

    // The rear wheels' finite rotation axis is the chassis's x axis.
    Mat4 turned;
    // An identity matrix turned by 0.5 about y. The x axis then has a z part of about 0.48 in
    // size, so the last check makes sure the axis really followed the chassis and is not the
    // world's own x.
    memset(&turned, 0, sizeof turned);
    turned.m[0][0] = turned.m[1][1] = turned.m[2][2] = turned.m[3][3] = 1;
    Mat4RotateY(&turned, 0.5f);
    rig.Body(-1)->SetRotation(&turned);
    rig.mDrive.ApplySteeringStops();
    Vec3 x;
    rig.Body(-1)->GetAxisX(&x);
    dVector3 axis;
    dBodyGetFiniteRotationAxis(rig.Body(MOWER_WHEEL_RR)->mBody, axis);
    EXPECT_NEAR(axis[0], x.x, 1e-6);
    EXPECT_NEAR(axis[2], x.z, 1e-6);
    EXPECT_GT(std::fabs(x.z), 0.4f);
}

TEST_F(DriveTrainTest, WheelSlipAgainstTheChassisSpeed)
{
    MowerRig rig(mWorld, mSpec, {512, 5, 512});
    const float r = mSpec.mWheels[MOWER_WHEEL_RL].mRadius;
    struct Case
    {
        // Slip is the wheel's rim speed over the chassis speed, less 1. At speed 5 a spin of 10 /
        // r gives 2 - 1 = 1, a wheel that does not turn gives -1, and pure rolling gives 0.
        float speed;
        float spin;
        float slip;
    };
    // Below 0.01 m/s the speed counts as 0.01 with its sign.
    const Case cases[] = {
        {5, 5 / r, 0}, {5, 10 / r, 1}, {5, 0, -1}, {0, 1, r / 0.01f - 1}, {-0.001f, 1, -r / 0.01f - 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " spin " << c.spin);
        // Moves chassis and wheels together, so the rig travels as a whole and only the wheel's
        // spin differs between the cases.
        for (int i = -1; i < kMowerWheelCount; ++i)
            rig.Body(i)->SetLinearVelXYZ(0, 0, c.speed);
        rig.Body(MOWER_WHEEL_RL)->SetAngularVelXYZ(c.spin, 0, 0);
        rig.mDrive.UpdateWheelSlips();
        EXPECT_NEAR(rig.mDrive.mWheelSlip[MOWER_WHEEL_RL], c.slip, 1e-3f);
    }
}

namespace
{
// 64 cells over 1024 are 16 each, so the ground climbs 0.96 from one row to the next.
constexpr int kSlopeCells = 64;
constexpr float kSlopeSide = 1024;
constexpr float kSlopeGrade = 0.06f;

// The height-field shape rising along z.
class DriveTrainSlopeTest : public racingtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        mWorld->SetGravity(0, kPhysGravityY, 0);
        // A grid of 64 cells has 65 nodes on a side, and the heights are stored row by row with
        // the rows running along z.
        const int nodes = kSlopeCells + 1;
        mHeights.resize(nodes * nodes);
        for (int row = 0; row < nodes; ++row)
            for (int col = 0; col < nodes; ++col)
                mHeights[row * nodes + col] = kSlopeGrade * row * (kSlopeSide / kSlopeCells);
        PhysObject* terrain = Make(kPhysStatic, PHYS_CAT_TERRAIN);
        ASSERT_EQ(1, terrain->AddTerrainGeom(mHeights.data(), nodes, 1, kSlopeSide, kSlopeCells));
        BuildMowerSpec(nullptr, &mSpec, nullptr, nullptr, nullptr, nullptr, nullptr);
        mSpec.mTorqueCurve = &kGovernedCurve;
    }

    std::vector<float> mHeights;
    MowerSpec mSpec;
};
} // namespace

TEST_F(DriveTrainSlopeTest, TheMowerClimbsTheHeightFieldWithEveryForceFinite)
{
    // At z = 512 the ground is 0.06 * 512 = 30.72 high. The mower starts 0.8 above that and
    // settles at about 0.56.
    const float ground = kSlopeGrade * 512;
    MowerRig rig(mWorld, mSpec, {512, ground + 0.8f, 512});
    SlController idle = Pad(0);
    for (int i = 0; i < 60; ++i)
        rig.Frame(&idle);
    EXPECT_NEAR(rig.Position().y, ground + 0.56f, 0.1f) << "settled on its wheels on the slope";
    rig.mDrive.StartEngine();
    SlController full = Pad(1);
    for (int i = 0; i < 300; ++i)
        rig.Frame(&full);
    Vec3 p = rig.Position();
    EXPECT_GT(p.z, 540.0f) << "it drove uphill";
    // The expected height moves with the mower: at z = 540 the ground is at 32.4, so the chassis
    // should be near 32.96. A mower that had sunk in or taken off would miss this.
    EXPECT_NEAR(p.y, kSlopeGrade * p.z + 0.56f, 0.15f) << "on the ground all the way";
    EXPECT_GT(rig.mDrive.mGearbox.mTarget, GEAR_NEUTRAL);
    EXPECT_GT(rig.mDrive.mUp.y, 0.9f);
    EXPECT_EQ(rig.mBadForceSteps, 0);
    EXPECT_EQ(rig.mDrive.mRefused, 0);
}

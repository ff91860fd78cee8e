// A mower's bodies without the mower entity: chassis box, rider on a fixed joint and four sphere wheels on
// hinge-2 joints, built from a spec by the mower's own builder, placed on a ground shape and driven
// frame by frame through a DriveTrain in the order the mower calls it.
#pragma once

#include "DriveTrain.h"
#include "MowerBodies.h"
#include "PhysGroup.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlController.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace racingtest
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStepsPerFrame = 3;
constexpr float kRigStep = kFrame / kStepsPerFrame;

inline int Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class MowerRig : public DriveTrainHost
{
  public:
    MowerRig(PhysWorld* world, const MowerSpec& spec, const Vec3& at, float heading = 0) : mSpec(spec)
    {
        (void)world;
        TakeBodies();
        Mat4 rotation;
        Mat4RotateY(Mat4InitIdentity(&rotation), heading);
        mGroup.Place(&rotation, &at);
        PhysObject* wheels[kMowerWheelCount];
        PhysJoint* joints[kMowerWheelCount];
        for (int i = 0; i < kMowerWheelCount; ++i)
        {
            wheels[i] = mWheels[i].get();
            joints[i] = mJoints[i].get();
        }
        mDrive.Attach(&mSpec, mChassis.get(), wheels, joints);
        mDrive.SetHost(this);
        mDrive.Reset();
    }

    ~MowerRig()
    {
        mDrive.Detach();
        mGroup.UnlinkAll();
    }

    void PlayDriveSound(int sound, float volume) override
    {
        mSounds.push_back(sound);
        mLastVolume = volume;
    }

    // One frame: the fixed steps first (as the world manager runs them), then the mower's per-frame calls.
    void Frame(const SlController* pad)
    {
        for (int i = 0; i < kStepsPerFrame; ++i)
            Step();
        mDrive.PlayerControls(pad, kFrame, &mActions);
        PerFrame();
    }

    // A frame whose control targets are set by the caller (as the computer driver does).
    void FrameWithTargets(float throttle, float brake, float steer)
    {
        for (int i = 0; i < kStepsPerFrame; ++i)
            Step();
        mDrive.mControls.mThrottle.SetTarget(throttle);
        mDrive.mControls.mBrake.SetTarget(brake);
        mDrive.mControls.mSteer.SetTarget(steer);
        PerFrame();
    }

    void Step()
    {
        PhysWorld* world = PhysWorld::Instance();
        world->Collide();
        mDrive.FixedStep(kRigStep);
        CheckForces();
        world->Step(kRigStep);
    }

    void PerFrame()
    {
        mDrive.ShapeControls(kFrame);
        mDrive.UpdateGearbox(kFrame);
        mDrive.UpdateGrip(0);
        mDrive.UpdateWheelSlips();
        mDrive.UpdateEngineSpeed();
        for (auto& wheel : mWheels)
            wheel->mTouched = 0;
        mChassis->mTouched = 0;
    }

    // The chassis's heading about y, from its forward axis.
    float Heading()
    {
        Mat4 r;
        mChassis->GetRotation(&r);
        return std::atan2(r.m[2][0], r.m[2][2]);
    }

    Vec3 Position()
    {
        Vec3 p;
        mChassis->GetPosition(&p);
        return p;
    }

    PhysObject* Body(int i) { return i < 0 ? mChassis.get() : mWheels[i].get(); }

    MowerSpec mSpec;
    DriveTrain mDrive;
    PhysGroup mGroup;
    std::unique_ptr<PhysObject> mChassis;
    std::unique_ptr<PhysObject> mRider;
    std::unique_ptr<PhysObject> mWheels[kMowerWheelCount];
    std::unique_ptr<PhysJoint> mRiderJoint;
    std::unique_ptr<PhysJoint> mJoints[kMowerWheelCount];
    MowerPadActions mActions = {};
    std::vector<int> mSounds;
    float mLastVolume = 0;
    // Fixed steps after which a body held a force or torque that was not finite.
    int mBadForceSteps = 0;

  private:
    // The mower's own bodies, owned by the rig.
    void TakeBodies()
    {
        MowerBodies bodies;
        EXPECT_EQ(MowerBodiesCreate(mSpec, &mGroup, &bodies), 0);
        mChassis.reset(bodies.chassis);
        mRider.reset(bodies.rider);
        mRiderJoint.reset(bodies.riderJoint);
        for (int i = 0; i < kMowerWheelCount; ++i)
        {
            mWheels[i].reset(bodies.wheels[i]);
            mJoints[i].reset(bodies.wheelJoints[i]);
        }
    }

    void CheckForces()
    {
        int bad = 0;
        for (int i = -1; i < kMowerWheelCount; ++i)
        {
            Vec3 f, t;
            Body(i)->GetForce(&f);
            Body(i)->GetTorque(&t);
            bad |= !Finite(f) || !Finite(t);
        }
        mBadForceSteps += bad;
    }
};

// A pad with the triggers and left stick set, no buttons.
inline SlController Pad(float rightTrigger, float leftTrigger = 0, float leftX = 0)
{
    SlController pad = {};
    pad.rightTrigger = rightTrigger;
    pad.leftTrigger = leftTrigger;
    pad.leftX = leftX;
    return pad;
}
} // namespace racingtest

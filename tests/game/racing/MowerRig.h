// A mower's bodies without the mower entity: chassis box, rider on a fixed joint and four sphere wheels on
// hinge-2 joints, built from a spec the way the mower builds them, placed on a ground shape and driven
// frame by frame through a DriveTrain in the order the mower calls it.
#pragma once

#include "DriveTrain.h"
#include "PhysGroup.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlController.h"

#include <cmath>
#include <cstring>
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
        MakeChassis(world);
        if (mSpec.mRiderMass != 0)
            MakeRider(world);
        for (int i = 0; i < kMowerWheelCount; ++i)
            MakeWheel(world, i);
        Mat4 rotation;
        memset(&rotation, 0, sizeof rotation);
        rotation.m[0][0] = rotation.m[1][1] = rotation.m[2][2] = rotation.m[3][3] = 1;
        Mat4RotateY(&rotation, heading);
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
    void MakeChassis(PhysWorld* world)
    {
        mChassis.reset(world->CreateObject(kPhysDynamic));
        mChassis->mName = "Chassis";
        mChassis->SetBoxMassV(mSpec.mChassisMass, &mSpec.mChassisBox);
        mChassis->mCategoryBits = PHYS_CAT_CHASSIS;
        mChassis->mCollideBits = ~(uint32_t)PHYS_CAT_WHEEL;
        mChassis->mMu = 0.2f;
        mChassis->AddBox(&mSpec.mChassisBox);
        mGroup.Add(mChassis.get());
    }

    void MakeRider(PhysWorld* world)
    {
        mRider.reset(world->CreateObject(kPhysDynamic));
        mRider->mName = "Rider";
        mRider->SetBoxMassV(mSpec.mRiderMass, &mSpec.mRiderBox);
        mRider->mCategoryBits = PHYS_CAT_RIDER;
        mRider->mCollideBits = PHYS_CAT_ALL;
        mRider->mMu = 0.2f;
        mRider->AddBox(&mSpec.mRiderBox);
        mRider->SetPosition(&mSpec.mRiderPos);
        mGroup.Add(mRider.get());
        mRiderJoint.reset(world->CreateFixedJoint());
        mRiderJoint->Attach(mRider.get(), mChassis.get());
        mRiderJoint->SetFixed();
    }

    void MakeWheel(PhysWorld* world, int i)
    {
        const MowerWheelSpec& w = mSpec.mWheels[i];
        PhysObject* wheel = world->CreateObject(kPhysDynamic);
        mWheels[i].reset(wheel);
        wheel->mName = "Wheel";
        wheel->SetSphereMass(w.mMass, w.mRadius);
        wheel->mCategoryBits = PHYS_CAT_WHEEL;
        wheel->mCollideBits = PHYS_CAT_TERRAIN;
        wheel->AddSphere(w.mRadius);
        wheel->SetPosition(&w.mPos);
        wheel->mMu = w.mMu1;
        wheel->mMu2 = w.mMu2;
        if (w.mSteer == 0)
            wheel->SetFiniteRotationMode(true);
        mGroup.Add(wheel);
        PhysJoint* joint = world->CreateHinge2Joint();
        mJoints[i].reset(joint);
        joint->Attach(mChassis.get(), wheel);
        joint->SetHinge2Anchor(&w.mPos);
        joint->SetHinge2Axis1(0, 1, 0);
        joint->SetHinge2Axis2(1, 0, 0);
        joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_ERP, w.mSuspErp);
        joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_CFM, w.mSuspCfm);
        joint->SetHinge2Param(PHYS_PARAM_LO_STOP, 0);
        joint->SetHinge2Param(PHYS_PARAM_HI_STOP, 0);
        joint->SetHinge2Param(PHYS_PARAM_FUDGE_FACTOR, 0.1f);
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

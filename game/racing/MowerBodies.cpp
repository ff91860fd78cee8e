/*
 * Builds one mower's bodies and joints in a fixed order: the chassis, then the rider if there is
 * one, then the wheels. The chassis has to come first because the rider and every wheel are
 * jointed to it, so a missing chassis ends the build with -1. A rider, wheel or joint that cannot
 * be made leaves its pointer NULL and the rest is still built.
 */
#include "MowerBodies.h"

#include "PhysConstants.h"
#include "PhysGroup.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "PhysWorld.h"

namespace
{
PhysObject* NewBody(PhysWorld* world, const char* name)
{
    PhysObject* o = world->CreateObject(kPhysDynamic);
    if (o)
        o->mName = name;
    return o;
}

void CreateChassis(PhysWorld* world, const MowerSpec& spec, PhysGroup* group, MowerBodies* b)
{
    b->chassis = NewBody(world, "Chassis");
    if (!b->chassis)
        return;
    b->chassis->SetBoxMassV(spec.mChassisMass, &spec.mChassisBox);
    b->chassis->mCategoryBits = PHYS_CAT_CHASSIS;
    // Chassis and wheel each leave the other out of their mask, so a wheel does not push against
    // the body that carries it.
    b->chassis->mCollideBits = ~(uint32_t)PHYS_CAT_WHEEL;
    b->chassis->mMu = kMowerChassisMu;
    b->chassis->AddBox(&spec.mChassisBox);
    group->Add(b->chassis);
}

void CreateRider(PhysWorld* world, const MowerSpec& spec, PhysGroup* group, MowerBodies* b)
{
    b->rider = NewBody(world, "Rider");
    if (!b->rider)
        return;
    b->rider->SetBoxMassV(spec.mRiderMass, &spec.mRiderBox);
    b->rider->mCategoryBits = PHYS_CAT_RIDER;
    b->rider->mCollideBits = PHYS_CAT_ALL;
    b->rider->mMu = kMowerChassisMu;
    b->rider->AddBox(&spec.mRiderBox);
    b->rider->SetPosition(&spec.mRiderPos);
    group->Add(b->rider);
    b->riderJoint = world->CreateFixedJoint();
    if (!b->riderJoint)
        return;
    // The rider already stands at its spec position here, so SetFixed holds it at that offset from
    // the chassis. Fixing before placing would hold the wrong offset.
    b->riderJoint->Attach(b->rider, b->chassis);
    b->riderJoint->SetFixed();
}

void CreateWheel(PhysWorld* world, const MowerSpec& spec, int i, PhysGroup* group, MowerBodies* b)
{
    const MowerWheelSpec& w = spec.mWheels[i];
    PhysObject* wheel = NewBody(world, "Wheel");
    b->wheels[i] = wheel;
    if (!wheel)
        return;
    wheel->SetSphereMass(w.mMass, w.mRadius);
    wheel->mCategoryBits = PHYS_CAT_WHEEL;
    wheel->mCollideBits = PHYS_CAT_TERRAIN;
    wheel->AddSphere(w.mRadius);
    wheel->SetPosition(&w.mPos);
    wheel->mMu = w.mMu1;
    wheel->mMu2 = w.mMu2;
    if (w.mSteer == 0)
        wheel->SetFiniteRotationMode(true);
    group->Add(wheel);
    PhysJoint* joint = world->CreateHinge2Joint();
    b->wheelJoints[i] = joint;
    if (!joint)
        return;
    // Order matters: the chassis is the joint's first body, which carries the upright steering
    // axis, and the wheel is the second, which carries the axle along x.
    joint->Attach(b->chassis, wheel);
    joint->SetHinge2Anchor(&w.mPos);
    joint->SetHinge2Axis1(0, 1, 0);
    joint->SetHinge2Axis2(1, 0, 0);
    joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_ERP, w.mSuspErp);
    joint->SetHinge2Param(PHYS_PARAM_SUSPENSION_CFM, w.mSuspCfm);
    // Equal stops of 0 keep the wheel straight until something moves them.
    joint->SetHinge2Param(PHYS_PARAM_LO_STOP, 0);
    joint->SetHinge2Param(PHYS_PARAM_HI_STOP, 0);
    joint->SetHinge2Param(PHYS_PARAM_FUDGE_FACTOR, kMowerWheelFudge);
}
} // namespace

int MowerBodiesCreate(const MowerSpec& spec, PhysGroup* group, MowerBodies* out)
{
    *out = MowerBodies();
    PhysWorld* world = PhysWorld::Instance();
    if (!world)
        return -1;
    CreateChassis(world, spec, group, out);
    // CreateChassis returns nothing, so the pointer tells whether it worked.
    if (!out->chassis)
        return -1;
    if (spec.mRiderMass != 0)
        CreateRider(world, spec, group, out);
    for (int i = 0; i < kMowerWheelCount; ++i)
        CreateWheel(world, spec, i, group, out);
    return 0;
}

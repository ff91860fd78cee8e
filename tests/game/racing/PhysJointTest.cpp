/*
 * Runs ball, fixed and hinge-2 joints in a stepped world and checks that the bodies keep the
 * relation each joint promises. A joint is created by the world, attached to its objects and only
 * then given its anchor, axes or fixed pose, since those are taken relative to the attached
 * bodies. Keep hands each joint to the fixture, which frees them before the world is torn down.
 * The last tests cover how parameter numbers reach ODE and what remains of a joint after Destroy.
 */
#include "PhysJoint.h"
#include "PhysGroup.h"
#include "PhysObject.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class PhysJointTest : public racingtest::WorldTest
{
  protected:
    void TearDown() override
    {
        // The joints must go while their world still exists, so this comes before the base class's
        // TearDown.
        mJoints.clear();
        racingtest::WorldTest::TearDown();
    }

    // Takes ownership and returns the same pointer for use in the test; the caller must not delete
    // it.
    PhysJoint* Keep(PhysJoint* joint)
    {
        mJoints.emplace_back(joint);
        return joint;
    }

    std::vector<std::unique_ptr<PhysJoint>> mJoints;
};

float Distance(PhysObject* a, const Vec3& b)
{
    Vec3 p;
    a->GetPosition(&p);
    return Vec3Distance(&p, &b);
}

TEST_F(PhysJointTest, ABallJointHoldsAPendulumOnItsAnchor)
{
    PhysObject* bob = Sphere(0.1f, 1, {501, 20, 500}, 0, 0);
    PhysJoint* joint = Keep(mWorld->CreateBallJoint());
    // A null second object ties the bob to the world itself.
    joint->Attach(bob, nullptr);
    joint->SetBallAnchor(500, 20, 500);
    Vec3 anchor = {500, 20, 500};
    float lowest = 20;
    for (int step = 0; step < 360; ++step)
    {
        // One step at a time, so the distance is checked all along the swing and not only at its
        // end.
        Run(1);
        Vec3 p;
        bob->GetPosition(&p);
        lowest = std::fmin(lowest, p.y);
        ASSERT_NEAR(1.0f, Distance(bob, anchor), 0.01f) << "step " << step;
    }
    // The bob starts level with the anchor at distance 1, so the lowest point of the swing is y =
    // 19. The margin allows for steps that do not land exactly there.
    EXPECT_LT(lowest, 19.1f) << "it swung down";
}

TEST_F(PhysJointTest, AFixedJointKeepsTheRelativePose)
{
    Ground(0.0f);
    PhysObject* chassis = Box({2, 0.5f, 1}, 10, {0, 2, 0}, PHYS_CAT_CHASSIS, ~(uint32_t)PHYS_CAT_WHEEL);
    PhysObject* rider = Box({0.4f, 1, 0.4f}, 5, {0.5f, 2.75f, 0}, PHYS_CAT_RIDER, PHYS_CAT_ALL);
    // The chassis top and the rider's underside meet at y = 2.25 and their bits would let them
    // touch. Sharing a group keeps contacts between them from working against the joint.
    PhysGroup group;
    group.Add(chassis);
    group.Add(rider);
    PhysJoint* joint = Keep(mWorld->CreateFixedJoint());
    joint->Attach(rider, chassis);
    // Fixes the pose the two have at this moment, so it must follow both the placement and Attach.
    joint->SetFixed();
    EXPECT_EQ(rider, joint->mA);
    EXPECT_EQ(chassis, joint->mB);
    // Tips the pair, so the rider's offset has to follow a real rotation. The torque acts for one
    // step only, as the step clears it.
    chassis->AddTorque(0, 0, 400);
    Run(360);

    Vec3 c, r;
    chassis->GetPosition(&c);
    rider->GetPosition(&r);
    Mat4 rot;
    chassis->GetRotation(&rot);
    // The starting offset, (0.5, 2.75 - 2, 0), turned by the chassis's final rotation.
    Vec3 rest = {0.5f, 0.75f, 0}, want;
    Mat4TransformVector(&rest, &rot, &want);
    Vec3 got;
    Vec3Sub(&r, &c, &got);
    EXPECT_NEAR(want.x, got.x, 0.01f);
    EXPECT_NEAR(want.y, got.y, 0.01f);
    EXPECT_NEAR(want.z, got.z, 0.01f);
    // Half the chassis height of 0.5, so it came to rest flat.
    EXPECT_NEAR(0.25f, c.y, 0.05f) << "the pair landed on the ground";
}

TEST_F(PhysJointTest, AHingeTwoWheelSpinsOnItsAxleAndKeepsItsSuspension)
{
    // Without gravity only the wheel's torque and the joint act on the bodies.
    mWorld->SetGravity(0, 0, 0);
    PhysObject* chassis = Box({2, 0.5f, 1}, 50, {500, 10, 500}, 0, 0);
    PhysObject* wheel = Sphere(0.3f, 1, {501, 10, 500.8f}, 0, 0);
    PhysJoint* hinge = Keep(mWorld->CreateHinge2Joint());
    hinge->Attach(chassis, wheel);
    Vec3 anchor = {501, 10, 500.8f};
    hinge->SetHinge2Anchor(&anchor);
    // Axis 1 is the upright steering axis and axis 2 the wheel's axle.
    hinge->SetHinge2Axis1(0, 1, 0);
    hinge->SetHinge2Axis2(1, 0, 0);
    EXPECT_EQ(0, hinge->SetHinge2Param(PHYS_PARAM_SUSPENSION_ERP, 0.25f));
    EXPECT_EQ(0, hinge->SetHinge2Param(PHYS_PARAM_SUSPENSION_CFM, 0.001f));
    // Equal stops at 0 leave the steering no play.
    EXPECT_EQ(0, hinge->SetHinge2Param(PHYS_PARAM_LO_STOP, 0));
    EXPECT_EQ(0, hinge->SetHinge2Param(PHYS_PARAM_HI_STOP, 0));
    EXPECT_EQ(0, hinge->SetHinge2Param(PHYS_PARAM_FUDGE_FACTOR, 0.1f));

    for (int step = 0; step < 90; ++step)
    {
        // Applied before each step, because a step clears the accumulated torque.
        wheel->AddRelTorque(2, 0, 0);
        Run(1);
    }
    EXPECT_NEAR(0.0f, hinge->GetHinge2Angle1(), 0.01f) << "the stops hold the steering";
    EXPECT_NEAR(0.0f, Distance(wheel, anchor), 0.02f) << "the wheel stays on its anchor";
    Vec3 w, body;
    wheel->GetAngularVel(&w);
    chassis->GetAngularVel(&body);
    EXPECT_GT(w.x, 5.0f);
    EXPECT_NEAR(0.0f, w.y, 0.1f);
    // ODE's rate: the first body's spin about axis 2 less the second's.
    EXPECT_NEAR(body.x - w.x, hinge->GetHinge2Angle2Rate(), 1e-3f);
}

TEST_F(PhysJointTest, HingeTwoParameterNumbersMapToOdesNames)
{
    PhysObject* a = Box({1, 1, 1}, 1, {0, 0, 0}, 0, 0);
    PhysObject* b = Sphere(0.3f, 1, {1, 0, 0}, 0, 0);
    PhysJoint* hinge = Keep(mWorld->CreateHinge2Joint());
    hinge->Attach(a, b);
    hinge->SetHinge2Anchor(1, 0, 0);
    struct Case
    {
        // The first five rows give plain numbers, which pins the numbering itself and not just the
        // constants. Adding kPhysParamGroup2 addresses the second axis.
        int param;
        int odeParam;
        float value;
    } cases[] = {
        {0, dParamLoStop, -0.3f},
        {1, dParamHiStop, 0.4f},
        {4, dParamFudgeFactor, 0.1f},
        {9, dParamSuspensionERP, 0.25f},
        {10, dParamSuspensionCFM, 0.002f},
        {PHYS_PARAM_VEL + kPhysParamGroup2, dParamVel2, 3.0f},
        {PHYS_PARAM_FMAX + kPhysParamGroup2, dParamFMax2, 7.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, hinge->SetHinge2Param(c.param, c.value)) << c.param;
        // Read from ODE directly as well as through the wrapper, since a wrong mapping used both
        // ways would still return the value it was given.
        EXPECT_NEAR(c.value, dJointGetHinge2Param(hinge->mJoint, c.odeParam), 1e-6) << c.param;
        EXPECT_NEAR(c.value, hinge->GetHinge2Param(c.param), 1e-6) << c.param;
    }
    // 11 lies just past the highest accepted number in the table; it and the other unknown numbers
    // give -1.
    EXPECT_EQ(-1, hinge->SetHinge2Param(11, 1));
    EXPECT_EQ(-1, hinge->SetHinge2Param(-1, 1));
    EXPECT_EQ(-1, hinge->SetHinge2Param(0x300, 1));
    EXPECT_NE(std::string::npos, LogText().find("no hinge-2 parameter 11"));
}

TEST_F(PhysJointTest, DestroyedJointsLetGo)
{
    PhysObject* bob = Sphere(0.1f, 1, {501, 20, 500}, 0, 0);
    PhysJoint* joint = Keep(mWorld->CreateBallJoint());
    joint->Attach(bob, nullptr);
    joint->SetBallAnchor(500, 20, 500);
    EXPECT_EQ(1, dBodyGetNumJoints(bob->mBody));
    joint->Destroy();
    EXPECT_EQ(0, dBodyGetNumJoints(bob->mBody));
    // A second Destroy must do nothing, and queries on the destroyed joint answer 0. The object
    // itself still belongs to mJoints.
    joint->Destroy();
    EXPECT_EQ(0.0f, joint->GetHinge2Angle2Rate());
    Run(180);
    Vec3 p;
    bob->GetPosition(&p);
    // On the joint the bob could not get below y = 19, so 16 shows that it falls freely.
    EXPECT_LT(p.y, 16.0f);
}
} // namespace

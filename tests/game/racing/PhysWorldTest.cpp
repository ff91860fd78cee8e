/*
 * Checks the shared physics world from its reference count through to what its bodies do when
 * stepped. The singleton and release tests acquire and release the world themselves, because they
 * look at the state after the last release. The others take a world from the fixture, place bodies
 * with its helpers and advance them with Run, which collides and then steps. Expected positions
 * and speeds come from plain mechanics, with tolerances wide enough for the integrator's error.
 */
#include "PhysWorld.h"
#include "HeightFieldGeom.h"
#include "PhysCustomGeom.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using racingtest::kStep;

namespace
{
class PhysWorldTest : public racingtest::WorldTest
{
};

TEST(PhysWorldSingleton, AcquireAndReleaseCountReferences)
{
    PhysWorld* first = PhysWorld::Acquire();
    PhysWorld* second = PhysWorld::Acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, PhysWorld::References());
    PhysWorld::Release();
    EXPECT_EQ(first, PhysWorld::Instance());
    PhysWorld::Release();
    EXPECT_EQ(nullptr, PhysWorld::Instance());
    // A release with no reference left must leave the count at 0, not take it to -1, or the next
    // Acquire would start from a wrong count.
    PhysWorld::Release();
    EXPECT_EQ(0, PhysWorld::References());

    // Without a world there is no ODE to make shapes in.
    float heights[4] = {0, 0, 0, 0};
    EXPECT_EQ(nullptr, HeightFieldGeom::Create(nullptr, heights, 2, 1, 1, 1));
    EXPECT_EQ(nullptr, PhysCreateCustomGeom(nullptr, 1));

    // A world made again after ODE was closed still has its shape classes.
    PhysWorld* again = PhysWorld::Acquire();
    PhysObject* o = again->CreateObject(kPhysStatic);
    EXPECT_EQ(1, o->AddCustomGeom(3));
    EXPECT_EQ(2, o->AddTerrainGeom(heights, 2, 1, 1, 1));
    delete o;
    PhysWorld::Release();
}

TEST_F(PhysWorldTest, WorldIsSetUpAsTheGameExpects)
{
    Vec3 g;
    mWorld->GetGravity(&g);
    EXPECT_FLOAT_EQ(-9.8f, g.y);
    EXPECT_EQ(0.0f, g.x);
    EXPECT_NEAR(1e-5, dWorldGetCFM(mWorld->mWorld), 1e-12);
    EXPECT_NE(0, dWorldGetAutoDisableFlag(mWorld->mWorld));
    EXPECT_NEAR(0.01, dWorldGetAutoDisableLinearThreshold(mWorld->mWorld), 1e-9);
    EXPECT_NEAR(0.01, dWorldGetAutoDisableAngularThreshold(mWorld->mWorld), 1e-9);
    EXPECT_EQ(10, dWorldGetAutoDisableSteps(mWorld->mWorld));
    EXPECT_EQ(1u, dWorldGetAutoDisableAverageSamplesCount(mWorld->mWorld));
    EXPECT_EQ(dQuadTreeSpaceClass, dSpaceGetClass(mWorld->mSpace));
    // With cleanup mode on, ODE destroys the geoms still in the space when the space itself is
    // destroyed.
    EXPECT_EQ(1, dSpaceGetCleanup(mWorld->mSpace));
}

TEST_F(PhysWorldTest, FreeFallFollowsGravityAndStepSize)
{
    PhysObject* ball = Sphere(0.5f, 1.0f, {500, 40, 500});
    // 180 steps of 1/180 s make one second, so the speed is 9.8 and the drop about 4.9 m. ODE
    // updates velocity before position, which gives 4.9 * 181/180, about 4.93 m, inside the 0.05
    // tolerance.
    Run(180);
    Vec3 v, p;
    ball->GetLinearVel(&v);
    ball->GetPosition(&p);
    EXPECT_NEAR(-9.8f, v.y, 0.01f);
    EXPECT_NEAR(40.0f - 4.9f, p.y, 0.05f);
    EXPECT_EQ(1, ball->IsEnabled());

    mWorld->SetGravity(0, -1.6f, 0);
    // Clearing the speed makes the next second show the new gravity alone: 1.6 * 1 s = 1.6.
    ball->SetLinearVelXYZ(0, 0, 0);
    Run(180);
    ball->GetLinearVel(&v);
    EXPECT_NEAR(-1.6f, v.y, 0.01f);
}

TEST_F(PhysWorldTest, BodiesComeToRestOnABoxAndOnAPlaneAndFallAsleep)
{
    Ground(0.0f);
    PhysObject* plane = Make(kPhysStatic, PHYS_CAT_TERRAIN);
    // The plane lies at y = -20, far below the ground box, whose underside is at -2. The crate
    // starting at -15 therefore falls to the plane without touching the box.
    ASSERT_EQ(1, plane->AddPlane(0, 1, 0, -20));
    PhysObject* ball = Sphere(0.5f, 2.0f, {0, 3, 0});
    PhysObject* crate = Box({1, 1, 1}, 5.0f, {0, -15, 0});

    // A third of a second of fall gives about 3.3 m/s and a drop of about 0.55 m. The ball's
    // underside starts at 2.5, so it is still in the air here.
    Run(60);
    Vec3 v;
    ball->GetLinearVel(&v);
    EXPECT_LT(v.y, -1.0f);

    int asleepAfter = -1;
    // Waits at most 900 steps, five seconds, and stops at the first step where both bodies are
    // disabled together.
    for (int step = 0; step < 5 * 180 && asleepAfter < 0; ++step)
    {
        Run(1);
        if (!ball->IsEnabled() && !crate->IsEnabled())
            asleepAfter = step;
    }
    EXPECT_GE(asleepAfter, 0) << "bodies never fell asleep";
    Vec3 p;
    ball->GetPosition(&p);
    // At rest the centre is half a body above its support: 0 + 0.5 for the ball, -20 + 0.5 = -19.5
    // for the crate.
    EXPECT_NEAR(0.5f, p.y, 0.02f);
    crate->GetPosition(&p);
    EXPECT_NEAR(-19.5f, p.y, 0.02f);
}

TEST_F(PhysWorldTest, ContactJointsLiveForOneStep)
{
    Ground(0.0f);
    // A centre at 0.49 with radius 0.5 overlaps the ground by 0.01, so the first Collide already
    // finds a contact.
    PhysObject* ball = Sphere(0.5f, 1.0f, {0, 0.49f, 0});
    for (int step = 0; step < 5; ++step)
    {
        mWorld->Collide();
        EXPECT_GT(dBodyGetNumJoints(ball->mBody), 0);
        mWorld->Step(kStep);
        // Step must take away the contact joints that Collide made, or they would pile up and hold
        // the body with stale contacts.
        EXPECT_EQ(0, dBodyGetNumJoints(ball->mBody));
    }
}

TEST_F(PhysWorldTest, MassScaleIsUndoneWhenMassesAreRead)
{
    ASSERT_EQ(0, mWorld->SetMassScale(2.0f));
    PhysObject* ball = Sphere(0.5f, 3.0f, {0, 5, 0});
    dMass m;
    dBodyGetMass(ball->mBody, &m);
    // ODE holds 3 * 2 = 6, and GetMass multiplies by the inverse factor 0.5 to give the caller's 3
    // back.
    EXPECT_NEAR(6.0, m.mass, 1e-6);
    EXPECT_NEAR(3.0f, ball->GetMass(), 1e-6);

    // A refused scale must change neither factor; zero would have no finite inverse.
    EXPECT_EQ(-1, mWorld->SetMassScale(0.0f));
    EXPECT_EQ(-1, mWorld->SetMassScale(NAN));
    EXPECT_FLOAT_EQ(2.0f, mWorld->mMassScale);
    EXPECT_FLOAT_EQ(0.5f, mWorld->mMassReadScale);
}

// Built on LogTest, not WorldTest, because a reference held by the fixture would keep the Release
// in these tests from being the last one.
class PhysWorldRelease : public racingtest::LogTest
{
};

TEST_F(PhysWorldRelease, LastReleaseDestroysWhatOwnersStillHold)
{
    PhysWorld* world = PhysWorld::Acquire();
    PhysObject* a = world->CreateObject(kPhysDynamic);
    PhysObject* b = world->CreateObject(kPhysStatic);
    Vec3 size = {1, 1, 1};
    a->AddBox(&size);
    b->AddBox(&size);
    PhysJoint* joint = world->CreateBallJoint();
    joint->Attach(a, nullptr);
    EXPECT_EQ(2, world->LiveObjects());
    EXPECT_EQ(1, world->LiveJoints());

    PhysWorld::Release();
    EXPECT_NE(std::string::npos, LogText().find("2 objects and 1 joints still alive"));
    // The last release clears the ODE handles inside the wrappers but leaves the wrappers to their
    // owners, which still have to delete them.
    EXPECT_EQ(nullptr, a->mBody);
    EXPECT_EQ(0, a->mNumGeoms);
    EXPECT_EQ(nullptr, joint->mJoint);
    // Deleting them now must not touch the freed ODE objects.
    a->SetPositionXYZ(1, 2, 3);
    joint->SetBallAnchor(0, 0, 0);
    delete joint;
    delete a;
    delete b;
}

TEST_F(PhysWorldRelease, ObjectsDeletedInTimeLeaveNothingBehind)
{
    PhysWorld* world = PhysWorld::Acquire();
    PhysObject* a = world->CreateObject(kPhysDynamic);
    a->AddSphere(1);
    PhysJoint* joint = world->CreateFixedJoint();
    EXPECT_EQ(1, dSpaceGetNumGeoms(world->mSpace));
    delete a;
    joint->Destroy();
    // Destroy has already ended the joint, so deleting the wrapper afterwards must not lower the
    // live count a second time.
    delete joint;
    EXPECT_EQ(0, dSpaceGetNumGeoms(world->mSpace));
    EXPECT_EQ(0, world->LiveObjects());
    EXPECT_EQ(0, world->LiveJoints());
    PhysWorld::Release();
    EXPECT_EQ(std::string::npos, LogText().find("still alive"));
}
} // namespace

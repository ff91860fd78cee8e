/*
 * Checks which pairs of shapes the collision pass turns into contacts, and which friction those
 * contacts get. Most tests place overlapping objects, call Collide, read the touch flags and pair
 * counters, and then call Step, which removes the contact joints the pass created. Pairs can be
 * dropped by category bits, by a shared group, by being static or disabled, or for lack of an
 * owner. Other tests call the contact builders directly with hand-made contacts, to check joint
 * counts and friction directions without relying on the geometry.
 */
#include "PhysContacts.h"
#include "Mat4.h"
#include "PhysCustomGeom.h"
#include "PhysGroup.h"
#include "PhysObject.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
class PhysContactsTest : public racingtest::WorldTest
{
};

constexpr uint32_t kAll = PHYS_CAT_ALL;
// Every category bit except the wheel's.
constexpr uint32_t kNotWheels = ~(uint32_t)PHYS_CAT_WHEEL;

// One pair of objects and the bits each is made with. Both sides must accept the other: the
// rider's kAll includes wheels, but the wheel accepts only terrain, so that row expects no touch.
struct BitsCase
{
    const char* what;
    uint32_t catA, collideA, catB, collideB;
    // 0 or 1, compared both with the touch flags and with the number of bounce pairs, since each
    // case has a single pair.
    int touch;
};

// The mower's combinations: wheels touch the terrain only, chassis everything but wheels.
const BitsCase kBitsCases[] = {
    {"wheel and terrain", PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN, PHYS_CAT_TERRAIN, kAll, 1},
    {"wheel and other chassis", PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN, PHYS_CAT_CHASSIS, kNotWheels, 0},
    {"wheel and wheel", PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN, PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN, 0},
    {"wheel and rider", PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN, PHYS_CAT_RIDER, kAll, 0},
    {"rider and other chassis", PHYS_CAT_RIDER, kAll, PHYS_CAT_CHASSIS, kNotWheels, 1},
    {"chassis and chassis", PHYS_CAT_CHASSIS, kNotWheels, PHYS_CAT_CHASSIS, kNotWheels, 1},
    {"chassis and terrain", PHYS_CAT_CHASSIS, kNotWheels, PHYS_CAT_TERRAIN, kAll, 1},
    {"prop that collides with nothing", PHYS_CAT_BUMP, 0, PHYS_CAT_CHASSIS, kNotWheels, 0},
};

TEST_F(PhysContactsTest, CategoryAndCollideBitsChooseThePairs)
{
    for (const BitsCase& c : kBitsCases)
    {
        // The centres are 0.6 apart and the radii add up to 1, so the spheres overlap in each case
        // and only the bits decide.
        PhysObject* a = Sphere(0.5f, 1, {0, 0, 0}, c.catA, c.collideA);
        PhysObject* b = Sphere(0.5f, 1, {0.6f, 0, 0}, c.catB, c.collideB);
        mWorld->Collide();
        EXPECT_EQ(c.touch, a->mTouched) << c.what;
        EXPECT_EQ(c.touch, b->mTouched) << c.what;
        EXPECT_EQ(c.touch, mWorld->mBouncePairs) << c.what;
        EXPECT_EQ(c.touch ? b : nullptr, a->mPartner) << c.what;
        // Removes this case's contact joints before its objects are deleted.
        mWorld->Step(racingtest::kStep);
        for (PhysObject* o : mObjects)
            delete o;
        // Without this the next case would delete the same pointers again.
        mObjects.clear();
    }
}

TEST_F(PhysContactsTest, MembersOfOneGroupNeverTouch)
{
    // The box reaches x = 0.5 and the sphere spans 0 to 1, so the two overlap and only the group
    // keeps them apart.
    PhysObject* chassis = Box({1, 1, 1}, 1, {0, 0, 0});
    PhysObject* wheel = Sphere(0.5f, 1, {0.5f, 0, 0});
    PhysGroup group;
    group.Add(chassis);
    group.Add(wheel);
    mWorld->Collide();
    EXPECT_EQ(0, chassis->mTouched);
    EXPECT_EQ(0, mWorld->mBouncePairs + mWorld->mFrictionPairs);
    mWorld->Step(racingtest::kStep);

    // Once unlinked they are strangers again.
    group.UnlinkAll();
    mWorld->Collide();
    EXPECT_EQ(1, chassis->mTouched);
    EXPECT_EQ(1, mWorld->mBouncePairs);
}

// The pass counts the pairs the space proposes and those it tests for contacts: a pair of one group is
// proposed but not tested, and a sphere far off is not even proposed.
TEST_F(PhysContactsTest, TheCollisionPassCountsItsCandidatesAndTests)
{
    PhysObject* chassis = Box({1, 1, 1}, 1, {0, 0, 0});
    PhysObject* wheel = Sphere(0.5f, 1, {0.5f, 0, 0});
    // This sphere starts at x = 49.5, far from the other two. The fixture keeps the pointer, so
    // the result is not needed here.
    Sphere(0.5f, 1, {50, 0, 0});
    PhysGroup group;
    group.Add(chassis);
    group.Add(wheel);
    mWorld->Collide();
    EXPECT_EQ(mWorld->mCandidates, 1);
    EXPECT_EQ(mWorld->mClsnTests, 0);
    mWorld->Step(racingtest::kStep);
    group.UnlinkAll();
    mWorld->Collide();
    // Leaving the group does not change what the space proposes; only the count of tested pairs
    // goes from 0 to 1.
    EXPECT_EQ(mWorld->mCandidates, 1);
    EXPECT_EQ(mWorld->mClsnTests, 1);
    EXPECT_EQ(mWorld->mBouncePairs, 1);
    mWorld->Step(racingtest::kStep);
}

TEST_F(PhysContactsTest, StaticAndSleepingObjectsNeverTouch)
{
    // The wall fills y from -0.5 to 0.5 and the post from -1.1 to -0.1, so the two static boxes
    // overlap. The sleeper spans 0 to 1: it cuts into the wall but clears the post by 0.1.
    Vec3 size = {1, 1, 1};
    Vec3 at = {0.5f, -0.6f, 0};
    PhysObject* wall = Make(kPhysStatic);
    wall->AddBox(&size);
    PhysObject* post = Make(kPhysStatic);
    post->AddBoxAt(&size, &at);
    PhysObject* sleeper = Sphere(0.5f, 1, {0, 0.5f, 0});
    sleeper->Disable();
    mWorld->Collide();
    EXPECT_EQ(0, wall->mTouched);
    EXPECT_EQ(0, post->mTouched);
    EXPECT_EQ(0, sleeper->mTouched);
    EXPECT_EQ(0, mWorld->mBouncePairs);
    mWorld->Step(racingtest::kStep);

    // Waking the sphere is the only change, so the wall's contact now shows that being disabled
    // was what prevented it.
    sleeper->Enable();
    mWorld->Collide();
    EXPECT_EQ(1, sleeper->mTouched);
    EXPECT_EQ(1, wall->mTouched);
    EXPECT_EQ(sleeper, wall->mPartner);
    EXPECT_EQ(0, post->mTouched);
}

TEST_F(PhysContactsTest, ADestroyedObjectIsForgottenByWhatItTouched)
{
    Vec3 size = {2, 2, 2};
    PhysObject* wall = Make(kPhysStatic);
    wall->AddBox(&size);
    // Made through the world and not through the fixture's helper, because the test deletes it
    // itself.
    PhysObject* ball = mWorld->CreateObject(kPhysDynamic);
    ball->SetSphereMass(1, 0.5f);
    ball->AddSphere(0.5f);
    // The wall's top is at y = 1 and the ball's lowest point at 0.9, an overlap of 0.1.
    Vec3 at = {0, 1.4f, 0};
    ball->SetPosition(&at);
    mWorld->Collide();
    ASSERT_EQ(ball, wall->mPartner);
    // Deleted between Collide and Step, while the wall still points at the ball. The wall's
    // mPartner must be cleared by the deletion itself, and the step must still run afterwards.
    delete ball;
    EXPECT_EQ(nullptr, wall->mPartner);
    mWorld->Step(racingtest::kStep);
}

TEST_F(PhysContactsTest, AWheelGripsWithItsOwnFriction)
{
    PhysObject* ground = Ground(0.0f);
    ground->mMu = 0.3f;
    // The centre is at 0.49 with radius 0.5, so the wheel sinks 0.01 into the ground.
    PhysObject* wheel = Sphere(0.5f, 1, {0, 0.49f, 0}, PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN);
    wheel->mMu = 5;
    wheel->mMu2 = 3;
    mWorld->Collide();
    // The wheel has friction values of its own, so the pair counts as friction. With both left at
    // 0, as in the bounce test below, the same placement counts as bounce.
    EXPECT_EQ(1, mWorld->mFrictionPairs);
    EXPECT_EQ(0, mWorld->mBouncePairs);
    EXPECT_EQ(1, wheel->GetGripContact());
    EXPECT_EQ(1, ground->GetGripContact());
    // Both objects report grip, but only the one with a body records the contact's position and
    // direction.
    EXPECT_EQ(1, wheel->mHasContact);
    EXPECT_EQ(0, ground->mHasContact);
    EXPECT_NEAR(0.0f, wheel->mContactPos.y, 0.02f);
    // The friction direction runs along the ground, across the wheel's axle.
    EXPECT_NEAR(1.0f, Vec3Length(&wheel->mContactDir), 1e-5f);
    // Normal (0, 1, 0) crossed with axle (1, 0, 0) gives (0, 0, -1), so only z is left.
    EXPECT_NEAR(0.0f, wheel->mContactDir.y, 1e-5f);
    EXPECT_NEAR(0.0f, wheel->mContactDir.x, 1e-5f);
}

// Calls the builder with the ground first and then with the wheel first. The object with a body
// must be chosen both times, whatever its place in the arguments.
TEST_F(PhysContactsTest, TheBodyOwnerGivesTheFrictionWhicheverComesFirst)
{
    PhysObject* ground = Ground(0.0f);
    PhysObject* wheel = Sphere(0.5f, 1, {0, 0.49f, 0});
    wheel->mMu2 = 2;
    dContact contacts[1] = {};
    contacts[0].geom.normal[1] = 1;
    PhysAddFrictionContacts(mWorld, nullptr, wheel->mBody, ground, wheel, 1, contacts);
    EXPECT_EQ(1, wheel->mHasContact);
    EXPECT_EQ(0, ground->mHasContact);
    // Cleared so that the next check can only pass through the second call.
    wheel->mHasContact = 0;
    PhysAddFrictionContacts(mWorld, wheel->mBody, nullptr, wheel, ground, 1, contacts);
    EXPECT_EQ(1, wheel->mHasContact);
    EXPECT_EQ(0, ground->mHasContact);
    // No step runs between the two calls, so the joint from each is still attached.
    EXPECT_EQ(2, dBodyGetNumJoints(wheel->mBody));
}

TEST_F(PhysContactsTest, AWheelOnItsSideStillGetsAUnitFrictionDirection)
{
    Ground(0.0f);
    PhysObject* wheel = Sphere(0.5f, 1, {0, 0.49f, 0});
    wheel->mMu = 1;
    wheel->mMu2 = 1;
    // The axle (local x) points straight up, along the contact normal.
    Mat4 m = {};
    // Row 0 is the local x axis, here (0, 1, 0). The cross product of normal and axle is then zero
    // and has no direction of its own.
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[2][2] = 1;
    m.m[3][3] = 1;
    wheel->SetRotation(&m);
    mWorld->Collide();
    ASSERT_EQ(1, wheel->mHasContact);
    EXPECT_NEAR(1.0f, Vec3Length(&wheel->mContactDir), 1e-5f);
    EXPECT_NEAR(0.0f, wheel->mContactDir.y, 1e-5f);
    mWorld->Step(racingtest::kStep);
    // A bad direction would spread through the solver into the position, so the wheel is left to
    // settle and must end finite and resting at its radius, 0.5.
    Run(90);
    Vec3 p;
    wheel->GetPosition(&p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(0.5f, p.y, 0.02f);
}

TEST(PhysFrictionDir, IsTheUnitCrossOfNormalAndAxis)
{
    struct Case
    {
        // The inputs need not be unit length or perpendicular. In the second row (0, 1, 0) x (2,
        // 2, 0) = (0, 0, -2), which scales to (0, 0, -1); in the third (0, 0, 2) x (0, 3, 0) =
        // (-6, 0, 0), which scales to (-1, 0, 0).
        dVector3 normal, axis, want;
    } cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {2, 2, 0}, {0, 0, -1}},
        {{0, 0, 2}, {0, 3, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        dVector3 out;
        PhysFrictionDir(c.normal, c.axis, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.want[k], out[k], 1e-9);
    }
    // Normal and axis are parallel, so no single answer is right. The result only has to be a unit
    // vector perpendicular to the normal.
    dVector3 normal = {0, 1, 0}, axis = {0, -4, 0}, out;
    PhysFrictionDir(normal, axis, out);
    EXPECT_NEAR(1.0, std::sqrt(dCalcVectorDot3(out, out)), 1e-9);
    EXPECT_NEAR(0.0, dCalcVectorDot3(out, normal), 1e-9);
}

TEST_F(PhysContactsTest, BounceContactsTakeTheLargerFriction)
{
    // The ball's own friction stays 0, so the larger of the two values is the ground's 0.8.
    Ground(0.0f)->mMu = 0.8f;
    PhysObject* ball = Sphere(0.5f, 1, {0, 0.49f, 0});
    mWorld->Collide();
    EXPECT_EQ(1, mWorld->mBouncePairs);
    EXPECT_EQ(0, mWorld->mFrictionPairs);
    EXPECT_EQ(0, ball->GetGripContact());
    EXPECT_EQ(0, ball->mHasContact);
    mWorld->Step(racingtest::kStep);

    // A ball without friction of its own, sliding on the ground, is set rolling by the ground's.
    ball->SetLinearVelXYZ(2, 0, 0);
    Run(90);
    Vec3 w;
    ball->GetAngularVel(&w);
    // Friction at the lowest point pushes towards -x on a ball moving towards +x, which turns it
    // about -z. Without friction the spin would stay 0.
    EXPECT_LT(w.z, -1.0f);
}

TEST_F(PhysContactsTest, ShapesWithoutAnOwnerAreSkipped)
{
    // Created straight in the space, so no PhysObject stands behind it.
    dGeomID loose = PhysCreateCustomGeom(mWorld->mSpace, 42);
    ASSERT_NE(nullptr, loose);
    EXPECT_EQ(42, PhysCustomGeomValue(loose));
    PhysObject* ball = Sphere(0.5f, 1, {0, 0, 0});
    PhysObject* holder = Make(kPhysStatic);
    // Success is 1 here, whereas AddSphere and AddBoxAt return 0; a refused shape gives -1.
    EXPECT_EQ(1, holder->AddCustomGeom(7));
    EXPECT_EQ(7, PhysCustomGeomValue(holder->mGeoms[0]));
    mWorld->Collide();
    EXPECT_EQ(0, ball->mTouched);
    EXPECT_EQ(0, holder->mTouched);
    EXPECT_EQ(0, mWorld->mBouncePairs + mWorld->mFrictionPairs);
    // No object owns this geom, so the test has to destroy it.
    dGeomDestroy(loose);
}

TEST_F(PhysContactsTest, EveryBuilderAttachesOneJointAContact)
{
    PhysObject* ground = Ground(0.0f);
    PhysObject* ball = Sphere(0.5f, 1, {0, 0.5f, 0});
    ball->mMu2 = -1;
    // Three contacts per call and no step in between, so the body's joint count must climb 3, 6,
    // 9, 12.
    dContact contacts[3] = {};
    for (dContact& c : contacts)
        c.geom.normal[1] = 1;
    dBodyID b = ball->mBody;
    PhysAddBounceContacts(mWorld, b, nullptr, ball, ground, 3, contacts);
    EXPECT_EQ(3, dBodyGetNumJoints(b));
    PhysAddPlainContacts(mWorld, b, nullptr, 3, contacts);
    EXPECT_EQ(6, dBodyGetNumJoints(b));
    PhysAddSlipContacts(mWorld, b, nullptr, ball, 3, contacts);
    EXPECT_EQ(9, dBodyGetNumJoints(b));
    PhysAddPartnerFrictionContacts(mWorld, nullptr, b, ground, ball, 3, contacts);
    EXPECT_EQ(12, dBodyGetNumJoints(b));
    // The builder writes the friction direction back into the caller's array.
    EXPECT_NEAR(1.0, std::sqrt(dCalcVectorDot3(contacts[0].fdir1, contacts[0].fdir1)), 1e-9);
    mWorld->Step(racingtest::kStep);
    // The step drops all twelve contact joints at once.
    EXPECT_EQ(0, dBodyGetNumJoints(b));
}
} // namespace

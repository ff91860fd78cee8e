/*
 * Checks the object that wraps an ODE body and its shapes: shape limits, rotations, velocities,
 * forces, masses and defaults. A dynamic object has a body that carries its state, while a static
 * one has none and takes its position and rotation from its first shape. Game matrices hold the
 * local axes in their rows and ODE's hold them in columns, so several tests compare a value from
 * ODE with one worked out by the game's own matrix functions.
 */
#include "PhysObject.h"
#include "Mat4.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
class PhysObjectTest : public racingtest::WorldTest
{
};

Mat4 Identity()
{
    Mat4 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    return m;
}

// Turns about all three axes, so a transposed or swapped matrix cannot pass for the right one.
Mat4 Turned()
{
    Mat4 m = Identity();
    Mat4RotateY(&m, 0.7f);
    Mat4RotateX(&m, 0.3f);
    Mat4RotateZ(&m, -1.1f);
    return m;
}

void ExpectVecNear(const Vec3& want, const Vec3& got, float tolerance = 1e-5f)
{
    EXPECT_NEAR(want.x, got.x, tolerance);
    EXPECT_NEAR(want.y, got.y, tolerance);
    EXPECT_NEAR(want.z, got.z, tolerance);
}

TEST_F(PhysObjectTest, EleventhShapeIsRefusedAndNeverReachesTheSpace)
{
    PhysObject* o = Make(kPhysDynamic);
    for (int i = 0; i < kPhysMaxGeoms; ++i)
        ASSERT_EQ(0, o->AddSphere(0.1f + i * 0.01f));
    // Counted once the object is full, so a refused shape that was still created in the space
    // would show up as a difference below.
    int inSpace = dSpaceGetNumGeoms(mWorld->mSpace);
    EXPECT_EQ(-1, o->AddSphere(1));
    Vec3 size = {1, 1, 1};
    EXPECT_EQ(-1, o->AddBox(&size));
    EXPECT_EQ(-1, o->AddCappedCylinder(1, 2));
    EXPECT_EQ(-1, o->AddPlane(0, 1, 0, 0));
    EXPECT_EQ(-1, o->AddCustomGeom(1));
    EXPECT_EQ(kPhysMaxGeoms, o->mNumGeoms);
    EXPECT_EQ(inSpace, dSpaceGetNumGeoms(mWorld->mSpace));
    // The refused calls must not move mLastGeom off the last accepted shape.
    EXPECT_EQ(o->mGeoms[kPhysMaxGeoms - 1], o->mLastGeom);
    EXPECT_NE(std::string::npos, LogText().find("more than 10 shapes"));
}

TEST_F(PhysObjectTest, RotationsCrossToOdeTransposed)
{
    PhysObject* o = Make(kPhysDynamic);
    Mat4 m = Turned();
    o->SetRotation(&m);

    Mat4 back;
    o->GetRotation(&back);
    for (int i = 0; i < 4; ++i)
    {
        // The upper 3x3 part must come back unchanged; the rest is filled as in an identity
        // matrix.
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(i < 3 && j < 3 ? m.m[i][j] : (i == 3 && j == 3 ? 1.0f : 0.0f), back.m[i][j], 1e-6f);
    }

    // A local direction turned by ODE lands where the game matrix turns it.
    Vec3 local = {0.3f, -0.5f, 2.0f};
    Vec3 want;
    Mat4TransformVector(&local, &m, &want);
    dVector3 got;
    // The round trip above would also succeed if neither direction transposed. Asking ODE to turn
    // a vector shows that the body really has the intended rotation.
    dBodyVectorToWorld(o->mBody, local.x, local.y, local.z, got);
    ExpectVecNear(want, {(float)got[0], (float)got[1], (float)got[2]});

    Vec3 axis;
    o->GetAxisX(&axis);
    // Row 0 of the game matrix is the local x axis and row 1 the local y axis.
    ExpectVecNear({m.m[0][0], m.m[0][1], m.m[0][2]}, axis);
    o->GetAxisY(&axis);
    ExpectVecNear({m.m[1][0], m.m[1][1], m.m[1][2]}, axis);
}

TEST_F(PhysObjectTest, LocalVelocitiesAreInBodyCoordinates)
{
    PhysObject* o = Make(kPhysDynamic);
    o->SetSphereMass(1, 1);
    Mat4 m = Turned();
    o->SetRotation(&m);

    Vec3 local = {1, 2, 3};
    Vec3 world;
    Mat4TransformVector(&local, &m, &world);
    o->SetLinearVel(&world);
    Vec3 got;
    o->GetLocalLinearVel(&got);
    ExpectVecNear(local, got);
    // Rotation keeps length, so the speed is the square root of 1 + 4 + 9 in either frame.
    EXPECT_NEAR(std::sqrt(14.0f), o->GetSpeed(), 1e-5f);

    // The opposite direction: set in body coordinates, read back in world ones.
    o->SetLocalAngularVel(&local);
    o->GetAngularVel(&got);
    ExpectVecNear(world, got);
    o->GetLocalAngularVel(&got);
    ExpectVecNear(local, got);
    EXPECT_NEAR(std::sqrt(14.0f), o->GetAngularSpeed(), 1e-5f);
}

TEST_F(PhysObjectTest, ForcesAccumulateUntilTheStep)
{
    PhysObject* o = Make(kPhysDynamic);
    o->SetSphereMass(1, 1);
    o->AddForceXYZ(1, 0, 0);
    // The force comes first and the position second: (0, 2, 0) applied at (1, 0, 0). The total is
    // (1, 2, 0), with length sqrt(5).
    o->AddForceAtRelPos(0, 2, 0, 1, 0, 0);
    Vec3 f;
    o->GetForce(&f);
    ExpectVecNear({1, 2, 0}, f);
    EXPECT_NEAR(std::sqrt(5.0f), o->GetForceLength(), 1e-6f);
    Vec3 t;
    o->GetTorque(&t);
    // (1, 0, 0) x (0, 2, 0)
    ExpectVecNear({0, 0, 2}, t);
    // The object is not turned, so its local z is the world's and the torque grows from 2 to 3.
    o->AddRelTorque(0, 0, 1);
    EXPECT_NEAR(3.0f, o->GetTorqueLength(), 1e-6f);
    mWorld->Step(racingtest::kStep);
    EXPECT_EQ(0.0f, o->GetForceLength());
}

TEST_F(PhysObjectTest, StaticObjectsMoveTheirFirstShape)
{
    PhysObject* o = Make(kPhysStatic);
    EXPECT_EQ(nullptr, o->mBody);
    // With neither a body nor a shape there is no position to return.
    EXPECT_EQ(nullptr, o->GetPosition());
    Vec3 size = {1, 2, 3};
    Vec3 at = {5, 6, 7};
    ASSERT_EQ(0, o->AddBoxAt(&size, &at));
    const dReal* geomPos = dGeomGetPosition(o->mGeoms[0]);
    EXPECT_DOUBLE_EQ(6, geomPos[1]);
    ASSERT_NE(nullptr, o->GetPosition());
    ExpectVecNear(at, *o->GetPosition());

    o->SetPositionXYZ(1, 2, 3);
    ExpectVecNear({1, 2, 3}, *o->GetPosition());
    Mat4 m = Turned();
    o->SetRotation(&m);
    Mat4 back;
    o->GetRotation(&back);
    EXPECT_NEAR(m.m[2][1], back.m[2][1], 1e-6f);

    EXPECT_EQ(0, o->IsEnabled());
    // With no body there is nothing to wake, so the call has no effect. Setting a mass is ignored
    // in the same way, and velocities read as zero.
    o->Enable();
    EXPECT_EQ(0, o->IsEnabled());
    o->SetSphereMass(4, 1);
    EXPECT_EQ(0.0f, o->GetMass());
    Vec3 v;
    o->GetLinearVel(&v);
    ExpectVecNear({0, 0, 0}, v);

    // A plane cannot be placed: the object leaves it alone.
    PhysObject* floor = Make(kPhysStatic);
    ASSERT_EQ(1, floor->AddPlane(0, 1, 0, 0));
    floor->SetPositionXYZ(1, 1, 1);
    floor->SetRotation(&m);
    // The plane gives the same null as an object without shapes, so callers must check for it even
    // after adding one.
    EXPECT_EQ(nullptr, floor->GetPosition());
}

TEST_F(PhysObjectTest, ShapesKeepTheBitsTheyWereAddedWith)
{
    PhysObject* o = Make(kPhysDynamic, PHYS_CAT_WHEEL, PHYS_CAT_TERRAIN);
    o->AddSphere(1);
    // The object's bits are copied into a shape when it is added. Changing them later affects only
    // shapes added afterwards, so one object can mix categories.
    o->mCategoryBits = PHYS_CAT_CHASSIS;
    o->mCollideBits = ~(uint32_t)PHYS_CAT_WHEEL;
    o->AddSphere(1);
    EXPECT_EQ(PHYS_CAT_WHEEL, dGeomGetCategoryBits(o->mGeoms[0]));
    EXPECT_EQ(PHYS_CAT_TERRAIN, dGeomGetCollideBits(o->mGeoms[0]));
    EXPECT_EQ(PHYS_CAT_CHASSIS, dGeomGetCategoryBits(o->mGeoms[1]));
    // Each shape points back to its object, which is how code holding only a geom can find the
    // owner.
    EXPECT_EQ(o, dGeomGetData(o->mGeoms[1]));
    EXPECT_EQ(o->mBody, dGeomGetBody(o->mGeoms[1]));
}

TEST_F(PhysObjectTest, MassSettersGiveTheTotalAndTheShapeOfTheMass)
{
    PhysObject* ball = Make(kPhysDynamic);
    ball->SetSphereMass(2, 0.5f);
    EXPECT_NEAR(2.0f, ball->GetMass(), 1e-6f);

    PhysObject* crate = Make(kPhysDynamic);
    Vec3 size = {1, 2, 4};
    crate->SetBoxMassV(8, &size);
    EXPECT_NEAR(8.0f, crate->GetMass(), 1e-6f);
    // Changes the total only; the density call after it replaces the mass and does not add to it.
    crate->SetTotalMass(3);
    EXPECT_NEAR(3.0f, crate->GetMass(), 1e-6f);
    crate->SetBoxDensity(2, &size);
    // Density 2 times the volume 1 x 2 x 4.
    EXPECT_NEAR(16.0f, crate->GetMass(), 1e-5f);

    // Capped cylinders lie along local z: the least inertia is about z.
    PhysObject* rod = Make(kPhysDynamic);
    rod->SetCappedCylinderMass(5, 0.1f, 3);
    EXPECT_NEAR(5.0f, rod->GetMass(), 1e-6f);
    dMass m;
    dBodyGetMass(rod->mBody, &m);
    // ODE stores the inertia in rows of four, so index 10 is the zz entry and index 0 the xx one.
    EXPECT_LT(m.I[10], m.I[0] / 10);

    Vec3 offset = {0, 0.1f, 0};
    // ODE needs the centre of mass at the body's origin, so any real offset is refused and only a
    // zero one accepted.
    EXPECT_EQ(-1, rod->SetMassOffset(&offset));
    Vec3 none = {0, 0, 0};
    EXPECT_EQ(0, rod->SetMassOffset(&none));
}

TEST_F(PhysObjectTest, FreshObjectsHoldTheirDefaults)
{
    // Created through the world and not through Make, which sets the bits itself. It is added to
    // mObjects by hand so that the fixture still tracks it.
    PhysObject* o = mWorld->CreateObject(kPhysDynamic);
    mObjects.push_back(o);
    EXPECT_STREQ("Unnamed", o->mName);
    EXPECT_EQ(PHYS_CAT_ALL, o->mCategoryBits);
    EXPECT_EQ(PHYS_CAT_ALL, o->mCollideBits);
    EXPECT_EQ(0.0f, o->mMu);
    EXPECT_EQ(0.0f, o->mMu2);
    EXPECT_EQ(nullptr, o->mPartner);
    EXPECT_EQ(1, o->IsEnabled());
    // Freeze leaves the object disabled, and Enable must undo that.
    o->Freeze();
    EXPECT_EQ(0, o->IsEnabled());
    o->Enable();
    EXPECT_EQ(1, o->IsEnabled());
}
} // namespace

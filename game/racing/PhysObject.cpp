/*
 * Wraps an ODE body and its collision shapes as one game object. A dynamic object is moved through
 * its body, which carries the shapes along; a static one has no body and is moved through its
 * first shape. Velocity, force and mass calls do nothing without a body, and their getters then
 * give zero. Shapes are added through HasRoom and AttachGeom, which ties each one back to this
 * object so that the contact pass can find it. DetachFromWorld ends the ODE side and may run
 * before the destructor.
 */
#include "PhysObject.h"

#include "EntDebugDraw.h"
#include "HeightFieldGeom.h"
#include "I3dShapes.h"
#include "PhysConvert.h"
#include "PhysCustomGeom.h"
#include "PhysWorld.h"
#include "SlLog.h"

#include <cmath>

namespace
{
const dReal kZero[3] = {0, 0, 0};

float Length(const dReal* v)
{
    return (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Zero(Vec3* out)
{
    Vec3Set(out, 0, 0, 0);
}
} // namespace

PhysObject::PhysObject(PhysWorld* world, int flags) : mWorld(world)
{
    // A body is only made when there is a world, so a non-NULL mBody implies a non-NULL mWorld;
    // the mass methods rely on that.
    if (flags != kPhysStatic && world)
        mBody = dBodyCreate(world->mWorld);
    if (world)
        world->TrackObject(this);
}

PhysObject::~PhysObject()
{
    DetachFromWorld();
}

// Frees the shapes, then the body, and leaves the world's list last, while mWorld is still known.
// Everything is reset, so the destructor can call it again without effect.
void PhysObject::DetachFromWorld()
{
    for (int i = 0; i < mNumGeoms; ++i)
        dGeomDestroy(mGeoms[i]);
    mNumGeoms = 0;
    mLastGeom = nullptr;
    if (mBody)
        dBodyDestroy(mBody);
    mBody = nullptr;
    if (mWorld)
        mWorld->UntrackObject(this);
    mWorld = nullptr;
}

void PhysObject::SetPosition(const Vec3* pos)
{
    SetPositionXYZ(pos->x, pos->y, pos->z);
}

void PhysObject::SetPositionXYZ(float x, float y, float z)
{
    if (mBody)
    {
        dBodySetPosition(mBody, x, y, z);
        return;
    }
    dGeomID geom = FirstGeom();
    // ODE planes have no position or rotation, and asking for one is an error, so they are skipped
    // here and in the other pose methods.
    if (geom && dGeomGetClass(geom) != dPlaneClass)
        dGeomSetPosition(geom, x, y, z);
}

void PhysObject::GetPosition(Vec3* out)
{
    const Vec3* pos = GetPosition();
    if (pos)
        *out = *pos;
    else
        Zero(out);
}

// Points into mPositionCopy, which the next call of either GetPosition overwrites, so copy the
// value to keep it. NULL when there is neither a body nor a placeable shape.
const Vec3* PhysObject::GetPosition()
{
    const dReal* pos = nullptr;
    if (mBody)
        pos = dBodyGetPosition(mBody);
    else if (FirstGeom() && dGeomGetClass(FirstGeom()) != dPlaneClass)
        pos = dGeomGetPosition(FirstGeom());
    if (!pos)
        return nullptr;
    PhysVecFromOde(pos, &mPositionCopy);
    return &mPositionCopy;
}

void PhysObject::SetRotation(const Mat4* rot)
{
    dMatrix3 r;
    PhysMatToOde(rot, r);
    if (mBody)
    {
        dBodySetRotation(mBody, r);
        return;
    }
    dGeomID geom = FirstGeom();
    if (geom && dGeomGetClass(geom) != dPlaneClass)
        dGeomSetRotation(geom, r);
}

// The pointer refers to ODE's own matrix and follows the object as it turns. Callers must handle
// NULL, for which the getters below substitute the unturned axes.
const dReal* PhysObject::OdeRotation() const
{
    if (mBody)
        return dBodyGetRotation(mBody);
    dGeomID geom = FirstGeom();
    if (geom && dGeomGetClass(geom) != dPlaneClass)
        return dGeomGetRotation(geom);
    return nullptr;
}

void PhysObject::GetRotation(Mat4* out)
{
    static const dMatrix3 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const dReal* r = OdeRotation();
    PhysMatFromOde(r ? r : identity, out);
}

void PhysObject::GetAxisX(Vec3* out)
{
    const dReal* r = OdeRotation();
    if (!r)
    {
        Vec3Set(out, 1, 0, 0);
        return;
    }
    // Elements 0, 4 and 8 are the first column of the 3x4 row-major matrix: the object's x axis in
    // world space.
    Vec3Set(out, (float)r[0], (float)r[4], (float)r[8]);
}

void PhysObject::GetAxisY(Vec3* out)
{
    const dReal* r = OdeRotation();
    if (!r)
    {
        Vec3Set(out, 0, 1, 0);
        return;
    }
    Vec3Set(out, (float)r[1], (float)r[5], (float)r[9]);
}

void PhysObject::GetLinearVel(Vec3* out)
{
    PhysVecFromOde(mBody ? dBodyGetLinearVel(mBody) : kZero, out);
}

void PhysObject::GetLocalLinearVel(Vec3* out)
{
    if (!mBody)
        return Zero(out);
    const dReal* v = dBodyGetLinearVel(mBody);
    dVector3 local;
    // This only rotates the vector. A body whose x axis points along world -z and which moves at
    // (0, 0, -5) reads (5, 0, 0).
    dBodyVectorFromWorld(mBody, v[0], v[1], v[2], local);
    PhysVecFromOde(local, out);
}

float PhysObject::GetSpeed()
{
    return mBody ? Length(dBodyGetLinearVel(mBody)) : 0.0f;
}

void PhysObject::SetLinearVel(const Vec3* v)
{
    SetLinearVelXYZ(v->x, v->y, v->z);
}

void PhysObject::SetLinearVelXYZ(float x, float y, float z)
{
    if (mBody)
        dBodySetLinearVel(mBody, x, y, z);
}

void PhysObject::GetAngularVel(Vec3* out)
{
    PhysVecFromOde(mBody ? dBodyGetAngularVel(mBody) : kZero, out);
}

void PhysObject::GetLocalAngularVel(Vec3* out)
{
    if (!mBody)
        return Zero(out);
    const dReal* w = dBodyGetAngularVel(mBody);
    dVector3 local;
    dBodyVectorFromWorld(mBody, w[0], w[1], w[2], local);
    PhysVecFromOde(local, out);
}

float PhysObject::GetAngularSpeed()
{
    return mBody ? Length(dBodyGetAngularVel(mBody)) : 0.0f;
}

void PhysObject::SetAngularVel(const Vec3* v)
{
    SetAngularVelXYZ(v->x, v->y, v->z);
}

void PhysObject::SetAngularVelXYZ(float x, float y, float z)
{
    if (mBody)
        dBodySetAngularVel(mBody, x, y, z);
}

void PhysObject::SetLocalAngularVel(const Vec3* v)
{
    if (!mBody)
        return;
    dVector3 world;
    // ODE stores angular velocity in world space, so the body-space value is turned first.
    dBodyVectorToWorld(mBody, v->x, v->y, v->z, world);
    dBodySetAngularVel(mBody, world[0], world[1], world[2]);
}

// ODE gathers forces until the next step and then clears them, so a lasting push must be added
// before every step. Adding one does not wake a disabled body; call Enable for that.
void PhysObject::AddForceXYZ(float x, float y, float z)
{
    if (mBody)
        dBodyAddForce(mBody, x, y, z);
}

void PhysObject::AddForce(const Vec3* f)
{
    AddForceXYZ(f->x, f->y, f->z);
}

// The force is in world space but the point is in body space, so an off-centre point also produces
// torque.
void PhysObject::AddForceAtRelPos(float fx, float fy, float fz, float px, float py, float pz)
{
    if (mBody)
        dBodyAddForceAtRelPos(mBody, fx, fy, fz, px, py, pz);
}

void PhysObject::AddTorque(float x, float y, float z)
{
    if (mBody)
        dBodyAddTorque(mBody, x, y, z);
}

void PhysObject::AddTorque(const Vec3* t)
{
    AddTorque(t->x, t->y, t->z);
}

// The torque is given in the body's own axes, unlike AddTorque, which takes world axes.
void PhysObject::AddRelTorque(float x, float y, float z)
{
    if (mBody)
        dBodyAddRelTorque(mBody, x, y, z);
}

void PhysObject::AddRelTorque(const Vec3* t)
{
    AddRelTorque(t->x, t->y, t->z);
}

void PhysObject::GetForce(Vec3* out)
{
    // This is ODE's accumulator: what has been added since the last step, without the forces that
    // joints and contacts apply.
    PhysVecFromOde(mBody ? dBodyGetForce(mBody) : kZero, out);
}

void PhysObject::GetLocalForce(Vec3* out)
{
    if (!mBody)
        return Zero(out);
    const dReal* f = dBodyGetForce(mBody);
    dVector3 local;
    dBodyVectorFromWorld(mBody, f[0], f[1], f[2], local);
    PhysVecFromOde(local, out);
}

float PhysObject::GetForceLength()
{
    return mBody ? Length(dBodyGetForce(mBody)) : 0.0f;
}

void PhysObject::GetTorque(Vec3* out)
{
    PhysVecFromOde(mBody ? dBodyGetTorque(mBody) : kZero, out);
}

void PhysObject::GetLocalTorque(Vec3* out)
{
    if (!mBody)
        return Zero(out);
    const dReal* t = dBodyGetTorque(mBody);
    dVector3 local;
    dBodyVectorFromWorld(mBody, t[0], t[1], t[2], local);
    PhysVecFromOde(local, out);
}

float PhysObject::GetTorqueLength()
{
    return mBody ? Length(dBodyGetTorque(mBody)) : 0.0f;
}

// Finite rotation steps cost more but stay accurate for fast-spinning bodies; the axis set below
// limits them to that axis, and a zero axis means all axes.
void PhysObject::SetFiniteRotationMode(bool on)
{
    if (mBody)
        dBodySetFiniteRotationMode(mBody, on ? 1 : 0);
}

void PhysObject::SetFiniteRotationAxis(float x, float y, float z)
{
    if (mBody)
        dBodySetFiniteRotationAxis(mBody, x, y, z);
}

void PhysObject::Enable()
{
    if (mBody)
        dBodyEnable(mBody);
}

void PhysObject::Disable()
{
    if (mBody)
        dBodyDisable(mBody);
}

// A static object reads 0, so PhysNearCallback skips a pair of it and a sleeping body.
int PhysObject::IsEnabled()
{
    return mBody && dBodyIsEnabled(mBody) ? 1 : 0;
}

// Must be asked before a shape is created: a shape refused afterwards would stay in the space with
// no owner. It also guarantees mWorld for the creation call. The tenth shape is accepted, the
// eleventh refused.
int PhysObject::HasRoom()
{
    if (!mWorld)
    {
        SlLog(SL_LOG_GENERAL, "PhysObject %s: no physics world for a shape\n", mName);
        return 0;
    }
    if (mNumGeoms < kPhysMaxGeoms)
        return 1;
    SlLog(SL_LOG_GENERAL, "PhysObject %s: more than %d shapes, refused\n", mName, kPhysMaxGeoms);
    return 0;
}

// Takes over a new shape; DetachFromWorld destroys it later. With a body, pos is ignored and the
// shape sits at the body's origin. Without one, it goes to pos, or to the world origin when pos is
// NULL.
int PhysObject::AttachGeom(dGeomID geom, const Vec3* pos)
{
    int placeable = dGeomGetClass(geom) != dPlaneClass;
    if (placeable && mBody)
        dGeomSetBody(geom, mBody);
    else if (placeable)
    {
        dGeomSetBody(geom, nullptr);
        if (pos)
            dGeomSetPosition(geom, pos->x, pos->y, pos->z);
        else
            dGeomSetPosition(geom, 0, 0, 0);
    }
    // PhysNearCallback gets the object back from this pointer and ignores shapes without it.
    dGeomSetData(geom, this);
    // The shape takes the bits the object holds at this moment.
    dGeomSetCategoryBits(geom, mCategoryBits);
    dGeomSetCollideBits(geom, mCollideBits);
    mGeoms[mNumGeoms++] = geom;
    mLastGeom = geom;
    return 0;
}

int PhysObject::AddBox(const Vec3* lengths)
{
    return AddBoxAt(lengths, nullptr);
}

int PhysObject::AddBoxAt(const Vec3* lengths, const Vec3* pos)
{
    if (!HasRoom())
        return -1;
    return AttachGeom(dCreateBox(mWorld->mSpace, lengths->x, lengths->y, lengths->z), pos);
}

int PhysObject::AddSphere(float radius)
{
    if (!HasRoom())
        return -1;
    return AttachGeom(dCreateSphere(mWorld->mSpace, radius), nullptr);
}

int PhysObject::AddCappedCylinder(float radius, float length)
{
    if (!HasRoom())
        return -1;
    // ODE's capsule lies along z and its length leaves out the round ends: radius 0.25 and length
    // 1 reach 1.5 in all.
    return AttachGeom(dCreateCapsule(mWorld->mSpace, radius, length), nullptr);
}

int PhysObject::AddPlane(float a, float b, float c, float d)
{
    if (!HasRoom())
        return -1;
    AttachGeom(dCreatePlane(mWorld->mSpace, a, b, c, d), nullptr);
    // Returns the new shape count, as the custom and terrain shapes do, where boxes, spheres and
    // capsules return 0. The first shape gives 1; -1 is failure in each case.
    return mNumGeoms;
}

int PhysObject::AddCustomGeom(int value)
{
    if (!HasRoom())
        return -1;
    dGeomID geom = PhysCreateCustomGeom(mWorld->mSpace, value);
    if (!geom)
        return -1;
    AttachGeom(geom, nullptr);
    return mNumGeoms;
}

int PhysObject::AddTerrainGeom(float* heights, int nodeRows, float heightScale, float sideLength,
                               int cellsPerSide)
{
    if (!HasRoom())
        return -1;
    dGeomID geom =
        HeightFieldGeom::Create(mWorld->mSpace, heights, nodeRows, heightScale, sideLength, cellsPerSide);
    // Nothing has been attached yet, so a failed creation leaves the shape count unchanged.
    if (!geom)
        return -1;
    AttachGeom(geom, nullptr);
    return mNumGeoms;
}

// mMassOffset is always zero: ODE refuses a body whose centre of mass is off its origin.
void PhysObject::SetMass(dMass* mass)
{
    // Does not test mBody itself; the setters below return early without one.
    dBodySetMass(mBody, mass);
}

void PhysObject::SetSphereMass(float mass, float radius)
{
    if (!mBody)
        return;
    dMass m;
    dMassSetZero(&m);
    // Masses are given in game units and multiplied by the world's mMassScale; the radius is used
    // as it is and only shapes the inertia.
    dMassSetSphereTotal(&m, (dReal)mass * mWorld->mMassScale, radius);
    SetMass(&m);
}

void PhysObject::SetBoxMass(float mass, float lx, float ly, float lz)
{
    if (!mBody)
        return;
    dMass m;
    dMassSetZero(&m);
    dMassSetBoxTotal(&m, (dReal)mass * mWorld->mMassScale, lx, ly, lz);
    SetMass(&m);
}

void PhysObject::SetBoxMassV(float mass, const Vec3* lengths)
{
    SetBoxMass(mass, lengths->x, lengths->y, lengths->z);
}

void PhysObject::SetCappedCylinderMass(float mass, float radius, float length)
{
    if (!mBody)
        return;
    dMass m;
    dMassSetZero(&m);
    // Direction 3 is z, the axis along which AddCappedCylinder's shape lies.
    dMassSetCapsuleTotal(&m, (dReal)mass * mWorld->mMassScale, 3, radius, length);
    SetMass(&m);
}

void PhysObject::SetBoxDensity(float density, const Vec3* lengths)
{
    if (!mBody)
        return;
    dMass m;
    dMassSetZero(&m);
    // Mass follows from volume: density 2 and lengths 1, 2, 3 give 12, times mMassScale.
    dMassSetBox(&m, (dReal)density * mWorld->mMassScale, lengths->x, lengths->y, lengths->z);
    SetMass(&m);
}

void PhysObject::SetTotalMass(float mass)
{
    if (!mBody)
        return;
    dMass m;
    dBodyGetMass(mBody, &m);
    // Scales the inertia by the same factor as the mass, so the distribution set earlier is kept.
    // Set the shape's mass first, as a later shape call replaces this total.
    dMassAdjust(&m, (dReal)mass * mWorld->mMassScale);
    dBodySetMass(mBody, &m);
}

int PhysObject::SetMassOffset(const Vec3* offset)
{
    if (offset->x != 0 || offset->y != 0 || offset->z != 0)
    {
        SlLog(SL_LOG_GENERAL, "PhysObject %s: the centre of mass stays at the body origin\n", mName);
        return -1;
    }
    mMassOffset = *offset;
    return 0;
}

float PhysObject::GetMass()
{
    if (!mBody)
        return 0.0f;
    dMass m;
    dBodyGetMass(mBody, &m);
    // Reading back uses its own factor, mMassReadScale, not mMassScale.
    return (float)(m.mass * mWorld->mMassReadScale);
}

namespace
{
constexpr uint32_t kTouchedColor = 0xffffff00;
constexpr uint32_t kUntouchedColor = 0xffff0000;

// The shape's pose scaled by its size along each axis: the unit shapes of the drawing module become it.
int ShapeMatrix(dGeomID geom, Mat4* out)
{
    dVector3 size;
    switch (dGeomGetClass(geom))
    {
    case dSphereClass:
        size[0] = size[1] = size[2] = dGeomSphereGetRadius(geom);
        break;
    case dBoxClass:
        dGeomBoxGetLengths(geom, size);
        break;
    default:
        // Capsules, planes, terrain and custom shapes end here, and DebugDraw leaves them out.
        return -1;
    }
    PhysMatFromOde(dGeomGetRotation(geom), out);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out->m[row][col] *= (float)size[row];
    const dReal* pos = dGeomGetPosition(geom);
    out->m[3][0] = (float)pos[0];
    out->m[3][1] = (float)pos[1];
    out->m[3][2] = (float)pos[2];
    return 0;
}
} // namespace

void PhysObject::DebugDraw(uint32_t)
{
    for (int i = 0; i < mNumGeoms; ++i)
    {
        Mat4 world;
        if (!mGeoms[i] || ShapeMatrix(mGeoms[i], &world) != 0)
            continue;
        // mTouched belongs to the whole object, so a contact on one shape colours them all.
        EntDebugStates(&world, mTouched ? kTouchedColor : kUntouchedColor);
        if (dGeomGetClass(mGeoms[i]) == dSphereClass)
            I3dDrawSphere();
        else
            I3dDrawWireCube();
    }
}

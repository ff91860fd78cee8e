// One rigid body with up to ten collision shapes, or a static set of shapes, in the physics world.
// Positions, velocities and forces are in world coordinates unless "local" is said. A static object has no
// body: its position and rotation go to its first shape, and the body operations do nothing.
#pragma once

#include "Mat4.h"
#include "PhysConstants.h"
#include "Vec3.h"

#include <cstdint>
#include <ode/ode.h>

class PhysGroup;
class PhysWorld;
struct Surface;

class PhysObject
{
  public:
    // flags kPhysStatic: no body.
    PhysObject(PhysWorld* world, int flags);
    // Destroys the shapes and the body; the owner frees the object.
    ~PhysObject();
    PhysObject(const PhysObject&) = delete;
    PhysObject& operator=(const PhysObject&) = delete;

    void SetPosition(const Vec3* pos);
    void SetPositionXYZ(float x, float y, float z);
    // (0, 0, 0) when there is neither a body nor a shape.
    void GetPosition(Vec3* out);
    // A copy taken now, valid until the next call; NULL when there is neither a body nor a shape.
    const Vec3* GetPosition();
    void SetRotation(const Mat4* rot);
    void GetRotation(Mat4* out);
    // The local axes in world coordinates.
    void GetAxisX(Vec3* out);
    void GetAxisY(Vec3* out);

    void GetLinearVel(Vec3* out);
    void GetLocalLinearVel(Vec3* out);
    float GetSpeed();
    void SetLinearVel(const Vec3* v);
    void SetLinearVelXYZ(float x, float y, float z);
    void GetAngularVel(Vec3* out);
    void GetLocalAngularVel(Vec3* out);
    float GetAngularSpeed();
    void SetAngularVel(const Vec3* v);
    void SetAngularVelXYZ(float x, float y, float z);
    // v in body coordinates.
    void SetLocalAngularVel(const Vec3* v);

    void AddForceXYZ(float x, float y, float z);
    void AddForce(const Vec3* f);
    // A world force at a point in body coordinates.
    void AddForceAtRelPos(float fx, float fy, float fz, float px, float py, float pz);
    void AddTorque(float x, float y, float z);
    void AddTorque(const Vec3* t);
    // Torque in body coordinates.
    void AddRelTorque(float x, float y, float z);
    void AddRelTorque(const Vec3* t);
    void GetForce(Vec3* out);
    void GetLocalForce(Vec3* out);
    float GetForceLength();
    void GetTorque(Vec3* out);
    void GetLocalTorque(Vec3* out);
    float GetTorqueLength();

    void SetFiniteRotationMode(bool on);
    void SetFiniteRotationAxis(float x, float y, float z);
    void Enable();
    void Disable();
    void Freeze() { Disable(); }
    // 0 for a static object.
    int IsEnabled();

    // Shapes take the object's category and collide bits as they are when added. A body-owning object's
    // shape sits at the body's origin; a static object's at pos (the origin when none). Each returns 0, or
    // -1 when the object already has kPhysMaxGeoms shapes (nothing is created then).
    int AddBox(const Vec3* lengths);
    int AddBoxAt(const Vec3* lengths, const Vec3* pos);
    int AddSphere(float radius);
    // Every sphere and box shape as a wire shape at its pose, yellow while touched, else red; other shapes
    // are skipped. The colour argument is not used.
    void DebugDraw(uint32_t color);
    // Axis along local z.
    int AddCappedCylinder(float radius, float length);
    // These three return the new shape count, or -1 when the shape was refused.
    int AddPlane(float a, float b, float c, float d);
    int AddCustomGeom(int value);
    // The height-field shape over the caller's heights, which it keeps alive (see HeightFieldGeom.h).
    int AddTerrainGeom(float* heights, int nodeRows, float heightScale, float sideLength, int cellsPerSide);

    // Each multiplies the mass by the world's mass scale.
    void SetSphereMass(float mass, float radius);
    void SetBoxMass(float mass, float lx, float ly, float lz);
    void SetBoxMassV(float mass, const Vec3* lengths);
    void SetCappedCylinderMass(float mass, float radius, float length);
    void SetBoxDensity(float density, const Vec3* lengths);
    void SetTotalMass(float mass);
    // ODE keeps the centre of mass at the body origin: only the zero offset is taken (0), others -1.
    int SetMassOffset(const Vec3* offset);
    // Times the world's read scale; 0 for a static object.
    float GetMass();

    void SetGripContact(bool on) { mGripContact = on ? 1 : 0; }
    int GetGripContact() const { return mGripContact; }

    // The world's last release: shapes and body are destroyed while ODE still exists; the object stays
    // usable as an empty static one.
    void DetachFromWorld();

    dGeomID mLastGeom = nullptr;
    dBodyID mBody = nullptr;
    PhysGroup* mGroup = nullptr;
    float mMu = 0;
    float mMu2 = 0;
    uint8_t mTouched = 0;
    PhysObject* mPartner = nullptr;
    uint8_t mHasContact = 0;
    Vec3 mContactDir = {0, 0, 0};
    Vec3 mContactPos = {0, 0, 0};
    Vec3 mRestPos = {0, 0, 0};
    // Not owned.
    const char* mName = kPhysUnnamed;
    PhysWorld* mWorld = nullptr;
    PhysObject* mNext = nullptr;
    // Set by owners; the contact builders do not read it.
    Surface* mSurface = nullptr;
    int32_t mNumGeoms = 0;
    dGeomID mGeoms[kPhysMaxGeoms] = {};
    Vec3 mMassOffset = {0, 0, 0};
    uint8_t mGripContact = 0;
    uint32_t mCategoryBits = PHYS_CAT_ALL;
    uint32_t mCollideBits = PHYS_CAT_ALL;

    // The world's list of live objects.
    PhysObject* mLivePrev = nullptr;
    PhysObject* mLiveNext = nullptr;

  private:
    // Takes the shape or destroys it: 0, or -1 when full.
    int AttachGeom(dGeomID geom, const Vec3* pos);
    int HasRoom();
    dGeomID FirstGeom() const { return mNumGeoms > 0 ? mGeoms[0] : nullptr; }
    // The body's rotation, else the first shape's; NULL when there is neither.
    const dReal* OdeRotation() const;
    void SetMass(dMass* mass);

    Vec3 mPositionCopy = {0, 0, 0};
};

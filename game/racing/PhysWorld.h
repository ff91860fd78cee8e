// The one physics world: the ODE world, its quadtree collision space and the group of one step's contact
// joints; a reference-counted singleton. The world manager runs Collide, the fixed-step message and Step
// once per fixed step.
#pragma once

#include "PhysConstants.h"
#include "Vec3.h"

#include <cstdint>
#include <ode/ode.h>

class PhysJoint;
class PhysObject;

class PhysWorld
{
  public:
    // Created on the first call; every call adds one reference.
    static PhysWorld* Acquire();
    // The last release destroys what is left of the objects and joints, then the world.
    static void Release();
    static PhysWorld* Instance() { return sInstance; }
    static int References() { return sReferences; }

    void SetGravity(float x, float y, float z);
    void SetGravity(const Vec3* g);
    void GetGravity(Vec3* out);

    // flags kPhysStatic makes an object without a body. The caller deletes it.
    PhysObject* CreateObject(int flags);
    // Joints of the world with both objects NULL. The caller deletes them.
    PhysJoint* CreateFixedJoint();
    PhysJoint* CreateBallJoint();
    PhysJoint* CreateHinge2Joint();

    // Builds this step's contact joints for every touching pair and counts the pairs.
    void Collide();
    // A quick step, then the contact joints are dropped.
    void Step(float stepSize);
    // 0, or -1 (nothing changed) for a scale that is not a positive number.
    int SetMassScale(float s);

    void TrackObject(PhysObject* object);
    void UntrackObject(PhysObject* object);
    void TrackJoint(PhysJoint* joint);
    void UntrackJoint(PhysJoint* joint);
    int LiveObjects() const { return mLiveObjects; }
    int LiveJoints() const { return mLiveJoints; }

    dWorldID mWorld = nullptr;
    dSpaceID mSpace = nullptr;
    dJointGroupID mContactGroup = nullptr;
    float mMassScale = 1.0f;
    float mMassReadScale = 1.0f;
    int32_t mFrictionPairs = 0;
    int32_t mBouncePairs = 0;
    // Pairs of the last collision pass that the space handed the near callback, and of those the pairs
    // that were tested for contacts (the others belong to one group, sleep or refuse each other's bits).
    int32_t mCandidates = 0;
    int32_t mClsnTests = 0;

  private:
    PhysWorld();
    ~PhysWorld();
    PhysWorld(const PhysWorld&) = delete;
    PhysWorld& operator=(const PhysWorld&) = delete;
    PhysJoint* WrapJoint(dJointID joint);
    void DetachAll();

    PhysObject* mObjects = nullptr;
    PhysJoint* mJoints = nullptr;
    int32_t mLiveObjects = 0;
    int32_t mLiveJoints = 0;

    static PhysWorld* sInstance;
    static int sReferences;
};

/*
 * Sets up ODE, holds the one shared world behind a reference count, and tears both down in a fixed
 * order. A step is two calls: Collide has the near callback fill the contact group and the
 * counters, then Step integrates and empties that group. Live objects and joints sit on two doubly
 * linked lists threaded through their own fields, so the last release can find whatever its owners
 * have not yet deleted.
 */
#include "PhysWorld.h"

#include "HeightFieldGeom.h"
#include "PhysContacts.h"
#include "PhysCustomGeom.h"
#include "PhysJoint.h"
#include "PhysObject.h"
#include "SlLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

PhysWorld* PhysWorld::sInstance = nullptr;
int PhysWorld::sReferences = 0;

namespace
{
void LogOdeMessage(const char* kind, int code, const char* format, va_list args)
{
    // The text is formatted into a fixed buffer; vsnprintf cuts a longer message short and still
    // terminates it.
    char text[SL_LOG_TEXT_SIZE];
    vsnprintf(text, sizeof text, format, args);
    SlLog(SL_LOG_GENERAL, "ODE %s %d: %s\n", kind, code, text);
}

void OdeMessage(int code, const char* format, va_list args)
{
    LogOdeMessage("message", code, format, args);
}

// ODE cannot go on after its errors and internal checks: log them, then stop as ODE itself would.
[[noreturn]] void OdeError(int code, const char* format, va_list args)
{
    LogOdeMessage("error", code, format, args);
    abort();
}

[[noreturn]] void OdeDebug(int code, const char* format, va_list args)
{
    LogOdeMessage("internal error", code, format, args);
    abort();
}

void InitOde()
{
    // The handlers go in before dInitODE2, so whatever ODE reports while starting already reaches
    // the log.
    dSetMessageHandler(OdeMessage);
    dSetErrorHandler(OdeError);
    dSetDebugHandler(OdeDebug);
    dInitODE2(0);
    // After dInitODE2 a thread needs its own ODE data before it may run collision; this call
    // covers only the calling thread.
    dAllocateODEDataForThread(dAllocateMaskAll);
}
} // namespace

PhysWorld* PhysWorld::Acquire()
{
    if (!sInstance)
        sInstance = new PhysWorld();
    ++sReferences;
    return sInstance;
}

void PhysWorld::Release()
{
    // A release without a matching acquire is ignored. With two references held, the first release
    // leaves 1 and returns; the second reaches 0 and deletes the world.
    if (sReferences <= 0 || --sReferences > 0)
        return;
    delete sInstance;
    sInstance = nullptr;
}

PhysWorld::PhysWorld()
{
    InitOde();
    mWorld = dWorldCreate();
    dWorldSetGravity(mWorld, 0, kPhysGravityY, 0);
    dWorldSetCFM(mWorld, kPhysWorldCfm);
    dVector3 centre = {kPhysSpaceCentre[0], kPhysSpaceCentre[1], kPhysSpaceCentre[2], 0};
    dVector3 extents = {kPhysSpaceExtents[0], kPhysSpaceExtents[1], kPhysSpaceExtents[2], 0};
    mSpace = dQuadTreeSpaceCreate(nullptr, centre, extents, kPhysSpaceDepth);
    // With cleanup on, destroying the space also destroys the shapes still in it, which is why the
    // destructor calls DetachAll first.
    dSpaceSetCleanup(mSpace, 1);
    mContactGroup = dJointGroupCreate(0);
    // ODE copies these auto-disable settings into a body when it is created, so they must be set
    // before any object exists.
    dWorldSetAutoDisableFlag(mWorld, 1);
    dWorldSetAutoDisableLinearThreshold(mWorld, kPhysAutoDisableLinear);
    dWorldSetAutoDisableAngularThreshold(mWorld, kPhysAutoDisableAngular);
    dWorldSetAutoDisableSteps(mWorld, kPhysAutoDisableSteps);
    dWorldSetAutoDisableTime(mWorld, kPhysAutoDisableTime);
    dWorldSetAutoDisableAverageSamplesCount(mWorld, kPhysAutoDisableSamples);
    // ODE forgets its user classes when it closes, so every new world registers them again.
    PhysRegisterCustomGeomClass();
    HeightFieldGeom::RegisterGeomClass();
}

PhysWorld::~PhysWorld()
{
    // The order matters: objects and joints let go while their ODE handles are still valid, then
    // the contact group, space and world go, and dCloseODE comes last.
    DetachAll();
    dJointGroupDestroy(mContactGroup);
    dSpaceDestroy(mSpace);
    dWorldDestroy(mWorld);
    PhysForgetCustomGeomClass();
    HeightFieldGeom::ForgetGeomClass();
    dCloseODE();
}

// Owners that outlive the world would otherwise free shapes the space already destroyed.
void PhysWorld::DetachAll()
{
    if (mLiveObjects > 0 || mLiveJoints > 0)
        SlLog(SL_LOG_WARNING, "PhysWorld: %d objects and %d joints still alive at the last release\n",
              mLiveObjects, mLiveJoints);
    // Both loops take the list head until the list is empty, so Destroy and DetachFromWorld must
    // unlink the item through UntrackJoint and UntrackObject, or the loop never ends. Joints go
    // first, while the bodies they connect still exist.
    while (mJoints)
        mJoints->Destroy();
    while (mObjects)
        mObjects->DetachFromWorld();
}

void PhysWorld::SetGravity(float x, float y, float z)
{
    dWorldSetGravity(mWorld, x, y, z);
}

void PhysWorld::SetGravity(const Vec3* g)
{
    SetGravity(g->x, g->y, g->z);
}

void PhysWorld::GetGravity(Vec3* out)
{
    dVector3 g;
    dWorldGetGravity(mWorld, g);
    Vec3Set(out, (float)g[0], (float)g[1], (float)g[2]);
}

PhysObject* PhysWorld::CreateObject(int flags)
{
    return new PhysObject(this, flags);
}

PhysJoint* PhysWorld::WrapJoint(dJointID joint)
{
    return new PhysJoint(this, joint);
}

PhysJoint* PhysWorld::CreateFixedJoint()
{
    // The null group keeps the joint out of mContactGroup; otherwise the next Step would destroy
    // it along with the contacts.
    return WrapJoint(dJointCreateFixed(mWorld, nullptr));
}

PhysJoint* PhysWorld::CreateBallJoint()
{
    return WrapJoint(dJointCreateBall(mWorld, nullptr));
}

PhysJoint* PhysWorld::CreateHinge2Joint()
{
    return WrapJoint(dJointCreateHinge2(mWorld, nullptr));
}

void PhysWorld::Collide()
{
    // The counters restart here, so between passes they describe the latest one. The world travels
    // as the callback's data pointer.
    mFrictionPairs = 0;
    mBouncePairs = 0;
    mCandidates = 0;
    mClsnTests = 0;
    dSpaceCollide(mSpace, this, PhysNearCallback);
}

void PhysWorld::Step(float stepSize)
{
    // ODE returns 0 when it cannot get working memory. The contacts are dropped even then, since
    // they describe only the poses of this step.
    if (!dWorldQuickStep(mWorld, stepSize))
        SlLog(SL_LOG_GENERAL, "PhysWorld: the step ran out of memory\n");
    dJointGroupEmpty(mContactGroup);
}

int PhysWorld::SetMassScale(float s)
{
    // Written as !(s > 0) so that NaN is refused too; isfinite then catches infinity. A scale of 4
    // stores a read scale of 0.25, which turns a scaled mass back into the caller's units.
    if (!(s > 0) || !std::isfinite(s))
    {
        SlLog(SL_LOG_GENERAL, "PhysWorld: mass scale %g refused\n", s);
        return -1;
    }
    mMassScale = s;
    mMassReadScale = 1.0f / s;
    return 0;
}

void PhysWorld::TrackObject(PhysObject* object)
{
    object->mLivePrev = nullptr;
    object->mLiveNext = mObjects;
    if (mObjects)
        mObjects->mLivePrev = object;
    mObjects = object;
    ++mLiveObjects;
}

// Objects that last touched this one forget it, so nobody keeps a pointer to a freed object.
void PhysWorld::UntrackObject(PhysObject* object)
{
    for (PhysObject* o = mObjects; o; o = o->mLiveNext)
        if (o->mPartner == object)
            o->mPartner = nullptr;
    // Without a predecessor the object is the head, so the head moves on: in C, B, A, removing C
    // makes B the first. The object must be on the list, because the count drops unconditionally.
    if (object->mLivePrev)
        object->mLivePrev->mLiveNext = object->mLiveNext;
    else
        mObjects = object->mLiveNext;
    if (object->mLiveNext)
        object->mLiveNext->mLivePrev = object->mLivePrev;
    object->mLivePrev = object->mLiveNext = nullptr;
    --mLiveObjects;
}

void PhysWorld::TrackJoint(PhysJoint* joint)
{
    joint->mLivePrev = nullptr;
    joint->mLiveNext = mJoints;
    if (mJoints)
        mJoints->mLivePrev = joint;
    mJoints = joint;
    ++mLiveJoints;
}

void PhysWorld::UntrackJoint(PhysJoint* joint)
{
    if (joint->mLivePrev)
        joint->mLivePrev->mLiveNext = joint->mLiveNext;
    else
        mJoints = joint->mLiveNext;
    if (joint->mLiveNext)
        joint->mLiveNext->mLivePrev = joint->mLivePrev;
    joint->mLivePrev = joint->mLiveNext = nullptr;
    --mLiveJoints;
}

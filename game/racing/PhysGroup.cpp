/*
 * Moves a linked list of physics objects as one, always from the rest positions recorded by Add,
 * so repeated placing does not add up.
 */
#include "PhysGroup.h"

#include "PhysObject.h"

int PhysGroup::Add(PhysObject* object)
{
    // The tail member has no next member: only its group tells that it is taken.
    if (!object || object->mNext || object->mGroup)
        return -1;
    object->mNext = mHead;
    object->mGroup = this;
    // The object must already stand where it belongs relative to the group's origin.
    object->GetPosition(&object->mRestPos);
    mHead = object;
    return 0;
}

void PhysGroup::Place(const Mat4* rot, const Vec3* pos)
{
    for (PhysObject* o = mHead; o; o = o->mNext)
    {
        Vec3 p;
        // Turning comes before moving, so the group pivots about its own origin.
        Mat4TransformVector(&o->mRestPos, rot, &p);
        Vec3Add(&p, pos, &p);
        o->SetPosition(&p);
        o->SetRotation(rot);
    }
}

void PhysGroup::Translate(const Vec3* pos)
{
    for (PhysObject* o = mHead; o; o = o->mNext)
    {
        Vec3 p;
        Vec3Add(&o->mRestPos, pos, &p);
        o->SetPosition(&p);
    }
}

void PhysGroup::ZeroVelocities()
{
    for (PhysObject* o = mHead; o; o = o->mNext)
    {
        o->SetLinearVelXYZ(0, 0, 0);
        o->SetAngularVelXYZ(0, 0, 0);
    }
}

void PhysGroup::UnlinkAll()
{
    PhysObject* o = mHead;
    while (o)
    {
        // The link is read before it is cleared, or the walk would stop here.
        PhysObject* next = o->mNext;
        o->mNext = nullptr;
        o->mGroup = nullptr;
        o = next;
    }
    mHead = nullptr;
}

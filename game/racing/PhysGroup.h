// Physics objects that move together (the parts of one mower): a list through PhysObject::mNext.
// Contacts between two members of one group are never built.
#pragma once

#include "Mat4.h"
#include "Vec3.h"

class PhysObject;

class PhysGroup
{
  public:
    PhysGroup() = default;
    ~PhysGroup() { UnlinkAll(); }
    PhysGroup(const PhysGroup&) = delete;
    PhysGroup& operator=(const PhysGroup&) = delete;

    // Pushes object at the head and keeps its current position as its rest position. 0, or -1 when it
    // already belongs to a group.
    int Add(PhysObject* object);
    // Every member at its rest position turned by rot and moved by pos, with rotation rot.
    void Place(const Mat4* rot, const Vec3* pos);
    // Every member at its rest position plus pos.
    void Translate(const Vec3* pos);
    void ZeroVelocities();
    // Frees every member from the group and empties the list.
    void UnlinkAll();
    // Empties the list without touching the members.
    void ClearHead() { mHead = nullptr; }

    PhysObject* mHead = nullptr;
};

/*
 * Registers an ODE shape class whose shapes carry one integer and yield no contacts. The class
 * number in sClass is shared by all functions here, so registration must come before creation, and
 * forgetting the class makes creation return NULL and value reads return 0.
 */
#include "PhysCustomGeom.h"

#include "PhysConstants.h"

#include <cstdint>
#include <cstring>

namespace
{
int sClass = -1;

struct CustomData
{
    int32_t value;
    int32_t unused;
};
static_assert(sizeof(CustomData) == kPhysCustomClassBytes);

int CollideNothing(dGeomID, dGeomID, int, dContactGeom*, int)
{
    return 0;
}

dColliderFn* SelectCollider(int otherClass)
{
    // For other classes NULL tells ODE that there is no collider for the pair.
    if (otherClass == dSphereClass || otherClass == dBoxClass || otherClass == dCapsuleClass)
        return CollideNothing;
    return nullptr;
}

void Bounds(dGeomID, dReal aabb[6])
{
    // ODE orders the box as min, max per axis, so odd indices take the upper bound.
    for (int i = 0; i < 6; ++i)
        aabb[i] = (i & 1) ? kPhysCustomBounds : -kPhysCustomBounds;
}

int BoxTestPasses(dGeomID, dGeomID, dReal[6])
{
    return 1;
}
} // namespace

int PhysRegisterCustomGeomClass()
{
    dGeomClass c = {};
    c.bytes = kPhysCustomClassBytes;
    c.collider = SelectCollider;
    c.aabb = Bounds;
    c.aabb_test = BoxTestPasses;
    sClass = dCreateGeomClass(&c);
    return sClass;
}

void PhysForgetCustomGeomClass()
{
    sClass = -1;
}

int PhysCustomGeomClass()
{
    return sClass;
}

dGeomID PhysCreateCustomGeom(dSpaceID space, int value)
{
    if (sClass < 0)
        return nullptr;
    dGeomID geom = dCreateGeom(sClass);
    CustomData* data = static_cast<CustomData*>(dGeomGetClassData(geom));
    data->value = value;
    data->unused = 0;
    if (space)
        dSpaceAdd(space, geom);
    return geom;
}

int PhysCustomGeomValue(dGeomID geom)
{
    // The class check keeps another shape's data from being read as CustomData; the 0 returned
    // looks the same as a stored 0.
    if (sClass < 0 || dGeomGetClass(geom) != sClass)
        return 0;
    return static_cast<CustomData*>(dGeomGetClassData(geom))->value;
}

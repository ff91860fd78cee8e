/*
 * Keeps a ForceField in step with the entity's position and yaw and sends it through the entity
 * tree on each Update. The radii and the force are properties stored directly in mField, while
 * position, mYaw and mRadial reach it only through UpdateTransform, so that has to run after they
 * change.
 */
#include "ForceEmitter.h"

#include "EntDebugDraw.h"
#include "EntWalk.h"
#include "I3dShapes.h"

#include <cmath>

namespace
{
constexpr int kFlags = 3;

// Sets only the matrix and states; the caller issues the draw afterwards. The position is written
// after the rotation, so the shape turns about its own centre.
void DrawDisc(const Vec3* at, float radius, float yaw)
{
    Mat4 m;
    Mat4InitIdentity(&m);
    for (int axis = 0; axis < 3; ++axis)
        m.m[axis][axis] = radius;
    Mat4RotateY(&m, yaw);
    m.m[3][0] = at->x;
    m.m[3][1] = at->y;
    m.m[3][2] = at->z;
    EntDebugStates(&m, kForceDebugColor);
}
} // namespace

void ForceEmitter::DeclareProperties(VarDb* db)
{
    using F = ForceEmitter;
    VarDbAddString(db, "name", EntFieldOffset(&F::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&F::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&F::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&F::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "radiusMin", EntFieldOffset(&F::mField) + offsetof(ForceField, radiusMin), 0.0f, 0.0f,
                  400.0f, kFlags);
    VarDbAddFloat(db, "radiusMax", EntFieldOffset(&F::mField) + offsetof(ForceField, radiusMax), 0.0f, 0.0f,
                  400.0f, kFlags);
    VarDbAddFloat(db, "force", EntFieldOffset(&F::mField) + offsetof(ForceField, force), 0.0f, 0.0f, 40000.0f,
                  kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&F::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddBool(db, "radial", EntFieldOffset(&F::mRadial), 0, kFlags);
}

int ForceEmitter::OnCreate(Ent*)
{
    mField.shape = 1;
    mField.radial = 0;
    mField.force = 100.0f;
    mField.radiusMax = 1.0f;
    mField.extra[1] = 1.0f;
    Vec3Set(&mField.direction, 1.0f, 0.0f, 0.0f);
    return 1;
}

int ForceEmitter::Start()
{
    Ent3Base::Start();
    return UpdateTransform();
}

int ForceEmitter::UpdateTransform()
{
    mField.centre = mPos;
    // A level unit vector: yaw 0 points along +z and yaw pi/2 along +x.
    Vec3Set(&mField.direction, std::sin(mYaw), 0.0f, std::cos(mYaw));
    mField.radial = mRadial ? 1 : 0;
    float r = mField.radiusMax;
    // At (10, 2, 20) with radiusMax 3 the box spans x 7 to 13 and z 17 to 23, with y at 2.
    const float box[6] = {mPos.x - r, mPos.y, mPos.z - r, mPos.x + r, mPos.y, mPos.z + r};
    SetWorldBounds(box);
    return 1;
}

int ForceEmitter::Update(float, int)
{
    // Starts at the root, so the message is not limited to this emitter's own branch.
    EntSendTreeUntil(EntRoot(mNode), EntMsg::ApplyForce, 0, &mField, nullptr);
    return 0;
}

int ForceEmitter::Render()
{
    return 1;
}

int ForceEmitter::Collide(EntQuery*)
{
    return 0;
}

int ForceEmitter::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    DrawDisc(&mPos, mField.radiusMin, 0.0f);
    I3dDrawDisc(kForceDebugColor, kForceDebugColor);
    DrawDisc(&mPos, mField.radiusMax, 0.0f);
    I3dDrawDisc(kForceDebugColor, kForceDebugColor);
    DrawDisc(&mPos, mField.radiusMax, mYaw);
    I3dDrawArrow();
    return 1;
}

/*
 * Tests the first point of each collision query against a sphere around the trigger and reports a
 * hit to the query's sender. OnCreate gives a new trigger one firing and a radius of 1, and
 * declared properties can set other values. Collide works straight from the position, radius and
 * count, so no derived state has to be refreshed when these change. Each hit uses up one firing,
 * and at 0 the trigger stops responding.
 */
#include "Trigger.h"

#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "I3dShapes.h"
#include "VarDb.h"

#include <cstddef>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr char kNoName[] = "!";
constexpr char kNoScript[] = "";

constexpr int kCreatedCount = 1;
constexpr float kCreatedRadius = 1.0f;
// The translucent blue of the other developer spheres.
constexpr uint32_t kTriggerMarkerColor = 0x300000ff;
} // namespace

Trigger::~Trigger() = default;

void Trigger::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&Trigger::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Trigger::mName), kEntNameSize, kNoName, kPropertyFlags);
    VarDbAddInt(db, "id", EntFieldOffset(&Trigger::mId), 0, 0, 255, kPropertyFlags);
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, 0, 5000, kPropertyFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -200, 3000, kPropertyFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, 0, 5000, kPropertyFlags);
    VarDbAddInt(db, "shape", EntFieldOffset(&Trigger::mShape), 0, 0, 1, kPropertyFlags);
    VarDbAddFloat(db, "radius", EntFieldOffset(&Trigger::mRadius), 0, 0, 200, kPropertyFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&Trigger::mYaw), 0, 0, 6.283f, kPropertyFlags);
    VarDbAddInt(db, "count", EntFieldOffset(&Trigger::mCount), 0, 0, 1, kPropertyFlags);
    VarDbAddString(db, "script", EntFieldOffset(&Trigger::mScript), SL_PATH_SIZE, kNoScript, kPropertyFlags);
}

// The proc comparison proves that the object is a Trigger before the cast relies on it.
Trigger* Trigger::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &Trigger::Proc)
        return nullptr;
    return static_cast<Trigger*>(e->object);
}

int Trigger::OnCreate(Ent*)
{
    mCount = kCreatedCount;
    mShape = TRIGGER_SHAPE_SPHERE;
    mYaw = 0;
    mRadius = kCreatedRadius;
    mScript[0] = 0;
    return 0;
}

int Trigger::Start()
{
    return UpdateTransform();
}

int Trigger::DebugRender()
{
    if (!EntMarkersShown(GetClassFlags()) || mShape != TRIGGER_SHAPE_SPHERE)
        return 1;
    Mat4 sphere;
    Mat4InitTranslation(&sphere, mPos.x, mPos.y, mPos.z);
    for (int axis = 0; axis < 3; ++axis)
        sphere.m[axis][axis] = mRadius;
    EntDebugStates(&sphere, kTriggerMarkerColor);
    I3dDrawSphere();
    return 1;
}

int Trigger::Render()
{
    return 1;
}

// Nothing to derive: Collide and DebugRender read mPos and mRadius directly.
int Trigger::UpdateTransform()
{
    return 1;
}

int Trigger::Collide(EntQuery* q)
{
    if (!q || mCount <= 0)
        return 0;
    Ent* sender = q->sender;
    if (sender == mNode || !sender)
        return 1;
    // Compares squares to avoid a root. With radius 5, a squared distance of 24 fires and one of
    // 25 does not; a radius of 0 never fires. The negated form also turns away a distance that is
    // not a number.
    if (!(Vec3DistanceSq(&q->p0, &mPos) < mRadius * mRadius))
        return 1;
    // Counted before the send, so a query made while the event is handled already sees this firing
    // as used.
    --mCount;
    // The receiver may destroy this trigger: nothing of it is used after the send.
    EntSend(sender, EntMsg::GameEvent, 0, EntArgFromInt(GE_TRIGGER_HIT), EntArgFromInt(mId));
    return 1;
}

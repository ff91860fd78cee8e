/*
 * Gives placed entities their default behaviour: storing position, orientation and boxes, drawing
 * debug shapes, and answering collision and pick queries. The position lives in mPos and the
 * orientation in mMatrix. Queries test mWorldBox as it was last stored; moving the entity does not
 * update it. All entities share one terrain pointer, looked up by the first Start and held until a
 * reset or the terrain's own destruction.
 */
#include "Ent3Base.h"

#include "BBox.h"
#include "D3dCull.h"
#include "Dx8Kernel.h"
#include "EntDebugDraw.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "TextFont.h"
#include "VarDb.h"

#include <cstring>

namespace
{
constexpr char kTerrainName[] = "Terrain";
constexpr uint32_t kDebugColor = 0xff00ff00;

Obj3Base* gTerrain = nullptr;
// Kept apart from the pointer so that a failed search is remembered too and not repeated by every
// Start.
int gTerrainLooked = 0;

BBox BoxOf(const float (&box)[6])
{
    // The six floats are the minimum x, y, z followed by the maximum x, y, z.
    BBox out;
    Vec3Set(&out.min, box[0], box[1], box[2]);
    Vec3Set(&out.max, box[3], box[4], box[5]);
    return out;
}

int CollideHit(const EntQuery* q, const BBox* box)
{
    if (q->type == ENT_QUERY_BOUNDS_SEGMENT)
    {
        Segment s;
        SegmentSet(&s, &q->p0, &q->p1);
        return BBoxSegmentTest(box, &s);
    }
    if (q->type == ENT_QUERY_BOX)
        return BBoxOverlaps(&q->box, box);
    // Other query types do not hit the box.
    return 0;
}
} // namespace

Ent3Base::Ent3Base()
{
    Mat4InitIdentity(&mMatrix);
}

Ent3Base::~Ent3Base()
{
    // The terrain is itself an entity that can go first; without this the shared pointer would
    // outlive it.
    if (gTerrain == this)
        ResetSharedTerrain();
}

int Ent3Base::Start()
{
    if (!gTerrainLooked)
    {
        Ent* terrain = EntFindName(EntRoot(mNode), kTerrainName);
        // The node holds its object as a void pointer, so this cast relies on the Obj3Base part
        // lying at the object's start.
        gTerrain = terrain ? static_cast<Obj3Base*>(terrain->object) : nullptr;
        gTerrainLooked = 1;
    }
    return 0;
}

Obj3Base* Ent3Base::SharedTerrain()
{
    return gTerrain;
}

void Ent3Base::ResetSharedTerrain()
{
    gTerrain = nullptr;
    gTerrainLooked = 0;
}

int Ent3Base::Render()
{
    return 1;
}

int Ent3Base::DebugRender()
{
    if (!(GetClassFlags() & ENT_CLASS_DEBUG))
        return 1;
    Vec3 screen;
    D3dProjectPoint(&mPos, &screen);
    TextFont* font = TextFont::GetCurrent();
    if (font && screen.z > 1.0f)
    {
        float w = (float)D3dScreen.screenWidth, h = (float)D3dScreen.screenHeight;
        uint32_t saved = font->color;
        font->color = kDebugColor;
        // Maps -1..1 to pixels, with y turned over because screen rows count downwards. On a 640
        // by 480 screen, x = 0.5 gives (640 + 320) / 2 = 480 and y = 0.5 gives (480 - 240) / 2 =
        // 120.
        font->DrawTextNarrow((w + w * screen.x) / 2, (h - h * screen.y) / 2, mName);
        font->color = saved;
    }
    DrawWorldBox(kDebugColor);
    DrawLocalBox(kDebugColor);
    return 1;
}

int Ent3Base::DrawWorldBox(uint32_t argb)
{
    BBox box = BoxOf(mWorldBox);
    if (!BBoxIsValid(&box))
        return 0;
    EntDrawBox(mWorldBox, nullptr, argb);
    return 1;
}

int Ent3Base::DrawLocalBox(uint32_t argb)
{
    Mat4 world;
    GetWorldMatrix(&world);
    EntDrawBox(mLocalBox, &world, argb);
    return 1;
}

void Ent3Base::ForceDebugRender()
{
    // In EntClassOf the flags belong to the whole class, so the old value must be put back or its
    // other entities would start drawing as well.
    uint32_t saved = GetClassFlags();
    SetClassFlags(saved | ENT_CLASS_DEBUG);
    DebugRender();
    SetClassFlags(saved);
}

void Ent3Base::SetPos(const Vec3* pos)
{
    if (pos)
        mPos = *pos;
}

void Ent3Base::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPos;
}

int Ent3Base::GetMatrix(Mat4* m)
{
    if (m)
        *m = mMatrix;
    return 1;
}

int Ent3Base::GetWorldMatrix(Mat4* m)
{
    return GetMatrix(m);
}

int Ent3Base::SetMatrix(const Mat4* m)
{
    if (!m)
        return 1;
    mMatrix = *m;
    // Only these three are cleared; m[3][3] keeps the caller's value.
    mMatrix.m[3][0] = 0.0f;
    mMatrix.m[3][1] = 0.0f;
    mMatrix.m[3][2] = 0.0f;
    return 1;
}

int Ent3Base::GetWorldBounds(float* box)
{
    if (box)
        memcpy(box, mWorldBox, sizeof mWorldBox);
    return 1;
}

float* Ent3Base::GetWorldBoundsAddress()
{
    return mWorldBox;
}

int Ent3Base::SetWorldBounds(const float* box)
{
    if (box)
        memcpy(mWorldBox, box, sizeof mWorldBox);
    return 1;
}

int Ent3Base::SetAttributes(int attributes)
{
    mAttributes = attributes;
    return 1;
}

int Ent3Base::GetAttributes(int* attributes)
{
    if (attributes)
        *attributes = mAttributes;
    return 1;
}

int Ent3Base::SetVisible(int visible)
{
    mVisible = visible;
    return 1;
}

int Ent3Base::GetVisible(int* visible)
{
    if (visible)
        *visible = mVisible;
    return 1;
}

int Ent3Base::IntersectSegment(EntQuery*)
{
    return 0;
}

int Ent3Base::Collide(EntQuery* q)
{
    if (!q)
        return 0;
    // The sender does not collide with itself. It answers 1 and leaves hitEnt alone, so hitEnt is
    // what tells whether something was hit.
    if (q->sender == mNode)
        return 1;
    BBox box = BoxOf(mWorldBox);
    if (!CollideHit(q, &box))
        return 0;
    q->hitEnt = mNode;
    return 1;
}

// The distance is measured to mPos, not to the hit point.
int Ent3Base::Pick(PickQuery* q)
{
    // The answer is 1 in every case; the result is left in q. The same query goes from entity to
    // entity, so nearestDistance must start larger than any distance that should count.
    if (!q || !(GetClassFlags() & ENT_CLASS_PICKABLE))
        return 1;
    BBox box = BoxOf(mWorldBox);
    Ray ray;
    RaySet(&ray, &q->origin, &q->direction);
    if (!BBoxRayTest(&box, &ray, 0.0f, kPickRayLength))
        return 1;
    float distance = Vec3Distance(&q->origin, &mPos);
    // With nearestDistance at 50, an entity at 30 takes over; a second one at 30 does not, so the
    // first found wins a tie.
    if (distance < q->nearestDistance)
    {
        q->nearestDistance = distance;
        q->nearest = mNode;
    }
    return 1;
}

int Ent3Base::GetPropertyTable(VarDb** table, void** record)
{
    // EntClassOf sets mProperties to the table of the class, which is NULL for a class without
    // properties.
    return AnswerPropertyTable(mProperties, table, record);
}

int Ent3Base::LoadProperties(const char* path, EntLoadInfo* info)
{
    return LoadPropertySection(mProperties, path, info);
}

int Ent3Base::SaveProperties(const char* path)
{
    return SavePropertySection(mProperties, path);
}

void Ent3Base::SetSourceFile(int index)
{
    mSourceFile = index;
}

int Ent3Base::GetSourceFile()
{
    return mSourceFile;
}

void Ent3Base::ScalePosition(const Vec3* scale)
{
    if (!scale)
        return;
    // Scales about the world origin: (10, 0, 4) by (2, 1, 0.5) becomes (20, 0, 2). The boxes keep
    // their size and place.
    mPos.x *= scale->x;
    mPos.y *= scale->y;
    mPos.z *= scale->z;
}

void Ent3Base::SetPosXYZ(float x, float y, float z)
{
    Vec3Set(&mPos, x, y, z);
}

void Ent3Base::SetPitch(void*) {}

float Ent3Base::GetPitch()
{
    return 0.0f;
}

Vec3* Ent3Base::GetPosAddress()
{
    // Writing through this pointer moves the entity without calling SetPos, so an override of
    // SetPos does not notice.
    return &mPos;
}

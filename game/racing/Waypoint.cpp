/*
 * Turns link names into direct pointers between waypoints and keeps those pointers from outliving
 * their targets. Start looks up each name from the tree's root, so the waypoints it names must
 * already be in the tree by then. From there on GetLink and the debug drawing use the pointers
 * alone. Because they are plain pointers that own nothing, Destroy walks the whole tree and the
 * racer list to clear references to the waypoint before the base class destroys it.
 */
#include "Waypoint.h"

#include "Buggy1.h"
#include "EntDebugDraw.h"
#include "EntSearch.h"
#include "I3dShapes.h"
#include "RacerList.h"
#include "VarDb.h"

#include <cstddef>
#include <cstring>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr char kNoName[] = "!";
constexpr float kCreatedSize = 10.0f;
// By "colorIdx": red, blue, magenta, cyan, white.
constexpr uint32_t kMarkerColors[] = {0x50ff0000, 0x500000ff, 0x50ff00ff, 0x5000ffff, 0x50ffffff};
constexpr const char* kLinkKeys[kWaypointLinks] = {"next0", "next1", "next2", "next3"};

// Both the zeroed name that OnCreate leaves and the declared default "!" mean that the link is
// unused.
int NamesSomething(const char* name)
{
    return name[0] && strcmp(name, kNoName) != 0;
}
} // namespace

Waypoint::~Waypoint() = default;

void Waypoint::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&Waypoint::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Waypoint::mName), kEntNameSize, kNoName, kPropertyFlags);
    VarDbAddLabel(db, "Position:");
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, 0, 5000, kPropertyFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -200, 3000, kPropertyFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, 0, 5000, kPropertyFlags);
    VarDbAddLabel(db, "Orientation and Size:");
    VarDbAddFloat(db, "size", EntFieldOffset(&Waypoint::mSize), 0, 0.1f, 40, kPropertyFlags);
    VarDbAddInt(db, "colorIdx", EntFieldOffset(&Waypoint::mColorIdx), 0, 0, kWaypointColours - 1,
                kPropertyFlags | VAR_FLAG_HELD);
    VarDbAddFloat(db, "heading", EntFieldOffset(&Waypoint::mHeading), 0, -6.2831f, 6.2831f, kPropertyFlags);
    VarDbAddLabel(db, "Links:");
    const intptr_t links = EntFieldOffset(&Waypoint::mLinkNames);
    // The names lie in one contiguous array, so name i starts i * kEntNameSize bytes after the
    // first.
    for (int i = 0; i < kWaypointLinks; ++i)
        VarDbAddString(db, kLinkKeys[i], links + i * kEntNameSize, kEntNameSize, kNoName, kPropertyFlags);
    VarDbAddBool(db, "null", EntFieldOffset(&Waypoint::mNull), 0, kPropertyFlags);
}

Waypoint* Waypoint::FromNode(Ent* e)
{
    if (!e || e->dead || e->proc != &Waypoint::Proc)
        return nullptr;
    return static_cast<Waypoint*>(e->object);
}

int Waypoint::OnCreate(Ent*)
{
    mSize = kCreatedSize;
    mColorIdx = 0;
    memset(mLinkNames, 0, sizeof mLinkNames);
    memset(mLinks, 0, sizeof mLinks);
    return 0;
}

int Waypoint::Start()
{
    Ent* root = EntRoot(mNode);
    for (int i = 0; i < kWaypointLinks; ++i)
    {
        // Emptied first, so a second Start does not keep an old target when the name is unused.
        mLinks[i] = nullptr;
        // FromNode also filters the result: a name that belongs to a node of another class, or to
        // a dead one, gives an empty link.
        if (NamesSomething(mLinkNames[i]))
            mLinks[i] = FromNode(EntFindName(root, mLinkNames[i]));
    }
    return UpdateTransform();
}

// Visits e, its later siblings and all their descendants: the loop follows siblings and the
// recursion goes down to children. Called with the root it covers the whole tree, including a
// waypoint that links to itself.
void Waypoint::ForgetLinksTo(Ent* e)
{
    for (; e; e = e->next)
    {
        // NULL for other kinds of node, which skips the link loop but still lets their children be
        // searched.
        Waypoint* w = FromNode(e);
        for (int i = 0; w && i < kWaypointLinks; ++i)
            if (w->mLinks[i] == this)
                w->mLinks[i] = nullptr;
        ForgetLinksTo(e->firstChild);
    }
}

// The mowers' drivers let go of it too, so none keeps aiming at a freed waypoint.
int Waypoint::Destroy()
{
    // Has to run before the base Destroy, while the node can still lead to the root.
    if (mNode)
        ForgetLinksTo(EntRoot(mNode));
    for (int i = 0; i < RacerList::Count(); ++i)
        if (Buggy1* mower = RacerList::Get(i))
            mower->AiForgetWaypoint(this);
    return Obj3Base::Destroy();
}

int Waypoint::DebugRender()
{
    if (mNull || !EntMarkersShown(GetClassFlags()))
        return 1;
    int colors = (int)(sizeof(kMarkerColors) / sizeof(kMarkerColors[0]));
    // An index outside the table falls back to the first colour, so 7 draws red.
    uint32_t color = kMarkerColors[mColorIdx >= 0 && mColorIdx < colors ? mColorIdx : 0];
    Mat4 box;
    Mat4InitTranslation(&box, mPos.x, mPos.y, mPos.z);
    // mSize is half a side, so a size of 10 draws a cube of side 20, the same extent as the world
    // box.
    for (int axis = 0; axis < 3; ++axis)
        box.m[axis][axis] = 2 * mSize;
    EntDebugStates(&box, color);
    I3dDrawCube();
    // Lines run from the top of this box to the top of the linked one, each raised by its own
    // waypoint's size.
    Vec3 from = {mPos.x, mPos.y + mSize, mPos.z};
    for (const Waypoint* link : mLinks)
    {
        if (!link)
            continue;
        Vec3 to = {link->mPos.x, link->mPos.y + link->mSize, link->mPos.z};
        EntDrawLine(&from, &to, color);
    }
    return 1;
}

int Waypoint::UpdateTransform()
{
    // At x 100 with size 10 the box spans 90 to 110.
    mWorldBox[0] = mPos.x - mSize;
    mWorldBox[1] = mPos.y - mSize;
    mWorldBox[2] = mPos.z - mSize;
    mWorldBox[3] = mPos.x + mSize;
    mWorldBox[4] = mPos.y + mSize;
    mWorldBox[5] = mPos.z + mSize;
    return 1;
}

void Waypoint::SetLink0(Waypoint* w)
{
    mLinks[0] = w;
}

// Changes only the pointer, not the stored name, so a later Start resolves the name again and
// drops what was set here.
int Waypoint::SetLink(int index, Waypoint* w)
{
    if (index < 0 || index >= kWaypointLinks)
        return -1;
    mLinks[index] = w;
    return 0;
}

Waypoint* Waypoint::GetLink(int index) const
{
    if (index < 0 || index >= kWaypointLinks)
        return nullptr;
    return mLinks[index];
}

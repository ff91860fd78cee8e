// A generated closed course for races of computer-driven mowers, on a flat ground at height 0.
//
// The course is a stadium round (512, 0, 512): two straights along z joined by two half circles,
// travelled with the first straight (x = 512 + radius) going towards +z. Lap length about 740 m. Every
// segment, the bends' included, is longer than the driver's corner segment (22 m): a bend of shorter
// segments is entered in a hard-turn state chosen by the sign of the bearing two waypoints ahead, and a
// mower slightly inside the line at a left bend picks the right turn, whose right-only steering leaves it
// running straight while it skips the bend's waypoints.
//   LoopCourseBuild(parent, &info)  creates under parent: the "Terrain" entity (whatever class is
//                                   registered under that name; PlaneTerrain in these tests), the lap chain
//                                   "Track0Zones" (one "TrackZone" per course segment, id 0 the lap line,
//                                   20 m wide, overlapping), the lanes "Line0" and "Line1" (one "Waypoint"
//                                   per course vertex; a waypoint's link 0 leads to the next of Line0 and
//                                   link 1 to the next of Line1) and the grid "WptStart0".."WptStart7" (two
//                                   columns behind the lap line, even gates on the Line0 side, facing along
//                                   the straight, linked to the lanes' waypoints on the lap line). The
//                                   waypoints are started, so their links are resolved.
//   LoopCourseGround(world)         the matching physics ground plane (caller deletes it).
//   LoopCourseGo(mowers, n)         the go signal (game event 24) to each mower, as the race sends it.
//   LoopCourseFrame(world, mowers, n, frame, steps)
//                                   one frame: steps x (collide, every mower's fixed step, step), then
//                                   every mower's update, then the race positions by progress key.
// The fixture LoopCourse (over MowerCourse) builds all of it into its root and keeps the racers.
#pragma once

#include "Buggy1.h"
#include "Ent.h"
#include "EntMsg.h"
#include "MowerCourse.h"
#include "PhysConstants.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "TrackZone.h"
#include "Waypoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace racingtest
{
constexpr float kLoopCentreX = 512;
constexpr float kLoopCentreZ = 512;
constexpr float kLoopStraight = 120;
constexpr float kLoopRadius = 80;
constexpr int kLoopStraightSegments = 4;
constexpr int kLoopArcSegments = 11;
// Vertices round the lap; vertex 0 is the lap line, this far along the first straight.
constexpr int kLoopLapLineSegment = 2;
constexpr int kLoopVertices = 2 * (kLoopStraightSegments + kLoopArcSegments);
constexpr float kLoopZoneWidth = 30;
// Each zone reaches this far past both ends of its segment.
constexpr float kLoopZoneOverlap = 4;
constexpr float kLoopZoneHeight = 10;
// Lanes either side of the centre line; the grid columns sit on them.
constexpr float kLoopLaneOffset = 2.5f;
constexpr float kLoopGridFirstRow = 6;
constexpr float kLoopGridRowStep = 6;
constexpr int kLoopGates = 8;

struct LoopCourseInfo
{
    // Centre line, round the lap from the lap line.
    Vec3 vertex[kLoopVertices];
    // Unit direction of segment i (vertex i to i + 1).
    Vec3 direction[kLoopVertices];
    TrackZone* zones[kLoopVertices];
    Waypoint* lanes[2][kLoopVertices];
    Waypoint* starts[kLoopGates];
    float lapLength;
};

inline float LoopHeading(const Vec3& d)
{
    return std::atan2(d.x, d.z);
}

// The stadium's centre line from the start of the first straight.
inline void LoopCourseCentreLine(Vec3 out[kLoopVertices])
{
    const float half = kLoopStraight / 2;
    const float pi = 3.14159265f;
    int n = 0;
    Vec3 raw[kLoopVertices];
    for (int side = 0; side < 2; ++side)
    {
        const float sign = side == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < kLoopStraightSegments; ++i)
        {
            float t = -half + kLoopStraight * i / kLoopStraightSegments;
            raw[n++] = {kLoopCentreX + sign * kLoopRadius, 0, kLoopCentreZ + sign * t};
        }
        for (int i = 0; i < kLoopArcSegments; ++i)
        {
            float a = pi * i / kLoopArcSegments;
            raw[n++] = {kLoopCentreX + sign * kLoopRadius * std::cos(a), 0,
                        kLoopCentreZ + sign * (half + kLoopRadius * std::sin(a))};
        }
    }
    for (int i = 0; i < kLoopVertices; ++i)
        out[i] = raw[(i + kLoopLapLineSegment) % kLoopVertices];
}

inline Ent* LoopCourseCreate(const char* className, const char* name, Ent* parent)
{
    Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
    if (e)
        EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
    return e;
}

inline Waypoint* LoopCourseWaypoint(Ent* parent, const char* name, const Vec3& at, float heading)
{
    Waypoint* w = Waypoint::FromNode(LoopCourseCreate("Waypoint", name, parent));
    if (!w)
        return nullptr;
    w->mPos = at;
    w->mHeading = heading;
    w->mSize = 1;
    return w;
}

inline void LoopCourseLaneName(int lane, int i, char* out, size_t size)
{
    snprintf(out, size, "L%dW%02d", lane, i % kLoopVertices);
}

inline void LoopCourseLink(Waypoint* w, int next)
{
    for (int lane = 0; lane < 2; ++lane)
        LoopCourseLaneName(lane, next, w->mLinkNames[lane], sizeof w->mLinkNames[lane]);
}

inline void LoopCourseZones(Ent* parent, LoopCourseInfo* info)
{
    Ent* zones = LoopCourseCreate("EntNull", "Track0Zones", parent);
    char name[kEntNameSize];
    for (int i = 0; i < kLoopVertices; ++i)
    {
        const Vec3& a = info->vertex[i];
        const Vec3& b = info->vertex[(i + 1) % kLoopVertices];
        snprintf(name, sizeof name, "Zone%02d", i);
        TrackZone* zone = TrackZone::FromNode(LoopCourseCreate("TrackZone", name, zones));
        info->zones[i] = zone;
        if (!zone)
            continue;
        float length = std::hypot(b.x - a.x, b.z - a.z);
        zone->mPos = {(a.x + b.x) / 2, 0, (a.z + b.z) / 2};
        zone->mLength = length + 2 * kLoopZoneOverlap;
        zone->mWidth = kLoopZoneWidth;
        zone->mHeight = kLoopZoneHeight;
        zone->mYaw = LoopHeading(info->direction[i]);
        zone->mAgl = 1;
        zone->mId = i;
        zone->Start();
    }
}

inline void LoopCourseLanes(Ent* parent, LoopCourseInfo* info)
{
    char name[kEntNameSize];
    for (int lane = 0; lane < 2; ++lane)
    {
        Ent* line = LoopCourseCreate("EntNull", lane == 0 ? "Line0" : "Line1", parent);
        const float side = lane == 0 ? -kLoopLaneOffset : kLoopLaneOffset;
        for (int i = 0; i < kLoopVertices; ++i)
        {
            const Vec3& in = info->direction[(i + kLoopVertices - 1) % kLoopVertices];
            const Vec3& out = info->direction[i];
            Vec3 along = {in.x + out.x, 0, in.z + out.z};
            float len = std::hypot(along.x, along.z);
            along = {along.x / len, 0, along.z / len};
            // The right of the direction of travel (x for +z), where the mower's x axis points.
            const Vec3 right = {along.z, 0, -along.x};
            const Vec3& v = info->vertex[i];
            LoopCourseLaneName(lane, i, name, sizeof name);
            Waypoint* w = LoopCourseWaypoint(line, name, {v.x + side * right.x, 0, v.z + side * right.z},
                                             LoopHeading(along));
            info->lanes[lane][i] = w;
            if (w)
                LoopCourseLink(w, i + 1);
        }
    }
}

inline void LoopCourseGrid(Ent* parent, LoopCourseInfo* info)
{
    const Vec3& line = info->vertex[0];
    const Vec3 back = {-info->direction[kLoopVertices - 1].x, 0, -info->direction[kLoopVertices - 1].z};
    const Vec3 right = {-back.z, 0, back.x};
    char name[kEntNameSize];
    for (int gate = 0; gate < kLoopGates; ++gate)
    {
        const float behind = kLoopGridFirstRow + kLoopGridRowStep * (gate / 2);
        const float side = gate % 2 == 0 ? -kLoopLaneOffset : kLoopLaneOffset;
        Vec3 at = {line.x + behind * back.x + side * right.x, 0, line.z + behind * back.z + side * right.z};
        snprintf(name, sizeof name, "WptStart%d", gate);
        info->starts[gate] = LoopCourseWaypoint(parent, name, at, LoopHeading({-back.x, 0, -back.z}));
        if (info->starts[gate])
            LoopCourseLink(info->starts[gate], 0);
    }
}

inline void LoopCourseBuild(Ent* parent, LoopCourseInfo* info)
{
    *info = {};
    LoopCourseCentreLine(info->vertex);
    for (int i = 0; i < kLoopVertices; ++i)
    {
        const Vec3& a = info->vertex[i];
        const Vec3& b = info->vertex[(i + 1) % kLoopVertices];
        float len = std::hypot(b.x - a.x, b.z - a.z);
        info->direction[i] = {(b.x - a.x) / len, 0, (b.z - a.z) / len};
        info->lapLength += len;
    }
    LoopCourseCreate("Terrain", "Terrain", parent);
    LoopCourseZones(parent, info);
    LoopCourseLanes(parent, info);
    LoopCourseGrid(parent, info);
    for (auto& lane : info->lanes)
        for (Waypoint* w : lane)
            if (w)
                w->Start();
    for (Waypoint* w : info->starts)
        if (w)
            w->Start();
}

inline PhysObject* LoopCourseGround(PhysWorld* world)
{
    PhysObject* ground = world->CreateObject(kPhysStatic);
    ground->mCategoryBits = PHYS_CAT_TERRAIN;
    ground->AddPlane(0, 1, 0, 0);
    return ground;
}

inline void LoopCourseGo(Buggy1* const* mowers, int n)
{
    for (int i = 0; i < n; ++i)
        EntSend(mowers[i]->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
}

inline void LoopCourseFrame(PhysWorld* world, Buggy1* const* mowers, int n, float frame = 1.0f / 60.0f,
                            int steps = 3)
{
    const float h = frame / steps;
    for (int s = 0; s < steps; ++s)
    {
        world->Collide();
        for (int i = 0; i < n; ++i)
            EntSend(mowers[i]->mNode, EntMsg::FixedStep, 0, EntArgFromFloat(h));
        world->Step(h);
    }
    for (int i = 0; i < n; ++i)
        EntSend(mowers[i]->mNode, EntMsg::Update, 0, EntArgFromFloat(frame),
                EntArgFromInt(static_cast<int>(frame * 1000)));
    std::vector<Buggy1*> order(mowers, mowers + n);
    std::stable_sort(order.begin(), order.end(),
                     [](Buggy1* a, Buggy1* b) { return a->GetProgressKey() > b->GetProgressKey(); });
    for (int i = 0; i < n; ++i)
        order[i]->SetRacePosition(i);
}

class LoopCourse : public MowerCourse
{
  protected:
    void TearDown() override
    {
        mRacers.clear();
        MowerCourse::TearDown();
    }

    void BuildLoop()
    {
        LoopCourseBuild(mRoot, &mLoop);
        mGround = LoopCourseGround(mWorld);
    }

    // A started computer racer on its grid slot with the given skill.
    Buggy1* AddRacer(int gate, float aggro = 0)
    {
        char name[16];
        snprintf(name, sizeof name, "Racer%d", gate);
        Buggy1* m = AddMower(gate, name);
        if (!m)
            return nullptr;
        m->mAggro = aggro;
        EntSend(m->mNode, EntMsg::Start);
        mRacers.push_back(m);
        return m;
    }

    void Go() { LoopCourseGo(mRacers.data(), static_cast<int>(mRacers.size())); }
    void RaceFrame() { LoopCourseFrame(mWorld, mRacers.data(), static_cast<int>(mRacers.size())); }

    LoopCourseInfo mLoop = {};
    std::vector<Buggy1*> mRacers;
};
} // namespace racingtest

// A small generated course for the mower entity: a "Terrain" entity that answers heights from a plane, a
// matching physics ground, a chain of track zones under "Track0Zones" and start waypoints, with the mower
// classes registered; mowers are stepped frame by frame the way the world manager runs them.
#pragma once

#include "Buggy1.h"
#include "Curve.h"
#include "Ent.h"
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "PartItem.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "RacerList.h"
#include "RacingTestSupport.h"
#include "TrackZone.h"
#include "Waypoint.h"

#include <cmath>
#include <gtest/gtest.h>

namespace racingtest
{
// Ground height = mBase + mSlopeX * x.
class PlaneTerrain : public EntClassOf<PlaneTerrain, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Terrain";
    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override
    {
        if (msg != EntMsg::GetElevation)
            return Ent3Base::HandleMsg(msg, a, p, q);
        if (p && q)
            *static_cast<float*>(q) = sBase + sSlopeX * static_cast<const Vec3*>(p)->x;
        return 0;
    }
    static inline float sBase = 0;
    static inline float sSlopeX = 0;
};

// About 106 N m at the wheels up to 5000 rpm, falling to nothing at the rpm limit: the engine every mower
// of the course gets (a spec without an engine part has a constant torque factor of 1).
constexpr CurvePoint kCourseTorque[] = {{0, 0.006f}, {5000, 0.006f}, {7000, 0}};

constexpr float kCourseX = 500;
constexpr float kCourseZ = 500;
constexpr float kZoneLength = 20;
constexpr float kZoneWidth = 10;
constexpr int kCourseZones = 3;

class MowerCourse : public LogTest
{
  protected:
    void SetUp() override
    {
        LogTest::SetUp();
        mEngine.mMaxTorque = NAN;
        mEngine.mTorqueCurve.SetPoints(kCourseTorque, 3);
        PlaneTerrain::sBase = 0;
        PlaneTerrain::sSlopeX = 0;
        Buggy1::Rules() = {0, 0, 3};
        RacerList::Clear();
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(TrackZone::Register(nullptr), 0);
        ASSERT_EQ(Waypoint::Register(nullptr), 0);
        ASSERT_EQ(PlaneTerrain::Register(nullptr), 0);
        ASSERT_EQ(Buggy1::Register(nullptr), 0);
        mWorld = PhysWorld::Acquire();
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        Name(mRoot, "Root");
    }

    void TearDown() override
    {
        EntFreeNode(mRoot);
        EXPECT_EQ(EntPendingCount(), 0);
        EXPECT_EQ(RacerList::Count(), 0);
        delete mGround;
        mGround = nullptr;
        Ent3Base::ResetSharedTerrain();
        EntClassListDestroy();
        PhysWorld::Release();
        LogTest::TearDown();
    }

    static void Name(Ent* e, const char* name) { EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name)); }

    Ent* Add(const char* className, const char* name, Ent* parent = nullptr)
    {
        Ent* e = EntCreate(className, parent ? parent : mRoot, 0, nullptr, nullptr);
        EXPECT_NE(e, nullptr) << className;
        if (e)
            Name(e, name);
        return e;
    }

    // The terrain entity and a physics plane at the same heights.
    void BuildGround(float base = 0, float slopeX = 0)
    {
        PlaneTerrain::sBase = base;
        PlaneTerrain::sSlopeX = slopeX;
        Add("Terrain", "Terrain");
        mGround = mWorld->CreateObject(kPhysStatic);
        mGround->mCategoryBits = PHYS_CAT_TERRAIN;
        float len = std::sqrt(slopeX * slopeX + 1);
        mGround->AddPlane(-slopeX / len, 1 / len, 0, base / len);
    }

    TrackZone* AddZone(Ent* parent, const char* name, int id, float x, float z, float yaw = 0)
    {
        TrackZone* zone = TrackZone::FromNode(Add("TrackZone", name, parent));
        if (!zone)
            return nullptr;
        zone->mPos = {x, 0, z};
        zone->mLength = kZoneLength;
        zone->mWidth = kZoneWidth;
        zone->mHeight = 5;
        zone->mYaw = yaw;
        zone->mId = id;
        zone->Start();
        return zone;
    }

    // Zones 0, 1, 2 one after another along +z from the course's corner; the chain wraps from 2 to 0.
    Ent* BuildZones()
    {
        Ent* zones = Add("EntNull", "Track0Zones");
        char name[16];
        for (int i = 0; i < kCourseZones; ++i)
        {
            snprintf(name, sizeof name, "Zone%d", i);
            mZones[i] = AddZone(zones, name, i, kCourseX, kCourseZ + i * kZoneLength);
        }
        return zones;
    }

    Waypoint* AddStart(int gate, float x, float z, float heading)
    {
        char name[16];
        snprintf(name, sizeof name, "WptStart%d", gate);
        Waypoint* w = Waypoint::FromNode(Add("Waypoint", name));
        if (!w)
            return nullptr;
        w->mPos = {x, 20, z};
        w->mHeading = heading;
        return w;
    }

    Buggy1* AddMower(int gate, const char* name = "Mower")
    {
        Buggy1* m = Buggy1::FromNode(Add("Buggy1", name));
        if (!m)
            return nullptr;
        m->mGate = gate;
        m->mEngineItem = &mEngine;
        return m;
    }

    Buggy1* StartMower(int gate)
    {
        Buggy1* m = AddMower(gate);
        if (m)
            EntSend(m->mNode, EntMsg::Start);
        return m;
    }

    // Three fixed steps and the frame's update; counts steps after which a body held a force that was not
    // finite.
    void Frame(Buggy1* m, float frame = 1.0f / 60.0f)
    {
        const float h = frame / 3;
        for (int i = 0; i < 3; ++i)
        {
            mWorld->Collide();
            EntSend(m->mNode, EntMsg::FixedStep, 0, EntArgFromFloat(h));
            mBadForceSteps += !BodiesFinite(m);
            mWorld->Step(h);
        }
        EntSend(m->mNode, EntMsg::Update, 0, EntArgFromFloat(frame), EntArgFromInt(16));
    }

    void Frames(Buggy1* m, float seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i)
            Frame(m);
    }

    static int BodiesFinite(Buggy1* m)
    {
        PhysObject* bodies[] = {m->mChassis, m->mWheels[0], m->mWheels[1], m->mWheels[2], m->mWheels[3]};
        for (PhysObject* b : bodies)
        {
            if (!b)
                continue;
            Vec3 f, t, p;
            b->GetForce(&f);
            b->GetTorque(&t);
            b->GetPosition(&p);
            for (float v : {f.x, f.y, f.z, t.x, t.y, t.z, p.x, p.y, p.z})
                if (!std::isfinite(v))
                    return 0;
        }
        return 1;
    }

    static Vec3 ChassisPos(Buggy1* m)
    {
        Vec3 p;
        m->mChassis->GetPosition(&p);
        return p;
    }

    static Vec3 ChassisUp(Buggy1* m)
    {
        Vec3 up;
        m->mChassis->GetAxisY(&up);
        return up;
    }

    static float ChassisHeading(Buggy1* m)
    {
        Mat4 r;
        m->mChassis->GetRotation(&r);
        return std::atan2(r.m[2][0], r.m[2][2]);
    }

    PhysWorld* mWorld = nullptr;
    PhysObject* mGround = nullptr;
    Ent* mRoot = nullptr;
    TrackZone* mZones[kCourseZones] = {};
    int mBadForceSteps = 0;
    EngineItem mEngine;
};
} // namespace racingtest

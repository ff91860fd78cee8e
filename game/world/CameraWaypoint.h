// Waypoint camera flights: "CameraWaypoint" is one node of a chain of camera positions, each with a look-at
// point, a field of view and a travel time to the next; "WaypointCamera" flies along a chain on a
// Catmull-Rom curve and answers the view query. The scripts start, pause and resume it.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "EntLink.h"

#include <cstdint>

constexpr float kWaypointFov = 1.04718f;
constexpr float kWaypointTargetDist = 40.0f;
constexpr float kWaypointTransTime = 4.0f;
constexpr int kWaypointLengthSamples = 100;
constexpr int kWaypointBeepHz = 440;
constexpr int kWaypointBeepMs = 10;
constexpr uint32_t kWaypointMarkerColor = 0x3f00ff00;
constexpr int kWaypointCurveSteps = 20;

class CameraWaypoint : public EntClassOf<CameraWaypoint, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "CameraWaypoint";
    static constexpr int kPropertyCount = 17;

    static void DeclareProperties(VarDb* db);
    // The node's waypoint: NULL for a node of another class.
    static CameraWaypoint* FromNode(Ent* e);
    // The "CameraWaypoint" of that name searched from `from`; NULL when none or of another class.
    static CameraWaypoint* Find(Ent* from, const char* name);

    int OnCreate(Ent* node) override;
    int Start() override;
    int UpdateTransform() override;
    int GetView(View* view) override;
    int DebugRender() override;
    void SetYaw(void* p) override;
    float GetYaw() override { return mYaw; }
    void SetPitch(void* p) override;
    float GetPitch() override { return mPitch; }

    CameraWaypoint* Next();
    CameraWaypoint* Prev();
    // The travel time from the curve length to the next waypoint at the speed; nothing without a speed or
    // a next waypoint. Answers 1 when the time changed.
    int CalculateTransTime();

    char mNextName[kEntNameSize] = {};
    char mPrevName[kEntNameSize] = {};
    float mFov = kWaypointFov;
    float mPitch = 0, mYaw = 0;
    float mTargetDist = kWaypointTargetDist;
    float mTransTime = kWaypointTransTime;
    float mSpeed = 0;
    EntLink mNext;
    EntLink mPrev;
    Vec3 mTarget = {0, 0, 0};
};

// The four waypoints around a segment: the ends of an open chain stand in for the missing ones.
struct WaypointSpan
{
    CameraWaypoint* prev;
    CameraWaypoint* current;
    CameraWaypoint* next;
    CameraWaypoint* afterNext;
};

class WaypointCamera : public EntClassOf<WaypointCamera, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "WaypointCamera";
    static constexpr int kPropertyCount = 5;

    static void DeclareProperties(VarDb* db);
    static WaypointCamera* FromNode(Ent* e);
    static WaypointSpan SpanOf(CameraWaypoint* current);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int GetView(View* view) override;
    void Resume() override;

    // Goes to the waypoint of that name and runs; stops when there is none.
    void SetWaypoint(const char* name);
    void Pause() { mRunning = 0; }
    void StepWaypoint(int forward);
    CameraWaypoint* Current() { return CameraWaypoint::FromNode(mCurrent.Get()); }

    int32_t mRunning = 0;
    int32_t mStarted = 0;
    float mFov = kWaypointFov;
    EntLink mCurrent;
    float mTravelTime = 0;
    float mSegmentTime = 0;
    char mInitWaypoint[kEntNameSize] = {};
    float mFraction = 0;
    float mStartFov = 0, mEndFov = 0, mFovChange = 0;
    Vec3 mEye = {0, 0, 0};
    Vec3 mLookAt = {0, 0, 0};

  private:
    void Rebuild();
    void Advance();
    void Place();
};

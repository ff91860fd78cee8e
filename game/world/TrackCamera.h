// Trackside cameras: "TrackCamera", a fixed camera that looks at an entity and slowly zooms in once
// activated, and "TrackCameraDir", a director that cuts between its "TrackCamera" children like a race
// broadcast, keeping each cut at least its minimum delay.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "EntLink.h"

#include <cstdint>

constexpr float kTrackCameraFov = 1.04718f;
constexpr float kTrackCameraMinFov = 0.34906f;
constexpr float kTrackCameraMaxFov = 1.39626f;
constexpr float kTrackCameraZoomDelay = 0.4f;
constexpr float kTrackCameraZoomRate = 0.5f;
constexpr uint32_t kTrackCameraMarkerColor = 0x3f00ff00;
// How many entities of the follow class a cut chooses from.
constexpr int kDirectorFollowChoices = 25;
constexpr float kDirectorTargetLift = 0.5f;
constexpr float kDirectorZoomDelayMax = 1.0f;
constexpr float kDirectorZoomRateMin = 0.4f;
constexpr float kDirectorZoomRateMax = 1.5f;
constexpr int kDirectorClassSize = 64;
// The name the game looks for at race start and at a local player's finish.
constexpr const char* kCameraDirectorName = "CameraDirector";
constexpr const char* kDirectorFollowClass = "Buggy1";

class TrackCamera : public EntClassOf<TrackCamera, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "TrackCamera";
    static constexpr int kPropertyCount = 8;

    static void DeclareProperties(VarDb* db);
    static TrackCamera* FromNode(Ent* e);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int DebugRender() override;
    int GetView(View* view) override;
    void SetYaw(void* p) override;
    float GetYaw() override;
    void SetPitch(void* p) override;
    float GetPitch() override;

    void SetHomeYaw(float yaw);
    float GetHomeYaw() const { return mHomeYaw; }
    void SetTarget(Ent* target) { mTarget.Set(target); }
    Ent* GetTarget() { return mTarget.Get(); }
    void SetZoomDelay(float seconds) { mZoomDelay = seconds; }
    void SetZoomRate(float rate) { mZoomRate = rate; }
    void SetTargetOffset(const Vec3* offset) { mTargetOffset = *offset; }
    void SetFov(float fov) { mFov = fov; }
    float GetFov() const { return mFov; }
    float GetMaxFov() const { return mMaxFov; }
    void Activate();
    void Deactivate() { mActive = 0; }
    int IsActive() const { return mActive; }
    // The entity of that name from the tree root; an empty name clears the target.
    void SetTargetByName(const char* name);
    // 1 when p lies on the front side of the home heading.
    int Faces(const Vec3* p) const;

    EntLink mTarget;
    int32_t mActive = 0;
    float mFov = kTrackCameraFov;
    float mMinFov = kTrackCameraMinFov;
    float mMaxFov = kTrackCameraMaxFov;
    float mPitch = 0;
    float mYaw = 0;
    float mHomeYaw = 0;
    float mZoomDelay = kTrackCameraZoomDelay;
    float mZoomRate = kTrackCameraZoomRate;
    float mZoomDelayGiven = kTrackCameraZoomDelay;
    Vec3 mTargetOffset = {0, 0, 0};
};

class TrackCameraDir : public EntClassOf<TrackCameraDir, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "TrackCameraDir";
    static constexpr int kPropertyCount = 6;

    static void DeclareProperties(VarDb* db);
    static TrackCameraDir* FromNode(Ent* e);

    int Start() override;
    int Update(float dt, int timeMs) override;
    int GetView(View* view) override;
    int RenderOverlay() override;

    // Follows e and points the best camera at it: that camera, or NULL.
    TrackCamera* SetTarget(Ent* e);
    // The class whose entities each cut chooses from; NULL or empty: only the followed entity.
    void SetFollowClass(const char* className);
    // Among the "TrackCamera" children that have p in front of their home heading, the nearest (the
    // earlier on equal distances); when none has, the first; NULL without such children.
    TrackCamera* BestCamera(const Vec3* p);
    TrackCamera* CurrentCamera();

    float mMinDelay = 0.5f;
    EntLink mFollowed;
    char mFollowClass[kDirectorClassSize] = {};
    EntLink mCurrent;
    int32_t mStarted = 0;
    float mSwitchTimer = 0;

  private:
    void PickFollowed();
    void Cut(TrackCamera* previous, TrackCamera* next);
};

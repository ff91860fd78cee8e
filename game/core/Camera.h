// The view computer of one camera: a view matrix and a field of view from an eye (source) and a target,
// in one of twelve view modes, with an optional slow wobble and a three-axis shake on top. Entities are
// asked by message; a camera forgets every entity node that is freed.
#pragma once

#include "CameraShake.h"
#include "CameraSpring.h"
#include "Ent.h"
#include "Mat4.h"
#include "Vec3.h"

#include <cstdint>

class KeyPath;

// The view modes, numbered as the scripts see them. 2, 5, 6, 7 and 9 have names but no rules.
enum CameraMode
{
    CMX_COCKPIT = 0,
    CMX_THIRDPERSON = 1,
    CMX_EXTERNALPLAYER = 2,
    CMX_FLYBYENTITY = 3,
    CMX_TRACKENTITY = 4,
    CMX_LOOKATTARGET = 5,
    CMX_ORBITTARGET = 6,
    CMX_ORBITENTITY = 7,
    CMX_LAGVIEW = 8,
    CMX_WPTFOLLOW = 9,
    CMX_ORBIT = 10,
    CMX_KEYFRAME = 13,
    CMX_THIRDPERSONSPRING = 14,
    CMX_SLEWER = 16,
};

constexpr int kCameraModeFlybyAlong = 11;
constexpr int kCameraModeStatic = 12;
constexpr int kCameraModeTargetVector = 15;
constexpr int kCameraModeNone = 18;

constexpr float kCameraDegrees = 0.017453f;
constexpr float kCameraDefaultFov = 1.04718f;
constexpr float kCameraDefaultChaseDistance = 14.0f;
constexpr int kCameraViewNameSize = 32;
constexpr uint32_t kCameraOcclusionInterval = 250;
constexpr float kCameraGroundClearance = 2.0f;
constexpr float kCameraTrackRange2 = 5000000.0f;
constexpr int kCameraLagSamples = 10;
constexpr float kCameraLagTangent = 55.0f;
constexpr float kCameraLagMaxHeight = 40.0f;
constexpr float kCameraChaseStiffness = 80.0f;
constexpr float kCameraChasePolar = 67.5f * kCameraDegrees;
constexpr float kCameraAzimuthStiffness = 30.0f;

// The key path a source entity holds for the Keyframe mode, or NULL. The class that holds camera paths
// installs it; without one the Keyframe mode keeps its last view.
using CameraKeyPathFinder = KeyPath* (*)(Ent* source);

class Camera
{
  public:
    Camera();
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void Update(uint32_t elapsedMs);

    void SetSourcePos(const Vec3* p);
    void SetSourceEnt(Ent* e);
    void SetTargetPos(const Vec3* p);
    void SetTargetEnt(Ent* e);
    void SetRequestedMode(int mode) { mRequestedMode = mode; }
    int GetRequestedMode() const { return mRequestedMode; }
    int GetMode() const { return mMode; }
    void SetFov(float fov) { mFov = fov; }
    float GetFov() const { return mFov; }
    void SetWobble(int on) { mWobble = on; }
    void SetZoom(float zoom) { mZoom = zoom; }
    void SetPivot(float height) { mPivotHeight = height; }
    void SetOrbitAngle(float a) { mOrbitAngle = a; }
    void SetOrbitRadius(float r) { mOrbitRadius = r; }
    void SetOrbitAltitude(float a) { mOrbitAltitude = a; }
    void SetOrbitRate(float r) { mOrbitRate = r; }
    void SetTargetOffset(const Vec3* offset) { mTargetOffset = *offset; }
    void SetGroundEnt(Ent* e) { mGround = e; }
    void SetChaseDistance(float d) { mChaseDistance = d; }
    void SetSlewerEyeTarget(const Vec3* p) { mSlewEye.SetTarget(p); }
    void SetSlewerLookTarget(const Vec3* p) { mSlewLook.SetTarget(p); }
    void SetSlewerEyeStiffness(float s);
    void SetSlewerLookStiffness(float s);
    void SetFractionGoal(float goal) { mFractionGoal = goal; }
    void SetFractionSmoothTime(float t) { mFractionSmoothTime = t; }
    void EnableShake(int on);
    CameraShakeChannel* ShakeChannel(int axis);
    void ResetWobble();
    // Frees the old list and keeps at most max entities of the class found pre-order under root.
    void SetTrackedEntities(Ent* root, const char* className, int max);
    void GetViewMatrix(Mat4* out) const { *out = mView; }
    float GetHeading() const;

    const Vec3* GetEye() const { return &mEye; }
    const Vec3* GetTargetPos() const { return &mTargetPos; }
    const char* GetViewName() const { return mViewName; }
    float GetChaseDistance() const { return mChaseDistance; }

    // Every camera drops its references to a node that is being freed.
    static void ForgetNode(const Ent* e);
    static void SetKeyPathFinder(CameraKeyPathFinder finder);

    // Source, target and time.
    Vec3 mEye = {0, 0, 0};
    Ent* mSource = nullptr;
    int32_t mSourceIsEnt = 0;
    Vec3 mTargetPos = {0, 0, 0};
    Ent* mTarget = nullptr;
    int32_t mFollowTarget = 0;
    uint32_t mTime = 0;
    float mStep = 0;
    int32_t mMode = kCameraModeNone;
    int32_t mRequestedMode = CMX_COCKPIT;
    char mViewName[kCameraViewNameSize] = {};
    int32_t mInside = 0;
    Mat4 mOrientation;
    Mat4 mView;
    float mFov = kCameraDefaultFov;
    Vec3 mCameraOffset = {0, 0, 0};
    float mPivotHeight = 2.0f;
    float mZoom = 0.3f;
    int32_t mViewControl = 0;
    int32_t mNarrow = 0;
    int32_t mWobble = 1;
    Ent* mGround = nullptr;
    int32_t mOccluded = 0;
    uint32_t mNextOcclusionTest = 0;
    int32_t mTrackedCount = 0;
    Ent** mTracked = nullptr;
    Vec3 mUp = {0, 1, 0};
    // Orbit.
    float mOrbitAngle = 0;
    float mOrbitRadius = 0;
    float mOrbitAltitude = 0;
    float mOrbitRate = 0;
    // Third person and fly-by.
    float mLookAhead = 150.0f;
    float mBehindFactor = -10.0f;
    float mBaseLag = 15.0f;
    float mFollowSpeed = 60.0f;
    float mMaxLag = 15.0f;
    float mSpringAzimuthOffset = 0;
    int32_t mFlybyReposition = 1;
    // LagView.
    uint32_t mNextSample = 0;
    int32_t mSampleInterval = 500;
    float mHeightOffset = 30.0f;
    Vec3 mTrail[kCameraLagSamples] = {};
    Vec3 mSplinePoint = {0, 0, 0};
    // Flyby Along.
    int32_t mAlongReposition = 1;
    float mDrift = 0;
    // Track Entity View.
    int32_t mTrackIndex = -1;
    float mZoomFov = 0;
    float mMinFov = 0;
    float mZoomRate = 0;
    uint32_t mZoomStart = 0;
    // Keyframe.
    float mPathTime = 0;
    // Target Vector.
    float mFractionGoal = 0;
    float mFraction = 0;
    float mFractionVelocity = 0;
    Vec3 mTargetOffset = {0, 0, 0};
    float mFractionSmoothTime = 0;
    // Cockpit head, degrees.
    float mGoalYaw = 0;
    float mGoalPitch = 0;
    float mYaw = 0;
    float mPitch = 0;
    float mTurnRate = 0;
    float mMaxTurnRate = 5.0f;
    float mTurnAcceleration = 0.05f;
    int32_t mSnap = 0;
    int32_t mLastViewControl = 0;
    // Wobble.
    uint32_t mWobbleNext = 0;
    int32_t mWobbleDuration = 0;
    float mWobbleGoalHeading = 0;
    float mWobbleGoalPitch = 0;
    float mWobbleHeading = 0;
    float mWobblePitch = 0;
    float mWobbleHeadingRate = 0;
    float mWobblePitchRate = 0;
    float mWobbleWantedHeadingRate = 0;
    float mWobbleWantedPitchRate = 0;
    float mWobbleRateAcceleration = 0.02f;
    CameraSpring mChase;
    int32_t mShake = 0;
    CameraShakeChannel mShakeChannels[kCameraShakeAxes];
    // Spring azimuth input.
    float mAzimuthInput = 0;
    float mAzimuthAcceleration = 0;
    float mAzimuthRate = 0;
    CameraSpring mSlewEye;
    CameraSpring mSlewLook;
    float mChaseDistance = kCameraDefaultChaseDistance;

  private:
    void Enter(int mode);
    void Exit(int mode);
    void Show(Ent* e, int visible);
    void RunMode();
    void UpdateCockpit();
    void UpdateThirdPerson();
    void ApplyThirdPersonControl();
    void UpdateFlyby();
    void RepositionFlyby();
    void UpdateTrackEntity();
    void PickTracked(int pick);
    void UpdateLagView();
    void UpdateOrbit();
    void UpdateFlybyAlong();
    void RepositionFlybyAlong();
    void UpdateKeyframe();
    void UpdateThirdPersonSpring();
    void TurnSpringAzimuth();
    void UpdateTargetVector();
    void UpdateSlewer();
    void FillTrail(const Vec3* p);
    void ViewWithWobble();
    void LookAt(const Vec3* eye, const Vec3* target, const Vec3* up);
    void ClampToGround();
    void TestOcclusion();
    void UpdateWobble();
    void ApplyShake();
    // The target entity's camera offset, or its forward axis when it has none (never a zero vector).
    void OffsetOrForward(Vec3* out);
    int Due(uint32_t when) const;

    Camera* mNextCamera = nullptr;
    Camera* mPrevCamera = nullptr;
};

// Spherical form: radius, azimuth about y from +x toward +z, and polar angle from the horizontal plane
// (positive downward, as the chase rules use it). A zero vector gives all three 0.
void CameraToSpherical(const Vec3* v, float* radius, float* azimuth, float* polar);
Vec3* CameraFromSpherical(Vec3* out, float radius, float azimuth, float polar);
Mat4* CameraTranslation(Mat4* out, const Vec3* t);

// The camera of one mower: the player's three choices (cockpit, near chase, far chase), a smoothed
// look-around for the cockpit, and the view the mower answers the view query with.
#pragma once

#include "Camera.h"
#include "Mat4.h"
#include "SpringSmoother.h"
#include "Vec3.h"

enum CameraRigMode
{
    CAMERA_RIG_COCKPIT = 0,
    CAMERA_RIG_NEAR_CHASE = 1,
    CAMERA_RIG_FAR_CHASE = 2,
};

constexpr float kCameraRigNearDistance = 1.5f;
constexpr float kCameraRigFarDistance = 6.0f;
constexpr float kCameraRigLookSmoothTime = 0.06f;
constexpr float kCameraRigSwayMove = 0.15f;
constexpr float kCameraRigSwayYaw = 0.2f;
constexpr Vec3 kCameraRigHeadOffset = {0.0f, 0.4f, -0.35f};

// CameraRig::SetLookOffset kinds and their yaws in radians; other kinds leave the look where it is.
enum CameraRigLook
{
    CAMERA_LOOK_AHEAD = 0,
    CAMERA_LOOK_BEHIND = 2,
    CAMERA_LOOK_RIGHT = 3,
    CAMERA_LOOK_LEFT = 4,
};

class CameraRig
{
  public:
    CameraRig();

    // The owner's node becomes the camera's followed target.
    void SetOwner(Ent* owner);
    void SetMode(int mode);
    int GetMode() const { return mRigMode; }
    void SetLookOffset(int kind);
    void Update(float dt);
    void GetView(Mat4* out, float* fovOut) const;

    Camera mCamera;
    Ent* mOwner = nullptr;
    Vec3 mHeadOffset = kCameraRigHeadOffset;
    int mRigMode = CAMERA_RIG_NEAR_CHASE;
    float mCockpitFov = kCameraDefaultFov;
    Mat4 mOwnerMatrix;
    SpringSmoother mLook;
    // Sideways and fore-and-aft, set by the owner every frame.
    float mSway[2] = {0, 0};
};

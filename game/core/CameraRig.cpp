/*
 * Turns the player's view choice into either the camera's own chase view or a cockpit view built
 * here. The owner must refresh mOwnerMatrix and mSway before GetView, which reads both directly in
 * cockpit mode. Update advances the look-around and the camera in every mode.
 */
#include "CameraRig.h"

#include "Mat4.h"

CameraRig::CameraRig()
{
    Mat4InitIdentity(&mOwnerMatrix);
    mLook.Reset(0);
    mLook.SetSmoothTime(kCameraRigLookSmoothTime);
    SetMode(CAMERA_RIG_NEAR_CHASE);
}

void CameraRig::SetOwner(Ent* owner)
{
    mOwner = owner;
    mCamera.SetTargetEnt(owner);
}

void CameraRig::SetMode(int mode)
{
    // An unlisted mode is stored but leaves the camera's request alone, and GetView then answers
    // with the camera's view.
    mRigMode = mode;
    if (mode == CAMERA_RIG_COCKPIT)
        mCamera.SetRequestedMode(CMX_COCKPIT);
    else if (mode == CAMERA_RIG_NEAR_CHASE || mode == CAMERA_RIG_FAR_CHASE)
    {
        mCamera.SetRequestedMode(CMX_THIRDPERSONSPRING);
        mCamera.SetChaseDistance(mode == CAMERA_RIG_NEAR_CHASE ? kCameraRigNearDistance
                                                               : kCameraRigFarDistance);
    }
}

void CameraRig::SetLookOffset(int kind)
{
    switch (kind)
    {
    case CAMERA_LOOK_AHEAD:
        return mLook.SetTarget(0.0f);
    case CAMERA_LOOK_BEHIND:
        return mLook.SetTarget(-2.6f);
    case CAMERA_LOOK_RIGHT:
        return mLook.SetTarget(1.5f);
    case CAMERA_LOOK_LEFT:
        return mLook.SetTarget(-1.5f);
    default:
        return;
    }
}

void CameraRig::Update(float dt)
{
    mLook.Update(dt);
    // Whole milliseconds, fraction dropped: 0.0167 s gives 16. A negative step gives 0.
    float ms = dt * 1000.0f;
    mCamera.Update(ms > 0 ? (uint32_t)ms : 0);
}

void CameraRig::GetView(Mat4* out, float* fovOut) const
{
    if (mRigMode != CAMERA_RIG_COCKPIT)
    {
        mCamera.GetViewMatrix(out);
        *fovOut = mCamera.GetFov();
        return;
    }
    const Vec3 eye = {mHeadOffset.x + kCameraRigSwayMove * mSway[0], mHeadOffset.y,
                      mHeadOffset.z + kCameraRigSwayMove * mSway[1]};
    Mat4 local;
    CameraTranslation(&local, &eye);
    Mat4RotateY(&local, kCameraRigSwayYaw * mSway[0] + mLook.GetValue());
    // The head pose goes from owner space to the world, then is inverted because a view matrix
    // maps world to eye.
    Mat4Multiply(&local, &mOwnerMatrix, &local);
    Mat4InverseRigid(&local, out);
    *fovOut = mCockpitFov;
}

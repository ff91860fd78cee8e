// What the mower draws: its model with the tyre and steering-wheel nodes turned, and the rider in the
// mower's jersey.
#include "Buggy1.h"

#include "D3dTransform.h"
#include "I3dMath.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "JerseyList.h"
#include "Mat4.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "MowerData.h"
#include "PhysObject.h"

#include <cstring>
#include <initializer_list>

namespace
{
constexpr uint32_t kMowerBodyColour = 0xFF00FFFF;
void Translate(Mat4* m, const Vec3* t)
{
    // Row 3 holds the translation; adding to it moves the matrix without turning the offset.
    m->m[3][0] += t->x;
    m->m[3][1] += t->y;
    m->m[3][2] += t->z;
}
} // namespace

int& Buggy1::RiderSwitch()
{
    // One switch shared by all mowers. Callers get a reference, so assigning to the result changes
    // it.
    static int on = 1;
    return on;
}

void Buggy1::ModelMatrix(Mat4* out) const
{
    Mat4 offset;
    Mat4InitIdentity(&offset);
    Translate(&offset, &mSpec.mModelOffset);
    // Works on a copy with its translation row cleared, so that the position comes only from mPos.
    // That is added after the multiply and is therefore not rotated.
    Mat4 rotation = mRotation;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0;
    Mat4Multiply(&offset, &rotation, out);
    Translate(out, &mPos);
}

// Builds the rider's pose relative to the mower first, then multiplies by the model matrix so that
// the rider follows the mower's position and rotation.
void Buggy1::RiderMatrix(const Mat4* model, Mat4* out) const
{
    Mat4InitIdentity(out);
    Mat4RotateX(out, kMowerRiderPitch);
    Mat4RotateZ(out, I3D_PI);
    Translate(out, &mSpec.mRiderOffset);
    Mat4Multiply(out, model, out);
}

void Buggy1::TurnModelNodes()
{
    // Both front tyres and the steering wheel share this one angle, taken from the front right
    // wheel's limit: 0.65 at half steering gives 0.325.
    const float steer = mSpec.mWheels[MOWER_WHEEL_FR].mSteer * mDrive.mControls.mSteer.GetValue();
    // The turns below build on what the matrix holds, so each frame must start from identity.
    for (int i = 0; i < MOWER_NODE_COUNT; ++i)
        Mat4InitIdentity(&mNodeTurns[i]);
    for (int i : {MOWER_NODE_RF_TIRE, MOWER_NODE_LF_TIRE})
    {
        Mat4RotateX(&mNodeTurns[i], -mDrive.mFrontAngle);
        Mat4RotateY(&mNodeTurns[i], steer);
    }
    Mat4RotateX(&mNodeTurns[MOWER_NODE_REAR_TIRES], -mDrive.mRearAngle);
    Mat4RotateY(&mNodeTurns[MOWER_NODE_STEERING_WHEEL], steer);
    // A node can be null, in which case its turn is worked out but not applied.
    for (int i = 0; i < MOWER_NODE_COUNT; ++i)
        if (mModelNodes[i])
            I3dNodeSetMatrix(mModelNodes[i], &mNodeTurns[i]);
}

void Buggy1::ResetModelNodes()
{
    for (MDL3NODE* node : mModelNodes)
        if (node)
            I3dNodeClearMatrix(node);
}

// The node turns are set just before the draw and cleared after it, so they last for this draw
// only. The distance scale goes back to 1 for whatever is drawn next.
void Buggy1::DrawModel(const Mat4* model)
{
    TurnModelNodes();
    I3dModelSetDistanceScale(kMowerDrawDistanceScale);
    I3dModelDraw(mModel, model);
    I3dModelSetDistanceScale(1.0f);
    ResetModelNodes();
}

void Buggy1::DrawRider(const Mat4* model)
{
    Mat4 rider;
    RiderMatrix(model, &rider);
    // Render takes no matrix, so the world matrix has to be set before it.
    D3dSetWorldMatrix(&rider);
    mRiderInstance->mTextureOverride = mJerseyTexture;
    mRiderInstance->Render();
}

int Buggy1::JerseyTexture() const
{
    // An index with no jersey behind it gives -1 in place of a texture.
    const JerseyItem* jersey = MowerData::Jerseys().GetItem(mJersey);
    return jersey ? jersey->mTexture : -1;
}

// The mower's own cockpit view hides the mower and its rider from that view only: the other players'
// views still show them.
int Buggy1::Render()
{
    if (!(Info().flags & ENT_CLASS_RENDER))
        return 1;
    // Needs both the active view and cockpit mode; a cockpit rig in a view that is not active
    // still draws the mower.
    const int ownCockpit = mActiveView && mRig.GetMode() == CAMERA_RIG_COCKPIT;
    Mat4 model;
    ModelMatrix(&model);
    if (mModel && mDrawModel && !ownCockpit)
        DrawModel(&model);
    if (RiderSwitch() && mRiderInstance && !ownCockpit)
        DrawRider(&model);
    // Not tied to ownCockpit, so the bodies show in the cockpit view too.
    if (mDrawBodies)
        for (PhysObject* o : {mChassis, mRider, mWheels[0], mWheels[1], mWheels[2], mWheels[3]})
            if (o)
                o->DebugDraw(kMowerBodyColour);
    return 1;
}

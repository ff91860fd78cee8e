/*
 * Supplies an orthographic view from a position, a pitch and a yaw. UpdateTransform turns the
 * angles into the rotation in mMatrix, and GetView adds the position and inverts the result.
 * Update does not rebuild the rotation, so UpdateTransform must follow a change of either angle.
 */
#include "OrthoCamera.h"

#include "D3dTransform.h"
#include "EntQuery.h"

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
} // namespace

void OrthoCamera::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&OrthoCamera::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&OrthoCamera::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&OrthoCamera::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&OrthoCamera::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&OrthoCamera::mYaw), 0.0f, 0.0f, 3.14159f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&OrthoCamera::mPitch), 0.0f, 0.0f, 3.14159f, kFlags);
}

int OrthoCamera::OnCreate(Ent*)
{
    mPitch = kOrthoCameraCreatedPitch;
    mYaw = 0;
    mWidth = mHeight = kOrthoCameraSize;
    return 0;
}

int OrthoCamera::Start()
{
    Ent3Base::Start();
    mPitch = 0;
    mYaw = 0;
    return UpdateTransform();
}

int OrthoCamera::Update(float, int)
{
    return 1;
}

int OrthoCamera::UpdateTransform()
{
    Mat4InitIdentity(&mMatrix);
    Mat4RotateX(&mMatrix, mPitch);
    Mat4RotateY(&mMatrix, mYaw);
    return 1;
}

int OrthoCamera::GetView(View* view)
{
    if (!view)
        return 0;
    // Changes the global object distance as a side effect, and nothing here puts the old value
    // back.
    D3dSetObjDistance(kOrthoObjectDistance);
    // The position goes into a copy, so mMatrix stays a pure rotation and moving the camera needs
    // no UpdateTransform.
    Mat4 world = mMatrix;
    world.m[3][0] = mPos.x;
    world.m[3][1] = mPos.y;
    world.m[3][2] = mPos.z;
    Mat4InverseRigid(&world, &view->view);
    view->perspective = 0;
    view->orthoWidth = mWidth;
    view->orthoHeight = mHeight;
    view->position = mPos;
    return 1;
}

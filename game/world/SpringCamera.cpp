/*
 * Provides a camera whose eye, look-at point and field of view are smoothed values. Update must
 * run each frame to move them on, and GetView builds the view from wherever they stand at that
 * moment.
 */
#include "SpringCamera.h"

#include "EntQuery.h"
#include "Mat4View.h"

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
} // namespace

void SpringCamera::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&SpringCamera::mName), kEntNameSize, kDefaultName, kFlags);
}

int SpringCamera::OnCreate(Ent*)
{
    mEye.SetSmoothTime(kSpringCameraSmooth);
    mLookAt.SetSmoothTime(kSpringCameraSmooth);
    mFov.Reset(kSpringCameraFov);
    mFov.SetTarget(0.0f);
    mFov.SetSmoothTime(kSpringCameraFovSmooth);
    return 0;
}

int SpringCamera::Update(float dt, int)
{
    mEye.Update(dt);
    mLookAt.Update(dt);
    mFov.Update(dt);
    return 1;
}

int SpringCamera::UpdateTransform()
{
    for (int i = 0; i < 3; ++i)
    {
        // Shifts the local box by the position without rotating it; entries 0 to 2 are one corner,
        // 3 to 5 the opposite one.
        mWorldBox[i] = (&mPos.x)[i] + mLocalBox[i];
        mWorldBox[i + 3] = (&mPos.x)[i] + mLocalBox[i + 3];
    }
    return 1;
}

int SpringCamera::GetView(View* view)
{
    if (!view)
        return 0;
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    Mat4LookAt(&view->view, mEye.GetValue(), mLookAt.GetValue(), &up);
    view->perspective = 1;
    view->fov = mFov.GetValue();
    view->position = *mEye.GetValue();
    return 1;
}

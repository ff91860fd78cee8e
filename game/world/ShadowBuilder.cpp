/*
 * Bakes a terrain shadow map through the entity callbacks, one texel a frame. StartBake hides the
 * sky classes and fixes the sun point. After that, GetView aims from the cursor's ground point at
 * that sun, Render clears the target to magenta, RenderOverlay reads the centre pixel, and Update
 * stores its texel and moves the cursor on. The pixel must be read after the scene is drawn and
 * before Update advances.
 */
#include "ShadowBuilder.h"

#include "CloudDome.h"
#include "D3d8.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "Mat4View.h"
#include "SkyDome.h"
#include "Sun.h"

#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";

void StartButton(void* record)
{
    if (record)
        static_cast<ShadowBuilder*>(record)->StartBake();
}
} // namespace

void ShadowBuilder::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&ShadowBuilder::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddLabel(db, "Shadow Mapper");
    VarDbAddButton(db, "Do Shadow!", StartButton, kFlags);
}

int ShadowBuilder::OnCreate(Ent*)
{
    mPos = {0, 0, 0};
    const float unit[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    memcpy(mLocalBox, unit, sizeof unit);
    return 0;
}

void ShadowBuilder::StartBake()
{
    mFov = kShadowFov;
    // 2048 texels of 0.5 cover 1024 units a side, and a full bake takes 2048 * 2048 = 4194304
    // frames. On failure the sky classes keep drawing.
    if (mBake.Start(kShadowMapSize, kShadowMapSize, kShadowTexelSize, 0, kShadowLit) != 0)
        return;
    SkyDome::Info().flags &= ~ENT_CLASS_RENDER;
    CloudDome::Info().flags &= ~ENT_CLASS_RENDER;
    Sun::Info().flags &= ~(ENT_CLASS_RENDER | 16u);
    Ent* sun = EntFindName(EntRoot(mNode), "Sun");
    if (sun && sun->object)
        static_cast<Obj3Base*>(sun->object)->GetPos(&mSun);
    else
        mSun = {kShadowSunFallback, kShadowSunFallback, kShadowSunFallback};
}

int ShadowBuilder::Render()
{
    // Idle, the builder leaves the frame alone: it sits in every developer world.
    if (!mBake.IsRunning())
        return 1;
    // Must match kShadowSkyPixel, 0xffff00ff: red and blue full, green zero.
    D3dSetClearColor(1.0f, 0.0f, 1.0f);
    D3dClear(D3DCLEAR_TARGET);
    return 1;
}

int ShadowBuilder::RenderOverlay()
{
    if (mBake.IsRunning() && mActiveView)
        mBake.ReadCentrePixel();
    return 1;
}

int ShadowBuilder::GetView(View* view)
{
    if (!view)
        return 0;
    Vec3 eye = mBake.Eye();
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    Mat4LookAt(&view->view, &eye, &mSun, &up);
    view->perspective = 1;
    view->fov = mFov;
    view->position = eye;
    return 1;
}

void ShadowBuilder::BakeStep(uint32_t pixel)
{
    mBake.Step(pixel);
}

int ShadowBuilder::Update(float, int)
{
    mBake.Advance();
    return 1;
}

int ShadowBuilder::UpdateTransform()
{
    return 1;
}

int ShadowBuilder::Destroy()
{
    // Destroying the builder in mid-bake still writes the map, with the texels not yet reached
    // left at the lit fill.
    mBake.Finish();
    return Ent3Base::Destroy();
}

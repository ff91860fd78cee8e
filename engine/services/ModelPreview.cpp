/*
 * Shows either an instance of a model set or an MDL3 model on a turntable inside part of the
 * screen. Choosing one kind drops the other, takes the new bounds and derives from them the
 * centring offset and the distance that the world matrix uses. Updates advance the animation and
 * the turn angle. A render switches to its own viewport and projection, draws the optional
 * backdrop, clears depth, draws the model and puts the caller's view, projection and viewport
 * back. The preview owns its instance, but neither the set nor the MDL3 model.
 */
#include "ModelPreview.h"

#include "D3d8.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "I3dMath.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "Mat4.h"
#include "Mat4View.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "SlRand.h"

#include <cmath>
#include <cstring>

namespace
{
void Translate(Mat4* m, float x, float y, float z)
{
    // The translation is multiplied on the right, so it applies after what m already does.
    Mat4 t;
    Mat4InitTranslation(&t, x, y, z);
    Mat4Multiply(m, &t, m);
}
} // namespace

ModelPreview::~ModelPreview()
{
    ReleaseInstance();
}

void ModelPreview::ReleaseInstance()
{
    delete mInstance;
    mInstance = nullptr;
}

void ModelPreview::Fit()
{
    mCentreOffset = {-(mBoundsMin.x + (mBoundsMax.x - mBoundsMin.x) / 2),
                     -(mBoundsMin.y + (mBoundsMax.y - mBoundsMin.y) / 2),
                     -(mBoundsMin.z + (mBoundsMax.z - mBoundsMin.z) / 2)};
    float dy = mBoundsMax.y - mBoundsMin.y, dx = mBoundsMax.x - mBoundsMin.x;
    // The diagonal of the box in x and y: a 3 by 4 box gives a distance of 5.
    mDistance = std::sqrt(dy * dy + dx * dx);
}

void ModelPreview::SetModelSet(ModelSet* set)
{
    mModel = nullptr;
    ReleaseInstance();
    mSet = set;
    mInstance = set ? set->CreateInstance() : nullptr;
    if (!mInstance)
        return;
    mInstance->BlendCycle(0, 0.2f, 0.1f);
    mInstance->Update(SlRandFloat(0.5f));
    BBox box = mInstance->GetBounds();
    mBoundsMin = box.min;
    mBoundsMax = box.max;
    Fit();
}

void ModelPreview::SetModel(MDL3* model)
{
    if (mSet)
    {
        mSet = nullptr;
        ReleaseInstance();
    }
    mModel = model;
    if (model && model->numNodes > 0 && model->nodes)
    {
        mBoundsMin = model->nodes[0].bounds.min;
        mBoundsMax = model->nodes[0].bounds.max;
    }
    Fit();
}

void ModelPreview::Update(float dt)
{
    if (mInstance)
        mInstance->Update(dt);
    mAngle += dt * mSpinRate;
    // One subtraction is enough while a step turns forward by less than a full turn; at the
    // default rate of 0.05 a turn takes about 126 units of dt.
    if (mAngle > I3D_TWO_PI)
        mAngle -= I3D_TWO_PI;
}

void ModelPreview::WorldMatrix(Mat4* out) const
{
    Mat4InitIdentity(out);
    Translate(out, mCentreOffset.x, mCentreOffset.y, mCentreOffset.z);
    Mat4RotateX(out, -I3D_HALF_PI);
    Mat4RotateY(out, mAngle);
    Mat4RotateX(out, mTilt);
    Translate(out, 0, 0, mDistance);
}

void ModelPreview::DrawBackdrop()
{
    Mat4 identity;
    Mat4InitIdentity(&identity);
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&identity);
    D3dSetProjMatrix(&identity);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(0);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetFogEnable(0);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kModelPreviewAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // The colour's own alpha is multiplied by mAlpha: 0x7F0000FF at 0.5 gives 127 x 0.5 = 63.5,
    // cut to 63, so the factor is 0x3F0000FF.
    unsigned a = (unsigned)((float)(mBackdropColour >> 24) * mAlpha) & 0xFF;
    D3dSetTextureFactor((mBackdropColour & 0x00FFFFFFu) | a << 24);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dDrawRect(-1, -D3dAspect, 1, D3dAspect, 0);
}

void ModelPreview::DrawModelAt(const Mat4* world)
{
    if (!mModel)
        return;
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    I3dModelSetAlpha(mAlpha);
    I3dModelDraw(mModel, world);
    // The alpha is not part of the model, so it goes back to 1 for whatever is drawn next.
    I3dModelSetAlpha(1.0f);
}

void ModelPreview::DrawInstance()
{
    if (!mInstance)
        return;
    // The backdrop leaves the depth test at ALWAYS, which would let far faces cover near ones.
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    mInstance->mAlpha = mAlpha;
    mInstance->Render();
}

void ModelPreview::Render()
{
    Mat4 view, proj, world, identity;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&proj);
    D3DVIEWPORT8 saved = D3dViewport;
    D3dSetViewportRel(mViewX, mViewY, mViewW, mViewH);
    if (mBackdrop)
        DrawBackdrop();
    Mat4 perspective;
    Mat4Perspective(&perspective, kModelPreviewFov, D3dInvAspect, kModelPreviewNear, kModelPreviewFar);
    D3dSetProjMatrix(&perspective);
    WorldMatrix(&world);
    D3dSetWorldMatrix(&world);
    // Cleared after the backdrop and before the model, so that earlier depths cannot hide the
    // model.
    D3dClear(D3DCLEAR_ZBUFFER);
    if (mModel)
        DrawModelAt(&world);
    else
        DrawInstance();
    D3dSetViewport((int)saved.X, (int)saved.Y, (int)saved.Width, (int)saved.Height);
    Mat4InitIdentity(&identity);
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&proj);
}

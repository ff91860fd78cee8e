/*
 * Shows a spinning model and fades between two slots when it changes. SetModel fills the slot that
 * isn't shown and starts a fade out; Update swaps the slots at zero alpha and fades the new one
 * in. Render draws the current slot in its own viewport and then puts the menu's matrices and
 * viewport back. The load and release functions are shared by all controls of this class.
 */
#include "Ctl3Model.h"

#include "D3d8.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "I3dModelDraw.h"
#include "I3dModelRegistry.h"
#include "Mat4View.h"
#include "MenuDataPath.h"
#include "SlSystem.h"

#include <algorithm>

namespace
{
MDL3* RegistryLoad(const char* path)
{
    MDL3* model = I3dModelLoad(path, 1);
    if (model)
        I3dModelLoadTextures(model, path);
    return model;
}

void RegistryRelease(MDL3* model)
{
    // Textures go first, while the model that refers to them still exists.
    I3dModelReleaseTextures(model);
    I3dModelRelease(model);
}

// A model is released through whichever function is set at that moment, so exchange the pair only
// while no control holds a model.
ModelLoadFunction gLoad = RegistryLoad;
ModelReleaseFunction gRelease = RegistryRelease;

// The larger of the x and z extents and 2/3 of the y extent of the root's box.
float ModelSize(const MDL3* model)
{
    if (!model->nodes || model->numNodes <= 0)
        return 1.0f;
    const BBox& b = model->nodes[0].bounds;
    // With extents x = 2, y = 6 and z = 1 the size is max(2, 1, 4) = 4.
    return std::max({b.max.x - b.min.x, b.max.z - b.min.z, (b.max.y - b.min.y) * (2.0f / 3.0f)});
}
} // namespace

void Ctl3Model::SetModelLoader(ModelLoadFunction load, ModelReleaseFunction release)
{
    gLoad = load ? load : RegistryLoad;
    gRelease = release ? release : RegistryRelease;
}

void Ctl3Model::ReleaseSlot(int slot)
{
    if (mModels[slot])
        gRelease(mModels[slot]);
    mModels[slot] = nullptr;
}

void Ctl3Model::SetModel(const char* file)
{
    int slot = 1 - mCurrentSlot;
    ReleaseSlot(slot);
    char path[SL_PATH_SIZE];
    // If no path can be built the slot stays empty, and the fade below still runs, ending with
    // nothing shown.
    if (file && MenuDataPath(path, sizeof(path), DataFolder().Path(), file) == 0)
        mModels[slot] = gLoad(path);
    // A fade out already under way keeps its timer; only the waiting model has been exchanged.
    if (mFade == MODEL_FADING_OUT)
        return;
    mFade = MODEL_FADING_OUT;
    // Mirrors the remaining time so that alpha doesn't jump. With 0.1 of 0.5 seconds left in a
    // fade in, alpha is 0.8; 0.4 seconds then remain, and 0.4 / 0.5 is 0.8 again. A fully shown
    // model has 0 left and gets the whole fade time.
    mTimeLeft = mFadeTime - mTimeLeft;
}

int Ctl3Model::Destroy()
{
    // Both slots must be emptied before the base call, which deletes this object.
    ReleaseSlot(0);
    ReleaseSlot(1);
    return Ctl3Base::Destroy();
}

int Ctl3Model::Update(float dt, int)
{
    if (mFade == MODEL_FADING_OUT)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
        {
            // The old model moves to the hidden slot and stays loaded until the next SetModel or
            // Destroy.
            mCurrentSlot = 1 - mCurrentSlot;
            mFade = MODEL_FADING_IN;
            mTimeLeft = mFadeTime;
            mAlpha = 0.0f;
        }
        else
            mAlpha = mTimeLeft / mFadeTime;
    }
    else if (mFade == MODEL_FADING_IN)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
        {
            mFade = MODEL_SHOWN;
            mTimeLeft = 0.0f;
            mAlpha = 1.0f;
        }
        else
            mAlpha = 1.0f - mTimeLeft / mFadeTime;
    }
    mSpin += dt;
    return 1;
}

void Ctl3Model::DrawModel(MDL3* model)
{
    MDL3MTRL* first = model->numMaterials > 0 ? model->materials : nullptr;
    I3dTexture diffuse = first ? first->diffuseTex : I3D_TEX_NONE;
    // The override is written into the model's own material, so the previous texture is put back
    // after drawing.
    if (first && mTextureOverride >= 0)
        first->diffuseTex = mTextureOverride;
    Mat4 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Mat4RotateY(&world, mSpin);
    // Larger models are pushed further away to fill the view about equally. Render sets the
    // projection before this reads it.
    float distance = ModelSize(model) * D3dCurProjMatrix.m[1][1] * kModelDistanceFactor;
    world.m[3][0] = 0.0f;
    world.m[3][1] = 0.0f;
    world.m[3][2] = distance;
    Vec3 eye = {0.0f, 0.0f, distance};
    D3dSetCameraPos(&eye);
    I3dModelDraw(model, &world);
    if (first)
        first->diffuseTex = diffuse;
}

int Ctl3Model::Render()
{
    MDL3* model = mModels[mCurrentSlot];
    if (!mVisible || !model)
        return 1;
    Mat4 view, projection, perspective;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&projection);
    D3DVIEWPORT8 saved = D3dViewport;
    D3dSetViewportRel(mViewX, mViewY, mViewWidth, mViewHeight);
    // Guards the division when the viewport has no width.
    float ratio = D3dViewport.Width > 0 ? (float)D3dViewport.Height / (float)D3dViewport.Width : 1.0f;
    D3dSetProjMatrix(Mat4Perspective(&perspective, kModelFieldOfView, ratio, kModelNear, kModelFar));
    // Empties the depth buffer within the new viewport, so depth left by earlier drawing can't
    // hide the model.
    D3dClear(D3DCLEAR_ZBUFFER);
    D3dSetAmbient3f(1.0f, 1.0f, 1.0f);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    I3dModelSetDistanceScale(1.0f);
    I3dModelSetAlpha(mAlpha * ScreenAlpha());
    DrawModel(model);
    I3dModelSetAlpha(1.0f);
    D3dSetViewport((int)saved.X, (int)saved.Y, (int)saved.Width, (int)saved.Height);
    Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&projection);
    return 1;
}

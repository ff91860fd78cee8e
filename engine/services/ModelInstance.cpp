/*
 * Plays Cal3D animations on one copy of a model set and draws the resulting pose. Creation builds
 * a CalModel from the set's core model; the animation calls feed its mixer and updates advance it.
 * A render culls by the set's box, sets the device states and the material, then skins the chosen
 * mesh on the CPU into the shared vertex buffer and draws it with the set's static index buffer.
 * The shared buffer holds one instance's vertices at a time, so filling and drawing happen
 * together. The set is borrowed and must outlive the instance.
 */
#include "ModelInstance.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dVertexBuffer.h"
#include "ModelSet.h"
#include "SlLog.h"

#include <cal3d/cal3d.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
constexpr int kFloatsPerVertex = 8;
constexpr unsigned kWhite = 0xFFFFFFFFu;

// The RGB bytes take one factor and the alpha byte another: {255, 51, 0, 255} with scale 0.5 and
// alpha 0.25 gives {0.5, 0.1, 0, 0.25}.
void Colour(const unsigned char* c, float scale, float alpha, float* out)
{
    out[0] = c[0] / 255.0f * scale;
    out[1] = c[1] / 255.0f * scale;
    out[2] = c[2] / 255.0f * scale;
    out[3] = c[3] / 255.0f * alpha;
}

// Clip-space depth of the current world transform's origin.
float OriginDepth()
{
    Mat4 wv, proj, wvp;
    D3dGetWorldViewMatrix(&wv);
    D3dGetProjMatrix(&proj);
    Mat4Multiply(&wv, &proj, &wvp);
    // With row vectors the origin (0, 0, 0, 1) times the matrix is its row 3, so element 2 of that
    // row is the depth before the divide by w.
    return wvp.m[3][2];
}

void UseTexture(int tex)
{
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetTexture(0, tex);
    D3dSetAlphaBlendEnable(1);
}

void UseDiffuse()
{
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetTextureFactor(kWhite);
}
} // namespace

ModelInstance::~ModelInstance()
{
    Destroy();
}

void ModelInstance::Create(ModelSet* set)
{
    Destroy();
    mSet = set;
    CalCoreModel* core = set ? set->GetCoreModel() : nullptr;
    if (!core)
        return;
    mCalModel = new (std::nothrow) CalModel(core);
    if (!mCalModel)
        return;
    // Attached in core order, so the renderer's mesh numbers agree with mDrawMesh and with the
    // ranges that ModelSet::BuildMesh makes with the same loop.
    for (int i = 0; i < core->getCoreMeshCount(); ++i)
        mCalModel->attachMesh(i);
    mCalModel->setLodLevel(1.0f);
    mCalModel->update(0.01f);
}

void ModelInstance::Destroy()
{
    delete mCalModel;
    mCalModel = nullptr;
}

int ModelInstance::ValidAnimation(int anim) const
{
    CalCoreModel* core = mSet ? mSet->GetCoreModel() : nullptr;
    return mCalModel && core && anim >= 0 && anim < core->getCoreAnimationCount() &&
           core->getCoreAnimation(anim);
}

int ModelInstance::BlendCycle(int anim, float weight, float delay)
{
    if (ValidAnimation(anim))
        mCalModel->getMixer()->blendCycle(anim, weight, delay);
    return 0;
}

int ModelInstance::ClearCycle(int anim, float delay)
{
    if (ValidAnimation(anim))
        mCalModel->getMixer()->clearCycle(anim, delay);
    return 0;
}

int ModelInstance::ExecuteAction(int anim, float weight, bool autoLock)
{
    if (ValidAnimation(anim))
        mCalModel->getMixer()->executeAction(anim, 0.0f, 0.0f, weight, autoLock);
    return 0;
}

int ModelInstance::ExecuteAction(int anim, bool autoLock)
{
    return ExecuteAction(anim, 1.0f, autoLock);
}

void ModelInstance::Update(float dt)
{
    // A NaN or infinite step would stay in the animation times, so it is dropped.
    if (mCalModel && std::isfinite(dt))
        mCalModel->update(dt);
}

void ModelInstance::SetBoneRotation(int boneId, float angle, float x, float y, float z)
{
    CalSkeleton* skeleton = mCalModel ? mCalModel->getSkeleton() : nullptr;
    if (!skeleton || boneId < 0 || boneId >= (int)skeleton->getVectorBone().size())
        return;
    CalBone* bone = skeleton->getBone(boneId);
    // A quaternion holds the half angle: a quarter turn about x gives (0.707, 0, 0, 0.707). The
    // axis must have length 1, or the result is not a pure rotation.
    float s = std::sin(angle / 2);
    bone->setRotation(CalQuaternion(x * s, y * s, z * s, std::cos(angle / 2)));
    bone->calculateState();
}

void ModelInstance::SetDrawMesh(int mesh)
{
    CalCoreModel* core = mSet ? mSet->GetCoreModel() : nullptr;
    if (core && mesh >= 0 && mesh < core->getCoreMeshCount())
        mDrawMesh = mesh;
}

float ModelInstance::GetSetScale() const
{
    return mSet ? mSet->GetScale() : 0.0f;
}

BBox ModelInstance::GetBounds() const
{
    const ModelMesh* mesh = mSet ? mSet->GetMesh() : nullptr;
    return mesh ? mesh->box : BBox{{0, 0, 0}, {0, 0, 0}};
}

int ModelInstance::DrawMeshVertexCount() const
{
    const ModelMesh* mesh = mSet ? mSet->GetMesh() : nullptr;
    if (!mesh || mDrawMesh < 0 || mDrawMesh >= mesh->meshCount)
        return 0;
    return mesh->ranges[mDrawMesh].vertexCount;
}

int ModelInstance::Skin(float* out, int max)
{
    int total = DrawMeshVertexCount();
    CalRenderer* renderer = mCalModel ? mCalModel->getRenderer() : nullptr;
    if (!renderer || total <= 0 || total > max || !renderer->beginRendering())
        return -1;
    // Normals are left at whatever length the bone blend gives; SetStates has the device normalize
    // them.
    renderer->setNormalization(false);
    int written = 0;
    for (int s = 0; s < renderer->getSubmeshCount(mDrawMesh); ++s)
    {
        if (!renderer->selectMeshSubmesh(mDrawMesh, s))
            continue;
        int count = renderer->getVertexCount();
        // Stops before the submesh that would pass the counted total, so out is not overrun; the
        // caller sees the short count.
        if (written + count > total)
            break;
        float* at = out + (size_t)written * kFloatsPerVertex;
        // Zeroes stand in for any component the renderer leaves unwritten, such as the uv of an
        // untextured submesh.
        memset(at, 0, (size_t)count * kFloatsPerVertex * sizeof(float));
        renderer->getVerticesNormalsAndTexCoords(at, 1);
        written += count;
    }
    renderer->endRendering();
    return written;
}

void ModelInstance::SetStates()
{
    // The vertices carry no colour, so ambient, diffuse and emissive come from the material.
    D3dSetAmbientMaterialSource(D3DMCS_MATERIAL);
    D3dSetDiffuseMaterialSource(D3DMCS_MATERIAL);
    D3dSetEmissiveMaterialSource(D3DMCS_MATERIAL);
    D3dSetLighting(1);
    D3dSetSpecularEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kModelAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    D3dSetNormalizeNormals(1);
}

// The material of mesh 0, submesh 0. A texture handle of -1 (a map that failed to load) is no texture;
// 0 is a texture like any other.
void ModelInstance::SetMaterial()
{
    CalRenderer* renderer = mCalModel->getRenderer();
    if (renderer->selectMeshSubmesh(0, 0))
    {
        unsigned char c[4];
        float rgba[4];
        renderer->getAmbientColor(c);
        Colour(c, mColourScale, mAlpha, rgba);
        D3dSetMaterialAmbient(rgba);
        renderer->getDiffuseColor(c);
        Colour(c, mColourScale, mAlpha, rgba);
        D3dSetMaterialDiffuse(rgba);
        renderer->getSpecularColor(c);
        Colour(c, mSpecularScale, mAlpha, rgba);
        D3dSetMaterialSpecular(rgba);
        D3dSetMaterialEmissive(D3dColorBlack);
        // ModelSet stores the texture handle as an integer in the map's user data, hence the cast
        // back from a pointer. An override of 0 or more wins over it.
        int map = renderer->getMapCount() > 0 ? (int)(intptr_t)renderer->getMapUserData(0) : -1;
        if (mTextureOverride >= 0)
            UseTexture(mTextureOverride);
        else if (map >= 0)
            UseTexture(map);
        else
            UseDiffuse();
    }
    D3dSetMaterialPower(kModelMaterialPower);
    D3dSendMaterialFaded(mAlpha);
}

void ModelInstance::DrawSkinned()
{
    D3dVertexBuffer* shared = ModelSetSharedBuffer();
    const ModelMesh* mesh = mSet->GetMesh();
    const ModelMeshRange& range = mesh->ranges[mDrawMesh];
    if (!shared || range.vertexCount > ModelSetSharedBufferSize())
    {
        // The flag is on the set, so its instances log this once between them instead of on every
        // frame.
        if (!mSet->mOversizeLogged)
            SlLog(SL_LOG_GENERAL, "ModelInstance: %s needs %i shared vertices, %i there: not drawn\n",
                  mSet->GetName(), range.vertexCount, ModelSetSharedBufferSize());
        mSet->mOversizeLogged = 1;
        return;
    }
    if (range.faceCount <= 0 || D3dVbLock(shared, range.vertexCount) != 0)
        return;
    // Written from the start of the buffer, because the set's indices count from the mesh's own
    // first vertex.
    int written = Skin((float*)D3dVbGetLocked(shared), range.vertexCount);
    D3dVbUnlock(shared);
    // After a short skin the indices could reach stale vertices, so nothing is drawn.
    if (written != range.vertexCount || D3dVbBind(shared) != 0 || D3dIbBind(mSet->GetIndexBuffer()) != 0)
        return;
    D3dDrawIndexedAt(D3DPT_TRIANGLELIST, range.faceCount, range.vertexCount, range.firstIndex);
}

void ModelInstance::Render()
{
    const ModelMesh* mesh = mSet ? mSet->GetMesh() : nullptr;
    if (!mCalModel || !mesh || !mSet->GetIndexBuffer() || mDrawMesh >= mesh->meshCount)
        return;
    if (!D3dBBoxVisible(&mesh->box, nullptr))
    {
        mVisible = 0;
        return;
    }
    mVisible = 1;
    // Beyond this depth nothing is drawn: with scale 1 and farCullAnim 50, an origin at depth 60
    // clears mAnimate and DrawSkinned is skipped.
    mAnimate = ModelSetGetAnimDistanceScale() * mSet->mFarCullAnim > OriginDepth();
    SetStates();
    // LoadParts files material i under thread i and set 0, so choosing set 0 gives the submeshes
    // the materials that SetMaterial reads.
    mCalModel->setMaterialSet(0);
    CalRenderer* renderer = mCalModel->getRenderer();
    if (!renderer || !renderer->beginRendering())
        return;
    renderer->setNormalization(false);
    SetMaterial();
    // This rendering session has to end first, since Skin opens its own in DrawSkinned.
    renderer->endRendering();
    if (mAnimate)
        DrawSkinned();
}

void ModelInstance::DrawBounds()
{
    const ModelMesh* mesh = mSet ? mSet->GetMesh() : nullptr;
    if (!mesh)
        return;
    D3dSetLighting(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    D3dSetAlphaBlendEnable(0);
    // Stage 0 passes the texture factor alone, so the lines show in one flat colour whatever
    // texture is bound.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(D3D_BOX_LINE_COLOR);
    D3dDrawBoxLines(&mesh->box.min, &mesh->box.max);
}

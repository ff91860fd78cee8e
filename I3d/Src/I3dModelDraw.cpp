/*
 * Draws a model by walking its node tree, with fixed-function states and texture stages chosen for
 * each material. I3dModelDraw tests distance and visibility for the whole model, works out its
 * fade and binds the buffers; DrawNode then combines matrices down the tree, and DrawNodeGeometry
 * applies a material only when it differs from the last one. The setters change shared settings
 * that hold for later draws, and the same structure carries the fade and the last material during
 * a draw. Device states persist between calls, so each program sets the stages it uses and
 * disables the next one.
 */
#include "I3dModelDraw.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"

#include <cmath>

namespace
{

constexpr unsigned ALPHA_OPAQUE = 0xFF000000u;

struct DrawSettings
{
    int drawEnable = 1;
    int nodeCulling = 1;
    float distanceScale = 1.0f;
    float alpha = 1.0f;
    // Recomputed by I3dModelDraw for each model that passes the distance test; SetMaterialColours
    // multiplies it by alpha.
    float fade = 1.0f;
    int envTexture = -1;
    int wireFrame = 0;
    unsigned wireFrameColor = I3D_MODEL_WIREFRAME_COLOR;
    int showBounds = 0;
    // The material whose states are on the device, compared by address; NULL forces the next
    // node's material to be applied.
    const MDL3MTRL* lastMaterial = nullptr;
    Vec3 lightDir = {0.0f, 0.0f, 0.0f};
    int spareFlag1 = 1;
    int spareFlag2 = 2;
};

DrawSettings gSettings;
I3dModelStats gStats;

void StageColor(int stage, int op, int arg1, int arg2)
{
    D3dSetColorOp(stage, op);
    D3dSetColorArg1(stage, arg1);
    D3dSetColorArg2(stage, arg2);
}

void StageAlpha(int stage, int op, int arg1, int arg2)
{
    D3dSetAlphaOp(stage, op);
    D3dSetAlphaArg1(stage, arg1);
    D3dSetAlphaArg2(stage, arg2);
}

// SELECTARG1 reads only the first argument, so the second may keep its old value.
void StageColorSelect(int stage, int arg)
{
    D3dSetColorOp(stage, D3DTOP_SELECTARG1);
    D3dSetColorArg1(stage, arg);
}

void StageAlphaSelect(int stage, int arg)
{
    D3dSetAlphaOp(stage, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(stage, arg);
}

void StageWrap(int stage)
{
    D3dSetAddressU(stage, D3DTADDRESS_WRAP);
    D3dSetAddressV(stage, D3DTADDRESS_WRAP);
}

// The identity with (u, v) as the translation of 2-D texture coordinates (row 2).
void SetOffsetMatrix(int stage, const float* uv)
{
    Mat4 m = kMat4Identity;
    m.m[2][0] = uv[0];
    m.m[2][1] = uv[1];
    D3dSetTexMatrix(stage, &m);
    D3dSetTexTransformFlags(stage, D3DTTFF_COUNT2);
}

void ProgramPlain()
{
    StageColorSelect(0, D3DTA_DIFFUSE);
    StageAlphaSelect(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

void ProgramDiffuse(const MDL3MTRL* m)
{
    if (m->texMatrix)
    {
        D3dSetTexMatrix(0, m->texMatrix);
        D3dSetTexTransformFlags(0, D3DTTFF_COUNT3);
    }
    else
    {
        // Stage states outlive a draw, so a transform left by an earlier material has to be
        // switched off.
        D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    }
    StageWrap(0);
    StageColor(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    StageAlpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    D3dSetTexture(0, m->diffuseTex);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

// Colour is (diffuse map + detail map - 0.5) x lit diffuse. A detail texel of 0.5 changes nothing;
// 0.7 over a diffuse texel of 0.6 gives 0.8 before lighting.
void ProgramDetail(const MDL3MTRL* m)
{
    StageColorSelect(0, D3DTA_TEXTURE);
    SetOffsetMatrix(1, m->detailOffset);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    StageColor(1, D3DTOP_ADDSIGNED, D3DTA_CURRENT, D3DTA_TEXTURE);
    StageWrap(1);
    // Vertices carry one pair of texture coordinates, so the detail map reuses set 0 and differs
    // only by its offset matrix.
    D3dSetTexCoordIndex(1, 0);
    StageColor(2, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE);
    D3dSetColorOp(3, D3DTOP_DISABLE);
    D3dSetAlphaOp(0, D3DTOP_DISABLE);
    D3dSetTexture(0, m->diffuseTex);
    D3dSetTexture(1, m->detailTex);
}

// Stage 0 takes the dot product of the bump texel and the light direction packed in the texture
// factor, stage 1 adds the diffuse map less 0.5, and stage 2 multiplies by the lit diffuse colour.
void ProgramBump(const MDL3MTRL* m)
{
    D3dSetTextureFactor(I3dModelBumpFactor(&gSettings.lightDir));
    SetOffsetMatrix(0, m->bumpOffset);
    D3dSetTexTransformFlags(1, D3DTTFF_DISABLE);
    D3dSetTexture(0, m->bumpTex);
    D3dSetTexCoordIndex(0, 0);
    StageColor(0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR);
    D3dSetTexture(1, m->diffuseTex);
    D3dSetTexCoordIndex(1, 0);
    StageColor(1, D3DTOP_ADDSIGNED, D3DTA_CURRENT, D3DTA_TEXTURE);
    StageColor(2, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE);
    D3dSetColorOp(3, D3DTOP_DISABLE);
    StageAlpha(0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR);
    // The factor's alpha byte is 255, so the alpha that leaves the stages is 1.
    StageAlphaSelect(1, D3DTA_TFACTOR);
    D3dSetAlphaOp(2, D3DTOP_DISABLE);
    D3dSetAlphaOp(3, D3DTOP_DISABLE);
}

// The environment cube on stage 1, looked up by the camera-space reflection vector turned back into
// world directions.
void ReflectionStage()
{
    Mat4 m;
    // Uses the current world-view matrix, so the node's world matrix must be set before the
    // material is applied, as DrawNodeGeometry does.
    Mat4InverseRigid(&D3dCurWorldViewMatrix, &m);
    for (int i = 0; i < 3; i++)
    {
        // A reflection vector is a direction, so the translation must not shift it; only the upper
        // 3 x 3 part is kept.
        m.m[3][i] = 0.0f;
        m.m[i][3] = 0.0f;
    }
    m.m[3][3] = 1.0f;
    D3dSetTexMatrix(1, &m);
    D3dSetTexCoordIndex(1, (int)(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1));
    // A cube map is looked up with three coordinates.
    D3dSetTexTransformFlags(1, D3DTTFF_COUNT3);
    StageWrap(1);
    StageColor(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    D3dSetTexture(1, gSettings.envTexture);
}

void ProgramReflective()
{
    ReflectionStage();
    StageColor(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    D3dSetColorOp(2, D3DTOP_DISABLE);
    StageAlphaSelect(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

void ProgramReflectiveDiffuse(const MDL3MTRL* m)
{
    ReflectionStage();
    StageColor(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    D3dSetTexture(0, m->diffuseTex);
    StageColor(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    D3dSetColorOp(3, D3DTOP_DISABLE);
    StageAlpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

void SetMaterialColours(const MDL3MTRL* m)
{
    // Only the alpha of the colours is scaled: fade 0.5 and alpha 0.8 give k = 0.4, so a material
    // alpha of 1 becomes 0.4.
    float k = gSettings.fade * gSettings.alpha;
    float diffuse[4] = {m->diffuse[0], m->diffuse[1], m->diffuse[2], m->diffuse[3] * k};
    float ambient[4] = {m->ambient[0], m->ambient[1], m->ambient[2], m->ambient[3] * k};
    D3dSetAmbientMaterialSource(D3DMCS_MATERIAL);
    D3dSetDiffuseMaterialSource(D3DMCS_MATERIAL);
    D3dSetEmissiveMaterialSource(D3DMCS_MATERIAL);
    D3dSetMaterialDiffuse(diffuse);
    D3dSetMaterialAmbient(ambient);
    D3dSetMaterialSpecular(m->specular);
    D3dSetMaterialEmissive(m->emissive);
    D3dSetMaterialPower(m->shininess);
    D3dSendMaterialFaded(k);
}

void SetMaterialStates(const MDL3MTRL* m)
{
    D3dSetLighting(1);
    D3dSetSpecularEnable(1);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // Pixels whose alpha is not above the reference are dropped before blending and write no depth
    // either.
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(I3D_MODEL_ALPHA_REF);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetCullMode(m->doubleSided ? D3DCULL_NONE : D3DCULL_CCW);
    StageWrap(0);
    D3dSetFillMode(D3DFILL_SOLID);
}

// Extra matrix x node matrix x parent with an attached extra matrix, node matrix x parent for a node
// transform, else the parent's matrix itself.
const Mat4* NodeMatrix(const MDL3NODE* node, const Mat4* parent, Mat4* out)
{
    // An attached matrix brings in the node matrix even without NODETRANSFORM. The result points
    // either to out or to parent, so both must live as long as it is used.
    if ((node->flags & MDL3NODE::EXTRAMATRIX) && node->extraMatrix)
    {
        Mat4 local;
        Mat4Multiply(node->extraMatrix, &node->matrix, &local);
        return Mat4Multiply(&local, parent, out);
    }
    if (node->flags & MDL3NODE::NODETRANSFORM)
        return Mat4Multiply(&node->matrix, parent, out);
    return parent;
}

// The scale multiplies the squared thresholds here, unlike the model's own test.
int IsNodeDistanceCulled(const MDL3NODE* node, const Mat4* m)
{
    if (node->flags & MDL3NODE::INFINITEVIS)
        return 0;
    // The distance runs from the camera to the node's origin, not to the centre of its bounds.
    Vec3 pos = {m->m[3][0], m->m[3][1], m->m[3][2]};
    float d2 = Vec3DistanceSq(&pos, &D3dCameraPos);
    float scale = gSettings.distanceScale;
    // With maxDist 100 and scale 2 the limit is d2 = 20000, a distance of about 141 rather than
    // 200.
    if (node->maxDist > 0.0f && d2 > node->maxDist * node->maxDist * scale)
        return 1;
    // Too near counts as culled as well; with minDist 0 this is never true.
    return d2 < scale * node->minDist * node->minDist;
}

// A second pass over geometry already drawn solid, in one constant colour.
void DrawWireFrame(const MDL3NODE* node)
{
    StageColorSelect(0, D3DTA_TFACTOR);
    StageAlphaSelect(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(gSettings.wireFrameColor);
    D3dSetFillMode(D3DFILL_WIREFRAME);
    D3dDrawIndexedRange(D3DPT_TRIANGLELIST, node->numTris, node->minVertIdx, node->maxVertIdx,
                        node->firstIdx);
    // The stages no longer match the node's material, so the next node must apply its own even if
    // it is the same one.
    gSettings.lastMaterial = nullptr;
    D3dSetFillMode(D3DFILL_SOLID);
}

void DrawNodeGeometry(const MDL3NODE* node, const Mat4* m)
{
    // Set before the visibility test, since the bounds passed to it are in node space.
    D3dSetWorldMatrix(m);
    if (gSettings.nodeCulling && !D3dBoxVisible(&node->bounds.min, &node->bounds.max, nullptr))
        return;
    if (node->numTris <= 0)
        return;
    // Neighbouring nodes with the same material skip the state changes. A node without a material
    // is drawn with the states already in force.
    if (node->material && node->material != gSettings.lastMaterial)
    {
        I3dMaterialApply(node->material);
        gSettings.lastMaterial = node->material;
    }
    D3dDrawIndexedRange(D3DPT_TRIANGLELIST, node->numTris, node->minVertIdx, node->maxVertIdx,
                        node->firstIdx);
    if (gSettings.wireFrame)
        DrawWireFrame(node);
}

// A node culled by distance takes its whole subtree with it, while one that is not VISIBLE or
// whose box is out of view hides only itself. The matrix in storage stays valid while the children
// use it as their parent.
void DrawNode(const MDL3NODE* node, const Mat4* parent)
{
    Mat4 storage;
    const Mat4* m = NodeMatrix(node, parent, &storage);
    if (IsNodeDistanceCulled(node, m))
        return;
    if (node->flags & MDL3NODE::VISIBLE)
        DrawNodeGeometry(node, m);
    for (const MDL3NODE* c = node->firstChild; c; c = c->nextSibling)
        DrawNode(c, m);
}

// Ignores the VISIBLE flag and the distance limits, so boxes also appear for nodes that DrawNode
// left out.
void DrawNodeBounds(const MDL3NODE* node, const Mat4* parent)
{
    Mat4 storage;
    const Mat4* m = NodeMatrix(node, parent, &storage);
    D3dSetWorldMatrix(m);
    if (D3dBoxVisible(&node->bounds.min, &node->bounds.max, nullptr))
        D3dDrawBoxLines(&node->bounds.min, &node->bounds.max);
    for (const MDL3NODE* c = node->firstChild; c; c = c->nextSibling)
        DrawNodeBounds(c, m);
}

// Replaces states set by the materials. That does not upset the next model, because I3dModelDraw
// clears lastMaterial before it draws.
void DrawBounds(const MDL3NODE* root, const Mat4* world)
{
    D3dSetLighting(0);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetCullMode(D3DCULL_NONE);
    StageColorSelect(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(0, D3DTOP_DISABLE);
    D3dSetTextureFactor(I3D_MODEL_BOUNDS_COLOR);
    DrawNodeBounds(root, world);
}

// The fade over the band below the distance limit: 1 before it, 0 at the limit.
float FadeAt(float d, float limit, float band)
{
    // With limit 100 and band 10, a distance of 95 gives 0.5. With band 0, a distance within the
    // limit gives 1 and nothing is divided.
    return d > limit - band ? (limit - d) / band : 1.0f;
}

int PackChannel(float c)
{
    // Maps -1 to 1, 0 to 128 and 1 to 255; the clamp keeps a value beyond that range from spilling
    // into the neighbouring channel.
    int v = (int)(c * 127.0f + 128.0f);
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

void I3dModelSetDrawEnable(int on)
{
    gSettings.drawEnable = on;
}

void I3dModelSetNodeCulling(int on)
{
    gSettings.nodeCulling = on;
}

void I3dModelSetDistanceScale(float scale)
{
    gSettings.distanceScale = scale < I3D_MODEL_MIN_DISTANCE_SCALE ? I3D_MODEL_MIN_DISTANCE_SCALE : scale;
}

void I3dModelSetAlpha(float alpha)
{
    gSettings.alpha = alpha;
}

void I3dModelSetEnvTexture(int tex)
{
    gSettings.envTexture = tex;
}

void I3dModelSetWireFrame(int on)
{
    gSettings.wireFrame = on;
}

void I3dModelSetShowBounds(int on)
{
    gSettings.showBounds = on;
}

void I3dModelSetLightDir(const Vec3* dir)
{
    if (dir)
        gSettings.lightDir = *dir;
}

void I3dModelSetSpareFlag1(int value)
{
    gSettings.spareFlag1 = value;
}

void I3dModelSetSpareFlag2(int value)
{
    gSettings.spareFlag2 = value;
}

// Also resets the working values fade and lastMaterial, so the next material is applied afresh.
void I3dModelResetSettings()
{
    gSettings = DrawSettings();
}

const I3dModelStats* I3dModelGetStats()
{
    return &gStats;
}

void I3dModelBeginFrame() {}

void I3dModelDraw(MDL3* model, const Mat4* world)
{
    if (!gSettings.drawEnable || !model || model->numNodes < 1 || !model->nodes || !world)
        return;
    D3dSetWorldMatrix(world);
    const MDL3NODE* root = &model->nodes[0];
    Vec3 pos = {world->m[3][0], world->m[3][1], world->m[3][2]};
    float d2 = Vec3DistanceSq(&pos, &D3dCameraPos);
    // Here the scale multiplies the distance itself: maxDist 100, fadeRange 10 and scale 0.5 give
    // a limit of 50 and a band of 5, so a model at distance 48 has fade 0.4.
    float limit = gSettings.distanceScale * root->maxDist;
    // Capping the limit at the far clip distance makes the model fade out before the far plane
    // would cut it.
    if (limit > D3dGetFarClip())
        limit = D3dGetFarClip();
    if (limit * limit < d2)
        return;
    gSettings.fade = FadeAt(sqrtf(d2), limit, gSettings.distanceScale * root->fadeRange);
    // A hidden root box skips the whole tree, so the root bounds have to enclose all the nodes.
    if (!D3dBoxVisible(&root->bounds.min, &root->bounds.max, nullptr))
        return;
    // Other drawing may have changed the device states since the last model, so the first material
    // must be applied in full.
    gSettings.lastMaterial = nullptr;
    if (model->vertexBuffer && model->indexBuffer && D3dVbBind(model->vertexBuffer) == 0 &&
        D3dIbBind(model->indexBuffer) == 0)
        DrawNode(root, world);
    // The boxes need neither buffer, so they are drawn even when binding failed.
    if (gSettings.showBounds)
        DrawBounds(root, world);
}

// Reflection wins over detail, and detail over bump: a material with both detail and bump maps
// gets the detail program. Without a diffuse map, neither of those two is used. A reflective
// material counts as plain or textured while no environment texture is set.
I3dMaterialProgram I3dMaterialGetProgram(const MDL3MTRL* m)
{
    int reflective = m->reflective && gSettings.envTexture != -1;
    if (m->diffuseTex == I3D_TEX_NONE)
        return reflective ? I3D_PROGRAM_REFLECTIVE : I3D_PROGRAM_PLAIN;
    if (reflective)
        return I3D_PROGRAM_REFLECTIVE_DIFFUSE;
    if (m->detailTex != I3D_TEX_NONE)
        return I3D_PROGRAM_DETAIL;
    return m->bumpTex == I3D_TEX_NONE ? I3D_PROGRAM_DIFFUSE : I3D_PROGRAM_BUMP;
}

void I3dMaterialApply(const MDL3MTRL* m)
{
    if (!m)
        return;
    SetMaterialColours(m);
    SetMaterialStates(m);
    switch (I3dMaterialGetProgram(m))
    {
    case I3D_PROGRAM_PLAIN:
        ProgramPlain();
        break;
    case I3D_PROGRAM_DIFFUSE:
        ProgramDiffuse(m);
        break;
    case I3D_PROGRAM_DETAIL:
        ProgramDetail(m);
        break;
    case I3D_PROGRAM_BUMP:
        ProgramBump(m);
        break;
    case I3D_PROGRAM_REFLECTIVE:
        ProgramReflective();
        break;
    case I3D_PROGRAM_REFLECTIVE_DIFFUSE:
        ProgramReflectiveDiffuse(m);
        break;
    }
}

unsigned I3dModelBumpFactor(const Vec3* lightDir)
{
    Vec3 d;
    // Negated so that the vector points towards the light, as the dot product with a surface
    // normal needs.
    Vec3Scale(lightDir, -1.0f, &d);
    float len = Vec3Length(&d);
    // A zero direction is left as it is and packs to 0xFF808080. The direction (0, 0, -1) becomes
    // (0, 0, 1) and packs to 0xFF8080FF.
    if (len > 0.0f)
        Vec3Scale(&d, 1.0f / len, &d);
    return ALPHA_OPAQUE | (unsigned)PackChannel(d.x) << 16 | (unsigned)PackChannel(d.y) << 8 |
           (unsigned)PackChannel(d.z);
}

/*
 * Draws unlit, single-colour lines and boxes for development and tests a pick ray against a model.
 * Both drawing calls go through one shared state setup, which stays in force after they return, so
 * later drawing has to set its own states. The marker flag lives here at file level and is
 * switched around a drawing pass by its setter.
 */
#include "EntDebugDraw.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexWriter.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "I3dModelHit.h"
#include "Obj3Base.h"
#include "Ray.h"

#include <initializer_list>

namespace
{
int gMarkerPass = 0;
} // namespace

void EntDebugStates(const Mat4* world, uint32_t argb)
{
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetTextureFactor(argb);
    // Stage 0 selects the texture factor for colour and alpha and stage 1 is off, so neither a
    // bound texture nor the vertex colours change the result.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetWorldMatrix(world ? world : &kMat4Identity);
}

void EntDrawBox(const float box[6], const Mat4* world, uint32_t argb)
{
    if (!box)
        return;
    EntDebugStates(world, argb);
    Vec3 a = {box[0], box[1], box[2]};
    Vec3 b = {box[3], box[4], box[5]};
    D3dDrawBoxLines(&a, &b);
}

void EntDrawLine(const Vec3* a, const Vec3* b, uint32_t argb)
{
    // The lock reserves two vertices, exactly what the loop below writes; a longer shape needs a
    // larger count.
    if (!a || !b || D3dDynamicVbLock(2) != 0)
        return;
    for (const Vec3* p : {a, b})
    {
        D3dVertexPos(p->x, p->y, p->z);
        D3dVertexColor(argb);
        D3dVertexNext();
    }
    if (D3dDynamicVbUnlock() != 0 || D3dDynamicVbBind() != 0)
        return;
    EntDebugStates(nullptr, argb);
    D3dDrawPrimitive(D3DPT_LINELIST, 1);
}

int EntMarkersShown(uint32_t classFlags)
{
    return (classFlags & ENT_CLASS_DEBUG) || gMarkerPass;
}

void EntSetMarkerPass(int on)
{
    gMarkerPass = on ? 1 : 0;
}

int EntPickModel(const PickQuery* q, const BBox* bounds, MDL3* model, const Mat4* world)
{
    if (!q || !bounds)
        return 0;
    Ray ray;
    RaySet(&ray, &q->origin, &q->direction);
    // The bounds are tested without world, which goes to the model test only, so they must already
    // be in the ray's space.
    if (!BBoxRayTest(bounds, &ray, 0.0f, kPickRayLength))
        return 0;
    // A copy-loaded model keeps its triangles only in its buffers, so its bounds are all there is to meet.
    if (!model || model->numNodes <= 0 || !model->nodes || !model->vertices || !model->indices)
        return 1;
    Vec3 hit;
    return I3dModelRayHit(model, nullptr, &ray, &hit, world) > 0 ? 1 : 0;
}

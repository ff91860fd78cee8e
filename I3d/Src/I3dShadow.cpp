/*
 * Draws stencil shadow volumes for models and darkens the pixels they mark. I3dShadowVolumeCreate
 * must come first; in a frame I3dShadowVolumeStates precedes the volumes and I3dShadowDarken
 * follows them. I3dModelDrawShadowVolume makes sure the face records exist, then ShadowNode walks
 * the tree, collects each caster's silhouette edges, extrudes them into the dynamic buffer and
 * draws that twice. The edge list and the buffer live in gBuilder and are reused for every node.
 */
#include "I3dShadow.h"

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "I3dModelTree.h"
#include "SlLog.h"
#include "SlMem.h"

namespace
{

constexpr int STENCIL_ALL = -1; // 0xFFFFFFFF

struct ShadowBuilder
{
    D3dVertexBuffer* vb;
    uint16_t* edges; // pairs
    int maxVertices;
    int maxEdges;
    int numEdges;
};

// Edges are pairs of vertex indices into the current model, so the list has a meaning only between
// CollectEdges and DrawEdges for one node.
ShadowBuilder gBuilder;

void TfactorOnly()
{
    // Colour and alpha both come from the texture factor alone; disabling stage 1 ends the texture
    // cascade, so bound textures have no influence.
    D3dSetLighting(0);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

// An edge already present in either direction is removed (the last edge takes its place).
int ToggleEdge(uint16_t a, uint16_t b)
{
    uint16_t* e = gBuilder.edges;
    // An edge shared by two lit triangles lies inside the lit area and cancels out. Triangles 0,
    // 1, 2 and 2, 1, 3 leave 0-1, 2-0, 1-3 and 3-2. Matching is by index, so two vertices at the
    // same position do not cancel.
    for (int i = 0; i < gBuilder.numEdges; i++)
    {
        if ((e[2 * i] == a && e[2 * i + 1] == b) || (e[2 * i] == b && e[2 * i + 1] == a))
        {
            gBuilder.numEdges--;
            e[2 * i] = e[2 * gBuilder.numEdges];
            e[2 * i + 1] = e[2 * gBuilder.numEdges + 1];
            return 0;
        }
    }
    // Checked after the search, so a full list can still lose an edge.
    if (gBuilder.numEdges >= gBuilder.maxEdges)
        return -1;
    e[2 * gBuilder.numEdges] = a;
    e[2 * gBuilder.numEdges + 1] = b;
    gBuilder.numEdges++;
    return 0;
}

int CollectEdges(const MDL3* model, const MDL3NODE* node, const Vec3* light)
{
    gBuilder.numEdges = 0;
    for (int t = 0; t < node->numTris; t++)
    {
        const MDL3FACE* f = &model->faceData[node->firstIdx + 3 * t];
        // light is in node space, like the normals. A face of zero area has a zero normal, gives 0
        // and counts as lit.
        if (Vec3Dot(&f->normal, light) < 0.0f)
            continue;
        if (ToggleEdge(f->idx[0], f->idx[1]) || ToggleEdge(f->idx[1], f->idx[2]) ||
            ToggleEdge(f->idx[2], f->idx[0]))
        {
            SlLog(SL_LOG_GRAPHICS, "(WARN) shadow volume of %s/%s: more than %i edges\n", model->name,
                  node->name, gBuilder.maxEdges);
            return -1;
        }
    }
    return 0;
}

int WriteCorner(const Vec3* p)
{
    // The writer moves on even when the position failed, which keeps the corner count in step; the
    // caller collects the error.
    int r = D3dVertexPosV(&p->x);
    D3dVertexNext();
    return r;
}

int WriteEdges(const MDL3* model, int first, int count, const Vec3* light)
{
    if (D3dVbLock(gBuilder.vb, I3D_SHADOW_VERTICES_PER_EDGE * count) != 0)
        return -1;
    int r = 0;
    for (int i = first; i < first + count; i++)
    {
        const Vec3* a = &model->vertices[gBuilder.edges[2 * i]].pos;
        const Vec3* b = &model->vertices[gBuilder.edges[2 * i + 1]].pos;
        Vec3 fa, fb;
        // The far corner is a - L: a = (1, 0, 0) with L = (0, 10, 0) gives (1, -10, 0). Near and
        // far corners form a quad of two triangles.
        Vec3Sub(a, light, &fa);
        Vec3Sub(b, light, &fb);
        r |= WriteCorner(a) | WriteCorner(b) | WriteCorner(&fa);
        r |= WriteCorner(b) | WriteCorner(&fb) | WriteCorner(&fa);
    }
    // The buffer is unlocked even after a failed write, then both results decide the return value.
    return (D3dVbUnlock(gBuilder.vb) | r) ? -1 : 0;
}

void DrawPasses(int triangles)
{
    D3dVbBind(gBuilder.vb);
    // Replaces the stencil operations and culling of I3dShadowVolumeStates; depth, blend and
    // stencil function stay as that call set them. One facing adds to the count and the other
    // subtracts, so where both pass the depth test they cancel.
    D3dSetStencilFail(D3DSTENCILOP_KEEP);
    D3dSetStencilZFail(D3DSTENCILOP_KEEP);
    D3dSetStencilPass(D3DSTENCILOP_INCR);
    D3dSetCullMode(D3DCULL_CCW);
    D3dDrawPrimitive(D3DPT_TRIANGLELIST, triangles);
    D3dSetStencilPass(D3DSTENCILOP_DECR);
    D3dSetCullMode(D3DCULL_CW);
    D3dDrawPrimitive(D3DPT_TRIANGLELIST, triangles);
}

void DrawEdges(const MDL3* model, const Vec3* light)
{
    // At least 1, because I3dShadowVolumeCreate refuses fewer than 6 vertices; with 0 the loop
    // would not advance. A buffer of 100 vertices takes 16 edges, so 50 edges need batches of 16,
    // 16, 16 and 2.
    int perBatch = gBuilder.maxVertices / I3D_SHADOW_VERTICES_PER_EDGE;
    for (int first = 0; first < gBuilder.numEdges; first += perBatch)
    {
        int count = gBuilder.numEdges - first < perBatch ? gBuilder.numEdges - first : perBatch;
        if (WriteEdges(model, first, count, light) != 0)
            return;
        // Drawn before the next batch, which writes into the same buffer.
        DrawPasses(2 * count);
    }
}

void ShadowNode(const MDL3* model, const MDL3NODE* node, const Mat4* parent, const Vec3* lightPos)
{
    Mat4 m;
    // Needed for nodes that cast nothing as well, since their children build on m.
    I3dNodeAccumulate(node, parent, &m);
    Mat4 inverse;
    // The inverse brings the light into node space, so vertices and normals can be used
    // untransformed. A node whose matrix cannot be inverted casts no shadow, but its children are
    // still visited.
    if (node->numTris > 0 && (node->flags & MDL3NODE::CASTSHADOW) && Mat4Inverse(&m, &inverse) == 0)
    {
        Vec3 light;
        Mat4TransformPoint(lightPos, &inverse, &light);
        D3dSetWorldMatrix(&m);
        if (CollectEdges(model, node, &light) == 0)
            DrawEdges(model, &light);
    }
    for (const MDL3NODE* c = node->firstChild; c; c = c->nextSibling)
        ShadowNode(model, c, &m, lightPos);
}

Vec3 FaceNormal(const Vec3* k0, const Vec3* k1, const Vec3* k2)
{
    Vec3 e1, e2, n;
    Vec3Sub(k1, k0, &e1);
    Vec3Sub(k2, k0, &e2);
    Vec3Cross(&e1, &e2, &n);
    float len = Vec3Length(&n);
    // Corners on one line give a zero cross product; the normal then stays zero instead of being
    // divided by zero.
    if (len > 0.0f)
        Vec3Scale(&n, 1.0f / len, &n);
    return n;
}

} // namespace

void I3dShadowVolumeStates()
{
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(0);
    D3dSetAlphaBlendEnable(1);
    // These factors discard the source colour and keep the target, so only the stencil changes.
    D3dSetSrcBlend(D3DBLEND_ZERO);
    D3dSetDestBlend(D3DBLEND_ONE);
    D3dSetStencilEnable(1);
    D3dSetStencilFunc(D3DCMP_ALWAYS);
    D3dSetStencilMask(STENCIL_ALL);
    D3dSetStencilFail(D3DSTENCILOP_INCR);
    D3dSetStencilZFail(D3DSTENCILOP_KEEP);
    D3dSetStencilPass(D3DSTENCILOP_INCR);
    TfactorOnly();
}

void I3dShadowDarken()
{
    D3dSetZWriteEnable(0);
    D3dSetZFunc(D3DCMP_ALWAYS);
    // With identity matrices the corners -1 and 1 are already clip coordinates and span the
    // viewport. The matrices and most states are not restored, so later drawing must set its own.
    D3dSetWorldMatrix(&kMat4Identity);
    D3dSetViewMatrix(&kMat4Identity);
    D3dSetProjMatrix(&kMat4Identity);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetFogEnable(0);
    D3dSetAlphaTestEnable(0);
    // The quad winds counter-clockwise on screen; whatever culling the volumes left must not drop it.
    D3dSetCullMode(D3DCULL_NONE);
    TfactorOnly();
    // Direct3D compares the reference with the stored value, so the test is 1 <= count: 0 fails, 1
    // and above pass.
    D3dSetStencilFunc(D3DCMP_LESSEQUAL);
    D3dSetStencilRef(I3D_SHADOW_STENCIL_REF);
    D3dSetStencilPass(D3DSTENCILOP_KEEP);
    D3dSetStencilMask(STENCIL_ALL);
    D3dSetStencilEnable(1);
    // Blending black at alpha 47 leaves 208/255 of the target, so a channel of 255 becomes 208.
    D3dSetTextureFactor(I3D_SHADOW_DARKEN_FACTOR);
    D3dDrawRect(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    D3dSetStencilEnable(0);
}

int I3dShadowVolumeCreate(int n)
{
    // Comes before the check of n, so a refused call also leaves no earlier builder behind.
    I3dShadowVolumeDestroy();
    if (n < I3D_SHADOW_VERTICES_PER_EDGE)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dShadowVolumeCreate(%i): too few vertices\n", n);
        return -1;
    }
    gBuilder.vb = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_POSITION, n);
    // A capacity for edges, not for one batch: 600 vertices allow 300 edges per node, drawn 100 at
    // a time.
    gBuilder.maxEdges = n / 2;
    gBuilder.edges = static_cast<uint16_t*>(SlMalloc(sizeof(uint16_t) * 2 * (size_t)gBuilder.maxEdges));
    if (!gBuilder.vb || !gBuilder.edges)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dShadowVolumeCreate(%i): no buffer\n", n);
        I3dShadowVolumeDestroy();
        return -1;
    }
    gBuilder.maxVertices = n;
    return 0;
}

void I3dShadowVolumeDestroy()
{
    if (gBuilder.vb)
        D3dVbFree(gBuilder.vb);
    SlFree(gBuilder.edges);
    // Clears the pointers and counts, so I3dModelDrawShadowVolume returns -1 until the next
    // create.
    gBuilder = ShadowBuilder();
}

int I3dModelBuildFaces(MDL3* model)
{
    // Tested even when the records exist, because WriteEdges reads the vertices too.
    if (!model || !model->vertices || !model->indices)
        return -1;
    // Existing records are kept, so a change to vertices or indices does not reach them while
    // faceData is set.
    if (model->faceData || model->numIndices == 0)
        return 0;
    model->faceData = static_cast<MDL3FACE*>(SlMalloc(sizeof(MDL3FACE) * (size_t)model->numIndices));
    if (!model->faceData)
        return -1;
    SlMemZero(model->faceData, sizeof(MDL3FACE) * (size_t)model->numIndices);
    for (int n = 0; n < model->numNodes; n++)
    {
        const MDL3NODE* node = &model->nodes[n];
        for (int t = 0; t < node->numTris; t++)
        {
            // A record sits at the index of its triangle's first corner, the same slot
            // CollectEdges reads: with firstIdx 12, triangle 2 is at 18. That is why the array has
            // one record per index.
            int i = node->firstIdx + 3 * t;
            MDL3FACE* f = &model->faceData[i];
            for (int j = 0; j < 3; j++)
                f->idx[j] = model->indices[i + j];
            f->normal = FaceNormal(&model->vertices[f->idx[0]].pos, &model->vertices[f->idx[1]].pos,
                                   &model->vertices[f->idx[2]].pos);
        }
    }
    return 0;
}

int I3dModelDrawShadowVolume(MDL3* model, const Mat4* world, const Vec3* lightPos)
{
    if (!gBuilder.vb || !model || model->numNodes < 1 || I3dModelBuildFaces(model) != 0)
        return -1;
    // lightPos must be in the space that world maps into, as ShadowNode takes it back through the
    // accumulated matrix.
    ShadowNode(model, &model->nodes[0], world, lightPos);
    return 0;
}

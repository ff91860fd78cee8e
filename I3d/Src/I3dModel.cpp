/*
 * Builds, frees and searches model records and copies their vertex and index arrays into static
 * device buffers. A record starts with zeroed arrays that the caller fills; I3dModelCreateBuffers
 * then reads them, and only after that may I3dModelDropArrays release them. Failures inside the
 * helpers leave partial work behind, which the public function that called them undoes before it
 * returns. The matrix setters store pointers that the drawing code follows later.
 */
#include "I3dModel.h"

#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "I3dModelTree.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlStr.h"

#include <cstring>

namespace
{

// A zeroed array of count elements; NULL for 0 (no failure) and on failure (*failed set).
void* AllocArray(int count, size_t size, int* failed)
{
    if (count == 0)
        return nullptr;
    void* p = SlMalloc((size_t)count * size);
    if (!p)
    {
        *failed = 1;
        return nullptr;
    }
    SlMemZero(p, (size_t)count * size);
    return p;
}

// Sets the fields for which the zero bytes from AllocArray would be wrong: materialId 0 would name
// the first material, and a zero matrix would collapse the node to a point.
void InitArrays(MDL3* model)
{
    for (int i = 0; i < model->numNodes; i++)
    {
        model->nodes[i].matrix = kMat4Identity;
        model->nodes[i].materialId = -1;
    }
    for (int i = 0; i < model->numMaterials; i++)
    {
        MDL3MTRL* m = &model->materials[i];
        m->diffuseTex = m->bumpTex = m->detailTex = I3D_TEX_NONE;
    }
}

// On failure the buffer may already exist and stay in the model; I3dModelCreateBuffers frees it.
int FillVertexBuffer(MDL3* model)
{
    model->vertexBuffer = D3dVbCreate(D3D_BUFFER_STATIC, VTX_FORMAT_MODEL, model->numVerts);
    if (!model->vertexBuffer || D3dVbLock(model->vertexBuffer, model->numVerts) != 0)
        return -1;
    int r = 0;
    for (int i = 0; i < model->numVerts; i++)
    {
        const MDL3VERTEX* v = &model->vertices[i];
        r |= D3dVertexPos(v->pos.x, v->pos.y, v->pos.z);
        r |= D3dVertexNormal(v->normal.x, v->normal.y, v->normal.z);
        r |= D3dVertexUv(v->u, v->v);
        D3dVertexNext();
    }
    // The unlock runs even if a vertex write failed, so the buffer is not left locked; either
    // error makes the result -1.
    return (D3dVbUnlock(model->vertexBuffer) | r) ? -1 : 0;
}

int FillIndexBuffer(MDL3* model)
{
    model->indexBuffer = D3dIbCreate(D3D_BUFFER_STATIC, model->numIndices);
    if (!model->indexBuffer)
        return -1;
    uint16_t* out = D3dIbLock(model->indexBuffer, model->numIndices);
    if (!out)
        return -1;
    SlMemCopy16(out, model->indices, (size_t)model->numIndices);
    return D3dIbUnlock(model->indexBuffer);
}

} // namespace

MDL3* I3dModelCreate(int numNodes, int numMaterials, int numVerts, int numIndices)
{
    if (numNodes < 0 || numMaterials < 0 || numVerts < 0 || numIndices < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dModelCreate(%i, %i, %i, %i): negative count\n", numNodes,
              numMaterials, numVerts, numIndices);
        return nullptr;
    }
    int failed = 0;
    MDL3* model = static_cast<MDL3*>(AllocArray(1, sizeof(MDL3), &failed));
    if (!model)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dModelCreate: out of memory\n");
        return nullptr;
    }
    // Set before the arrays are allocated: the zeroed state is MDL3_STATE_CALLER, with which
    // I3dModelFree would keep the record and its arrays after a failed allocation.
    model->state = MDL3_STATE_IN_PLACE;
    model->refCount = 1;
    model->numNodes = numNodes;
    model->numMaterials = numMaterials;
    model->numVerts = numVerts;
    model->numIndices = numIndices;
    // One failure does not stop the later allocations. The flag stays set, and a single check
    // below covers all four arrays, so a NULL array with a count of 0 is not mistaken for an
    // error.
    model->nodes = static_cast<MDL3NODE*>(AllocArray(numNodes, sizeof(MDL3NODE), &failed));
    model->materials = static_cast<MDL3MTRL*>(AllocArray(numMaterials, sizeof(MDL3MTRL), &failed));
    model->vertices = static_cast<MDL3VERTEX*>(AllocArray(numVerts, sizeof(MDL3VERTEX), &failed));
    model->indices = static_cast<uint16_t*>(AllocArray(numIndices, sizeof(uint16_t), &failed));
    if (failed)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) I3dModelCreate(%i, %i, %i, %i): out of memory\n", numNodes,
              numMaterials, numVerts, numIndices);
        I3dModelFree(model);
        return nullptr;
    }
    InitArrays(model);
    return model;
}

void I3dModelFree(MDL3* model)
{
    if (!model)
        return;
    I3dModelFreeBuffers(model);
    SlFree(model->faceData);
    // A caller-owned record outlives this call, so its pointer must not be left dangling.
    model->faceData = nullptr;
    if (model->state == MDL3_STATE_CALLER)
        return;
    SlFree(model->nodes);
    SlFree(model->materials);
    SlFree(model->vertices);
    SlFree(model->indices);
    SlFree(model);
}

// The counts stay as they were, because the buffers still hold that many elements.
// I3dModelCreateBuffers therefore fails afterwards for a model that is not empty.
void I3dModelDropArrays(MDL3* model)
{
    SlFree(model->vertices);
    SlFree(model->indices);
    model->vertices = nullptr;
    model->indices = nullptr;
}

// Overwrites both buffer pointers without freeing old buffers, so call I3dModelFreeBuffers first
// if the model has any. With both counts 0 it succeeds and creates nothing.
int I3dModelCreateBuffers(MDL3* model)
{
    if ((model->numVerts > 0 && !model->vertices) || (model->numIndices > 0 && !model->indices))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %s: no vertex or index arrays for the buffers\n", model->name);
        return -1;
    }
    int r = 0;
    if (model->numVerts > 0)
        r |= FillVertexBuffer(model);
    // Skipped once the vertex buffer has failed, as the model needs both to be drawn.
    if (r == 0 && model->numIndices > 0)
        r |= FillIndexBuffer(model);
    if (r != 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %s: could not fill the vertex and index buffers\n", model->name);
        I3dModelFreeBuffers(model);
        return -1;
    }
    return 0;
}

void I3dModelFreeBuffers(MDL3* model)
{
    if (model->vertexBuffer)
        D3dVbFree(model->vertexBuffer);
    if (model->indexBuffer)
        D3dIbFree(model->indexBuffer);
    model->vertexBuffer = nullptr;
    model->indexBuffer = nullptr;
}

void I3dModelSetRootDistances(MDL3* model)
{
    if (model->numNodes < 1)
        return;
    MDL3NODE* root = &model->nodes[0];
    Vec3 diagonal;
    // Bounds from (0, 0, 0) to (3, 4, 0) give d = 5, so maxDist is 100 and fadeRange is 10.
    float d = Vec3Length(Vec3Sub(&root->bounds.max, &root->bounds.min, &diagonal));
    root->maxDist = MDL3_ROOT_MAXDIST_FACTOR * d;
    root->fadeRange = MDL3_ROOT_FADE_FACTOR * d;
}

MDL3NODE* I3dNodeFind(MDL3NODE* from, const char* name)
{
    if (!from || !name)
        return nullptr;
    for (MDL3NODE* n = from; n; n = I3dNodeNext(n, from))
    {
        // Case matters here, unlike in I3dModelFindMaterial. The limit keeps the comparison inside
        // the field even when a name fills all 32 bytes.
        if (strncmp(n->name, name, MDL3_NAME_SIZE) == 0)
            return n;
    }
    return nullptr;
}

MDL3MTRL* I3dModelFindMaterial(MDL3* model, const char* name)
{
    if (!model || !name)
        return nullptr;
    for (int i = 0; i < model->numMaterials; i++)
    {
        if (SlStrEqualNoCaseN(model->materials[i].name, name, MDL3_NAME_SIZE))
            return &model->materials[i];
    }
    return nullptr;
}

MDL3NODE* I3dNodeSetMatrix(MDL3NODE* node, const Mat4* m)
{
    if (!node)
        return nullptr;
    // Only the pointer is kept, so the matrix must outlive the attachment, and later changes to it
    // show in the next draw. Pointer and flag change together because NodeMatrix tests both.
    node->extraMatrix = m;
    if (m)
        node->flags |= MDL3NODE::EXTRAMATRIX;
    else
        node->flags &= ~MDL3NODE::EXTRAMATRIX;
    return node;
}

MDL3NODE* I3dNodeClearMatrix(MDL3NODE* node)
{
    return I3dNodeSetMatrix(node, nullptr);
}

void I3dMaterialSetTexMatrix(MDL3MTRL* material, const Mat4* m)
{
    if (material)
        material->texMatrix = m;
}

void I3dModelCopyName(char* dst, const char* src)
{
    SlStrCopy(dst, src ? src : "", MDL3_NAME_SIZE);
}

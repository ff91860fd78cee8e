// The MDL3 model: a tree of nodes in pre-order, materials, vertices and 16-bit indices, drawn from one
// static vertex buffer and one static index buffer. The file keeps 32-bit offsets where this record keeps
// pointers, so a file is always parsed into these records (I3dModelFile.h), never used in place.
#pragma once

#include "BBox.h"
#include "I3dTexTable.h"
#include "Mat4.h"
#include "Vec3.h"

#include <cstdint>

struct D3dVertexBuffer;
struct D3dIndexBuffer;

constexpr int MDL3_NAME_SIZE = 32;

// state: 2 in a processed file; at run time 1 when the vertex and index arrays are kept, 2 when only the
// device buffers hold them (copy load). A model of state 0 is owned by its caller and never freed here.
constexpr int MDL3_STATE_CALLER = 0;
constexpr int MDL3_STATE_IN_PLACE = 1;
constexpr int MDL3_STATE_PROCESSED = 2;
constexpr int MDL3_STATE_COPY = 2;

// Every load sets the root's draw distances from its bounds diagonal d.
constexpr float MDL3_ROOT_MAXDIST_FACTOR = 20.0f;
constexpr float MDL3_ROOT_FADE_FACTOR = 2.0f;

// Node trees deeper than this are refused, so that every tree walk has a bounded depth.
constexpr int MDL3_MAX_DEPTH = 256;

struct MDL3MTRL
{
    char name[MDL3_NAME_SIZE];
    float ambient[4]; // r, g, b, a
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    int doubleSided;
    char diffuseMap[MDL3_NAME_SIZE];
    I3dTexture diffuseTex;
    char bumpMap[MDL3_NAME_SIZE];
    I3dTexture bumpTex;
    char detailMap[MDL3_NAME_SIZE];
    I3dTexture detailTex;
    float detailOffset[2];
    int reflective;
    float bumpOffset[2];
    const Mat4* texMatrix; // caller-owned; applied to the diffuse coordinates
};

struct MDL3NODE
{
    enum Flag : unsigned
    {
        VISIBLE = 0x01,
        EXTRAMATRIX = 0x02, // run time: extraMatrix is attached
        NODETRANSFORM = 0x04,
        CASTSHADOW = 0x08,
        RECEIVESHADOWS = 0x10,
        MOTIONBLUR = 0x20,
        COLLISION = 0x40,
        INFINITEVIS = 0x80,
    };

    char name[MDL3_NAME_SIZE];
    MDL3NODE* parent;
    MDL3NODE* nextSibling;
    MDL3NODE* prevSibling;
    MDL3NODE* firstChild;
    int numChildren;
    int minVertIdx;
    int maxVertIdx;
    int firstIdx;
    unsigned flags;
    Mat4 matrix;             // relative to the parent
    const Mat4* extraMatrix; // caller-owned; applied before matrix while EXTRAMATRIX is set
    int numTris;
    BBox bounds;    // node space
    int materialId; // -1 none
    MDL3MTRL* material;
    Vec3 sphereCentre;
    float sphereRadius;
    float maxDist; // 0: unlimited (non-root nodes)
    float fadeRange;
    float minDist;
};

struct MDL3VERTEX
{
    Vec3 pos;
    Vec3 normal;
    float u, v;
    float spare[2]; // kept for the writer; nothing reads them
};

// One triangle of the shadow-volume builder: unit normal and corner indices (I3dShadow.h).
struct MDL3FACE
{
    Vec3 normal;
    uint16_t idx[3];
    uint16_t pad;
};

struct MDL3
{
    char name[MDL3_NAME_SIZE];
    int state;
    int numMaterials;
    MDL3MTRL* materials;
    int numNodes;
    MDL3NODE* nodes; // root first
    int numVerts;
    MDL3VERTEX* vertices; // NULL after a copy load
    int numIndices;
    uint16_t* indices; // NULL after a copy load
    D3dVertexBuffer* vertexBuffer;
    D3dIndexBuffer* indexBuffer;
    int shared;
    int refCount;
    MDL3FACE* faceData; // indexed by a triangle's first index; NULL until the shadow builder needs it
    MDL3* next;
};

// A zeroed model with arrays of the given sizes (each may be 0): state 1, refCount 1, identity node
// matrices, materialId -1, texture indices -1; not in the model list. NULL after a log line for a
// negative count or no memory.
MDL3* I3dModelCreate(int numNodes, int numMaterials, int numVerts, int numIndices);
// Frees the buffers, the face data and the arrays of the model and the record itself (state 0: only the
// buffers and face data). NULL is ignored.
void I3dModelFree(MDL3* model);
// Drops the vertex and index arrays (a copy load keeps only the device buffers).
void I3dModelDropArrays(MDL3* model);

// The static vertex buffer (format 35) and index buffer from the arrays; none for an empty array.
// 0, or -1 after a log line (no arrays, no device, a failed lock) with no buffer left.
int I3dModelCreateBuffers(MDL3* model);
void I3dModelFreeBuffers(MDL3* model);

// Root maxDist = 20 d and fadeRange = 2 d with d the length of the root bounds' diagonal.
void I3dModelSetRootDistances(MDL3* model);

// The first node of the subtree (pre-order) named exactly name, or NULL.
MDL3NODE* I3dNodeFind(MDL3NODE* from, const char* name);
// The first material named name ignoring ASCII case, or NULL.
MDL3MTRL* I3dModelFindMaterial(MDL3* model, const char* name);
// Attach (EXTRAMATRIX set) or detach the caller-owned extra matrix; both return the node.
MDL3NODE* I3dNodeSetMatrix(MDL3NODE* node, const Mat4* m);
MDL3NODE* I3dNodeClearMatrix(MDL3NODE* node);
void I3dMaterialSetTexMatrix(MDL3MTRL* material, const Mat4* m);

// Copies a name into a 32-byte field, cut and terminated.
void I3dModelCopyName(char* dst, const char* src);

/*
 * Turns the bytes of an MDL3 file into a linked, checked model and back again. Reading goes from
 * the header's counts and offsets through a range check of the four arrays to allocation,
 * field-by-field parsing, linking of the node tree, a check of the result and, last, the material
 * pointers. Writing checks the model first, lays the arrays out in a zeroed block and can store
 * that block on disk. Both directions share the byte offsets in the enums below, so the layout of
 * the structs in memory does not affect the format.
 */
#include "I3dModelFile.h"

#include "I3dModelTree.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"

#include <climits>
#include <cstring>

namespace
{

// Byte offsets in the header. The last field ends at byte 68; the rest up to 96 is not read and is
// written as zeros.
enum HeaderField
{
    HDR_NAME = 0,
    HDR_STATE = 32,
    HDR_NUM_MATERIALS = 36,
    HDR_MATERIALS = 40,
    HDR_NUM_NODES = 44,
    HDR_NODES = 48,
    HDR_NUM_VERTS = 52,
    HDR_VERTICES = 56,
    HDR_NUM_INDICES = 60,
    HDR_INDICES = 64,
};

// Byte offsets in a node record. The gaps, such as 64 to 71 and 140 to 251, are ignored by
// ParseNode and come out as zeros, because the image is cleared before WriteNode runs.
enum NodeField
{
    NODE_NAME = 0,
    NODE_NUM_CHILDREN = 48,
    NODE_MIN_VERT = 52,
    NODE_MAX_VERT = 56,
    NODE_FIRST_IDX = 60,
    NODE_FLAGS = 72,
    NODE_MATRIX = 76,
    NODE_NUM_TRIS = 252,
    NODE_BOUNDS = 256,
    NODE_MATERIAL_ID = 284,
    NODE_SPHERE_CENTRE = 304,
    NODE_SPHERE_RADIUS = 316,
    NODE_MAX_DIST = 320,
    NODE_FADE_RANGE = 324,
    NODE_MIN_DIST = 328,
};

// Byte offsets in a material record. The three map names start 36 bytes apart, but only 32 of
// those bytes are the name; the 4 behind it are ignored.
enum MaterialField
{
    MTRL_NAME = 0,
    MTRL_AMBIENT = 32,
    MTRL_DIFFUSE = 48,
    MTRL_SPECULAR = 64,
    MTRL_EMISSIVE = 80,
    MTRL_SHININESS = 96,
    MTRL_DOUBLE_SIDED = 100,
    MTRL_DIFFUSE_MAP = 104,
    MTRL_BUMP_MAP = 140,
    MTRL_DETAIL_MAP = 176,
    MTRL_DETAIL_OFFSET = 212,
    MTRL_REFLECTIVE = 220,
    MTRL_BUMP_OFFSET = 228,
};

// Ten floats of 4 bytes make up the 40 of MDL3_VERTEX_BYTES; ParseVertex and WriteVertex must
// agree on their order.
constexpr int VERTEX_FLOATS = 10;
// Masked out on reading and on writing, so this flag does not pass between a file and a model in
// either direction.
constexpr unsigned RUNTIME_FLAGS = MDL3NODE::EXTRAMATRIX;

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter. The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t Get32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int GetInt(const uint8_t* p)
{
    return (int)Get32(p);
}

// Copies the bit pattern without converting the number: the bytes 00 00 80 3F give 1.0. memcpy
// avoids reading an integer through a float pointer.
float GetFloat(const uint8_t* p)
{
    uint32_t bits = Get32(p);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

void GetFloats(const uint8_t* p, float* out, int n)
{
    for (int i = 0; i < n; i++)
        out[i] = GetFloat(p + 4 * i);
}

void GetVec3(const uint8_t* p, Vec3* out)
{
    Vec3Set(out, GetFloat(p), GetFloat(p + 4), GetFloat(p + 8));
}

// A 32-byte field that may lack its terminator: cut to 31 characters.
void GetName(const uint8_t* p, char* out)
{
    int n = 0;
    while (n < MDL3_NAME_SIZE - 1 && p[n])
    {
        out[n] = (char)p[n];
        n++;
    }
    out[n] = 0;
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

void PutFloat(uint8_t* p, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    Put32(p, bits);
}

void PutFloats(uint8_t* p, const float* v, int n)
{
    for (int i = 0; i < n; i++)
        PutFloat(p + 4 * i, v[i]);
}

void PutVec3(uint8_t* p, const Vec3* v)
{
    PutFloat(p, v->x);
    PutFloat(p + 4, v->y);
    PutFloat(p + 8, v->z);
}

// Writes no terminator and leaves the rest of the field alone, so the target must already be zero.
// At most 31 characters are copied, which leaves room for the zero that GetName stops at.
void PutName(uint8_t* p, const char* name)
{
    size_t n = strnlen(name, MDL3_NAME_SIZE - 1);
    memcpy(p, name, n);
}

// Returns -1 so that a check can log and fail in one return statement. The name is cut to 200
// characters because it may be a long path.
int Fail(const char* what, const char* why)
{
    SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: %s\n", what, why);
    return -1;
}

// One array as the header describes it. Count and offset are raw file values until CheckArray has
// accepted them.
struct ArrayRef
{
    int count;
    uint32_t offset;
    int elementSize;
    const char* label;
};

// Accepts an array that lies wholly inside the file: two nodes at offset 96 end at 96 + 2 * 420 =
// 936, so the file needs at least 936 bytes. An empty array passes with whatever offset it has,
// since nothing is read through it.
int CheckArray(const ArrayRef& a, int size, const char* what)
{
    if (a.count < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: negative %s count %i\n", what, a.label, a.count);
        return -1;
    }
    // Needs 64 bits: 10226113 nodes of 420 bytes would wrap to 164 in 32 bits and pass as a tiny
    // array.
    uint64_t end = (uint64_t)a.offset + (uint64_t)a.count * (uint64_t)a.elementSize;
    if (a.count > 0 && end > (uint64_t)size)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: %i %s at %u lie beyond the file's %i bytes\n", what,
              a.count, a.label, a.offset, size);
        return -1;
    }
    return 0;
}

// Copies the fields as they stand; their ranges are checked later by CheckNode. The tree links and
// the material pointer are not in the file and are set after parsing.
void ParseNode(const uint8_t* p, MDL3NODE* n)
{
    GetName(p + NODE_NAME, n->name);
    n->numChildren = GetInt(p + NODE_NUM_CHILDREN);
    n->minVertIdx = GetInt(p + NODE_MIN_VERT);
    n->maxVertIdx = GetInt(p + NODE_MAX_VERT);
    n->firstIdx = GetInt(p + NODE_FIRST_IDX);
    n->flags = Get32(p + NODE_FLAGS) & ~RUNTIME_FLAGS;
    GetFloats(p + NODE_MATRIX, &n->matrix.m[0][0], 16);
    n->numTris = GetInt(p + NODE_NUM_TRIS);
    GetVec3(p + NODE_BOUNDS, &n->bounds.min);
    GetVec3(p + NODE_BOUNDS + 12, &n->bounds.max);
    n->materialId = GetInt(p + NODE_MATERIAL_ID);
    GetVec3(p + NODE_SPHERE_CENTRE, &n->sphereCentre);
    n->sphereRadius = GetFloat(p + NODE_SPHERE_RADIUS);
    n->maxDist = GetFloat(p + NODE_MAX_DIST);
    n->fadeRange = GetFloat(p + NODE_FADE_RANGE);
    n->minDist = GetFloat(p + NODE_MIN_DIST);
}

void ParseMaterial(const uint8_t* p, MDL3MTRL* m)
{
    GetName(p + MTRL_NAME, m->name);
    GetFloats(p + MTRL_AMBIENT, m->ambient, 4);
    GetFloats(p + MTRL_DIFFUSE, m->diffuse, 4);
    GetFloats(p + MTRL_SPECULAR, m->specular, 4);
    GetFloats(p + MTRL_EMISSIVE, m->emissive, 4);
    m->shininess = GetFloat(p + MTRL_SHININESS);
    m->doubleSided = GetInt(p + MTRL_DOUBLE_SIDED);
    GetName(p + MTRL_DIFFUSE_MAP, m->diffuseMap);
    GetName(p + MTRL_BUMP_MAP, m->bumpMap);
    GetName(p + MTRL_DETAIL_MAP, m->detailMap);
    GetFloats(p + MTRL_DETAIL_OFFSET, m->detailOffset, 2);
    m->reflective = GetInt(p + MTRL_REFLECTIVE);
    GetFloats(p + MTRL_BUMP_OFFSET, m->bumpOffset, 2);
}

// The two spare floats are kept so that WriteVertex can put them back unchanged.
void ParseVertex(const uint8_t* p, MDL3VERTEX* v)
{
    float f[VERTEX_FLOATS];
    GetFloats(p, f, VERTEX_FLOATS);
    Vec3Set(&v->pos, f[0], f[1], f[2]);
    Vec3Set(&v->normal, f[3], f[4], f[5]);
    v->u = f[6];
    v->v = f[7];
    v->spare[0] = f[8];
    v->spare[1] = f[9];
}

// refs must have passed CheckArray and must be in the order nodes, materials, vertices, indices.
// The loops run to the model's own counts, so the model has to be created with the counts from
// refs.
void ParseArrays(const uint8_t* data, const ArrayRef* refs, MDL3* model)
{
    // The size_t cast keeps the byte offset from overflowing an int when there are millions of
    // records.
    for (int i = 0; i < model->numNodes; i++)
        ParseNode(data + refs[0].offset + (size_t)i * MDL3_NODE_BYTES, &model->nodes[i]);
    for (int i = 0; i < model->numMaterials; i++)
        ParseMaterial(data + refs[1].offset + (size_t)i * MDL3_MTRL_BYTES, &model->materials[i]);
    for (int i = 0; i < model->numVerts; i++)
        ParseVertex(data + refs[2].offset + (size_t)i * MDL3_VERTEX_BYTES, &model->vertices[i]);
    const uint8_t* idx = data + refs[3].offset;
    // Low byte first: the bytes 34 12 give index 0x1234.
    for (int i = 0; i < model->numIndices; i++)
        model->indices[i] = (uint16_t)(idx[2 * i] | idx[2 * i + 1] << 8);
}

// Turns material numbers into pointers; a negative number means no material. Runs after
// I3dModelCheck, because CheckNode is what keeps materialId below numMaterials.
void BindMaterials(MDL3* model)
{
    for (int i = 0; i < model->numNodes; i++)
    {
        MDL3NODE* n = &model->nodes[i];
        n->material = n->materialId >= 0 ? &model->materials[n->materialId] : nullptr;
    }
}

// Walks the links from the root and compares the nodes met with the array. Each node must lie
// inside the array before its fields are read, and the running count stops a walk that goes round
// in a circle.
int CheckTree(const MDL3* model, const char* what)
{
    const MDL3NODE* root = &model->nodes[0];
    if (root->parent)
        return Fail(what, "the root has a parent");
    int count = 0;
    for (const MDL3NODE* n = root; n; n = I3dNodeNext(n, root))
    {
        if (n < model->nodes || n >= model->nodes + model->numNodes || ++count > model->numNodes)
            return Fail(what, "node links leave the node array");
        int depth = 0;
        // Counts the ancestors by following parent, with the root at depth 0. A node with
        // MDL3_MAX_DEPTH ancestors is refused, which also ends a loop of parent links.
        for (const MDL3NODE* p = n; p->parent; p = p->parent)
        {
            if (++depth >= MDL3_MAX_DEPTH)
                return Fail(what, "node tree too deep");
        }
    }
    // Nodes the walk cannot reach are an error too: WriteArrays emits one record per node reached,
    // while WriteHeader and ImageSize reckon with numNodes.
    if (count != model->numNodes)
        return Fail(what, "numNodes is more than the node tree holds");
    return 0;
}

// Relies on CheckNode having tested the triangle range first; otherwise firstIdx + i could read
// past the index array.
int CheckNodeIndices(const MDL3* model, const MDL3NODE* n, const char* what)
{
    for (int i = 0; i < 3 * n->numTris; i++)
    {
        int v = model->indices[n->firstIdx + i];
        if (v < n->minVertIdx || v > n->maxVertIdx)
        {
            SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: node \"%s\" index %i outside vertices %i..%i\n", what,
                  n->name, v, n->minVertIdx, n->maxVertIdx);
            return -1;
        }
    }
    return 0;
}

// Tests one node against the array sizes, cheapest checks first, so that each later step can rely
// on the earlier ones. A negative materialId is allowed and means no material.
int CheckNode(const MDL3* model, const MDL3NODE* n, const char* what)
{
    if (n->materialId >= model->numMaterials)
        return Fail(what, "materialId beyond the materials");
    if (n->numTris < 0 || n->firstIdx < 0)
        return Fail(what, "negative triangle count or first index");
    // Computed in 64 bits, since 3 * numTris can exceed an int. With firstIdx 30 and 4 triangles
    // the sum is 42, which fits an array of exactly 42 indices.
    if ((int64_t)n->firstIdx + 3 * (int64_t)n->numTris > model->numIndices)
        return Fail(what, "triangles beyond the index array");
    // Without triangles the vertex range is not used, so its values do not matter.
    if (n->numTris == 0)
        return 0;
    if (n->minVertIdx < 0 || n->minVertIdx > n->maxVertIdx || n->maxVertIdx >= model->numVerts)
        return Fail(what, "vertex range outside the vertex array");
    return model->indices ? CheckNodeIndices(model, n, what) : 0;
}

// Places the arrays back to back in the order WriteArrays uses. Two nodes, one material and ten
// vertices give the offsets 96, 936, 1212 and 1612. The 32-bit sums cannot wrap because
// I3dModelToImage has already limited the whole image to INT_MAX.
void WriteHeader(const MDL3* model, uint8_t* p)
{
    uint32_t nodes = MDL3_HEADER_BYTES;
    uint32_t materials = nodes + (uint32_t)model->numNodes * MDL3_NODE_BYTES;
    uint32_t vertices = materials + (uint32_t)model->numMaterials * MDL3_MTRL_BYTES;
    uint32_t indices = vertices + (uint32_t)model->numVerts * MDL3_VERTEX_BYTES;
    PutName(p + HDR_NAME, model->name);
    Put32(p + HDR_STATE, MDL3_STATE_PROCESSED);
    Put32(p + HDR_NUM_MATERIALS, (uint32_t)model->numMaterials);
    Put32(p + HDR_MATERIALS, materials);
    Put32(p + HDR_NUM_NODES, (uint32_t)model->numNodes);
    Put32(p + HDR_NODES, nodes);
    Put32(p + HDR_NUM_VERTS, (uint32_t)model->numVerts);
    Put32(p + HDR_VERTICES, vertices);
    Put32(p + HDR_NUM_INDICES, (uint32_t)model->numIndices);
    Put32(p + HDR_INDICES, indices);
}

// The links are not stored as such; record order together with numChildren stands for the tree.
void WriteNode(const MDL3NODE* n, uint8_t* p)
{
    PutName(p + NODE_NAME, n->name);
    Put32(p + NODE_NUM_CHILDREN, (uint32_t)n->numChildren);
    Put32(p + NODE_MIN_VERT, (uint32_t)n->minVertIdx);
    Put32(p + NODE_MAX_VERT, (uint32_t)n->maxVertIdx);
    Put32(p + NODE_FIRST_IDX, (uint32_t)n->firstIdx);
    Put32(p + NODE_FLAGS, n->flags & ~RUNTIME_FLAGS);
    PutFloats(p + NODE_MATRIX, &n->matrix.m[0][0], 16);
    Put32(p + NODE_NUM_TRIS, (uint32_t)n->numTris);
    PutVec3(p + NODE_BOUNDS, &n->bounds.min);
    PutVec3(p + NODE_BOUNDS + 12, &n->bounds.max);
    Put32(p + NODE_MATERIAL_ID, (uint32_t)n->materialId);
    PutVec3(p + NODE_SPHERE_CENTRE, &n->sphereCentre);
    PutFloat(p + NODE_SPHERE_RADIUS, n->sphereRadius);
    PutFloat(p + NODE_MAX_DIST, n->maxDist);
    PutFloat(p + NODE_FADE_RANGE, n->fadeRange);
    PutFloat(p + NODE_MIN_DIST, n->minDist);
}

void WriteMaterial(const MDL3MTRL* m, uint8_t* p)
{
    PutName(p + MTRL_NAME, m->name);
    PutFloats(p + MTRL_AMBIENT, m->ambient, 4);
    PutFloats(p + MTRL_DIFFUSE, m->diffuse, 4);
    PutFloats(p + MTRL_SPECULAR, m->specular, 4);
    PutFloats(p + MTRL_EMISSIVE, m->emissive, 4);
    PutFloat(p + MTRL_SHININESS, m->shininess);
    Put32(p + MTRL_DOUBLE_SIDED, (uint32_t)m->doubleSided);
    PutName(p + MTRL_DIFFUSE_MAP, m->diffuseMap);
    PutName(p + MTRL_BUMP_MAP, m->bumpMap);
    PutName(p + MTRL_DETAIL_MAP, m->detailMap);
    PutFloats(p + MTRL_DETAIL_OFFSET, m->detailOffset, 2);
    Put32(p + MTRL_REFLECTIVE, (uint32_t)m->reflective);
    PutFloats(p + MTRL_BUMP_OFFSET, m->bumpOffset, 2);
}

void WriteVertex(const MDL3VERTEX* v, uint8_t* p)
{
    const float f[VERTEX_FLOATS] = {v->pos.x,    v->pos.y, v->pos.z, v->normal.x, v->normal.y,
                                    v->normal.z, v->u,     v->v,     v->spare[0], v->spare[1]};
    PutFloats(p, f, VERTEX_FLOATS);
}

// One write position runs through all four arrays, so their order must match the offsets in
// WriteHeader.
void WriteArrays(const MDL3* model, uint8_t* data)
{
    uint8_t* p = data + MDL3_HEADER_BYTES;
    const MDL3NODE* root = &model->nodes[0];
    // Follows the tree instead of the array, which gives pre-order records even if the array is
    // ordered otherwise. Materials, vertices and indices keep their array order, because nodes
    // refer to them by number.
    for (const MDL3NODE* n = root; n; n = I3dNodeNext(n, root), p += MDL3_NODE_BYTES)
        WriteNode(n, p);
    for (int i = 0; i < model->numMaterials; i++, p += MDL3_MTRL_BYTES)
        WriteMaterial(&model->materials[i], p);
    for (int i = 0; i < model->numVerts; i++, p += MDL3_VERTEX_BYTES)
        WriteVertex(&model->vertices[i], p);
    for (int i = 0; i < model->numIndices; i++, p += MDL3_INDEX_BYTES)
    {
        p[0] = (uint8_t)model->indices[i];
        p[1] = (uint8_t)(model->indices[i] >> 8);
    }
}

// Summed in 64 bits so that the caller can detect an image that is too large. One node, one
// material, three vertices and three indices take 96 + 420 + 276 + 120 + 6 = 918 bytes.
int64_t ImageSize(const MDL3* model)
{
    return MDL3_HEADER_BYTES + (int64_t)model->numNodes * MDL3_NODE_BYTES +
           (int64_t)model->numMaterials * MDL3_MTRL_BYTES + (int64_t)model->numVerts * MDL3_VERTEX_BYTES +
           (int64_t)model->numIndices * MDL3_INDEX_BYTES;
}

} // namespace

// Works in stages, each relying on the one before: header size, array ranges, allocation, parsing,
// links, contents, material pointers. The image is only read, and the caller frees the returned
// model.
MDL3* I3dModelFromImage(const void* image, int size, const char* what, int* fileState)
{
    const uint8_t* data = static_cast<const uint8_t*>(image);
    if (!what)
        what = "(image)";
    if (!data || size < MDL3_HEADER_BYTES)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: truncated header (%i bytes)\n", what, data ? size : 0);
        return nullptr;
    }
    // The order is fixed: I3dModelCreate and ParseArrays below pick the entries by position.
    const ArrayRef refs[4] = {
        {GetInt(data + HDR_NUM_NODES), Get32(data + HDR_NODES), MDL3_NODE_BYTES, "nodes"},
        {GetInt(data + HDR_NUM_MATERIALS), Get32(data + HDR_MATERIALS), MDL3_MTRL_BYTES, "materials"},
        {GetInt(data + HDR_NUM_VERTS), Get32(data + HDR_VERTICES), MDL3_VERTEX_BYTES, "vertices"},
        {GetInt(data + HDR_NUM_INDICES), Get32(data + HDR_INDICES), MDL3_INDEX_BYTES, "indices"},
    };
    for (const ArrayRef& r : refs)
    {
        if (CheckArray(r, size, what) != 0)
            return nullptr;
    }
    // Node 0 serves as the root in the checks and when writing, so a model needs at least one
    // node.
    if (refs[0].count < 1)
    {
        Fail(what, "no nodes");
        return nullptr;
    }
    MDL3* model = I3dModelCreate(refs[0].count, refs[1].count, refs[2].count, refs[3].count);
    if (!model)
        return nullptr;
    ParseArrays(data, refs, model);
    GetName(data + HDR_NAME, model->name);
    // Linking comes first because the check follows the links; the || skips the check when linking
    // has failed.
    if (I3dModelLinkNodes(model, what) != 0 || I3dModelCheck(model, what) != 0)
    {
        I3dModelFree(model);
        return nullptr;
    }
    BindMaterials(model);
    // Set only on success; after a failure the caller's variable keeps its old value.
    if (fileState)
        *fileState = GetInt(data + HDR_STATE);
    return model;
}

// Tests the tree before the single nodes and stops at the first error, so one log line describes
// one problem.
int I3dModelCheck(const MDL3* model, const char* what)
{
    if (!what)
        what = model ? model->name : "(null)";
    if (!model || model->numNodes < 1 || !model->nodes)
        return Fail(what, "no nodes");
    if (CheckTree(model, what) != 0)
        return -1;
    for (int i = 0; i < model->numNodes; i++)
    {
        if (CheckNode(model, &model->nodes[i], what) != 0)
            return -1;
    }
    return 0;
}

// Takes a non-const model because the child counts are refreshed in place. The outputs are cleared
// first, so after a failure the caller holds NULL and 0; after success the caller must free the
// block.
int I3dModelToImage(MDL3* model, unsigned char** out, int* size)
{
    *out = nullptr;
    *size = 0;
    if (!model)
        return -1;
    if ((model->numVerts > 0 && !model->vertices) || (model->numIndices > 0 && !model->indices))
        return Fail(model->name, "cannot be written: its vertex and index arrays are not in memory");
    if (I3dModelCheck(model, nullptr) != 0)
        return -1;
    // Has to run before WriteArrays, which stores numChildren as it finds it.
    I3dModelCountChildren(model);
    int64_t bytes = ImageSize(model);
    // The size is handed back as an int, and the 32-bit offsets in the header depend on this limit
    // as well.
    if (bytes > INT_MAX)
        return Fail(model->name, "too large to write");
    uint8_t* data = static_cast<uint8_t*>(SlMalloc((size_t)bytes));
    if (!data)
        return Fail(model->name, "out of memory for the file image");
    // Needed for the gaps between the fields and for the ends of the names, which PutName does not
    // write.
    SlMemZero(data, (size_t)bytes);
    WriteHeader(model, data);
    WriteArrays(model, data);
    *out = data;
    *size = (int)bytes;
    return 0;
}

// Builds the whole image before opening the file, so a model that is refused leaves an existing
// file at path untouched. The image is freed on both ways out after that.
int I3dModelSave(MDL3* model, const char* path)
{
    unsigned char* image = nullptr;
    int size = 0;
    if (!path || I3dModelToImage(model, &image, &size) != 0)
        return -1;
    int handle = SlFileOpen(path, SL_FILE_WRITE);
    if (handle < 0)
    {
        SlFree(image);
        return Fail(path, "cannot open for writing");
    }
    int written = SlFileWrite(handle, image, size);
    // Closes even after a short write, and a failed close counts as a failed save.
    int closed = SlFileClose(handle);
    SlFree(image);
    if (written != size || closed != 0)
    {
        SlFileDelete(path);
        return Fail(path, "write failed, file removed");
    }
    return 0;
}

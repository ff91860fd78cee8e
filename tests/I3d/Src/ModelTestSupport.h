// MDL3 images built byte by byte from the file layout (independent of the engine's writer), small
// models, and a device without a display that keeps buffers in memory and records states and draws.
#pragma once

#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dState.h"
#include "Dx8Kernel.h"
#include "I3dModel.h"
#include "ImageTestSupport.h"
#include "RefusingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mdltest
{

using imagetest::Bytes;

// The defaults describe a node that draws nothing: no triangles, no material, identity matrix. A
// test sets only what it needs, and PutNode() places the fields at their offsets in the record.
struct NodeSpec
{
    std::string name = "node";
    // Counts direct children only. In ThreeNodeSpec() the nodes stand in the order root, child,
    // leaf with counts 1, 1, 0, although the root has two descendants.
    int numChildren = 0;
    int minVert = 0;
    // Inclusive: a node with the four vertices 0 to 3 has 3 here.
    int maxVert = 0;
    // Position in the index list of the whole image, so the node using the second quad starts at
    // 6.
    int firstIdx = 0;
    unsigned flags = 0;
    Mat4 matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    int numTris = 0;
    BBox bounds = {{0, 0, 0}, {0, 0, 0}};
    int materialId = -1;
    Vec3 sphereCentre = {0, 0, 0};
    float sphereRadius = 0.0f;
    float maxDist = 0.0f;
    float fadeRange = 0.0f;
    float minDist = 0.0f;
};

struct MtrlSpec
{
    std::string name = "mat";
    float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float diffuse[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 8.0f;
    int doubleSided = 0;
    // An empty name leaves its field in the record all zero.
    std::string diffuseMap, bumpMap, detailMap;
    float detailOffset[2] = {0.0f, 0.0f};
    int reflective = 0;
    float bumpOffset[2] = {0.0f, 0.0f};
};

// BuildImage() takes the counts and offsets from the sizes of these vectors and does not check
// that nodes and indices stay within them. A test that needs a count that disagrees with the data
// has to patch the finished image.
struct ImageSpec
{
    std::string name = "model";
    int state = 2;
    std::vector<NodeSpec> nodes;
    std::vector<MtrlSpec> materials;
    std::vector<MDL3VERTEX> vertices;
    std::vector<uint16_t> indices;
};

// Header field offsets, for tests that corrupt an image.
constexpr size_t HDR_STATE = 32, HDR_NUM_MATERIALS = 36, HDR_MATERIALS = 40, HDR_NUM_NODES = 44,
                 HDR_NODES = 48, HDR_NUM_VERTS = 52, HDR_VERTICES = 56, HDR_NUM_INDICES = 60,
                 HDR_INDICES = 64;
// Relative to the start of a node record, so NodeAt() must be added: the triangle count of node 1
// is at 516 + 252 = 768.
constexpr size_t NODE_NUM_CHILDREN = 48, NODE_MIN_VERT = 52, NODE_MAX_VERT = 56, NODE_FIRST_IDX = 60,
                 NODE_FLAGS = 72, NODE_NUM_TRIS = 252, NODE_MATERIAL_ID = 284;

// Stores the low byte first whatever the byte order of the host: 0x01020304 becomes 04 03 02 01.
// The four bytes must already exist, as the image is not enlarged.
inline void Put32(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

inline uint32_t Get32(const Bytes& b, size_t at)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted
    // by 24, would not fit.
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

inline void PutF(Bytes* b, size_t at, float f)
{
    uint32_t v;
    // Copies the bit pattern instead of converting the value: 1.0f is stored as 0x3F800000, not as
    // the integer 1.
    memcpy(&v, &f, 4);
    Put32(b, at, v);
}

// Reads n floats in a row from f. PutNode() relies on this to pass a whole matrix by its first
// element and a vector by its x.
inline void PutFs(Bytes* b, size_t at, const float* f, int n)
{
    for (int i = 0; i < n; i++)
        PutF(b, at + 4 * (size_t)i, f[i]);
}

// Cuts the text at max and writes no terminator; the zeros already in the image end a shorter
// text. Writing "ab" over "model" in a finished image therefore leaves "abdel".
inline void PutText(Bytes* b, size_t at, const std::string& s, size_t max = 32)
{
    for (size_t i = 0; i < s.size() && i < max; i++)
        (*b)[at + i] = (uint8_t)s[i];
}

// Writes only the fields NodeSpec has. The other bytes of the 420-byte record, such as 64 to 71
// and 140 to 251, keep the zeros from BuildImage().
inline void PutNode(Bytes* b, size_t at, const NodeSpec& n)
{
    PutText(b, at, n.name);
    Put32(b, at + 48, (uint32_t)n.numChildren);
    Put32(b, at + 52, (uint32_t)n.minVert);
    Put32(b, at + 56, (uint32_t)n.maxVert);
    Put32(b, at + 60, (uint32_t)n.firstIdx);
    Put32(b, at + 72, n.flags);
    PutFs(b, at + 76, &n.matrix.m[0][0], 16);
    Put32(b, at + 252, (uint32_t)n.numTris);
    PutFs(b, at + 256, &n.bounds.min.x, 3);
    PutFs(b, at + 268, &n.bounds.max.x, 3);
    Put32(b, at + 284, (uint32_t)n.materialId);
    PutFs(b, at + 304, &n.sphereCentre.x, 3);
    PutF(b, at + 316, n.sphereRadius);
    PutF(b, at + 320, n.maxDist);
    PutF(b, at + 324, n.fadeRange);
    PutF(b, at + 328, n.minDist);
}

inline void PutMaterial(Bytes* b, size_t at, const MtrlSpec& m)
{
    PutText(b, at, m.name);
    PutFs(b, at + 32, m.ambient, 4);
    PutFs(b, at + 48, m.diffuse, 4);
    PutFs(b, at + 64, m.specular, 4);
    PutFs(b, at + 80, m.emissive, 4);
    PutF(b, at + 96, m.shininess);
    Put32(b, at + 100, (uint32_t)m.doubleSided);
    // The three map fields start 36 bytes apart and PutText() fills at most 32, so the last four
    // bytes of each stay zero.
    PutText(b, at + 104, m.diffuseMap);
    PutText(b, at + 140, m.bumpMap);
    PutText(b, at + 176, m.detailMap);
    PutFs(b, at + 212, m.detailOffset, 2);
    Put32(b, at + 220, (uint32_t)m.reflective);
    PutFs(b, at + 228, m.bumpOffset, 2);
}

// Header, nodes, materials, vertices, indices in that order, as the engine's writer lays them out.
inline Bytes BuildImage(const ImageSpec& s)
{
    // Each block starts where the one before it ends. For ThreeNodeSpec() that gives nodes at 96,
    // materials at 96 + 3 * 420 = 1356, vertices at 1632, indices at 1632 + 8 * 40 = 1952 and a
    // total of 1976 bytes.
    size_t nodes = 96, materials = nodes + 420 * s.nodes.size();
    size_t vertices = materials + 276 * s.materials.size();
    size_t indices = vertices + 40 * s.vertices.size();
    // The buffer gets its full size, filled with zeros, before anything is written, since the Put
    // functions neither grow it nor clear gaps.
    Bytes b(indices + 2 * s.indices.size(), 0);
    PutText(&b, 0, s.name);
    Put32(&b, HDR_STATE, (uint32_t)s.state);
    Put32(&b, HDR_NUM_MATERIALS, (uint32_t)s.materials.size());
    // The block positions in the header are byte offsets from the start of the image.
    Put32(&b, HDR_MATERIALS, (uint32_t)materials);
    Put32(&b, HDR_NUM_NODES, (uint32_t)s.nodes.size());
    Put32(&b, HDR_NODES, (uint32_t)nodes);
    Put32(&b, HDR_NUM_VERTS, (uint32_t)s.vertices.size());
    Put32(&b, HDR_VERTICES, (uint32_t)vertices);
    Put32(&b, HDR_NUM_INDICES, (uint32_t)s.indices.size());
    Put32(&b, HDR_INDICES, (uint32_t)indices);
    for (size_t i = 0; i < s.nodes.size(); i++)
        PutNode(&b, nodes + 420 * i, s.nodes[i]);
    for (size_t i = 0; i < s.materials.size(); i++)
        PutMaterial(&b, materials + 276 * i, s.materials[i]);
    for (size_t i = 0; i < s.vertices.size(); i++)
    {
        const MDL3VERTEX& v = s.vertices[i];
        // The fields are listed one by one, so the bytes depend on the file layout of ten floats,
        // 40 bytes, and not on how MDL3VERTEX lies in memory.
        const float f[10] = {v.pos.x,    v.pos.y, v.pos.z, v.normal.x, v.normal.y,
                             v.normal.z, v.u,     v.v,     v.spare[0], v.spare[1]};
        PutFs(&b, vertices + 40 * i, f, 10);
    }
    for (size_t i = 0; i < s.indices.size(); i++)
    {
        b[indices + 2 * i] = (uint8_t)s.indices[i];
        b[indices + 2 * i + 1] = (uint8_t)(s.indices[i] >> 8);
    }
    return b;
}

inline size_t NodeAt(int i)
{
    return 96 + 420 * (size_t)i;
}

// The normal points to -z, the side AddQuad() makes its quads face. The spare values are left at
// zero.
inline MDL3VERTEX Vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    MDL3VERTEX out = {};
    Vec3Set(&out.pos, x, y, z);
    Vec3Set(&out.normal, 0.0f, 0.0f, -1.0f);
    out.u = u;
    out.v = v;
    return out;
}

// A quad in the plane z = 0 from (x0, y0) to (x1, y1) facing -z (clockwise seen from -z), appended as two
// triangles; returns the first index used.
inline int AddQuad(ImageSpec* s, float x0, float y0, float x1, float y1, float z = 0.0f)
{
    // Indices count from the start of the image's vertex list, not from the node's first vertex:
    // the second quad gets 4, 5, 6, 4, 6, 7. The base has 16 bits, so it wraps once the list holds
    // 65536 vertices.
    uint16_t base = (uint16_t)s->vertices.size();
    // v is 1 at y0 and 0 at y1, so the top of a texture lies at the y1 edge.
    s->vertices.push_back(Vertex(x0, y0, z, 0, 1));
    s->vertices.push_back(Vertex(x0, y1, z, 0, 0));
    s->vertices.push_back(Vertex(x1, y1, z, 1, 0));
    s->vertices.push_back(Vertex(x1, y0, z, 1, 1));
    int first = (int)s->indices.size();
    const uint16_t q[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : q)
        s->indices.push_back((uint16_t)(base + i));
    return first;
}

// The three-node model of the round-trip tests: a root quad, a child quad moved by a matrix that is not
// the identity, and an empty grandchild; one material.
inline ImageSpec ThreeNodeSpec()
{
    ImageSpec s;
    s.name = "three";
    s.state = 0;
    NodeSpec root;
    root.name = "root";
    root.numChildren = 1;
    root.firstIdx = AddQuad(&s, -1, -1, 1, 1);
    root.numTris = 2;
    root.minVert = 0;
    root.maxVert = 3;
    root.materialId = 0;
    NodeSpec child;
    child.name = "child";
    child.numChildren = 1;
    child.firstIdx = AddQuad(&s, 0, 0, 2, 1, 0.5f);
    child.numTris = 2;
    child.minVert = 4;
    child.maxVert = 7;
    child.materialId = 0;
    // Row 3 holds the translation, so the child is moved by (3, 0, 1).
    child.matrix.m[3][0] = 3.0f;
    child.matrix.m[3][2] = 1.0f;
    NodeSpec leaf;
    leaf.name = "leaf";
    leaf.firstIdx = 0;
    s.nodes = {root, child, leaf};
    MtrlSpec m;
    m.name = "Paint";
    m.diffuseMap = "paint.tga";
    s.materials = {m};
    return s;
}

} // namespace mdltest

// For draws without indices, minIndex and numVertices are 0 and start is a vertex; for indexed
// draws start is a position in the index list.
struct ModelFakeDraw
{
    int indexed;
    DWORD type, minIndex, numVertices, start, count;
    Mat4 world; // the world matrix set when it was drawn
};

// The stage is recorded as 0 for render states and is ignored when they are looked up.
struct ModelFakeState
{
    int kind; // 0 render state, 1 stage state
    DWORD stage, state, value;
};

// Keeps no reference count: the first Release() deletes the object whatever AddRef() calls came
// before. Code under test must release a buffer exactly once, and it must come from new.
class ModelFakeBuffer final : public IDirect3DVertexBuffer8
{
  public:
    std::vector<BYTE> bytes;
    int locked = 0;
    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override
    {
        // Refuses a second lock before the unlock and a range beyond the end: in a 40-byte buffer
        // offset 20 with size 20 passes, size 21 does not. Size 0 passes too and yields a pointer
        // to the given offset.
        if (locked || offset + size > bytes.size())
            return D3DERR_INVALIDCALL;
        locked = 1;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        locked = 0;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

// Follows the same rules for locking and release as the vertex buffer; the two differ in the
// interface they implement.
class ModelFakeIndexBuffer final : public IDirect3DIndexBuffer8
{
  public:
    std::vector<BYTE> bytes;
    int locked = 0;
    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override
    {
        if (locked || offset + size > bytes.size())
            return D3DERR_INVALIDCALL;
        locked = 1;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        locked = 0;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

// Records calls in the order they arrive and copies the matrices and materials, so the caller may
// reuse its own. Calls not overridden here keep the refusal of the base class.
class ModelFakeDevice final : public RefusingDevice
{
  public:
    std::vector<ModelFakeDraw> draws;
    std::vector<ModelFakeState> states;
    std::vector<D3DMATERIAL8> materials;
    std::vector<std::pair<DWORD, Mat4>> texMatrices; // stage, matrix
    // Not owned: the code that asked for the buffer releases it, after which this pointer must not
    // be used. The next creation replaces it.
    ModelFakeBuffer* lastVb = nullptr;
    ModelFakeIndexBuffer* lastIb = nullptr;
    // When not 0, both kinds of buffer creation fail, with the output pointer and lastVb or lastIb
    // left as they were.
    int refuseCreate = 0;
    Mat4 world = {};

    // Empties the recordings but keeps the world matrix, the last buffers and refuseCreate. It
    // hides the device call of the same name, which stays reachable through an IDirect3DDevice8
    // pointer.
    void Clear()
    {
        draws.clear();
        states.clear();
        materials.clear();
        texMatrices.clear();
    }
    // Counts each time the state was sent, repeated values included, so a test can tell whether a
    // redundant call got through.
    int Count(int kind, DWORD state, DWORD stage = 0) const
    {
        int n = 0;
        for (const ModelFakeState& s : states)
            n += s.kind == kind && s.state == state && (kind == 0 || s.stage == stage);
        return n;
    }
    // The last value sent for a state, or -1 when it was not sent.
    long Last(int kind, DWORD state, DWORD stage = 0) const
    {
        // Searches from the newest entry backwards, so the first match is the value in force.
        // Where long has 64 bits, a sent 0xFFFFFFFF comes back as 4294967295 and stays distinct
        // from -1.
        for (auto it = states.rbegin(); it != states.rend(); ++it)
            if (it->kind == kind && it->state == state && (kind == 0 || it->stage == stage))
                return (long)it->value;
        return -1;
    }
    long Render(DWORD state) const { return Last(0, state); }
    long Stage(DWORD stage, DWORD state) const { return Last(1, state, stage); }

    HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** out) override
    {
        if (refuseCreate)
            return D3DERR_OUTOFVIDEOMEMORY;
        lastVb = new ModelFakeBuffer;
        lastVb->bytes.assign(length, 0);
        *out = lastVb;
        return D3D_OK;
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8** out) override
    {
        if (refuseCreate)
            return D3DERR_OUTOFVIDEOMEMORY;
        lastIb = new ModelFakeIndexBuffer;
        lastIb->bytes.assign(length, 0);
        *out = lastIb;
        return D3D_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override
    {
        // Only the latest world matrix is kept, and each draw takes its own copy. View and
        // projection matrices are accepted without being recorded.
        if (state == D3DTS_WORLD)
            memcpy(&world, m, sizeof(world));
        if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        {
            Mat4 t;
            memcpy(&t, m, sizeof(t));
            texMatrices.push_back({(DWORD)(state - D3DTS_TEXTURE0), t});
        }
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL8* m) override
    {
        materials.push_back(*m);
        return D3D_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        states.push_back({0, 0, (DWORD)state, value});
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        states.push_back({1, stage, (DWORD)type, value});
        return D3D_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override
    {
        draws.push_back({0, (DWORD)type, 0, 0, start, count, world});
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT start,
                                 UINT count) override
    {
        draws.push_back({1, (DWORD)type, minIndex, vertices, start, count, world});
        return D3D_OK;
    }
    // This and the next four calls succeed without a record, so drawing code that checks results
    // can run through to the draw.
    HRESULT SetVertexShader(DWORD) override { return D3D_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3D_OK; }
    HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return D3D_OK; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
};

// The fake as the kernel's device with fresh caches and bindings, a scratch folder and a captured log.
class ModelFakeTest : public imagetest::ScratchTest
{
  protected:
    // A member of the fixture, so it outlives TearDown(), where the engine still releases its
    // buffers.
    ModelFakeDevice mDevice;
    IDirect3DDevice8* mSaved = nullptr;

    void SetUp() override
    {
        ScratchTest::SetUp();
        mSaved = D3dScreen.device;
        // The fake goes in before the cache and bindings are reset, so no state or binding
        // remembered from an earlier test applies to it.
        D3dScreen.device = &mDevice;
        D3dResetStateCache();
        D3dForgetBufferBindings();
    }
    void TearDown() override
    {
        // Must run while the fake is still the kernel's device. The bindings are forgotten
        // afterwards so that none refers to a freed buffer in the next test.
        D3dFreeDynamicBuffers();
        D3dForgetBufferBindings();
        D3dResetStateCache();
        D3dScreen.device = mSaved;
        ScratchTest::TearDown();
    }

    // Puts an image into the scratch folder and returns its full path, ready to hand to a loader.
    std::string Write(const std::string& name, const mdltest::Bytes& bytes)
    {
        std::string path = Path(name);
        imagetest::WriteBytes(path, bytes);
        return path;
    }
};

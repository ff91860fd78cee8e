// Skinned model sets over Cal3D: the process-wide shared dynamic vertex buffer every visible instance
// skins into, and ModelSet, one Cal3D core model described by a small ini file, loaded once and shared
// by its upper-cased base name with a reference count.
#pragma once

#include "BBox.h"
#include "MeshBuffer.h"

#include <cstdint>

class CalCoreModel;
class ModelInstance;
struct D3dVertexBuffer;
struct D3dIndexBuffer;

constexpr int kModelSetNameSize = 32;
constexpr int kModelSharedVertices = 5000;
// Faces index their set's vertices with 16 bits.
constexpr int kModelSetMaxVertices = 65535;
constexpr const char* kModelSetCoreName = "Generic";
constexpr float kModelSetDefaultFarCull = 140.0f;
constexpr float kModelSetDefaultFarCullAnim = 80.0f;

// The vertices and faces of one mesh of a set: its submeshes one after the other, its indices counted
// from the mesh's first vertex.
struct ModelMeshRange
{
    int firstVertex;
    int vertexCount;
    int firstIndex;
    int faceCount;
};

// The rest pose of every submesh in one static buffer pair, and a box holding every vertex and the origin.
struct ModelMesh
{
    MeshBuffer buffer;
    BBox box;
    int meshCount = 0;
    ModelMeshRange* ranges = nullptr;
    ~ModelMesh() { delete[] ranges; }
};

// vertexCount 0 creates no buffer. 0.
int ModelSetStartup(int vertexCount);
// Frees the shared buffer. 0, or -1 when the system was never started.
int ModelSetShutdown();
// Around a device reset.
void ModelSetReleaseSharedBuffer();
void ModelSetCreateSharedBuffer();
D3dVertexBuffer* ModelSetSharedBuffer();
int ModelSetSharedBufferSize();
// Multiplies every set's farCullAnim; the world sets it every frame.
void ModelSetSetAnimDistanceScale(float scale);
float ModelSetGetAnimDistanceScale();

class ModelSet
{
  public:
    ~ModelSet();
    ModelSet(const ModelSet&) = delete;
    ModelSet& operator=(const ModelSet&) = delete;

    // The new count; at 0 the set is unlinked and destroyed.
    int Release();
    // A new instance on this set, owned by the caller (NULL without memory).
    ModelInstance* CreateInstance();
    // The core skeleton's bone of that name, or -1.
    int GetBoneId(const char* boneName) const;

    CalCoreModel* GetCoreModel() const { return mCoreModel; }
    D3dIndexBuffer* GetIndexBuffer() const { return mMesh ? mMesh->buffer.IndexBuffer() : nullptr; }
    const ModelMesh* GetMesh() const { return mMesh; }
    int GetVertexCount() const { return mVertexCount; }
    int GetFaceCount() const { return mFaceCount; }
    float GetScale() const { return mScale; }
    const char* GetName() const { return mName; }
    int GetRefCount() const { return mRefCount; }
    float mFarCull = 160.0f;
    float mFarCullAnim = kModelSetDefaultFarCullAnim;
    // Set once the set was found too large for the shared buffer, so that it is logged once.
    int mOversizeLogged = 0;

  private:
    friend ModelSet* ModelSetLoad(const char* iniPath, const char* folder);
    friend ModelSet* ModelSetFind(const char* name);
    ModelSet() = default;
    int BuildMesh();
    int BuildFromRenderer(class CalRenderer* renderer);
    void UploadMesh(const float* vertices, const uint16_t* indices);
    int CountFaces(class CalRenderer* renderer);
    void FillMesh(class CalRenderer* renderer, float* vertices, uint16_t* indices);

    char mName[kModelSetNameSize] = {};
    int mRefCount = 1;
    ModelSet* mNext = nullptr;
    ModelMesh* mMesh = nullptr;
    CalCoreModel* mCoreModel = nullptr;
    int mFaceCount = 0;
    int mVertexCount = 0;
    float mScale = 0;
};

// The set of the ini file's base name when one is loaded (one more reference), else a new set read from
// the file, its Cal3D files taken from folder (or the ini file's folder). NULL for a missing ini file, a
// skeleton that does not load or a set of more than kModelSetMaxVertices vertices (logged).
ModelSet* ModelSetLoad(const char* iniPath, const char* folder);
// A loaded set of that name (upper-cased, cut as set names are), without a new reference; NULL when none.
ModelSet* ModelSetFind(const char* name);

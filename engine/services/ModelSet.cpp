/*
 * Loads animated model sets from an ini text through Cal3D and keeps them in a reference-counted
 * list keyed by upper-case base name. A load reads the skeleton, meshes, animations and materials,
 * then poses a temporary model once to record vertex and face ranges, a bounding box and static
 * buffers. Instances use those ranges and the static indices, but skin their vertices into one
 * dynamic buffer that is also owned here. ModelSetStartup fixes the size of that buffer; releasing
 * and creating it again keeps the size until shutdown.
 */
#include "ModelSet.h"

#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "I3dModelRegistry.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ModelInstance.h"
#include "SlLog.h"
#include "SlPath.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlText.h"

#include <cal3d/cal3d.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Position 3, normal 3, uv 2; this must match VTX_FORMAT_MODEL and the layout that
// ModelInstance::Skin writes.
constexpr int kFloatsPerVertex = 8;

// State shared by the free functions and the sets: sets heads a linked list, newest first, and
// sharedSize outlives the buffer so that it can be made again.
struct ModelSystem
{
    D3dVertexBuffer* shared;
    int sharedSize;
    int started;
    ModelSet* sets;
    float animScale;
};

ModelSystem gSystem = {nullptr, 0, 0, nullptr, 1.0f};

// Bounds the name by kModelSetNameSize and upper-cases it. Stored names and searches both pass
// through here, so "tree" and "Tree" find the same set.
void MakeKey(const char* name, char* key)
{
    SlStrCopy(key, name, kModelSetNameSize);
    for (char* c = key; *c; ++c)
        *c = (char)toupper((unsigned char)*c);
}

// folder + value into out: 0, or -1 (logged) when the joined path does not fit.
int JoinPath(char* out, const char* folder, const char* file)
{
    // snprintf answers the length the full path needs, so a value of SL_PATH_SIZE or more means it
    // was cut. No separator is added: the folder must already end with one.
    int n = snprintf(out, SL_PATH_SIZE, "%s%s", folder, file);
    if (n >= 0 && n < SL_PATH_SIZE)
        return 0;
    SlLog(SL_LOG_GENERAL, "ModelSetLoad: path too long: %.64s...\n", folder);
    return -1;
}

// During a load folder stays fixed, while path, value and host are overwritten from part to part,
// so a pointer into them holds just until the next one.
struct SetFiles
{
    char folder[SL_PATH_SIZE];
    char path[SL_PATH_SIZE];
    char value[SL_PATH_SIZE];
    char host[SL_HOST_PATH_SIZE];
};

// Cal3D opens its files itself: it gets the host path of the data name.
const char* HostPath(SetFiles* f)
{
    return SlPathToHost(f->path, f->host, sizeof f->host) == 0 ? f->host : f->path;
}

// A part that does not load is skipped, but a model without its mesh draws nothing: the file is named.
void LogLibraryError(const char* what, const char* file)
{
    SlLog(SL_LOG_GENERAL, "ModelSetLoad: %s %s not loaded: %s %s\n", what, file,
          CalError::getLastErrorDescription().c_str(), CalError::getLastErrorText().c_str());
}

// Reads the numbered keys "<key>%02i" and hands each joined path to load, which answers the part's id.
template <class Load> void LoadNumbered(SetFiles* f, const char* countKey, const char* key, Load load)
{
    int count = 0;
    SlTextGetInt(&count, countKey, 0);
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        // Part numbers start at 0 with two digits: mesh00, mesh01. A missing key reads as "bad"; a
        // part that fails to load is logged and the loop goes on with the next.
        snprintf(name, sizeof name, "%s%02i", key, i);
        SlTextGetString(f->value, name, "bad", SL_PATH_SIZE);
        if (JoinPath(f->path, f->folder, f->value) == 0 && load(HostPath(f)) < 0)
            LogLibraryError(key, HostPath(f));
    }
}

void LoadMaterialTexture(CalCoreModel* core, int id, SetFiles* f)
{
    CalCoreMaterial* material = id >= 0 ? core->getCoreMaterial(id) : nullptr;
    if (!material || material->getMapCount() < 1)
        return;
    int tex = -1;
    const char* name = material->getMapFilename(0).c_str();
    if (!I3dModelMapNameIsSafe(name))
        SlLog(SL_LOG_GRAPHICS, "(WARN) ModelSet: texture name \"%s\" refused\n", name);
    else if (JoinPath(f->path, f->folder, name) == 0)
        tex = I3dTexLoad(f->path, nullptr, 0);
    // Stored even when it is -1: ModelInstance::SetMaterial then draws without a texture, and
    // ReleaseTextures has nothing to give back.
    material->setMapUserData(0, (Cal::UserData)(intptr_t)tex);
}

void LoadParts(CalCoreModel* core, SetFiles* f)
{
    LoadNumbered(f, "numMeshes", "mesh", [core](const char* p) { return core->loadCoreMesh(p); });
    LoadNumbered(f, "numAnimations", "animation",
                 [core](const char* p) { return core->loadCoreAnimation(p); });
    LoadNumbered(f, "numMaterials", "material",
                 [core, f](const char* p)
                 {
                     // p points into f, whose path the texture step overwrites. A material that
                     // fails has a negative id and skips that step, which leaves the path intact
                     // for the error log.
                     int id = core->loadCoreMaterial(p);
                     LoadMaterialTexture(core, id, f);
                     return id;
                 });
    for (int i = 0; i < core->getCoreMaterialCount(); ++i)
    {
        // Material i becomes the entry of thread i in set 0, the set that ModelInstance::Render
        // selects.
        core->createCoreMaterialThread(i);
        core->setCoreMaterialId(i, 0, i);
    }
}

void ReleaseTextures(CalCoreModel* core)
{
    for (int i = 0; i < core->getCoreMaterialCount(); ++i)
    {
        CalCoreMaterial* material = core->getCoreMaterial(i);
        if (!material || material->getMapCount() < 1)
            continue;
        int tex = (int)(intptr_t)material->getMapUserData(0);
        if (tex >= 0)
            I3dTexRelease(tex);
        material->setMapUserData(0, (Cal::UserData)(intptr_t)-1);
    }
}
} // namespace

int ModelSetStartup(int vertexCount)
{
    // The size must be stored before the create call, which reads it; 0 or less means no shared
    // buffer.
    gSystem.sharedSize = vertexCount > 0 ? vertexCount : 0;
    ModelSetCreateSharedBuffer();
    gSystem.started = 1;
    return 0;
}

int ModelSetShutdown()
{
    if (!gSystem.started)
        return -1;
    ModelSetReleaseSharedBuffer();
    gSystem.sharedSize = 0;
    return 0;
}

void ModelSetReleaseSharedBuffer()
{
    D3dVbFree(gSystem.shared);
    gSystem.shared = nullptr;
}

void ModelSetCreateSharedBuffer()
{
    if (!gSystem.shared && gSystem.sharedSize > 0)
        gSystem.shared = D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_MODEL, gSystem.sharedSize);
}

D3dVertexBuffer* ModelSetSharedBuffer()
{
    return gSystem.shared;
}

int ModelSetSharedBufferSize()
{
    return gSystem.sharedSize;
}

void ModelSetSetAnimDistanceScale(float scale)
{
    gSystem.animScale = scale;
}

float ModelSetGetAnimDistanceScale()
{
    return gSystem.animScale;
}

ModelSet* ModelSetFind(const char* name)
{
    char key[kModelSetNameSize];
    MakeKey(name ? name : "", key);
    for (ModelSet* s = gSystem.sets; s; s = s->mNext)
        if (strcmp(s->mName, key) == 0)
            return s;
    return nullptr;
}

ModelSet* ModelSetLoad(const char* iniPath, const char* folder)
{
    if (!iniPath)
        return nullptr;
    char base[SL_PATH_SIZE];
    SlPathGetBaseName(iniPath, base);
    // Only the base name is compared: a second path with the same base name shares the loaded set,
    // and its folder is ignored. The count goes up, so this load needs its own Release.
    if (ModelSet* found = ModelSetFind(base))
    {
        ++found->mRefCount;
        return found;
    }
    if (SlTextLoad(iniPath) < 0)
    {
        SlLog(SL_LOG_GENERAL, "ModelSetLoad: cannot read %s\n", iniPath);
        return nullptr;
    }
    SetFiles* files = new (std::nothrow) SetFiles();
    ModelSet* set = new (std::nothrow) ModelSet();
    CalCoreModel* core = files && set ? new (std::nothrow) CalCoreModel(kModelSetCoreName) : nullptr;
    if (!core)
    {
        CalError::printLastError();
        SlTextUnload();
        delete set;
        delete files;
        return nullptr;
    }
    set->mCoreModel = core;
    SlPathGetDriveDir(folder ? folder : iniPath, files->folder);
    SlTextSetSection("General");
    SlTextGetFloat(&set->mScale, "scale", 0.0f);
    SlTextGetFloat(&set->mFarCull, "farCull", kModelSetDefaultFarCull);
    SlTextGetFloat(&set->mFarCullAnim, "farCullAnim", kModelSetDefaultFarCullAnim);
    SlTextGetString(files->value, "skeleton", "bad", SL_PATH_SIZE);
    // The skeleton goes first, since Cal3D refuses meshes and animations while the core model has
    // none. Without it the load fails, whereas the numbered parts may be missing.
    int ok =
        JoinPath(files->path, files->folder, files->value) == 0 && core->loadCoreSkeleton(HostPath(files));
    if (!ok)
    {
        CalError::printLastError();
        LogLibraryError("skeleton", HostPath(files));
    }
    else
        LoadParts(core, files);
    SlTextUnload();
    delete files;
    // The set is not in the list yet, so deleting it is enough; the destructor also gives back
    // textures loaded so far.
    if (!ok || set->BuildMesh() != 0)
    {
        SlLog(SL_LOG_GENERAL, "ModelSetLoad: %s not loaded\n", iniPath);
        delete set;
        return nullptr;
    }
    // Named and linked last, so ModelSetFind cannot return a half-loaded set.
    MakeKey(base, set->mName);
    set->mNext = gSystem.sets;
    gSystem.sets = set;
    return set;
}

ModelSet::~ModelSet()
{
    // The texture handles live in the core model's materials, so they are released before it is
    // deleted.
    if (mCoreModel)
        ReleaseTextures(mCoreModel);
    delete mMesh;
    delete mCoreModel;
}

int ModelSet::Release()
{
    // Instances are not counted although they use the core model, so they must be gone before the
    // last Release.
    if (--mRefCount > 0)
        return mRefCount;
    // link points at the pointer that leads to a set, the list head or an mNext, so the first
    // entry needs no special case.
    for (ModelSet** link = &gSystem.sets; *link; link = &(*link)->mNext)
        if (*link == this)
        {
            *link = mNext;
            break;
        }
    delete this;
    return 0;
}

ModelInstance* ModelSet::CreateInstance()
{
    ModelInstance* instance = new (std::nothrow) ModelInstance();
    if (instance)
        instance->Create(this);
    return instance;
}

int ModelSet::GetBoneId(const char* boneName) const
{
    if (!mCoreModel || !boneName || !mCoreModel->getCoreSkeleton())
        return -1;
    return mCoreModel->getCoreSkeleton()->getCoreBoneId(boneName);
}

int ModelSet::CountFaces(CalRenderer* renderer)
{
    mFaceCount = mVertexCount = 0;
    // Skips the same submeshes as FillMesh, so the totals are the array sizes FillMesh needs. The
    // caller must have rendering begun.
    for (int m = 0; m < renderer->getMeshCount(); ++m)
        for (int s = 0; s < renderer->getSubmeshCount(m); ++s)
            if (renderer->selectMeshSubmesh(m, s))
            {
                mFaceCount += renderer->getFaceCount();
                mVertexCount += renderer->getVertexCount();
            }
    return renderer->getMeshCount();
}

// Every submesh's rest pose and faces in order; a mesh's indices count from its own first vertex, so that
// one mesh can be skinned and drawn alone.
void ModelSet::FillMesh(CalRenderer* renderer, float* vertices, uint16_t* indices)
{
    int vertex = 0, index = 0;
    CalIndex* faces = new (std::nothrow) CalIndex[(size_t)mFaceCount * 3];
    for (int m = 0; m < mMesh->meshCount; ++m)
    {
        ModelMeshRange& range = mMesh->ranges[m];
        range = {vertex, 0, index, 0};
        for (int s = 0; s < renderer->getSubmeshCount(m); ++s)
        {
            if (!renderer->selectMeshSubmesh(m, s))
                continue;
            int count = renderer->getVertexCount();
            float* at = vertices + (size_t)vertex * kFloatsPerVertex;
            memset(at, 0, (size_t)count * kFloatsPerVertex * sizeof(float));
            renderer->getVerticesNormalsAndTexCoords(at, 1);
            for (int v = 0; v < count; ++v)
                BBoxAddPoint(&mMesh->box, (const Vec3*)(at + v * kFloatsPerVertex));
            int faceCount = faces ? renderer->getFaces(faces) : 0;
            // Cal3D numbers faces from the submesh's first vertex. For a mesh starting at vertex
            // 20 whose second submesh starts at 30, face index 3 becomes 3 + 30 - 20 = 13.
            for (int i = 0; i < faceCount * 3; ++i)
                indices[index + i] = (uint16_t)(faces[i] + vertex - range.firstVertex);
            vertex += count;
            index += faceCount * 3;
            range.vertexCount += count;
            range.faceCount += faceCount;
        }
    }
    delete[] faces;
}

int ModelSet::BuildMesh()
{
    CalModel* model = new (std::nothrow) CalModel(mCoreModel);
    if (!model)
        return -1;
    for (int i = 0; i < mCoreModel->getCoreMeshCount(); ++i)
        model->attachMesh(i);
    model->setLodLevel(1.0f);
    model->update(0.01f);
    CalRenderer* renderer = model->getRenderer();
    // This stays 0 when rendering cannot begin: the set then loads without a mesh, and its
    // instances draw nothing.
    int result = 0;
    if (renderer && renderer->beginRendering())
    {
        result = BuildFromRenderer(renderer);
        renderer->endRendering();
    }
    delete model;
    return result;
}

int ModelSet::BuildFromRenderer(CalRenderer* renderer)
{
    int meshes = CountFaces(renderer);
    if (mVertexCount > kModelSetMaxVertices)
    {
        SlLog(SL_LOG_GENERAL, "ModelSetLoad: %i vertices, more than 16-bit indices reach\n", mVertexCount);
        return -1;
    }
    mMesh = new (std::nothrow) ModelMesh();
    float* vertices = new (std::nothrow) float[(size_t)mVertexCount * kFloatsPerVertex + 1];
    uint16_t* indices = new (std::nothrow) uint16_t[(size_t)mFaceCount * 3 + 1];
    if (mMesh)
        mMesh->ranges = new (std::nothrow) ModelMeshRange[meshes + 1];
    if (mMesh && mMesh->ranges && vertices && indices)
    {
        mMesh->meshCount = meshes;
        mMesh->box = {{0, 0, 0}, {0, 0, 0}};
        FillMesh(renderer, vertices, indices);
        UploadMesh(vertices, indices);
    }
    else
    {
        // Running out of memory here does not fail the load; the set is kept with a null mMesh.
        delete mMesh;
        mMesh = nullptr;
    }
    delete[] vertices;
    delete[] indices;
    return 0;
}

// The static buffers need a device; without one the set keeps its ranges and box and draws nothing.
void ModelSet::UploadMesh(const float* vertices, const uint16_t* indices)
{
    MeshBuffer& buffer = mMesh->buffer;
    if (mFaceCount <= 0 || mVertexCount <= 0 || !buffer.Create(VTX_FORMAT_MODEL, mVertexCount, mFaceCount))
        return;
    if (buffer.LockAllVertices() == 0)
    {
        memcpy(D3dVbGetLocked(buffer.VertexBuffer()), vertices, (size_t)mVertexCount * kFloatsPerVertex * 4);
        buffer.UnlockVertices();
    }
    if (buffer.LockAllIndices() == 0)
    {
        // Appended in range order without gaps, so a range's firstIndex is also the mesh's offset
        // in the static index buffer, which ModelInstance::DrawSkinned relies on.
        for (int m = 0; m < mMesh->meshCount; ++m)
        {
            const ModelMeshRange& r = mMesh->ranges[m];
            for (int f = 0; f < r.faceCount; ++f)
            {
                const uint16_t* i = indices + r.firstIndex + f * 3;
                buffer.AddTriangle(i[0], i[1], i[2]);
            }
        }
        buffer.UnlockIndices();
    }
}

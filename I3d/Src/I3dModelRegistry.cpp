/*
 * Loads models from disk, shares them by upper-cased file name and frees a model when its last
 * reference goes. I3dModelLoad turns the path into a key, looks for a listed shared model and
 * otherwise runs LoadFile and pushes the result at the head of the list; I3dModelRelease undoes
 * one load. Textures are a separate step: I3dModelLoadTextures fills three indices per material
 * and I3dModelReleaseTextures gives them back. The list and the copy-load switch are state that
 * these calls share.
 */
#include "I3dModelRegistry.h"

#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "I3dTexFile.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPath.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstring>

MDL3* I3dModelList = nullptr;

namespace
{

int gCopyLoad = 0;

// A path such as data/crate.mdl gives CRATE. The folder is lost, so a shared load of a file with
// the same name elsewhere returns the model already listed.
void MakeKey(const char* path, char* key)
{
    char base[SL_PATH_SIZE];
    SlPathGetBaseName(path, base);
    I3dModelCopyName(key, base);
    for (char* c = key; *c; c++)
    {
        if (*c >= 'a' && *c <= 'z')
            *c = (char)(*c - 'a' + 'A');
    }
}

int KeyNamesNoModel(const char* key)
{
    return !key[0] || key[0] == '!';
}

MDL3* FindShared(const char* key)
{
    for (MDL3* m = I3dModelList; m; m = m->next)
    {
        // Models loaded without share are listed too, but passed over here, so a later shared load
        // does not pick them up.
        if (m->shared && SlStrEqualNoCaseN(m->name, key, MDL3_NAME_SIZE))
            return m;
    }
    return nullptr;
}

void Unlink(MDL3* model)
{
    // link is the address of the pointer that leads to the current model, so the head and later
    // entries are removed by the same assignment.
    for (MDL3** link = &I3dModelList; *link; link = &(*link)->next)
    {
        if (*link == model)
        {
            *link = model->next;
            break;
        }
    }
    model->next = nullptr;
}

MDL3* LoadFile(const char* path, const char* key)
{
    void* data = nullptr;
    int size = SlFileLoad(&data, path, 0);
    if (size < 1)
    {
        SlFree(data);
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: could not read the file\n", path);
        return nullptr;
    }
    int fileState = 0;
    MDL3* model = I3dModelFromImage(data, size, path, &fileState);
    // The model does not need the raw image any more, so it is freed before the result is tested
    // and both paths are covered.
    SlFree(data);
    if (!model)
        return nullptr;
    I3dModelCopyName(model->name, key);
    if (fileState != MDL3_STATE_PROCESSED)
        I3dModelProcess(model);
    I3dModelSetRootDistances(model);
    if (I3dModelCreateBuffers(model) != 0)
    {
        I3dModelFree(model);
        return nullptr;
    }
    model->state = gCopyLoad ? MDL3_STATE_COPY : MDL3_STATE_IN_PLACE;
    // The arrays may go only after processing and buffer creation, which work from them.
    if (gCopyLoad)
        I3dModelDropArrays(model);
    return model;
}

I3dTexture LoadMap(const MDL3* model, const char* dir, const char* name, int errorActive)
{
    if (!name[0])
        return I3D_TEX_NONE;
    if (!I3dModelMapNameIsSafe(name))
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %s: texture name \"%s\" refused\n", model->name, name);
        return I3D_TEX_NONE;
    }
    char path[SL_PATH_SIZE];
    SlStrCopy(path, dir, sizeof(path));
    if (SlStrAppend(path, name, sizeof(path)) != 0)
    {
        SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %s: texture path too long for \"%s\"\n", model->name, name);
        return I3D_TEX_NONE;
    }
    // The switch keeps the value of the previous map, so each load sets it; I3dModelLoadTextures
    // turns it back on at the end.
    SlFileErrorSetActive(errorActive);
    return I3dTexLoad(path, nullptr, 1);
}

void ReleaseMap(I3dTexture* tex)
{
    if (*tex != I3D_TEX_NONE && I3dTexRelease(*tex) <= 0)
        *tex = I3D_TEX_NONE;
}

} // namespace

int I3dModelMapNameIsSafe(const char* name)
{
    // An empty name passes this test, which is why LoadMap deals with empty names first. Two dots
    // are matched anywhere, so a..b is refused too.
    return name && !strpbrk(name, "/\\:") && !strstr(name, "..");
}

void I3dModelSetCopyLoad(int copy)
{
    gCopyLoad = copy != 0;
}

int I3dModelGetCopyLoad()
{
    return gCopyLoad;
}

int I3dModelNamesNoModel(const char* path)
{
    char key[MDL3_NAME_SIZE];
    MakeKey(path, key);
    return KeyNamesNoModel(key);
}

MDL3* I3dModelLoad(const char* path, int share)
{
    if (!path)
        return nullptr;
    char key[MDL3_NAME_SIZE];
    MakeKey(path, key);
    if (KeyNamesNoModel(key))
        return nullptr;
    if (share)
    {
        MDL3* found = FindShared(key);
        if (found)
        {
            // The model stays as it was first loaded; the current copy-load setting has no effect
            // on it.
            found->refCount++;
            return found;
        }
    }
    MDL3* model = LoadFile(path, key);
    if (!model)
        return nullptr;
    model->refCount = 1;
    model->shared = share;
    model->next = I3dModelList;
    I3dModelList = model;
    return model;
}

int I3dModelRelease(MDL3* model)
{
    if (!model || model->refCount <= 0)
        return -1;
    // With a count of 2 the first call returns 1 and leaves the model listed; the second returns 0
    // and frees it.
    if (--model->refCount > 0)
        return model->refCount;
    Unlink(model);
    I3dModelFree(model);
    return 0;
}

void I3dModelFreeAll()
{
    while (I3dModelList)
    {
        MDL3* model = I3dModelList;
        // The head moves on first because next cannot be read once the model is freed.
        I3dModelList = model->next;
        model->next = nullptr;
        SlLog(SL_LOG_WARNING, "Model not released: %s!  Freeing now.\n", model->name);
        // Unlisted, a model left with references could never be freed.
        model->refCount = 0;
        I3dModelFree(model);
    }
}

void I3dModelListLoaded()
{
    SlLog(SL_LOG_VERBOSE, "Loaded models:\n");
    for (const MDL3* m = I3dModelList; m; m = m->next)
        SlLog(SL_LOG_VERBOSE, "  \"%s\": managed:%i\n", m->name, m->shared);
}

int I3dModelLoadTextures(MDL3* model, const char* path)
{
    if (!model || !path)
        return -1;
    char dir[SL_PATH_SIZE];
    SlPathGetDriveDir(path, dir);
    for (int i = 0; i < model->numMaterials; i++)
    {
        MDL3MTRL* m = &model->materials[i];
        m->diffuseTex = LoadMap(model, dir, m->diffuseMap, 1);
        m->bumpTex = LoadMap(model, dir, m->bumpMap, 0);
        m->detailTex = LoadMap(model, dir, m->detailMap, 0);
    }
    SlFileErrorSetActive(1);
    return 0;
}

int I3dModelReleaseTextures(MDL3* model)
{
    if (!model)
        return -1;
    for (int i = 0; i < model->numMaterials; i++)
    {
        MDL3MTRL* m = &model->materials[i];
        ReleaseMap(&m->diffuseTex);
        ReleaseMap(&m->bumpTex);
        ReleaseMap(&m->detailTex);
    }
    return 0;
}

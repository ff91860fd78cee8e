// Compiled grass placements (".fol") over untrusted bytes: the records read back the same after a write, and
// a grass patch builds its meshes from the file (without a device no mesh is made, but every placement is
// bucketed and turned into quads) and is destroyed again.
#include "Ent.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "FuzzTempFile.h"
#include "GrassPatch.h"
#include "SlLog.h"

#include <cstring>
#include <string>

namespace
{
constexpr const char* kFolName = "Lawn.fol";

// The floats are compared by their bytes: a NaN read from the input would differ from itself under
// !=, and 0.0 would equal -0.0 and hide a changed sign.
int SameRecords(const std::vector<GrassRecord>& a, const std::vector<GrassRecord>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].layer != b[i].layer || a[i].random != b[i].random || memcmp(&a[i].x, &b[i].x, 4) != 0 ||
            memcmp(&a[i].z, &b[i].z, 4) != 0 || memcmp(&a[i].height, &b[i].height, 4) != 0 ||
            a[i].spare != b[i].spare)
            return 0;
    return 1;
}

void CheckRecords(const uint8_t* data, size_t size)
{
    int skipped = 0;
    std::vector<GrassRecord> records = GrassParseRecords(data, (int)size, &skipped);
    // Each whole record must be either returned or counted as skipped. The integer division drops
    // a partial record at the end, so two and a half records of input must sum to 2.
    if (records.size() + (size_t)skipped != size / kGrassRecordBytes)
        __builtin_trap();
    std::vector<unsigned char> written = GrassWriteRecords(records);
    if (!SameRecords(GrassParseRecords(written.data(), (int)written.size(), nullptr), records))
        __builtin_trap();
    for (const GrassRecord& r : records)
    {
        // -1 is accepted beside the cell indices, which end at kGrassCells * kGrassCells - 1.
        int cell = GrassRecordCell(r, 32.0f);
        if (cell < -1 || cell >= kGrassCells * kGrassCells)
            __builtin_trap();
    }
}

Ent* SetUp()
{
    SlLogSetMask(0);
    std::string folder = FuzzTempPath(kFolName);
    // Cuts the file name but keeps the slash: "/tmp/a/Lawn.fol" becomes "/tmp/a/". Without a
    // slash, npos + 1 wraps to 0 and leaves an empty folder.
    folder.resize(folder.rfind('/') + 1);
    if (EntClassListCreate() != 0 || EntNull::Register(nullptr) != 0 ||
        GrassPatch::Register(folder.c_str()) != 0 || GrassMesh::Register(folder.c_str()) != 0)
        __builtin_trap();
    return EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
}

void BuildPatch(Ent* root)
{
    Ent* e = EntCreate("GrassPatch", root, 0, nullptr, nullptr);
    if (!e)
        __builtin_trap();
    GrassPatch* patch = static_cast<GrassPatch*>(e->object);
    patch->SetName("Lawn");
    strcpy(patch->mPosFile, kFolName);
    patch->mScale = 2.0f;
    patch->mBlockSize = 16;
    for (int i = 0; i < kGrassLayers; ++i)
    {
        // Varies the layers: densities run 1, 2, 3, 1 and types 0, 1, 0, 1, so layer 4 gets
        // density 2 and type 0.
        patch->mLayers[i].density = 1 + i % 3;
        patch->mLayers[i].type = i % 2;
        patch->mLayers[i].minHeight = 0.1f;
        patch->mLayers[i].maxHeight = 0.5f;
    }
    patch->UpdateTransform();
    // Destroy goes to the patch's tree only, while the purge starts at the root, which is kept for
    // the next input.
    EntSendTreePost(e, EntMsg::Destroy, 0, nullptr, nullptr);
    EntPurge(root);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the classes are registered once per process and every input builds its patch
    // under the same root.
    static Ent* root = SetUp();
    if (!root)
        __builtin_trap();
    if (!FuzzWriteTempFile(kFolName, data, size, 1u << 16))
        return 0;
    CheckRecords(data, size);
    BuildPatch(root);
    return 0;
}

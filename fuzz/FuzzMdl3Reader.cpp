// The MDL3 reader over untrusted files: parse, post-process, query, and write back; a model the reader
// accepts must be written and read again unchanged.
#include "I3dModelFile.h"
#include "I3dModelHit.h"
#include "I3dModelProcess.h"
#include "I3dShadow.h"
#include "SlLog.h"
#include "SlMem.h"

#include <cstdint>
#include <cstring>

namespace
{

const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void Exercise(MDL3* model)
{
    I3dModelProcess(model);
    I3dModelSetRootDistances(model);
    I3dModelBuildFaces(model);
    const Vec3 p0 = {-3.0f, 0.5f, -7.0f}, p1 = {2.0f, -0.25f, 9.0f};
    Vec3 hit;
    I3dModelCollideNodes(model, nullptr, &p0, &p1, &hit, &IDENTITY);
    I3dNodeFind(&model->nodes[0], "node");
    I3dModelFindMaterial(model, "mat");
}

void RoundTrip(MDL3* model)
{
    unsigned char* first = nullptr;
    int firstSize = 0;
    if (I3dModelToImage(model, &first, &firstSize) != 0)
        __builtin_trap();
    MDL3* again = I3dModelFromImage(first, firstSize, "again", nullptr);
    if (!again)
        __builtin_trap();
    unsigned char* second = nullptr;
    int secondSize = 0;
    if (I3dModelToImage(again, &second, &secondSize) != 0 || secondSize != firstSize ||
        memcmp(first, second, (size_t)firstSize) != 0)
        __builtin_trap();
    SlFree(first);
    SlFree(second);
    I3dModelFree(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (size > (1u << 24))
        return 0;
    // An exact-size copy, so that any read past the file is caught.
    unsigned char* copy = new unsigned char[size ? size : 1];
    memcpy(copy, data, size);
    MDL3* model = I3dModelFromImage(copy, (int)size, "fuzz.md3", nullptr);
    delete[] copy;
    if (!model)
        return 0;
    Exercise(model);
    RoundTrip(model);
    I3dModelFree(model);
    return 0;
}

#include "SampleModels.h"

#include "I3dModel.h"
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "I3dModelTree.h"
#include "SlStr.h"

#include <cstring>

namespace
{
constexpr int kBoxVerts = 24;
constexpr int kBoxIndices = 36;
constexpr int kFaces = 6;

// Each face: the axis its normal lies on, the normal's sign, and the two axes that span it.
struct Face
{
    int axis, u, v;
    float sign;
};
constexpr Face kFaceTable[kFaces] = {{0, 2, 1, 1},  {0, 2, 1, -1}, {1, 0, 2, 1},
                                     {1, 0, 2, -1}, {2, 0, 1, 1},  {2, 0, 1, -1}};

const SampleBox kMowerParts[] = {
    {"RFtire", {-0.55f, -0.05f, 0.6f}, {0.08f, 0.2f, 0.2f}},
    {"LFtire", {0.55f, -0.05f, 0.6f}, {0.08f, 0.2f, 0.2f}},
    {"RearTires", {0.0f, 0.0f, -0.6f}, {0.65f, 0.25f, 0.25f}},
    {"SteeringWheel", {0.0f, 0.55f, 0.25f}, {0.18f, 0.03f, 0.18f}},
};
constexpr int kMowerPartCount = sizeof(kMowerParts) / sizeof(kMowerParts[0]);
constexpr SampleBox kMowerBody = {"Body", {0, 0, 0}, {0.5f, 0.25f, 0.8f}};

const SampleBox kTreeParts[] = {{"Crown", {0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f}}};

const SampleModelSpec kModels[] = {
    {"Models\\Mowers\\MowerVariationA.md3", {0.8f, 0.1f, 0.1f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Mowers\\MowerVariationB.md3", {0.1f, 0.5f, 0.1f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Mowers\\MowerVariationC.md3", {0.1f, 0.2f, 0.8f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Mowers\\MowerVariationD.md3", {0.9f, 0.8f, 0.1f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Mowers\\MowerVariationE.md3", {0.9f, 0.5f, 0.1f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Mowers\\MowerVariationF.md3", {0.5f, 0.1f, 0.7f}, kMowerBody, kMowerParts, kMowerPartCount},
    {"Models\\Parts\\Engine.md3", {0.3f, 0.3f, 0.3f}, {"Engine", {0, 0, 0}, {0.2f, 0.2f, 0.25f}}, nullptr, 0},
    {"Models\\Parts\\Tire.md3", {0.1f, 0.1f, 0.1f}, {"Tire", {0, 0, 0}, {0.1f, 0.25f, 0.25f}}, nullptr, 0},
    {"Models\\Parts\\Brake.md3", {0.6f, 0.6f, 0.6f}, {"Brake", {0, 0, 0}, {0.04f, 0.12f, 0.12f}}, nullptr, 0},
    {"Models\\Parts\\Sprocket.md3",
     {0.7f, 0.7f, 0.7f},
     {"Sprocket", {0, 0, 0}, {0.02f, 0.1f, 0.1f}},
     nullptr,
     0},
    {"Models\\Parts\\Starter.md3",
     {0.2f, 0.2f, 0.2f},
     {"Starter", {0, 0, 0}, {0.08f, 0.08f, 0.12f}},
     nullptr,
     0},
    {"Models\\Trees\\Bush.md3", {0.2f, 0.5f, 0.15f}, {"Stem", {0, 0, 0}, {0.1f, 0.1f, 1.0f}}, kTreeParts, 1},
};
constexpr int kModelCount = sizeof(kModels) / sizeof(kModels[0]);

// The four corners of face f of the box and its two triangles.
void WriteFace(MDL3* model, const SampleBox& box, int f, int firstVert, int firstIdx)
{
    const Face& face = kFaceTable[f];
    for (int c = 0; c < 4; ++c)
    {
        MDL3VERTEX* v = &model->vertices[firstVert + c];
        float p[3] = {};
        float normal[3] = {};
        float su = (c == 1 || c == 2) ? 1.0f : -1.0f;
        float sv = (c >= 2) ? 1.0f : -1.0f;
        p[face.axis] = face.sign * box.half[face.axis];
        p[face.u] = su * box.half[face.u];
        p[face.v] = sv * box.half[face.v];
        normal[face.axis] = face.sign;
        v->pos = {p[0], p[1], p[2]};
        v->normal = {normal[0], normal[1], normal[2]};
        v->u = su > 0 ? 1.0f : 0.0f;
        v->v = sv > 0 ? 1.0f : 0.0f;
    }
    // Every face wound the same way about its outward normal: u x v is +axis for cyclic axes.
    static const uint16_t kAlong[6] = {0, 1, 2, 0, 2, 3};
    static const uint16_t kAgainst[6] = {0, 2, 1, 0, 3, 2};
    int cyclic = (face.u + 1) % 3 == face.v;
    const uint16_t* order = (face.sign > 0) == (cyclic != 0) ? kAlong : kAgainst;
    for (int k = 0; k < 6; ++k)
        model->indices[firstIdx + k] = (uint16_t)(firstVert + order[k]);
}

void WriteBox(MDL3* model, int node, const SampleBox& box, int firstVert, int firstIdx)
{
    MDL3NODE* n = &model->nodes[node];
    SlStrCopy(n->name, box.node, sizeof n->name);
    if (node > 0)
    {
        n->matrix.m[3][0] = box.at[0];
        n->matrix.m[3][1] = box.at[1];
        n->matrix.m[3][2] = box.at[2];
    }
    n->materialId = 0;
    n->firstIdx = firstIdx;
    n->numTris = kBoxIndices / 3;
    n->minVertIdx = firstVert;
    n->maxVertIdx = firstVert + kBoxVerts - 1;
    for (int f = 0; f < kFaces; ++f)
        WriteFace(model, box, f, firstVert + 4 * f, firstIdx + 6 * f);
}

void SetMaterial(MDL3MTRL* m, const float colour[3])
{
    SlStrCopy(m->name, "Paint", sizeof m->name);
    for (int c = 0; c < 3; ++c)
    {
        m->ambient[c] = colour[c];
        m->diffuse[c] = colour[c];
    }
    m->ambient[3] = m->diffuse[3] = m->specular[3] = m->emissive[3] = 1.0f;
    m->shininess = 8.0f;
    // The placeholder boxes draw whatever the cull mode.
    m->doubleSided = 1;
}

std::string ModelName(const char* file)
{
    const char* base = strrchr(file, '\\');
    std::string name = base ? base + 1 : file;
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

int SampleModelCount()
{
    return kModelCount;
}

const SampleModelSpec& SampleModelAt(int i)
{
    return kModels[i < 0 || i >= kModelCount ? 0 : i];
}

int SampleModelWrite(const SampleModelSpec& spec, const std::string& path, std::string* error)
{
    int nodes = 1 + spec.numChildren;
    MDL3* model = I3dModelCreate(nodes, 1, nodes * kBoxVerts, nodes * kBoxIndices);
    if (!model)
    {
        *error = "no memory for " + std::string(spec.file);
        return -1;
    }
    SlStrCopy(model->name, ModelName(spec.file).c_str(), sizeof model->name);
    SetMaterial(&model->materials[0], spec.colour);
    WriteBox(model, 0, spec.root, 0, 0);
    model->nodes[0].numChildren = spec.numChildren;
    for (int i = 0; i < spec.numChildren; ++i)
        WriteBox(model, 1 + i, spec.children[i], (1 + i) * kBoxVerts, (1 + i) * kBoxIndices);
    int result = I3dModelLinkNodes(model, spec.file) == 0 && I3dModelProcess(model) == 0 &&
                         I3dModelSave(model, path.c_str()) == 0
                     ? 0
                     : -1;
    I3dModelFree(model);
    if (result != 0)
        *error = "cannot write the model " + path + " (see the debug log)";
    return result;
}

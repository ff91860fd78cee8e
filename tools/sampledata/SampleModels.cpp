#include "SampleModels.h"

#include "I3dModel.h"
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "I3dModelTree.h"
#include "SlStr.h"

#include <cstring>
#include <iterator>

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

const SampleBox kTreeParts[] = {{"Crown", {0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f}}};
// Trees stand on z, as the tree class expects: a trunk from the ground and a crown on top.
const SampleBox kTallTreeParts[] = {{"Crown", {0.0f, 0.0f, 5.0f}, {1.6f, 1.6f, 1.8f}},
                                    {"Top", {0.0f, 0.0f, 7.2f}, {0.9f, 0.9f, 0.7f}}};

const SampleBox kArrowParts[] = {
    {"Chevron1", {-0.9f, 1.2f, 0.06f}, {0.25f, 0.35f, 0.02f}},
    {"Chevron2", {0, 1.2f, 0.06f}, {0.25f, 0.35f, 0.02f}},
    {"Chevron3", {0.9f, 1.2f, 0.06f}, {0.25f, 0.35f, 0.02f}},
    {"PostL", {-1.3f, 0.35f, 0}, {0.05f, 0.35f, 0.05f}},
    {"PostR", {1.3f, 0.35f, 0}, {0.05f, 0.35f, 0.05f}},
};
const SampleBox kFence8Posts[] = {{"Post0", {-4, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},
                                  {"Post1", {0, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},
                                  {"Post2", {4, 0.55f, 0}, {0.03f, 0.55f, 0.03f}}};
const SampleBox kFence8bPosts[] = {{"Post0", {-4, 0.5f, 0}, {0.03f, 0.5f, 0.03f}},
                                   {"Post1", {4, 0.5f, 0}, {0.03f, 0.5f, 0.03f}}};
const SampleBox kFence16Posts[] = {
    {"Post0", {-8, 0.55f, 0}, {0.03f, 0.55f, 0.03f}}, {"Post1", {-4, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},
    {"Post2", {0, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},  {"Post3", {4, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},
    {"Post4", {8, 0.55f, 0}, {0.03f, 0.55f, 0.03f}},
};
const SampleBox kFence16bPosts[] = {{"Post0", {-8, 0.5f, 0}, {0.03f, 0.5f, 0.03f}},
                                    {"Post1", {0, 0.5f, 0}, {0.03f, 0.5f, 0.03f}},
                                    {"Post2", {8, 0.5f, 0}, {0.03f, 0.5f, 0.03f}}};
const SampleBox kConeParts[] = {{"Base", {0, 0.02f, 0}, {0.2f, 0.02f, 0.2f}},
                                {"Stripe", {0, 0.4f, 0}, {0.115f, 0.05f, 0.115f}}};
const SampleBox kPlatformParts[] = {
    {"Leg0", {-1.4f, 1.5f, -1.4f}, {0.06f, 1.5f, 0.06f}}, {"Leg1", {1.4f, 1.5f, -1.4f}, {0.06f, 1.5f, 0.06f}},
    {"Leg2", {-1.4f, 1.5f, 1.4f}, {0.06f, 1.5f, 0.06f}},  {"Leg3", {1.4f, 1.5f, 1.4f}, {0.06f, 1.5f, 0.06f}},
    {"Rail", {0, 3.6f, 1.45f}, {1.5f, 0.04f, 0.04f}},
};
// A jersey on its own for the part screens: the body and both sleeves, all in the root's white.
const SampleBox kJerseyParts[] = {{"SleeveL", {0.5f, 0.62f, 0}, {0.16f, 0.2f, 0.18f}},
                                  {"SleeveR", {-0.5f, 0.62f, 0}, {0.16f, 0.2f, 0.18f}}};
const SampleBox kChickenParts[] = {{"Head", {0, 0.45f, 0.18f}, {0.06f, 0.07f, 0.06f}},
                                   {"Comb", {0, 0.54f, 0.18f}, {0.02f, 0.03f, 0.04f}}};
const SampleBox kSignParts[] = {{"PostL", {-1.0f, 0.6f, 0}, {0.05f, 0.6f, 0.05f}},
                                {"PostR", {1.0f, 0.6f, 0}, {0.05f, 0.6f, 0.05f}}};
const SampleBox kBalloonParts[] = {{"Band", {0, 10, 0}, {2.55f, 0.7f, 2.55f}},
                                   {"Basket", {0, 6.3f, 0}, {0.6f, 0.4f, 0.6f}},
                                   {"Tether", {0, 3, 0}, {0.02f, 3, 0.02f}}};
constexpr SampleBox kBalloonEnvelope = {"Envelope", {0, 10, 0}, {2.5f, 3, 2.5f}};

#define parts , (int)std::size(parts) parts, (int)(sizeof(parts) / sizeof(parts[0]))

const SampleModelSpec kModels[] = {
    // The mower variations: one body each on the same wheels, so the moving nodes are in every one.
    {"Models\\Mowers\\MowerVariationA.md3",
     {0.8f, 0.1f, 0.1f},
     {"Body", {0, 0, 0}, {0.5f, 0.25f, 0.8f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Mowers\\MowerVariationB.md3",
     {0.1f, 0.5f, 0.1f},
     {"Body", {0, 0, 0}, {0.55f, 0.25f, 0.9f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Mowers\\MowerVariationC.md3",
     {0.1f, 0.2f, 0.8f},
     {"Body", {0, 0, 0}, {0.6f, 0.28f, 0.95f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Mowers\\MowerVariationD.md3",
     {0.9f, 0.8f, 0.1f},
     {"Body", {0, 0, 0}, {0.45f, 0.22f, 0.75f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Mowers\\MowerVariationE.md3",
     {0.9f, 0.5f, 0.1f},
     {"Body", {0, 0, 0}, {0.52f, 0.3f, 0.82f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Mowers\\MowerVariationF.md3",
     {0.5f, 0.1f, 0.7f},
     {"Body", {0, 0, 0}, {0.58f, 0.24f, 0.88f}},
     kMowerParts,
     (int)std::size(kMowerParts),
     {0.08f, 0.08f, 0.08f}},
    {"Models\\Parts\\Engine.md3",
     {0.3f, 0.3f, 0.3f},
     {"Engine", {0, 0, 0}, {0.2f, 0.2f, 0.25f}},
     nullptr,
     0,
     {}},
    {"Models\\Parts\\Tire.md3",
     {0.1f, 0.1f, 0.1f},
     {"Tire", {0, 0, 0}, {0.1f, 0.25f, 0.25f}},
     nullptr,
     0,
     {}},
    {"Models\\Parts\\Brake.md3",
     {0.6f, 0.6f, 0.6f},
     {"Brake", {0, 0, 0}, {0.04f, 0.12f, 0.12f}},
     nullptr,
     0,
     {}},
    {"Models\\Parts\\Sprocket.md3",
     {0.7f, 0.7f, 0.7f},
     {"Sprocket", {0, 0, 0}, {0.02f, 0.1f, 0.1f}},
     nullptr,
     0,
     {}},
    {"Models\\Parts\\Starter.md3",
     {0.2f, 0.2f, 0.2f},
     {"Starter", {0, 0, 0}, {0.08f, 0.08f, 0.12f}},
     nullptr,
     0,
     {}},
    {"Models\\Trees\\Bush.md3",
     {0.2f, 0.5f, 0.15f},
     {"Stem", {0, 0, 0}, {0.1f, 0.1f, 1.0f}},
     kTreeParts,
     1,
     {}},
    {"Models\\Trees\\Tree.md3",
     {0.4f, 0.28f, 0.16f},
     {"Trunk", {0, 0, 2.0f}, {0.2f, 0.2f, 2.0f}},
     kTallTreeParts,
     (int)std::size(kTallTreeParts),
     {0.18f, 0.45f, 0.14f}},
    // The sponsors' balloons, in the colours of their banners.
    {"Models\\BalloonZorvel.md3",
     {0.12f, 0.31f, 0.66f},
     kBalloonEnvelope,
     kBalloonParts,
     (int)std::size(kBalloonParts),
     {0.95f, 0.76f, 0.19f}},
    {"Models\\BalloonGrassGrip.md3",
     {0.18f, 0.55f, 0.23f},
     kBalloonEnvelope,
     kBalloonParts,
     (int)std::size(kBalloonParts),
     {1, 1, 1}},
    {"Models\\BalloonClipperJoe.md3",
     {0.75f, 0.22f, 0.17f},
     kBalloonEnvelope,
     kBalloonParts,
     (int)std::size(kBalloonParts),
     {1, 1, 1}},
    {"Models\\BalloonDeckShine.md3",
     {0.42f, 0.2f, 0.51f},
     kBalloonEnvelope,
     kBalloonParts,
     (int)std::size(kBalloonParts),
     {0.96f, 0.82f, 0.25f}},
    // Trackside props, standing on the ground at y = 0.
    {"Models\\TrackArrows.md3",
     {0.95f, 0.8f, 0.1f},
     {"Board", {0, 1.2f, 0}, {1.5f, 0.5f, 0.05f}},
     kArrowParts,
     (int)std::size(kArrowParts),
     {0.05f, 0.05f, 0.05f}},
    {"Models\\FenceOrange8.md3",
     {1.0f, 0.45f, 0.05f},
     {"Mesh", {0, 0.5f, 0}, {4, 0.5f, 0.02f}},
     kFence8Posts,
     (int)std::size(kFence8Posts),
     {0.5f, 0.5f, 0.5f}},
    {"Models\\FenceOrange8b.md3",
     {1.0f, 0.45f, 0.05f},
     {"Mesh", {0, 0.45f, 0}, {4, 0.45f, 0.02f}},
     kFence8bPosts,
     (int)std::size(kFence8bPosts),
     {0.5f, 0.5f, 0.5f}},
    {"Models\\FenceOrange16.md3",
     {1.0f, 0.45f, 0.05f},
     {"Mesh", {0, 0.5f, 0}, {8, 0.5f, 0.02f}},
     kFence16Posts,
     (int)std::size(kFence16Posts),
     {0.5f, 0.5f, 0.5f}},
    {"Models\\FenceOrange16b.md3",
     {1.0f, 0.45f, 0.05f},
     {"Mesh", {0, 0.45f, 0}, {8, 0.45f, 0.02f}},
     kFence16bPosts,
     (int)std::size(kFence16bPosts),
     {0.5f, 0.5f, 0.5f}},
    {"Models\\TrafficCone.md3",
     {1.0f, 0.4f, 0.05f},
     {"Cone", {0, 0.32f, 0}, {0.11f, 0.3f, 0.11f}},
     kConeParts,
     (int)std::size(kConeParts),
     {0.95f, 0.95f, 0.95f}},
    {"Models\\CameraPlatform.md3",
     {0.55f, 0.55f, 0.55f},
     {"Deck", {0, 3, 0}, {1.5f, 0.08f, 1.5f}},
     kPlatformParts,
     (int)std::size(kPlatformParts),
     {0.25f, 0.25f, 0.25f}},
    {"Models\\Rider\\RiderJerseySelect.MD3",
     {1, 1, 1},
     {"Jersey", {0, 0.4f, 0}, {0.36f, 0.45f, 0.2f}},
     kJerseyParts,
     (int)std::size(kJerseyParts),
     {0, 0, 0}},
    {"Models\\Chicken.md3",
     {0.95f, 0.93f, 0.88f},
     {"Body", {0, 0.25f, 0}, {0.14f, 0.12f, 0.2f}},
     kChickenParts,
     (int)std::size(kChickenParts),
     {0.85f, 0.12f, 0.1f}},
    {"Models\\SignGeneric.md3",
     {0.95f, 0.95f, 0.95f},
     {"Board", {0, 1.8f, 0}, {1.2f, 0.6f, 0.05f}},
     kSignParts,
     (int)std::size(kSignParts),
     {0.2f, 0.2f, 0.2f}},
};
constexpr int kModelCount = sizeof(kModels) / sizeof(kModels[0]);

// The four corners of face f of the box and its two triangles.
void WriteFace(MDL3* model, const SampleBox& box, const float offset[3], int f, int firstVert, int firstIdx)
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
        v->pos = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]};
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

// The root's box is moved in its vertices, the children's by their node matrices.
void WriteBox(MDL3* model, int node, const SampleBox& box, int material, int firstVert, int firstIdx)
{
    static const float kNone[3] = {};
    MDL3NODE* n = &model->nodes[node];
    SlStrCopy(n->name, box.node, sizeof n->name);
    if (node > 0)
    {
        n->matrix.m[3][0] = box.at[0];
        n->matrix.m[3][1] = box.at[1];
        n->matrix.m[3][2] = box.at[2];
    }
    n->materialId = material;
    n->firstIdx = firstIdx;
    n->numTris = kBoxIndices / 3;
    n->minVertIdx = firstVert;
    n->maxVertIdx = firstVert + kBoxVerts - 1;
    for (int f = 0; f < kFaces; ++f)
        WriteFace(model, box, node > 0 ? kNone : box.at, f, firstVert + 4 * f, firstIdx + 6 * f);
}

int HasAccent(const SampleModelSpec& spec)
{
    return spec.accent[0] != 0 || spec.accent[1] != 0 || spec.accent[2] != 0;
}

void SetMaterial(MDL3MTRL* m, const char* name, const float colour[3])
{
    SlStrCopy(m->name, name, sizeof m->name);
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
    int accent = HasAccent(spec);
    MDL3* model = I3dModelCreate(nodes, 1 + accent, nodes * kBoxVerts, nodes * kBoxIndices);
    if (!model)
    {
        *error = "no memory for " + std::string(spec.file);
        return -1;
    }
    SlStrCopy(model->name, ModelName(spec.file).c_str(), sizeof model->name);
    SetMaterial(&model->materials[0], "Paint", spec.colour);
    if (spec.texture)
        SlStrCopy(model->materials[0].diffuseMap, spec.texture, sizeof model->materials[0].diffuseMap);
    if (accent)
        SetMaterial(&model->materials[1], "Trim", spec.accent);
    WriteBox(model, 0, spec.root, 0, 0, 0);
    model->nodes[0].numChildren = spec.numChildren;
    for (int i = 0; i < spec.numChildren; ++i)
        WriteBox(model, 1 + i, spec.children[i], accent, (1 + i) * kBoxVerts, (1 + i) * kBoxIndices);
    int result = I3dModelLinkNodes(model, spec.file) == 0 && I3dModelProcess(model) == 0 &&
                         I3dModelSave(model, path.c_str()) == 0
                     ? 0
                     : -1;
    I3dModelFree(model);
    if (result != 0)
        *error = "cannot write the model " + path + " (see the debug log)";
    return result;
}

/*
 * Animates a static model by turning named nodes and sliding the texture of a named material.
 * Start resolves the names to nodes and materials of the loaded model, Update advances the angles
 * and offsets, and Render turns them into matrices just before drawing. The matrices are shared by
 * all instances, so each instance must write its own values and draw before another one does the
 * same. A name that is missing or not found leaves its slot without effect.
 */
#include "ArticuModel.h"

#include "D3dState.h"
#include "I3dModel.h"

#include <cstddef>

namespace
{
constexpr int kFlags = 3;

// Shared by every instance; each draw writes its offsets in before it draws.
Mat4 gTexMatrix[kArticuMaterialSlots];
Mat4 gNodeMatrix[kArticuNodeSlots];

// Byte offset of a field inside the given element of mNodes, measured from the object as the
// property table expects; slot 1 adds one sizeof(ArticuNode).
intptr_t NodeField(int slot, size_t field)
{
    return EntFieldOffset(&ArticuModel::mNodes) + (intptr_t)(slot * sizeof(ArticuNode) + field);
}

intptr_t MaterialField(size_t field)
{
    return EntFieldOffset(&ArticuModel::mMaterials) + (intptr_t)field;
}
} // namespace

void ArticuModel::DeclareProperties(VarDb* db)
{
    StaticDeclareProperties(db, 0);
    const char* names[2][3] = {{"node0Name", "node0Axis", "node0Rate"},
                               {"node1Name", "node1Axis", "node1Rate"}};
    // Only node slots 0 and 1 and material slot 0 have keys.
    for (int i = 0; i < 2; ++i)
    {
        VarDbAddString(db, names[i][0], NodeField(i, offsetof(ArticuNode, name)), kEntNameSize, "!", kFlags);
        VarDbAddInt(db, names[i][1], NodeField(i, offsetof(ArticuNode, axis)), 0, 0, 2,
                    kFlags | VAR_FLAG_HELD);
        VarDbAddFloat(db, names[i][2], NodeField(i, offsetof(ArticuNode, rate)), 1.0f, 0.0f, 3.0f, kFlags);
    }
    VarDbAddString(db, "material0Name", MaterialField(offsetof(ArticuMaterial, name)), kEntNameSize, "!",
                   kFlags);
    VarDbAddFloat(db, "material0X", MaterialField(offsetof(ArticuMaterial, rateX)), 0.1f, 0.0f, 5.0f, kFlags);
    VarDbAddFloat(db, "material0Y", MaterialField(offsetof(ArticuMaterial, rateY)), 0.1f, 0.0f, 5.0f, kFlags);
}

int ArticuModel::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    for (Mat4& m : gTexMatrix)
        Mat4InitIdentity(&m);
    return 0;
}

// Any axis other than 0 or 1 turns about Z.
void ArticuModel::NodeMatrix(const ArticuNode& slot, Mat4* out)
{
    Mat4InitIdentity(out);
    if (slot.axis == 0)
        Mat4RotateX(out, slot.angle);
    else if (slot.axis == 1)
        Mat4RotateY(out, slot.angle);
    else
        Mat4RotateZ(out, slot.angle);
}

int ArticuModel::Start()
{
    StaticBase::Start();
    // The search starts at the model's first node, so a model without nodes must be ruled out
    // before nodes[0] is used.
    for (ArticuNode& slot : mNodes)
        slot.node = mModel && mModel->numNodes > 0 && slot.name[0] ? I3dNodeFind(&mModel->nodes[0], slot.name)
                                                                   : nullptr;
    for (ArticuMaterial& slot : mMaterials)
        slot.material = mModel && slot.name[0] ? I3dModelFindMaterial(mModel, slot.name) : nullptr;
    return UpdateTransform();
}

int ArticuModel::Update(float dt, int)
{
    // Rates are per unit of dt: a rate of 2 over a dt of 0.5 adds 1 to the angle. This goes on
    // while the model is hidden, so it reappears at the angle it would have reached.
    for (ArticuNode& slot : mNodes)
        slot.angle += dt * slot.rate;
    mMaterials[0].offsetX += dt * mMaterials[0].rateX;
    mMaterials[0].offsetY += dt * mMaterials[0].rateY;
    return 0;
}

int ArticuModel::Render()
{
    if (mHidden || !mModel || !(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    for (int i = 0; i < kArticuNodeSlots; ++i)
        if (mNodes[i].node)
        {
            NodeMatrix(mNodes[i], &gNodeMatrix[i]);
            I3dNodeSetMatrix(mNodes[i].node, &gNodeMatrix[i]);
        }
    for (int i = 0; i < kArticuMaterialSlots; ++i)
        if (mMaterials[i].material)
        {
            Mat4InitIdentity(&gTexMatrix[i]);
            // For two-component texture coordinates Direct3D takes the translation from the third
            // row, not the fourth.
            gTexMatrix[i].m[2][0] = mMaterials[i].offsetX;
            gTexMatrix[i].m[2][1] = mMaterials[i].offsetY;
            I3dMaterialSetTexMatrix(mMaterials[i].material, &gTexMatrix[i]);
        }
    DrawModel();
    // Removes the node matrices after the draw, so this instance's pose does not stay on the
    // model's nodes.
    for (ArticuNode& slot : mNodes)
        if (slot.node)
            I3dNodeClearMatrix(slot.node);
    return 1;
}

// The tree model table from "Entities.ini", the tree's matrix and sway, and its water snapping.
#include "Tree.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "SlText.h"
#include "TerrainGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One spec is passed to ReadSpec four times. Entry 255 is read after entry 3 has filled it, and
// its defaults (scale 1, solid 1, pickupType -1) differ from what entry 3 left there (2.5, 0, 4),
// so the last checks fail if a read leaves values from an earlier one.
TEST(TreeTest, TableEntriesReadTheirKeysAndAMissingOrBangModelIsEmpty)
{
    const std::string text = "[Tree]\n"
                             "model003.model=Models\\Trees\\Oak.md3\n"
                             "model003.scale=2.5\nmodel003.blow=1\nmodel003.solid=0\n"
                             "model003.fruitNode1=Apple\nmodel003.pickupType=4\nmodel003.snapToWater=1\n"
                             "model007.model=!\nmodel007.scale=3\n"
                             "model255.model=Models\\Trees\\Bush.md3\n";
    // ReadSpec takes only a number and the spec to fill, so the text has to be loaded and its
    // section selected first.
    ASSERT_EQ(SlTextLoadBuffer("Entities.ini", text.data(), (int)text.size()), 0);
    ASSERT_EQ(SlTextSetSection("Tree"), 0);
    TreeModelSpec spec;
    ASSERT_EQ(Tree::ReadSpec(3, &spec), 0);
    EXPECT_STREQ(spec.model, "Models\\Trees\\Oak.md3");
    EXPECT_FLOAT_EQ(spec.scale, 2.5f);
    EXPECT_EQ(spec.blow, 1);
    EXPECT_EQ(spec.solid, 0);
    // The digit in the key is the array index: fruitNode1 fills slot 1, and slot 0, whose key is
    // absent, reads as an empty string.
    EXPECT_STREQ(spec.fruitNode[0], "");
    EXPECT_STREQ(spec.fruitNode[1], "Apple");
    EXPECT_EQ(spec.pickupType, 4);
    EXPECT_EQ(spec.snapToWater, 1);
    EXPECT_FLOAT_EQ(spec.visRange, 200.0f);

    // Entry 7 has a scale of its own, yet a model of "!" still makes the read fail.
    EXPECT_EQ(Tree::ReadSpec(7, &spec), -1) << "\"!\"";
    EXPECT_EQ(Tree::ReadSpec(8, &spec), -1) << "missing";
    ASSERT_EQ(Tree::ReadSpec(255, &spec), 0);
    EXPECT_FLOAT_EQ(spec.scale, 1.0f);
    EXPECT_EQ(spec.solid, 1);
    EXPECT_EQ(spec.pickupType, -1);
    SlTextUnload();
}

TEST(TreeTest, ModelNumbersOutsideTheTableHaveNoEntry)
{
    // -1 and 256 sit just outside the valid range 0 to 255; the two large values would reach far
    // beyond the table if a bound were checked on one side only.
    for (int id : {-1, 256, 100000, -100000})
        EXPECT_EQ(Tree::Entry(id), nullptr) << id;
    EXPECT_NE(Tree::Entry(0), nullptr);
    EXPECT_NE(Tree::Entry(255), nullptr);
}

Vec3 Transformed(const Mat4& m, float x, float y, float z)
{
    Vec3 in = {x, y, z}, out;
    Mat4TransformPoint(&in, &m, &out);
    return out;
}

TEST(TreeTest, SwayBendsTheCrownAndLeavesTheFootWhereItStands)
{
    Vec3 pos = {10, 2, 20};
    Mat4 still, swayed;
    Tree::BuildMatrix(2.0f, &pos, 0.3f, 0.0f, 0.0f, 1, 0.0f, &still);
    // The two matrices differ in the last argument alone, 0 against 1, so a distance between
    // points put through them comes from the sway.
    Tree::BuildMatrix(2.0f, &pos, 0.3f, 0.0f, 0.0f, 1, 1.0f, &swayed);
    // Models stand on z: the foot is at z = 0, the crown above it.
    Vec3 foot0 = Transformed(still, 0.5f, 0.2f, 0.0f), foot1 = Transformed(swayed, 0.5f, 0.2f, 0.0f);
    // The foot point lies off the trunk's axis, so a bend that shifted points by x or y instead of
    // height would show here.
    EXPECT_NEAR(Vec3Distance(&foot0, &foot1), 0.0f, 1e-4f);
    Vec3 top0 = Transformed(still, 0, 0, 3), top1 = Transformed(swayed, 0, 0, 3);
    // Model z becomes world y: 3 units up, scaled by 2, is 6, and the foot stands at height 2,
    // which makes 8.
    EXPECT_NEAR(top0.y, 2.0f + 6.0f, 1e-4f) << "upright and scaled";
    // Without this lower bound a sway that did nothing would pass the other checks.
    EXPECT_GT(Vec3Distance(&top0, &top1), 0.1f);
    EXPECT_NEAR(top1.y, top0.y, 1e-4f) << "the shear moves across, not up";
}

// A ground that answers every query with its water level, wherever the ground is.
class WaterGround : public EntClassOf<WaterGround, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "WaterGround";
    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override
    {
        if (msg != EntMsg::QueryGround)
            return Obj3Base::HandleMsg(msg, a, p, q);
        TerrainSample* s = static_cast<TerrainSample*>(q);
        // The ground lies far above the water, so a tree set on the ground would end near 40 and
        // not near 3.
        s->height = 40.0f;
        s->waterLevel = 3.0f;
        return 1;
    }
};

TEST(TreeTest, ATreeThatSnapsToWaterStandsJustAboveTheWaterLevel)
{
    ASSERT_EQ(EntClassListCreate(), 0);
    ASSERT_EQ(EntNull::Register(nullptr), 0);
    ASSERT_EQ(WaterGround::Register(nullptr), 0);
    ASSERT_EQ(Tree::Register(nullptr), 0);
    const std::string text = "[Tree]\nmodel000.model=Reed.md3\nmodel000.snapToWater=1\n";
    ASSERT_EQ(SlTextLoadBuffer("Entities.ini", text.data(), (int)text.size()), 0);
    ASSERT_EQ(SlTextSetSection("Tree"), 0);
    TreeModelEntry* e = Tree::Entry(0);
    // Entry returns a pointer into the shared table, so the spec and the model put here are what
    // the tree created below finds.
    ASSERT_EQ(Tree::ReadSpec(0, &e->spec), 0);
    e->model = I3dModelCreate(1, 0, 0, 0);
    ASSERT_NE(e->model, nullptr);

    Ent* root = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    Ent* ground = EntCreate("WaterGround", root, 0, nullptr, nullptr);
    // The tree is given no pointer to the ground: the two share only the root and this name.
    EntSend(ground, EntMsg::SetName, 0, (void*)"Terrain");
    Ent* treeNode = EntCreate("Tree", root, 0, nullptr, nullptr);
    ASSERT_NE(treeNode, nullptr);
    Tree* tree = static_cast<Tree*>(treeNode->object);
    Vec3 pos = {50, 0, 60};
    tree->SetPos(&pos);
    tree->UpdateTransform();
    // The tree was placed at height 0, so 3.15 can only come from the water level: 3 plus a lift
    // of 0.15.
    EXPECT_FLOAT_EQ(tree->mPosition.y, 3.15f);
    EXPECT_FLOAT_EQ(tree->mWorld.m[3][1], 3.15f);

    I3dModelFree(e->model);
    // The table outlives the test, so the entry must not keep a pointer to the freed model.
    e->model = nullptr;
    EntFreeNode(root);
    EntClassListDestroy();
    SlTextUnload();
}
// The game loads its models as copies, which keep no triangles in memory: the editor's pick meets the
// model's bounds, and the nearer tree wins whichever is asked first.
TEST(TreeTest, ACopyLoadedTreeIsPickedByItsBounds)
{
    ASSERT_EQ(EntClassListCreate(), 0);
    ASSERT_EQ(EntNull::Register(nullptr), 0);
    ASSERT_EQ(Tree::Register(nullptr), 0);
    const std::string text = "[Tree]\nmodel000.model=Oak.md3\n";
    ASSERT_EQ(SlTextLoadBuffer("Entities.ini", text.data(), (int)text.size()), 0);
    ASSERT_EQ(SlTextSetSection("Tree"), 0);
    TreeModelEntry* e = Tree::Entry(0);
    ASSERT_EQ(Tree::ReadSpec(0, &e->spec), 0);
    e->model = I3dModelCreate(1, 0, 0, 0);
    ASSERT_NE(e->model, nullptr);
    // Modelled standing along z: a 12-unit box about the foot, whichever way the upright turn takes it.
    Vec3Set(&e->model->nodes[0].bounds.min, -1, -1, -6);
    Vec3Set(&e->model->nodes[0].bounds.max, 1, 1, 6);
    // The bounds are set by hand before the arrays go, and they are then what a pick has to work
    // with.
    I3dModelDropArrays(e->model);

    Ent* root = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    Tree* trees[2] = {};
    const float xs[2] = {100, 120};
    for (int i = 0; i < 2; ++i)
    {
        Ent* node = EntCreate("Tree", root, 0, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        trees[i] = static_cast<Tree*>(node->object);
        Vec3 pos = {xs[i], 0, 50};
        trees[i]->SetPos(&pos);
        trees[i]->mModelId = 0;
        trees[i]->UpdateTransform();
    }
    for (int order = 0; order < 2; ++order)
    {
        // The ray starts at x = 40 and runs along +x through both trees, at 100 and 120; its
        // height of 2 lies inside the box, which spans -6 to 6. The same query goes to both trees,
        // so the second one asked must compare itself with the first one's hit.
        PickQuery q = {{40, 2, 50}, {1, 0, 0}, nullptr, kPickRayLength};
        EntSend(trees[order]->mNode, EntMsg::Pick, 0, &q);
        EntSend(trees[1 - order]->mNode, EntMsg::Pick, 0, &q);
        EXPECT_EQ(q.nearest, trees[0]->mNode) << "order " << order;
    }
    // The same ray at height 20 passes over the box's top at 6, so only the height can explain the
    // miss.
    PickQuery above = {{40, 20, 50}, {1, 0, 0}, nullptr, kPickRayLength};
    EntSend(trees[0]->mNode, EntMsg::Pick, 0, &above);
    EXPECT_EQ(above.nearest, nullptr) << "over the crown";

    I3dModelFree(e->model);
    e->model = nullptr;
    EntFreeNode(root);
    EntClassListDestroy();
    SlTextUnload();
}
} // namespace

/*
 * Builds a world's fixed skeleton under the fixture's world node and checks the quadtree of static
 * cells in it, from a root 2304 on a side down to leaves of 72. Points are looked up in that tree,
 * and entities from a placement file hang under the leaf that holds them or, outside the square,
 * under the world node itself. The place in the tree also decides updating: a prop in a cell gets
 * none. CullNode2d and Particles must be registered before the skeleton is built, as it creates
 * nodes of both.
 */
#include "../core/WorldProbe.h"
#include "CullNode2d.h"
#include "EntWalk.h"
#include "Particles.h"
#include "StaticCellTree.h"

#include <string>

using Names = std::vector<std::string>;

class StaticTreeTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        ASSERT_EQ(CullNode2d::Register(nullptr), 0);
        ASSERT_EQ(Particles::Register(nullptr), 0);
        ASSERT_EQ(mWorld.BuildSkeleton(mWorldNode), 0);
    }

    // The cell fills the box and answers 1. A failed check does not stop the test, and the box
    // then stays at zero unless the cell wrote to it.
    static BBox Volume(Ent* cell)
    {
        BBox box = {};
        EXPECT_EQ(EntSend(cell, EntMsg::GetVolume, 0, &box), 1);
        return box;
    }

    int Load(const char* name) { return mWorld.LoadEntityFile(FixturePath(name).c_str(), mWorldNode); }
};

TEST_F(StaticTreeTest, TheSkeletonHoldsTheCellTreeInWalkOrder)
{
    EXPECT_EQ(Children(mWorldNode),
              (Names{"First", "Middle", "StaticTree lev5 0,0-2304,2304", "Last", "VeryLast", "NonRender"}));
    EXPECT_EQ(Children(mWorld.mVeryLast), (Names{"Particles"}));
    EXPECT_EQ(mWorld.mParticles, mWorld.mVeryLast->firstChild);
    // Levels 5 down to 0 hold 1 + 4 + 16 + 64 + 256 + 1024 = 1365 cells.
    EXPECT_EQ(EntCountTree(mWorld.mStaticTree), 1365);
    // Entity names keep 31 characters.
    Names quadrants;
    for (const char* full : {"StaticTree lev4 0,0-1152,1152", "StaticTree lev4 0,1152-1152,2304",
                             "StaticTree lev4 1152,0-2304,1152", "StaticTree lev4 1152,1152-2304,2304"})
        quadrants.push_back(std::string(full).substr(0, kEntNameSize - 1));
    EXPECT_EQ(Children(mWorld.mStaticTree), quadrants);
    EXPECT_EQ(mWorld.mPaused, 1);

    // The name builder itself does not cut: this name has 35 characters, more than an entity
    // keeps, so its buffer has a size of its own.
    char name[kStaticCellNameSize];
    WorldStaticCellName(name, 0, 2232.0f, 2232.0f, 2304.0f, 2304.0f);
    EXPECT_STREQ(name, "StaticTree lev0 2232,2232-2304,2304");
}

TEST_F(StaticTreeTest, TheDeepestCellHoldingAPointIsALeafOf72ByOrNull)
{
    struct Case
    {
        Vec3 point;
        float x0, z0;
    };
    // A point on a shared border belongs to the lower cell: 1152 falls in 1080 to 1152, while
    // 1152.5 falls in the next. The outer edge at 2304 still counts as inside, and the height
    // plays no part.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {{1152.0f, -500.0f, 1152.0f}, 1080.0f, 1080.0f},
        {{1152.5f, 9000.0f, 1151.0f}, 1152.0f, 1080.0f},
        {{2304.0f, 0.0f, 2304.0f}, 2232.0f, 2232.0f},
        {{100.0f, 3.0f, 2300.0f}, 72.0f, 2232.0f},
    };
    for (const Case& c : cases)
    {
        Ent* cell = WorldFindStaticCell(mWorld.mStaticTree, &c.point);
        ASSERT_NE(cell, nullptr) << c.point.x << "," << c.point.z;
        EXPECT_EQ(cell->firstChild, nullptr);
        BBox box = Volume(cell);
        EXPECT_EQ(box.min.x, c.x0) << c.point.x;
        EXPECT_EQ(box.min.z, c.z0) << c.point.z;
        EXPECT_EQ(box.max.x - box.min.x, 72.0f);
        EXPECT_EQ(box.max.z - box.min.z, 72.0f);
    }
    const Vec3 outside[] = {{-0.5f, 0.0f, 10.0f}, {10.0f, 0.0f, 2304.5f}, {5000.0f, 0.0f, 5000.0f}};
    for (const Vec3& p : outside)
        EXPECT_EQ(WorldFindStaticCell(mWorld.mStaticTree, &p), nullptr) << p.x << "," << p.z;
    // A node that is not part of the cell tree gives NULL, as a null root does.
    EXPECT_EQ(WorldFindStaticCell(mWorld.mFirst, &cases[0].point), nullptr);
    EXPECT_EQ(WorldFindStaticCell(nullptr, &cases[0].point), nullptr);
}

TEST_F(StaticTreeTest, EntitiesGoUnderTheirCellOrTheWorldAndPropsInCellsAreNotUpdated)
{
    EXPECT_EQ(Load("Placement.ini"), 5);

    Ent* rock = EntFindName(mWorldNode, "Rock");
    ASSERT_NE(rock, nullptr);
    BBox cell = Volume(rock->parent);
    EXPECT_EQ(cell.min.x, 72.0f);
    EXPECT_EQ(cell.min.z, 72.0f);
    EXPECT_EQ(cell.max.x, 144.0f);
    // A child stays under its own parent and is not given a cell.
    EXPECT_EQ(Children(rock), (Names{"Pebble"}));
    EXPECT_EQ(Volume(EntFindName(mWorldNode, "Edge")->parent).min.x, 2232.0f);
    EXPECT_EQ(EntFindName(mWorldNode, "FarRock")->parent, mWorldNode);
    EXPECT_EQ(EntFindName(mWorldNode, "Marker")->parent, mWorldNode);

    // The skeleton is built paused, so without this no entity would update and the zeros for Rock
    // would prove nothing.
    mWorld.Unpause();
    mWorld.Enable();
    mWorld.Update(20, 0.02f);
    EXPECT_EQ(Probe("Rock")->mUpdates, 0);
    EXPECT_EQ(Probe("Rock")->mFixedSteps, 0);
    EXPECT_EQ(Probe("FarRock")->mUpdates, 1);
    EXPECT_EQ(Probe("FarRock")->mFixedSteps, 3);
}

TEST_F(StaticTreeTest, ACreatedWorldIsCompleteAndAReloadLeavesNoCellsBehind)
{
    EXPECT_EQ(mWorld.CreateWorld(FixturePath("Placement.ini").c_str(), mWorldNode), 0);
    // The first load already replaces the skeleton from SetUp. Had the second left the old 1365
    // cells in place, its count would be higher, and a pending count of 0 shows that no removal is
    // still waiting.
    int nodes = EntCountTree(mWorldNode);
    EXPECT_EQ(mWorld.CreateWorld(FixturePath("Placement.ini").c_str(), mWorldNode), 0);
    EXPECT_EQ(EntCountTree(mWorldNode), nodes);
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(mWorld.mLastFile, 0);
}

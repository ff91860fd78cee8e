/*
 * Checks a square terrain geom, split into two triangles per cell, against ODE shapes. The first
 * fixture builds bare geoms outside any space and calls dCollide directly, so contact positions,
 * depths, normals and their order can be compared with values worked out by hand. The second puts
 * the same kind of grid into a stepped world through AddTerrainGeom and looks at where bodies end
 * up. Grids are stored row by row, x running fastest, with one more node than cells along a side.
 */
#include "HeightFieldGeom.h"
#include "PhysObject.h"
#include "RacingTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kCells = 4;
constexpr int kNodes = kCells + 1;

// A throwaway field of 4 x 4 cells of size 1 and the shapes tested against it, all outside any space.
class HeightFieldTest : public racingtest::WorldTest
{
  protected:
    void SetUp() override
    {
        racingtest::WorldTest::SetUp();
        mHeights.assign(kNodes * kNodes, 1.0f);
    }

    void TearDown() override
    {
        // Geoms made with a null space have no space to destroy them, so they are destroyed here,
        // before the base fixture tears down.
        for (dGeomID g : mGeoms)
            dGeomDestroy(g);
        racingtest::WorldTest::TearDown();
    }

    HeightFieldGeom* Field(float side = kCells)
    {
        // Scale 1 keeps the stored heights as world heights, and the default side of 4 over 4
        // cells gives cells of size 1, so node (i, j) lies at x = i, z = j.
        dGeomID g = HeightFieldGeom::Create(nullptr, mHeights.data(), kNodes, 1.0f, side, kCells);
        EXPECT_NE(nullptr, g);
        mGeoms.push_back(g);
        return HeightFieldGeom::FromGeom(g);
    }

    dGeomID Keep(dGeomID g, dReal x, dReal y, dReal z)
    {
        dGeomSetPosition(g, x, y, z);
        mGeoms.push_back(g);
        return g;
    }

    std::vector<dContactGeom> Collide(HeightFieldGeom* field, dGeomID other, int room = 32)
    {
        std::vector<dContactGeom> contacts(room);
        // The field goes first, so it is g1 and the normals point into it, downwards on flat
        // ground. ODE takes the room for contacts from the flags argument and the stride from the
        // last one; shrinking to n makes size() the contact count.
        int n = dCollide(field->mGeom, other, room, contacts.data(), sizeof(dContactGeom));
        contacts.resize(n);
        return contacts;
    }

    void SetNode(int i, int j, float h) { mHeights[i + j * kNodes] = h; }

    std::vector<float> mHeights;
    std::vector<dGeomID> mGeoms;
};

void ExpectPoint(const dReal* got, dReal x, dReal y, dReal z, double tolerance = 1e-6)
{
    EXPECT_NEAR(x, got[0], tolerance);
    EXPECT_NEAR(y, got[1], tolerance);
    EXPECT_NEAR(z, got[2], tolerance);
}

TEST_F(HeightFieldTest, HeightsFollowTheTwoTrianglesOfACell)
{
    // One raised corner D of the odd cell (1, 0) and of the even cell (0, 2), and a far column that differs
    // from the near one.
    SetNode(2, 1, 2);
    SetNode(1, 3, 2);
    // With 3 in the last column and 1 in the first, a lookup past one side that wrapped round to
    // the other would give the wrong height.
    for (int j = 0; j < kNodes; ++j)
        SetNode(kCells, j, 3);
    HeightFieldGeom* field = Field();
    struct Case
    {
        float x, z, want;
    } cases[] = {
        {1, 0, 1},
        {2, 1, 2},
        {1.25f, 0.25f, 1},
        {1.5f, 0.5f, 1},
        {1.75f, 0.75f, 1.5f},
        {1.5f, 0.75f, 1.25f},
        // Split along A-D: the diagonal runs through the raised corner.
        {0.5f, 2.5f, 1.5f},
        {0.75f, 2.25f, 1.25f},
        {0.25f, 2.75f, 1.25f},
        {0.25f, 2.25f, 1.25f},
        {4, 2, 3},
        {4.5f, 2, 3},
        {3.5f, 2, 2},
        {-1, 0, 1},
        {2, 100, 1},
        {NAN, 0, 1},
    };
    // In cell (1, 0) the split runs between the two unraised corners, so (1.75, 0.75) gives 1 +
    // (0.75 + 0.75 - 1) = 1.5. In cell (0, 2) it runs through the raised one and the height is 1 +
    // min(u, v), so (0.75, 2.25) gives 1.25. Points outside the square read the nearest border,
    // and a NaN x still gives a finite height.
    for (const Case& c : cases)
        EXPECT_NEAR(c.want, field->HeightAt(c.x, c.z), 1e-6f) << c.x << ", " << c.z;
    EXPECT_EQ(field->NodeHeight(kCells, 0), field->NodeHeight(kCells + 1, 0));
    // Node indices are clamped one by one before they are combined: -3 + 2 * 5 = 7 would otherwise
    // land on the raised node (2, 1) and read 2 instead of 1.
    EXPECT_EQ(field->NodeHeight(0, 2), field->NodeHeight(-3, 2));
    EXPECT_FLOAT_EQ(1.0f, field->mMinHeight);
    EXPECT_FLOAT_EQ(3.0f, field->mMaxHeight);
    dReal aabb[6];
    // ODE orders the box as min x, max x, min y, max y, min z, max z, so these are the far side
    // and the highest node.
    dGeomGetAABB(field->mGeom, aabb);
    EXPECT_EQ(4.0, aabb[1]);
    EXPECT_EQ(3.0, aabb[3]);
}

TEST_F(HeightFieldTest, ShapesOutsideTheSquareOrBuriedUnderIt)
{
    HeightFieldGeom* field = Field();
    // Below ground level but beyond the border: heights are extended outside the square, contacts
    // are not.
    dGeomID outside = Keep(dCreateBox(nullptr, 1, 1, 1), -5, -3, 2);
    EXPECT_EQ(0u, Collide(field, outside).size());
    dGeomID farAbove = Keep(dCreateSphere(nullptr, 0.5), 2, 5, 2);
    EXPECT_EQ(0u, Collide(field, farAbove).size());

    // The box's top at -1.5 is 2.5 below the ground, with no surface inside the box. It still gets
    // a contact, at the centre of its top face, with the depth held to 0.5.
    dGeomID buried = Keep(dCreateBox(nullptr, 1, 1, 1), 2.5, -2, 2.5);
    std::vector<dContactGeom> c = Collide(field, buried);
    ASSERT_EQ(1u, c.size());
    ExpectPoint(c[0].pos, 2.5, -1.5, 2.5);
    ExpectPoint(c[0].normal, 0, -1, 0);
    EXPECT_NEAR(0.5, c[0].depth, 1e-9) << "capped at half the box's height";
    EXPECT_EQ(field->mGeom, c[0].g1);
    EXPECT_EQ(buried, c[0].g2);

    dGeomID notFinite = Keep(dCreateSphere(nullptr, 0.5), NAN, 1, 2);
    EXPECT_EQ(0u, Collide(field, notFinite).size());
}

TEST_F(HeightFieldTest, ASphereSunkIntoATriangleGetsOnePlaneContact)
{
    HeightFieldGeom* field = Field();
    // The lowest point is at 1.45 - 0.5 = 0.95. At ground level the ball's cross-section has
    // radius sqrt(0.5² - 0.45²), about 0.22, less than the 0.25 to the nearest cell edge, so no
    // edge adds a contact.
    dGeomID ball = Keep(dCreateSphere(nullptr, 0.5), 1.25, 1.45, 0.25);
    std::vector<dContactGeom> c = Collide(field, ball);
    ASSERT_EQ(1u, c.size());
    ExpectPoint(c[0].pos, 1.25, 0.95, 0.25);
    ExpectPoint(c[0].normal, 0, -1, 0);
    EXPECT_NEAR(0.05, c[0].depth, 1e-6);

    // Swapped, ODE turns the normal round and the terrain comes second.
    std::vector<dContactGeom> swapped(4);
    ASSERT_EQ(1, dCollide(ball, field->mGeom, 4, swapped.data(), sizeof(dContactGeom)));
    ExpectPoint(swapped[0].normal, 0, 1, 0);
    EXPECT_EQ(ball, swapped[0].g1);
}

TEST_F(HeightFieldTest, OnTheDiagonalBothTrianglesAndTheEdgeReport)
{
    HeightFieldGeom* field = Field();
    // The odd cell (1, 0) is split along B-C, the even cell (0, 0) along A-D.
    for (dReal x : {1.5, 0.5})
    {
        SCOPED_TRACE(x);
        dGeomID ball = Keep(dCreateSphere(nullptr, 0.5), x, 1.45, 0.5);
        std::vector<dContactGeom> c = Collide(field, ball);
        // The edge contact sits on the surface at y = 1, the two triangle contacts at the ball's
        // lowest point, 0.95; the depth is 0.05 for both kinds.
        ASSERT_EQ(3u, c.size());
        // The diagonal edge first, then both triangles, on the diagonal.
        ExpectPoint(c[0].pos, x, 1.0, 0.5, 1e-6);
        EXPECT_NEAR(0.05, c[0].depth, 1e-6);
        ExpectPoint(c[1].pos, x, 0.95, 0.5);
        ExpectPoint(c[2].pos, x, 0.95, 0.5);
        for (const dContactGeom& k : c)
            ExpectPoint(k.normal, 0, -1, 0);
    }
}

TEST_F(HeightFieldTest, ABoxAcrossTheDiagonalGetsAnEdgeContactInTheMiddle)
{
    HeightFieldGeom* field = Field();
    struct Case
    {
        dReal x;
        // Which side of the cell's diagonal a bottom corner at (u, v) lies on: below 0 for the first
        // triangle.
        dReal (*side)(dReal u, dReal v);
    } cases[] = {
        {1.5, [](dReal u, dReal v) { return u + v - 1; }},
        {0.5, [](dReal u, dReal v) { return v - u; }},
    };
    for (const Case& cell : cases)
    {
        SCOPED_TRACE(cell.x);
        dGeomID box = Keep(dCreateBox(nullptr, 0.5, 0.5, 0.5), cell.x, 1.0, 0.5);
        std::vector<dContactGeom> c = Collide(field, box);
        // The bottom corners lie 0.25 either side of the cell's centre. Two of them fall exactly
        // on the diagonal and count for both triangles, so 3 + 3 corners and one edge contact make
        // 7. That is also why the side checks below accept 0.
        ASSERT_EQ(7u, c.size());
        ExpectPoint(c[0].pos, cell.x, 1.0, 0.5, 1e-6);
        ExpectPoint(c[0].normal, 0, -1, 0);
        EXPECT_NEAR(0.25, c[0].depth, 1e-6) << "the box's point depth there";
        // Then the bottom corners, first those of the first triangle, then those of the second.
        for (int k = 1; k < 7; ++k)
        {
            dReal side = cell.side(c[k].pos[0] - std::floor(cell.x), c[k].pos[2]);
            if (k < 4)
                EXPECT_LE(side, 0) << k;
            else
                EXPECT_GE(side, 0) << k;
            EXPECT_NEAR(0.75, c[k].pos[1], 1e-6);
            EXPECT_NEAR(0.25, c[k].depth, 1e-6);
        }

        // With less room the same contacts come, cut in the same order.
        for (int room : {1, 3})
        {
            std::vector<dContactGeom> cut = Collide(field, box, room);
            ASSERT_EQ((size_t)room, cut.size());
            for (int k = 0; k < room; ++k)
                ExpectPoint(cut[k].pos, c[k].pos[0], c[k].pos[1], c[k].pos[2]);
        }
    }
}

TEST_F(HeightFieldTest, EarlierCellsComeFirst)
{
    HeightFieldGeom* field = Field();
    // Sunk a little across the line x = 2, away from every other edge of the cells it covers.
    dGeomID box = Keep(dCreateBox(nullptr, 0.4, 0.4, 0.4), 2.0, 1.15, 2.5);
    std::vector<dContactGeom> all = Collide(field, box);
    ASSERT_GE(all.size(), 2u);
    // The small offset counts a contact exactly on x = 2 as column 1, the earlier cell; columns
    // may repeat along the list but not go back.
    for (size_t k = 1; k < all.size(); ++k)
        EXPECT_LE(std::floor(all[k - 1].pos[0] - 1e-9), std::floor(all[k].pos[0] - 1e-9)) << k;
    EXPECT_LT(all.front().pos[0], 2.0 + 1e-9);
}

TEST_F(HeightFieldTest, CapsulesRestOnTheField)
{
    HeightFieldGeom* field = Field();
    // An ODE capsule lies along its z axis, so this one is level, crosses the line z = 2 and sinks
    // 1 - (1.15 - 0.2) = 0.05 into the ground.
    dGeomID rod = Keep(dCreateCapsule(nullptr, 0.2, 1.0), 2.3, 1.15, 1.7);
    std::vector<dContactGeom> c = Collide(field, rod);
    ASSERT_GE(c.size(), 1u);
    for (const dContactGeom& k : c)
    {
        ExpectPoint(k.normal, 0, -1, 0);
        EXPECT_GT(k.depth, 0);
    }
}

// A valid grid has a power of two of cells and one more row than cells. The 32768 cell case meets
// both rules, so its size alone must refuse it, and before heights are read, since the array holds
// 25. After the refusals the same object must still accept a good grid.
TEST_F(HeightFieldTest, BadGridsAreRefused)
{
    struct Case
    {
        const char* what;
        float* heights;
        int nodeRows;
        float scale;
        float side;
        int cells;
    } cases[] = {
        {"no heights", nullptr, kNodes, 1, 4, kCells},
        {"not a power of two", mHeights.data(), 4, 1, 4, 3},
        {"no cells", mHeights.data(), 1, 1, 4, 0},
        {"not square", mHeights.data(), kNodes - 1, 1, 4, kCells},
        {"too many cells", mHeights.data(), 32769, 1, 4, 32768},
        {"no side", mHeights.data(), kNodes, 1, 0, kCells},
        {"side not finite", mHeights.data(), kNodes, 1, INFINITY, kCells},
        {"scale not finite", mHeights.data(), kNodes, NAN, 4, kCells},
    };
    PhysObject* terrain = Make(kPhysStatic, PHYS_CAT_TERRAIN);
    for (const Case& c : cases)
    {
        EXPECT_EQ(nullptr, HeightFieldGeom::Create(nullptr, c.heights, c.nodeRows, c.scale, c.side, c.cells))
            << c.what;
        EXPECT_EQ(-1, terrain->AddTerrainGeom(c.heights, c.nodeRows, c.scale, c.side, c.cells)) << c.what;
    }
    EXPECT_EQ(0, terrain->mNumGeoms);
    EXPECT_NE(std::string::npos, LogText().find("the grid is not square"));
    EXPECT_EQ(1, terrain->AddTerrainGeom(mHeights.data(), kNodes, 1, 4, kCells));
}

// Puts the grid on a static PhysObject, so that bodies meet it through the world's own stepping
// instead of direct dCollide calls.
class HeightFieldWorldTest : public racingtest::WorldTest
{
  protected:
    PhysObject* Terrain(std::vector<float>& heights, float scale, float side)
    {
        PhysObject* terrain = Make(kPhysStatic, PHYS_CAT_TERRAIN);
        terrain->Freeze();
        terrain->mMu = 0.3f;
        EXPECT_EQ(1, terrain->AddTerrainGeom(heights.data(), kNodes, scale, side, kCells));
        return terrain;
    }
};

TEST_F(HeightFieldWorldTest, ABoxDroppedOnTheFieldComesToRestOnIt)
{
    // Stored 2 times scale 0.5 puts the ground at 1, so a crate of height 1 should rest with its
    // centre at 1.5. An unscaled field would leave it at 2.5.
    std::vector<float> heights(kNodes * kNodes, 2.0f);
    Terrain(heights, 0.5f, 16);
    PhysObject* crate = Box({1, 1, 1}, 4, {7, 4, 9});
    int asleep = 0;
    // Stops at the first step that finds the crate disabled; the limit of 1080 steps keeps a crate
    // that never settles from looping forever.
    for (int step = 0; step < 6 * 180 && !asleep; ++step)
    {
        Run(1);
        asleep = !crate->IsEnabled();
    }
    EXPECT_TRUE(asleep);
    Vec3 p;
    crate->GetPosition(&p);
    EXPECT_NEAR(1.5f, p.y, 0.03f);
    EXPECT_NEAR(7.0f, p.x, 0.05f);
    EXPECT_EQ(1, crate->mTouched);
}

TEST_F(HeightFieldWorldTest, ASphereRollsDownTheSlope)
{
    // Falling towards +x: node column i at height 4 - i.
    std::vector<float> heights(kNodes * kNodes);
    for (int j = 0; j < kNodes; ++j)
    {
        for (int i = 0; i < kNodes; ++i)
            heights[i + j * kNodes] = (float)(kCells - i);
    }
    // A side of 16 makes cells 4 wide, so the height drops 1 per 4 units: y = 4 - x / 4, which is
    // 3 at the ball's x = 4.
    Terrain(heights, 1.0f, 16);
    PhysObject* ball = Sphere(0.5f, 1, {4, 0, 8});
    ball->mMu = 1;
    Vec3 start;
    ball->GetPosition(&start);
    // To touch a slope of 1/4 the centre must be one radius away at right angles to it, which is
    // 0.5 * sqrt(1 + 1/16), about 0.515, measured straight up. A plain 0.5 would start the ball
    // slightly sunk in.
    start.y = 3.0f + 0.5f * std::sqrt(1.0f + 1.0f / 16);
    ball->SetPosition(&start);
    Run(180);
    Vec3 p, v;
    ball->GetPosition(&p);
    ball->GetLinearVel(&v);
    EXPECT_GT(p.x, 4.5f);
    EXPECT_GT(v.x, 1.0f);
    EXPECT_NEAR(8.0f, p.z, 0.05f);
    // Still on the surface, not through it.
    EXPECT_GT(p.y, 4.0f - p.x / 4.0f);
}
} // namespace

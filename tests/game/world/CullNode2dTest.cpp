/*
 * Checks a grid cell that decides which messages reach the props below it. The fixture puts one
 * cell under the world node and a counting probe under the cell, so a message sent down the tree
 * reaches the probe only if the cell lets it through. Drawing depends on the camera that LookFrom
 * sets on the device, while collision and picking depend on the query passed in.
 */
#include "CullNode2d.h"
#include "../core/WorldProbe.h"
#include "D3dTransform.h"
#include "EntWalk.h"
#include "Mat4View.h"

#include <cstdlib>

namespace
{
// The camera at eye looking at target, with the world's projection (far plane 2500).
void LookFrom(Vec3 eye, Vec3 target)
{
    Mat4 view, projection;
    Vec3 up = {0.0f, 1.0f, 0.0f};
    Mat4LookAt(&view, &eye, &target, &up);
    Mat4Perspective(&projection, 1.0f, 0.75f, 0.1f, 2500.0f);
    // The cell takes its view from the device's matrices, so both must be set before a Render
    // message is sent.
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&projection);
}

BBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    BBox b;
    Vec3Set(&b.min, x0, y0, z0);
    Vec3Set(&b.max, x1, y1, z1);
    return b;
}
} // namespace

class CullNode2dTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the world node that the cell is created
        // under.
        WorldFixture::SetUp();
        ASSERT_EQ(CullNode2d::Register(nullptr), 0);
        mCellNode = EntCreate("CullNode2d", mWorldNode, 0, nullptr, nullptr);
        ASSERT_NE(mCellNode, nullptr);
        mCell = static_cast<CullNode2d*>(mCellNode->object);
        // The area is flat, with y 0 at both corners: the cell replaces the heights with its own
        // limits and keeps only x and z.
        BBox area = Box(100.0f, 0.0f, 200.0f, 172.0f, 0.0f, 272.0f);
        ASSERT_EQ(EntSend(mCellNode, EntMsg::SetVolume, 0, &area), 1);
        mProp = AddProbe("Prop", mCellNode);
    }

    EntQuery Segment(Vec3 p0, Vec3 p1)
    {
        EntQuery q = {};
        q.type = ENT_QUERY_BOUNDS_SEGMENT;
        q.p0 = p0;
        q.p1 = p1;
        return q;
    }

    Ent* mCellNode = nullptr;
    CullNode2d* mCell = nullptr;
    WorldProbe* mProp = nullptr;
};

TEST_F(CullNode2dTest, SetVolumeGivesAnEndlessGridBoxAFlatWorldBoxAndTheCentre)
{
    BBox grid = {};
    ASSERT_EQ(EntSend(mCellNode, EntMsg::GetVolume, 0, &grid), 1);
    EXPECT_EQ(grid.min.x, 100.0f);
    EXPECT_EQ(grid.max.z, 272.0f);
    EXPECT_EQ(grid.min.y, kCullGridYMin);
    EXPECT_EQ(grid.max.y, kCullGridYMax);
    const float world[6] = {100.0f, kCullWorldYMin, 200.0f, 172.0f, kCullWorldYMax, 272.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mCell->mWorldBox[i], world[i]) << i;
    // The centre is the middle of the area: (100 + 172) / 2 = 136 and (200 + 272) / 2 = 236.
    EXPECT_EQ(mCell->mPos.x, 136.0f);
    EXPECT_EQ(mCell->mPos.z, 236.0f);
    EXPECT_EQ(EntSend(mCellNode, EntMsg::Start), 0);
    // A missing box is refused with 0, where a stored one answers 1.
    EXPECT_EQ(EntSend(mCellNode, EntMsg::SetVolume, 0, nullptr), 0);
}

TEST_F(CullNode2dTest, PropsUnderACellInViewAreNeitherUpdatedSteppedNorPushedButAreDrawn)
{
    // The eye is 50 in front of the cell's near side at z 200, so the cell is in view and the zero
    // counts below come from the kind of message, not from culling.
    LookFrom({136.0f, 10.0f, 150.0f}, {136.0f, 10.0f, 236.0f});
    EntSendTreeUntil(mWorldNode, EntMsg::Update, 0, EntArgFromFloat(0.02f), EntArgFromInt(20));
    EntSendTreeUntil(mWorldNode, EntMsg::FixedStep, 0, EntArgFromFloat(kWorldStep), nullptr);
    EntSendTreeUntil(mWorldNode, EntMsg::PostUpdate, 0, EntArgFromFloat(0.02f), EntArgFromInt(20));
    EntSendTreeUntil(mWorldNode, EntMsg::Render, 0, nullptr, nullptr);
    // The counters only go up, so a sum of zero means that none of the three messages arrived.
    EXPECT_EQ(mProp->mUpdates + mProp->mFixedSteps + mProp->mPostUpdates, 0);
    EXPECT_EQ(mProp->mRenders, 1);

    ForceField field = {};
    // These walks start at the cell itself. An answer of 0 keeps the force and the radial effect
    // from its props, while DebugRender gets 1.
    EXPECT_EQ(EntSendTreeUntil(mCellNode, EntMsg::ApplyForce, 0, &field, nullptr), 0);
    EXPECT_EQ(EntSendTreeUntil(mCellNode, EntMsg::ApplyRadialEffect, 0, nullptr, nullptr), 0);
    EXPECT_EQ(EntSendTreeUntil(mCellNode, EntMsg::DebugRender, 0, nullptr, nullptr), 1);
}

// The cell (x 100..172, z 200..272) is tested within 500 units, whatever the frame's far clip.
TEST_F(CullNode2dTest, PropsUnderACellOutOfViewOrFarAwayAreNotDrawn)
{
    struct Case
    {
        const char* what;
        Vec3 eye, target;
        int drawn;
    } cases[] = {
        {"in front, near", {136, 10, 150}, {136, 10, 236}, 1},
        {"inside the cell", {136, 10, 236}, {136, 10, 300}, 1},
        {"behind the eye", {136, 10, 150}, {136, 10, 0}, 0},
        {"to the side", {136, 10, 150}, {500, 10, 150}, 0},
        {"in front, 450 away", {136, 10, -250}, {136, 10, 236}, 1},
        {"in front, 600 away", {136, 10, -400}, {136, 10, 236}, 0},
    };
    // A far clip of 1200 would still take in the cell 600 away, so that case fails if the cell
    // tests against the frame's distance and not its own.
    D3dSetFarClip(1200.0f);
    for (const Case& c : cases)
    {
        LookFrom(c.eye, c.target);
        // The probe keeps counting from case to case, so only the difference belongs to this one.
        int before = mProp->mRenders;
        // The direct send asks the cell alone for its answer; the walk from the world then shows
        // whether the prop is really drawn.
        EXPECT_EQ(EntSend(mCellNode, EntMsg::Render), c.drawn) << c.what;
        EntSendTreeUntil(mWorldNode, EntMsg::Render, 0, nullptr, nullptr);
        EXPECT_EQ(mProp->mRenders - before, c.drawn) << c.what;
        EXPECT_EQ(D3dGetFarClip(), 1200.0f) << "the frame's far clip comes back";
    }
}

TEST_F(CullNode2dTest, CollideAndPickEnterOnlyACellTheyTouch)
{
    struct Case
    {
        const char* what;
        EntQuery query;
        int answer;
    };
    EntQuery box = {};
    box.type = ENT_QUERY_BOX;
    // The box overlaps only a corner of the cell, x 170 to 172 and z 270 to 272, which is enough
    // to enter it.
    box.box = Box(170.0f, 240.0f, 270.0f, 180.0f, 260.0f, 280.0f);
    EntQuery farBox = box;
    farBox.box = Box(0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f);
    EntQuery ray = {};
    ray.type = ENT_QUERY_RAY;
    // The ray starts in the middle of the cell, so its answer of 0 comes from the query type and
    // not from its position.
    ray.p0 = {136.0f, 0.0f, 236.0f};
    const Case cases[] = {
        {"segment through", Segment({90.0f, 10.0f, 236.0f}, {190.0f, 10.0f, 236.0f}), 1},
        {"segment above", Segment({90.0f, 300.0f, 236.0f}, {190.0f, 300.0f, 236.0f}), 0},
        {"segment beside", Segment({0.0f, 10.0f, 0.0f}, {50.0f, 10.0f, 50.0f}), 0},
        {"box overlapping", box, 1},
        {"box away", farBox, 0},
        {"other query type", ray, 0},
    };
    for (const Case& c : cases)
    {
        // The message takes a pointer to a query that can be changed, so each case sends a copy of
        // its constant one.
        EntQuery q = c.query;
        EXPECT_EQ(EntSend(mCellNode, EntMsg::Collide, 0, &q), c.answer) << c.what;
    }

    // All three rays start at y 500, above the cell. The first points down at its centre, the
    // second points down outside it, and the third starts over the centre but points up, away from
    // it.
    PickQuery hit = {{136.0f, 500.0f, 236.0f}, {0.0f, -1.0f, 0.0f}, nullptr, kPickRayLength};
    PickQuery miss = {{0.0f, 500.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, nullptr, kPickRayLength};
    PickQuery away = {{136.0f, 500.0f, 236.0f}, {0.0f, 1.0f, 0.0f}, nullptr, kPickRayLength};
    EXPECT_EQ(EntSend(mCellNode, EntMsg::Pick, 0, &hit), 1);
    EXPECT_EQ(EntSend(mCellNode, EntMsg::Pick, 0, &miss), 0);
    EXPECT_EQ(EntSend(mCellNode, EntMsg::Pick, 0, &away), 0);
}

TEST_F(CullNode2dTest, PropertyTableSavesTheWorldAndGridBoxes)
{
    VarDb* table = CullNode2d::Properties();
    ASSERT_NE(table, nullptr);
    // The world box is listed with its heights, the grid box with x and z only.
    const char* keys[] = {"bbMin.x", "bbMin.y",   "bbMin.z",   "bbMax.x",   "bbMax.y",
                          "bbMax.z", "gridMin.x", "gridMin.z", "gridMax.x", "gridMax.z"};
    for (const char* key : keys)
        EXPECT_NE(VarDbFind(table, key), nullptr) << key;
    EXPECT_EQ(mCell->mProperties, table);
    char text[VAR_TEXT_SIZE];
    // Reads the value back as text through the table, which shows that the entry is tied to the
    // right field of this cell and not merely present.
    EXPECT_EQ(strtof(VarDbToText(VarDbFind(table, "gridMax.z"), mCell, text, sizeof text), nullptr), 272.0f);
    EXPECT_EQ(strtof(VarDbToText(VarDbFind(table, "bbMax.y"), mCell, text, sizeof text), nullptr), 250.0f);
}

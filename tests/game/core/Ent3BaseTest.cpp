/*
 * Checks the entity base class mostly by sending messages to a node, as the game does, and reading
 * back what its object stored. The fixture registers one small class and builds a root with one
 * child before each test, then frees the root before the class list goes. Two things are shared by
 * all entities and so outlive a single object: the class flags and the shared terrain pointer.
 * Set-up puts both back to a known state, since tests change them.
 */
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntQuery.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Records the class flags as they stand while DebugRender runs, because a flag raised for the
// length of that call can no longer be seen once it has returned.
class Thing : public EntClassOf<Thing, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Thing";

    uint32_t mFlagsSeenByDebugRender = 0;
    int DebugRender() override
    {
        mFlagsSeenByDebugRender = GetClassFlags();
        return 1;
    }
};

class Ent3BaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The terrain pointer is static, so one left from an earlier test would stop Start from
        // searching in this one.
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(Thing::Register(nullptr), 0);
        mRoot = Make("Root", nullptr);
        mThing = Make("Thing", mRoot);
        // Info() belongs to the class, not the object: a test that changes the flags changes them
        // for each Thing until this line restores them.
        Thing::Info().flags = ENT_CLASS_FLAGS_DEFAULT;
    }

    void TearDown() override
    {
        // Only the root is freed by hand, as the nodes that tests make hang below it. This comes
        // before the class list is destroyed, and nothing may still be pending afterwards.
        EntFreeNode(mRoot->mNode);
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
    }

    static Thing* Make(const char* name, Thing* parent)
    {
        // A null parent makes a root. The cast holds because the class asked for is "Thing", whose
        // objects are of this type.
        Ent* e = EntCreate("Thing", parent ? parent->mNode : nullptr, 0, nullptr, nullptr);
        Thing* t = static_cast<Thing*>(e->object);
        t->SetName(name);
        return t;
    }

    static void SetBox(Ent3Base* e, float x0, float y0, float z0, float x1, float y1, float z1)
    {
        // The order is the three minimums, then the three maximums, which is how the six floats of
        // a world box are laid out.
        const float box[6] = {x0, y0, z0, x1, y1, z1};
        e->SetWorldBounds(box);
    }

    int Send(unsigned msg, void* p = nullptr, void* q = nullptr)
    {
        return EntSend(mThing->mNode, msg, 0, p, q);
    }

    Thing* mRoot = nullptr;
    Thing* mThing = nullptr;
};
} // namespace

TEST_F(Ent3BaseTest, StartsWithTheBaseDefaults)
{
    // The starting box is not empty in x: it runs from the origin to 0.1 there and is flat in y
    // and z.
    const float unitX[6] = {0, 0, 0, 0.1f, 0, 0};
    EXPECT_EQ(memcmp(mThing->mLocalBox, unitX, sizeof unitX), 0);
    EXPECT_EQ(memcmp(mThing->mWorldBox, unitX, sizeof unitX), 0);
    EXPECT_EQ(mThing->mSourceFile, -1);
    EXPECT_EQ(mThing->mAttributes, 0);
    EXPECT_EQ(mThing->mProperties, nullptr);
    EXPECT_EQ(mThing->mFlags, 0xF1u);
    EXPECT_EQ(Mat4IsIdentity(&mThing->mMatrix), 1);
    EXPECT_EQ(mThing->GetClassFlags(), 27u);
    // An Ent3Base built directly, without EntCreate, answers with a fixed value instead of the 27
    // of the registered class.
    Ent3Base plain;
    EXPECT_EQ(plain.GetClassFlags(), 0xEAEAEAEAu);
}

TEST_F(Ent3BaseTest, SetMatrixKeepsTheTranslationRowZero)
{
    // The last row carries a translation of 5, 6, 7. It must come back as 0, 0, 0 with the final 1
    // kept, while the rotation part is unchanged: position is held apart from the matrix.
    Mat4 m = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {5, 6, 7, 1}}};
    EXPECT_EQ(Send(EntMsg::SetMatrix, &m), 1);
    Mat4 out;
    EXPECT_EQ(Send(EntMsg::GetMatrix, &out), 1);
    EXPECT_EQ(out.m[0][2], -1.0f);
    EXPECT_EQ(out.m[2][0], 1.0f);
    EXPECT_EQ(out.m[3][0], 0.0f);
    EXPECT_EQ(out.m[3][1], 0.0f);
    EXPECT_EQ(out.m[3][2], 0.0f);
    EXPECT_EQ(out.m[3][3], 1.0f);
    Mat4 world;
    EXPECT_EQ(Send(EntMsg::GetWorldMatrix, &world), 1);
    EXPECT_EQ(memcmp(&world, &out, sizeof out), 0);
}

TEST_F(Ent3BaseTest, PositionBoundsAndWordsRoundTrip)
{
    Vec3 pos = {1, 2, 3};
    EXPECT_EQ(Send(EntMsg::SetPos, &pos), 1);
    // Scaling works on the stored position axis by axis: 1 * 2 = 2, 2 * -1 = -2 and 3 * 0.5 = 1.5.
    Vec3 scale = {2, -1, 0.5f};
    EXPECT_EQ(Send(EntMsg::ScalePosition, &scale), 1);
    Vec3 got;
    EXPECT_EQ(Send(EntMsg::GetPos, &got), 1);
    EXPECT_EQ(got.x, 2.0f);
    EXPECT_EQ(got.y, -2.0f);
    EXPECT_EQ(got.z, 1.5f);
    mThing->SetPosXYZ(4, 5, 6);
    EXPECT_EQ(mThing->GetPosAddress()->y, 5.0f);

    float box[6] = {-1, -2, -3, 1, 2, 3};
    EXPECT_EQ(Send(EntMsg::SetWorldBounds, box), 1);
    float back[6] = {};
    EXPECT_EQ(Send(EntMsg::GetWorldBounds, back), 1);
    EXPECT_EQ(memcmp(box, back, sizeof box), 0);
    EXPECT_EQ(mThing->GetWorldBoundsAddress(), mThing->mWorldBox);

    int word = 0;
    // Setters take the integer itself packed into the pointer argument, while getters write
    // through a real pointer.
    Send(EntMsg::SetAttributes, EntArgFromInt(0x55));
    Send(EntMsg::GetAttributes, &word);
    EXPECT_EQ(word, 0x55);
    // The value 2 must come back as 2, so visibility is kept as a whole word and not reduced to 0
    // or 1.
    Send(EntMsg::SetVisible, EntArgFromInt(2));
    Send(EntMsg::GetVisible, &word);
    EXPECT_EQ(word, 2);
    EXPECT_EQ(Send(EntMsg::SetSourceFile, EntArgFromInt(3)), 1);
    Send(EntMsg::GetSourceFile, &word);
    EXPECT_EQ(word, 3);

    // Starts as a non-null dummy that is never dereferenced, so the null read back proves that the
    // handler wrote it. Thing declares no properties, yet the record is still the object.
    VarDb* table = reinterpret_cast<VarDb*>(1);
    void* record = nullptr;
    EXPECT_EQ(Send(EntMsg::GetPropertyTable, &table, &record), 1);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(record, static_cast<void*>(mThing));
}

TEST_F(Ent3BaseTest, CollideTestsTheWorldBoxByQueryType)
{
    SetBox(mThing, 0, 0, 0, 2, 2, 2);
    EntQuery q = {};
    // Runs from x = -1 to x = 3 at y = z = 1, straight through the box that spans 0 to 2.
    q.p0 = {-1, 1, 1};
    q.p1 = {3, 1, 1};
    q.type = ENT_QUERY_BOUNDS_SEGMENT;
    EXPECT_EQ(Send(EntMsg::Collide, &q), 1);
    EXPECT_EQ(q.hitEnt, mThing->mNode);

    // Cleared so that the earlier hit cannot pass for a new one. The segment now ends at x = -0.5,
    // short of the face at x = 0.
    q.hitEnt = nullptr;
    q.p1 = {-0.5f, 1, 1};
    EXPECT_EQ(Send(EntMsg::Collide, &q), 0);
    EXPECT_EQ(q.hitEnt, nullptr);

    q.type = ENT_QUERY_BOX;
    q.box = {{1.5f, 1.5f, 1.5f}, {4, 4, 4}};
    EXPECT_EQ(Send(EntMsg::Collide, &q), 1);
    // Overlaps in y and z but starts at x = 2.5, beyond the maximum of 2: one separated axis is
    // enough for a miss.
    q.box = {{2.5f, 0, 0}, {4, 4, 4}};
    EXPECT_EQ(Send(EntMsg::Collide, &q), 0);

    q.type = ENT_QUERY_RAY;
    EXPECT_EQ(Send(EntMsg::Collide, &q), 0);
    EXPECT_EQ(Send(EntMsg::IntersectSegment, &q), 0);
}

TEST_F(Ent3BaseTest, CollideIgnoresTheSender)
{
    SetBox(mThing, 0, 0, 0, 2, 2, 2);
    EntQuery q = {};
    q.sender = mThing->mNode;
    q.type = ENT_QUERY_BOX;
    q.box = {{0, 0, 0}, {1, 1, 1}};
    // The boxes overlap, yet no hit is stored because the entity sent the query itself. The result
    // is still 1, so a caller has to look at hitEnt to know whether something was hit.
    EXPECT_EQ(Send(EntMsg::Collide, &q), 1);
    EXPECT_EQ(q.hitEnt, nullptr);
}

TEST_F(Ent3BaseTest, PickNeedsClassFlagOneAndMeasuresToThePosition)
{
    SetBox(mThing, 9, -1, -1, 11, 1, 1);
    mThing->SetPosXYZ(10, 0, 3);
    PickQuery q = {{0, 0, 0}, {1, 0, 0}, nullptr, kPickRayLength};

    // Without the pickable flag the message still returns 1, but the query is left as it was.
    Thing::Info().flags = ENT_CLASS_FLAGS_DEFAULT & ~ENT_CLASS_PICKABLE;
    EXPECT_EQ(Send(EntMsg::Pick, &q), 1);
    EXPECT_EQ(q.nearest, nullptr);
    EXPECT_EQ(q.nearestDistance, kPickRayLength);

    Thing::Info().flags = ENT_CLASS_FLAGS_DEFAULT;
    EXPECT_EQ(Send(EntMsg::Pick, &q), 1);
    EXPECT_EQ(q.nearest, mThing->mNode);
    // sqrt(10^2 + 3^2), not the 9 of the box face.
    EXPECT_FLOAT_EQ(q.nearestDistance, 10.440307f);

    // The query already holds a hit at distance 5. The box lies on the ray, but its 10.44 is
    // farther, so the earlier hit stays.
    PickQuery nearer = {{0, 0, 0}, {1, 0, 0}, mRoot->mNode, 5.0f};
    EXPECT_EQ(Send(EntMsg::Pick, &nearer), 1);
    EXPECT_EQ(nearer.nearest, mRoot->mNode);

    PickQuery away = {{0, 0, 0}, {-1, 0, 0}, nullptr, kPickRayLength};
    EXPECT_EQ(Send(EntMsg::Pick, &away), 1);
    EXPECT_EQ(away.nearest, nullptr);
}

TEST_F(Ent3BaseTest, ForceDebugRenderSetsTheDebugFlagForOneCall)
{
    // The debug flag is off at the start, so seeing it inside DebugRender and not afterwards shows
    // that it was raised for the call and then put back.
    Thing::Info().flags = ENT_CLASS_PICKABLE;
    mThing->ForceDebugRender();
    EXPECT_EQ(mThing->mFlagsSeenByDebugRender, ENT_CLASS_PICKABLE | ENT_CLASS_DEBUG);
    EXPECT_EQ(mThing->GetClassFlags(), static_cast<uint32_t>(ENT_CLASS_PICKABLE));
}

TEST_F(Ent3BaseTest, TheSharedTerrainIsFoundOnceAndForgottenOnReset)
{
    Thing* terrain = Make("Terrain", mThing);
    EXPECT_EQ(Send(EntMsg::Start), 0);
    EXPECT_EQ(Ent3Base::SharedTerrain(), terrain);

    // Later starts do not look again.
    Make("Terrain", mRoot);
    // With the first terrain renamed, a fresh search could find only the second one. Getting the
    // first again shows that the stored pointer was used.
    terrain->SetName("Old");
    mRoot->Start();
    EXPECT_EQ(Ent3Base::SharedTerrain(), terrain);

    Ent3Base::ResetSharedTerrain();
    EXPECT_EQ(Ent3Base::SharedTerrain(), nullptr);
    // The remaining terrain hangs under the root, not under mThing, so the search reaches beyond
    // the subtree of the entity that starts.
    mThing->Start();
    EXPECT_NE(Ent3Base::SharedTerrain(), nullptr);
    EXPECT_NE(Ent3Base::SharedTerrain(), terrain);
}

TEST_F(Ent3BaseTest, DestroyingTheTerrainClearsTheSharedPointer)
{
    Thing* terrain = Make("Terrain", mRoot);
    mThing->Start();
    ASSERT_EQ(Ent3Base::SharedTerrain(), terrain);
    // Destroying the terrain has to null the shared pointer; otherwise the next Start would keep
    // the destroyed object instead of finding its replacement.
    terrain->DestroyTree();
    EXPECT_EQ(Ent3Base::SharedTerrain(), nullptr);

    Thing* next = Make("Terrain", mRoot);
    mThing->Start();
    EXPECT_EQ(Ent3Base::SharedTerrain(), next);
}

TEST_F(Ent3BaseTest, StartWithoutATerrainLeavesItNull)
{
    mThing->Start();
    EXPECT_EQ(Ent3Base::SharedTerrain(), nullptr);
}

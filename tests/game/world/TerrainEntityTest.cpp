/*
 * Loads terrain entities from settings text and checks what they answer to messages, direct calls
 * and physics against a height map made by a formula. SetUp writes the map, registers both terrain
 * classes and creates the root; LoadTrack and LoadText then hang entities under that root, and Of
 * reaches the Terrain2 object behind a node. Expected heights come from the plateau, where
 * interpolation between nodes cannot change the result. Terrain2 is checked with a grid, without
 * one and with settings it must turn down, while Terrain is checked for the one grid that its
 * entities share and count.
 */
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "Terrain.h"
#include "Terrain2.h"
#include "TerrainQuery.h"
#include "TerrainTestSupport.h"
#include "WorldManager.h"

#include <cmath>

using terraintest::Fixture;

namespace
{
constexpr int kCells = 64;
constexpr int kPlateau = 120;

// A plateau of kPlateau over nodes 10..30 in both directions, hills elsewhere.
int Hills(int col, int row)
{
    // Both bounds are inclusive, so at scale 2 the plateau covers world 20 to 60. The hills stay
    // within 40 to 99, below the plateau's 120, so a query that lands on the wrong node shows up.
    if (col >= 10 && col <= 30 && row >= 10 && row <= 30)
        return kPlateau;
    return 40 + (col * 7 + row * 3) % 60;
}

class TerrainEntityTest : public terraintest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        Ent3Base::ResetSharedTerrain();
        WriteMap("Maps/Test/hills elevation.tga", kCells + 1, kCells + 1, Hills);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Terrain2::Register(mDir.c_str()), 0);
        ASSERT_EQ(Terrain::Register(mDir.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
    }

    void TearDown() override
    {
        // The bodies and then the entities are deleted before the reference count is checked, so a
        // physics object that still held the world at this point would fail the test.
        for (PhysObject* o : mBodies)
            delete o;
        EntFreeNode(mRoot);
        EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        EXPECT_EQ(PhysWorld::References(), 0);
        ScratchTest::TearDown();
    }

    // Expects exactly one entity from the file but looks it up by the fixed name Terrain. For a
    // file that names its entity otherwise, the result is an earlier Terrain under the same root,
    // or null.
    Ent* LoadTrack(const char* file)
    {
        EXPECT_EQ(mWorld.LoadEntityFile(file, mRoot), 1);
        return EntFindName(mRoot, "Terrain");
    }

    Ent* LoadText(const std::string& text)
    {
        EXPECT_EQ(SlTextLoadBuffer("Mem.ini", text.data(), (int)text.size()), 0);
        return LoadTrack("Mem.ini");
    }

    static Terrain2* Of(Ent* e) { return e ? static_cast<Terrain2*>(e->object) : nullptr; }

    // Makes a unit cube of mass 1 centred on the given point; at rest its centre is half a unit
    // above the ground. mBodies owns it, so a test must not delete it.
    PhysObject* DropBox(float x, float y, float z)
    {
        PhysObject* box = PhysWorld::Instance()->CreateObject(kPhysDynamic);
        Vec3 size = {1, 1, 1};
        Vec3 at = {x, y, z};
        box->SetBoxMassV(1.0f, &size);
        box->AddBox(&size);
        box->SetPosition(&at);
        mBodies.push_back(box);
        return box;
    }

    Ent* mRoot = nullptr;
    WorldManager mWorld;
    std::vector<PhysObject*> mBodies;
};
} // namespace

TEST_F(TerrainEntityTest, ATrackSectionBuildsTheGridAndItsCollisionShape)
{
    Ent* e = LoadTrack(Fixture("Track.ini").c_str());
    Terrain2* t = Of(e);
    ASSERT_NE(t, nullptr);
    TerrainGrid* g = t->Grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cellsX, kCells);
    EXPECT_FLOAT_EQ(g->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(t->mDetailDist, 100.0f);
    EXPECT_FLOAT_EQ(g->detailDist, 100.0f);
    EXPECT_EQ(t->mFullAmbient, 0);
    EXPECT_FLOAT_EQ(t->mFarCull, 4000.0f) << "a missing key takes its declared default";
    // World 40 at scale 2 is node 20, inside the plateau. The height is 120 x 0.5 x 2 = 120.
    EXPECT_FLOAT_EQ(TerGetHeight(g, 40.0f, 40.0f), kPlateau * 0.5f * 2.0f);
    EXPECT_EQ(Terrain2::Shared(), t) << "the world's entities find it by name";

    PhysObject* phys = t->Physics();
    ASSERT_NE(phys, nullptr);
    EXPECT_EQ(phys->mNumGeoms, 1);
    EXPECT_EQ(phys->mBody, nullptr);
    EXPECT_EQ(phys->mCategoryBits, (uint32_t)PHYS_CAT_TERRAIN);
    EXPECT_EQ(phys->mCollideBits, (uint32_t)PHYS_CAT_ALL);
    EXPECT_FLOAT_EQ(phys->mMu, kTerrainFriction);
    EXPECT_STREQ(phys->mName, "Terrain");

    // A box dropped on the plateau settles on the ground the queries report.
    PhysObject* flat = DropBox(40.0f, 130.0f, 40.0f);
    // 720 steps of 1/180 make four simulated seconds, time for the cube to fall from 130 to 120.5
    // and come to rest. Collide runs before Step so that the step can act on the contacts found.
    for (int step = 0; step < 4 * 180; ++step)
    {
        PhysWorld::Instance()->Collide();
        PhysWorld::Instance()->Step(1.0f / 180.0f);
    }
    Vec3 p;
    flat->GetPosition(&p);
    // The ground is asked for at the place where the cube ended up, not where it was dropped; the
    // checks on x and z below show that it did not slide on the level plateau.
    EXPECT_NEAR(p.y, TerGetHeight(g, p.x, p.z) + 0.5f, 0.05f);
    float elevation = -1.0f;
    EXPECT_EQ(t->GetElevation(&p, &elevation), 0);
    EXPECT_FLOAT_EQ(elevation, TerGetHeight(g, p.x, p.z));
    EXPECT_NEAR(p.x, 40.0f, 0.05f);
    EXPECT_NEAR(p.z, 40.0f, 0.05f);
    EXPECT_EQ(flat->IsEnabled(), 0) << "at rest";
}

TEST_F(TerrainEntityTest, MessagesAnswerTheGroundQueries)
{
    Ent* e = LoadTrack(Fixture("Track.ini").c_str());
    Terrain2* t = Of(e);
    ASSERT_NE(t, nullptr);
    TerrainGrid* g = t->Grid();

    // World (41, 43) is node (20.5, 21.5), between nodes but inside the plateau, so the
    // interpolated height is still 120. The point off the grid must overwrite h with 0, not leave
    // the 120 there.
    Vec3 pos = {41.0f, 0.0f, 43.0f};
    float h = -1.0f;
    EXPECT_EQ(EntSend(e, EntMsg::GetElevation, 0, &pos, &h), 0);
    EXPECT_FLOAT_EQ(h, 120.0f);
    Vec3 off = {-3.0f, 0.0f, 5.0f};
    EXPECT_EQ(EntSend(e, EntMsg::GetElevation, 0, &off, &h), 0);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_EQ(EntSend(e, EntMsg::GetSurfaceElevation, 0, &pos, &h), 0);
    EXPECT_FLOAT_EQ(h, 120.0f);

    TerrainSample s = {};
    s.want = TER_WANT_HEIGHT | TER_WANT_NORMAL;
    EXPECT_EQ(EntSend(e, EntMsg::QueryGround, 0, &pos, &s), 1);
    EXPECT_FLOAT_EQ(s.height, 120.0f);
    EXPECT_FLOAT_EQ(s.normal[1], 1.0f);
    EXPECT_EQ(s.kind, TER_GROUND_DRY);

    TerrainGrid* asked = nullptr;
    EXPECT_EQ(EntSend(e, EntMsg::GetTerrainGrid, 0, &asked), 1);
    EXPECT_EQ(asked, g);

    EntQuery q = {};
    q.type = ENT_QUERY_RAY;
    q.p0 = {50.0f, 500.0f, 50.0f};
    q.dir = {0.0f, -1.0f, 0.0f};
    // The return value 0 means that the query type was handled, not that something was hit; hitEnt
    // tells that, and stays null for the segment that ends at 200. A box query is not handled and
    // returns -1.
    EXPECT_EQ(EntSend(e, EntMsg::IntersectSegment, 0, &q), 0);
    EXPECT_EQ(q.hitEnt, e);
    EXPECT_FLOAT_EQ(q.hitPoint.y, 120.0f);
    EntQuery seg = {};
    seg.type = ENT_QUERY_SEGMENT;
    seg.p0 = {50.0f, 500.0f, 50.0f};
    seg.p1 = {50.0f, 200.0f, 50.0f};
    EXPECT_EQ(EntSend(e, EntMsg::IntersectSegment, 0, &seg), 0);
    EXPECT_EQ(seg.hitEnt, nullptr) << "the segment ends above the ground";
    seg.type = ENT_QUERY_BOX;
    EXPECT_EQ(EntSend(e, EntMsg::IntersectSegment, 0, &seg), -1);

    // Here the return value does tell hit from miss: 0 or -1. The ray starts at 300 and meets the
    // plateau at 120, hence the distance of 180.
    PickQuery pick = {{50.0f, 300.0f, 50.0f}, {0.0f, -1.0f, 0.0f}, nullptr, kPickRayLength};
    EXPECT_EQ(EntSend(e, EntMsg::Pick, 0, &pick), 0);
    EXPECT_EQ(pick.nearest, e);
    EXPECT_FLOAT_EQ(pick.nearestDistance, 180.0f);
    PickQuery miss = {{50.0f, 300.0f, 50.0f}, {0.0f, 1.0f, 0.0f}, nullptr, kPickRayLength};
    EXPECT_EQ(EntSend(e, EntMsg::Pick, 0, &miss), -1);
    EXPECT_EQ(miss.nearest, nullptr);

    // The setting runs against the unit: 1 gives 32 and 0 gives 512. A larger unit keeps the fine
    // levels out to a greater distance.
    EXPECT_EQ(EntSend(e, EntMsg::SetTerrainDetail, 0, EntArgFromFloat(1.0f)), 1);
    EXPECT_FLOAT_EQ(g->lodUnit, 32.0f);
    EXPECT_EQ(EntSend(e, EntMsg::SetTerrainDetail, 0, EntArgFromFloat(0.0f)), 1);
    EXPECT_FLOAT_EQ(g->lodUnit, 512.0f);

    // A second load keeps the grid the first one built.
    EntLoadInfo info = {-1, "Terrain2", mRoot, mRoot, 0};
    // Loading again must not replace the grid, because pointers handed out earlier, such as g,
    // would then dangle.
    EXPECT_EQ(EntSend(e, EntMsg::LoadProperties, 0, const_cast<char*>(Fixture("Track.ini").c_str()), &info),
              1);
    EXPECT_EQ(t->Grid(), g);
}

// The entity is created without settings, so its fields show the constructor's defaults. Messages
// that need a grid must still return their usual codes and write a height of 0.
TEST_F(TerrainEntityTest, WithoutAGridEveryAnswerIsOffTheGround)
{
    Ent* e = EntCreate("Terrain2", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    Terrain2* t = Of(e);
    EXPECT_EQ(t->mDraw, 1);
    EXPECT_EQ(t->mFullAmbient, 1);
    EXPECT_FLOAT_EQ(t->mDetailDist, 56.0f);
    EXPECT_EQ(EntSend(e, EntMsg::Start), 1);
    EXPECT_EQ(t->Physics(), nullptr);
    Vec3 pos = {10.0f, 0.0f, 10.0f};
    float h = -1.0f;
    EXPECT_EQ(EntSend(e, EntMsg::GetElevation, 0, &pos, &h), 0);
    EXPECT_EQ(h, 0.0f);
    TerrainSample s = {};
    s.want = TER_WANT_HEIGHT | TER_WANT_NORMAL;
    s.normal[1] = -2.0f;
    EXPECT_EQ(EntSend(e, EntMsg::QueryGround, 0, &pos, &s), 1);
    EXPECT_EQ(s.height, 0.0f);
    EntQuery q = {};
    q.type = ENT_QUERY_RAY;
    q.p0 = pos;
    q.dir = {0.0f, -1.0f, 0.0f};
    EXPECT_EQ(EntSend(e, EntMsg::IntersectSegment, 0, &q), 0);
    EXPECT_EQ(q.hitEnt, nullptr);
    EXPECT_EQ(EntSend(e, EntMsg::SetTerrainDetail, 0, EntArgFromFloat(1.0f)), 1);
    EXPECT_EQ(EntSend(e, EntMsg::Render), 0);
    EXPECT_EQ(EntSend(e, EntMsg::Update), 0);
}

TEST_F(TerrainEntityTest, NamesThatLeaveTheDataFolderAreRefused)
{
    // The three names leave the folder in different ways: by parent steps, by a path from the root
    // and by a drive letter. A refused name does not stop the load; the grid is built flat, with
    // an empty tile path and no detail texture, and the log names what was refused.
    Ent* e = LoadText("[Entities]\nTerrain Terrain2\n[Terrain]\nmapName=..\\..\\Maps\\Test\\hills\n"
                      "terrainTexPath=/etc/\ndetailTexName=C:\\detail.tga\ntileWidth=64\ntileHeight=64\n");
    Terrain2* t = Of(e);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Grid(), nullptr);
    EXPECT_FLOAT_EQ(TerGetHeight(t->Grid(), 40.0f, 40.0f), kTerFlatHeight);
    EXPECT_STREQ(t->Grid()->texturePath, "");
    EXPECT_EQ(t->Grid()->detailTexture, kTerTexNone);
    std::string log = LogText();
    EXPECT_NE(log.find("Terrain map: file name refused: ..\\..\\Maps\\Test\\hills"), std::string::npos);
    EXPECT_NE(log.find("Terrain tiles: file name refused: /etc/"), std::string::npos);
    EXPECT_NE(log.find("Terrain detail texture: file name refused"), std::string::npos);
}

// A grid of 64 x 96 cells works for height queries but gets no collision shape, so callers of
// Physics must expect null even when there is a grid.
TEST_F(TerrainEntityTest, GridsTheShapeCannotCoverGetNoShape)
{
    WriteMap("Maps/Test/tall elevation.tga", 65, 97, Hills);
    Ent* e = LoadText("[Entities]\nTerrain Terrain2\n[Terrain]\nmapName=Maps\\Test\\tall\ntileWidth=64\n"
                      "tileHeight=96\n");
    Terrain2* t = Of(e);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Grid(), nullptr);
    EXPECT_EQ(t->Grid()->cellsZ, 96);
    EXPECT_FLOAT_EQ(TerGetHeight(t->Grid(), 20.0f, 20.0f), (float)kPlateau);
    EXPECT_EQ(t->Physics(), nullptr);
    EXPECT_NE(LogText().find("no collision shape for 64 x 96 cells"), std::string::npos);

    Ent* bad = LoadText("[Entities]\nOdd Terrain2\n[Odd]\ntileWidth=100\ntileHeight=64\n");
    (void)bad;
    // LoadText looks for Terrain, so this entity has to be found by its own name. It exists
    // although its grid was not built: 100 cells do not divide into patches of 32.
    Ent* odd = EntFindName(mRoot, "Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(Of(odd)->Grid(), nullptr);
    EXPECT_NE(LogText().find("TerCreate: 100 x 64 cells"), std::string::npos);
}

TEST_F(TerrainEntityTest, TheOlderClassSharesOneGridUntilTheLastEntityGoes)
{
    const char text[] = "[Entities]\nGround Terrain\nGround2 Terrain\n[Ground]\nmapName=Maps\\Test\\hills\n"
                        "tileWidth=64\ntileHeight=64\nscale=2.0\n[Ground2]\nmapName=Maps\\Test\\other\n"
                        "tileWidth=64\ntileHeight=64\nscale=3.0\n";
    ASSERT_EQ(SlTextLoadBuffer("Old.ini", text, (int)sizeof text - 1), 0);
    ASSERT_EQ(mWorld.LoadEntityFile("Old.ini", mRoot), 2);
    Ent* first = EntFindName(mRoot, "Ground");
    Ent* second = EntFindName(mRoot, "Ground2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TerrainGrid* g = Terrain::ClassGrid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Terrain::GridUsers(), 2);
    EXPECT_FLOAT_EQ(g->scaleX, 3.0f) << "the second entity's settings apply to the shared grid";

    // At scale 3, world 60 is node 20 on the plateau, so the height is 120 x 3 = 360.
    Vec3 pos = {60.0f, 0.0f, 60.0f};
    float h = -1.0f;
    // Destroy and Shutdown each give up one use of the shared grid. After the first the grid must
    // remain for the other entity; after the second the count reaches 0 and the class pointer must
    // be null. The nodes themselves stay until EntPurge.
    EXPECT_EQ(EntSend(first, EntMsg::Destroy), -1);
    EXPECT_EQ(Terrain::ClassGrid(), g);
    EXPECT_EQ(EntSend(second, EntMsg::GetElevation, 0, &pos, &h), 0);
    EXPECT_FLOAT_EQ(h, kPlateau * 3.0f);
    EXPECT_EQ(EntSend(second, EntMsg::Shutdown), -1);
    EXPECT_EQ(Terrain::ClassGrid(), nullptr);
    EXPECT_EQ(Terrain::GridUsers(), 0);
    EXPECT_NE(LogText().find("TD TD "), std::string::npos);
    EntPurge(mRoot);

    // An entity created after the grid has gone does not bring it back. Unlike Terrain2 without a
    // grid, this class returns 1 from Render while visible, and 0 only once it is hidden.
    Ent* late = EntCreate("Terrain", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(EntSend(late, EntMsg::GetElevation, 0, &pos, &h), 0);
    EXPECT_EQ(h, 0.0f) << "no grid: off the ground, no crash";
    TerrainSample s = {};
    s.want = TER_WANT_HEIGHT | TER_WANT_NORMAL;
    EXPECT_EQ(EntSend(late, EntMsg::QueryGround, 0, &pos, &s), 1);
    EXPECT_EQ(EntSend(late, EntMsg::SetTerrainDetail, 0, EntArgFromFloat(0.5f)), 1);
    EXPECT_EQ(EntSend(late, EntMsg::Render), 1);
    EXPECT_EQ(EntSend(late, EntMsg::SetVisible, 0, EntArgFromInt(0)), 1);
    EXPECT_EQ(EntSend(late, EntMsg::Render), 0);
    EXPECT_EQ(EntSend(late, EntMsg::SetSourceFile, 0, EntArgFromInt(4)), 1);
    int source = 0;
    EntSend(late, EntMsg::GetSourceFile, 0, &source);
    EXPECT_EQ(source, 4);
}

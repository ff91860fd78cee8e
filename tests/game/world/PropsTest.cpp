// Static props over the ground, their box queries, and banner textures on shared model materials.
#include "ArticuModel.h"
#include "BannerModel.h"
#include "Chicken.h"
#include "StaticObject.h"

#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "I3dModel.h"
#include "SlLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// A ground rising 0.1 per unit of x.
class SlopeGround : public EntClassOf<SlopeGround, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "SlopeGround";
    // GetElevation passes the place in p and takes the height through q as a float. Other messages
    // go on to the base class.
    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override
    {
        if (msg != EntMsg::GetElevation)
            return Obj3Base::HandleMsg(msg, a, p, q);
        *static_cast<float*>(q) = static_cast<const Vec3*>(p)->x * 0.1f;
        return 0;
    }
};

class PropsTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;

    void SetUp() override
    {
        SlLogSetMask(0);
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(SlopeGround::Register(nullptr), 0);
        ASSERT_EQ(StaticObject::Register(nullptr), 0);
        ASSERT_EQ(BannerModel::Register(nullptr), 0);
        ASSERT_EQ(Chicken::Register(nullptr), 0);
        ASSERT_EQ(ArticuModel::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        Ent* ground = EntCreate("SlopeGround", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(ground, nullptr);
        EntSend(ground, EntMsg::SetName, 0, (void*)"Terrain");
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
        // The ground dies with the tree, so the shared reference to it is dropped here as well as
        // in SetUp, for the sake of tests in other fixtures.
        Ent3Base::ResetSharedTerrain();
    }

    // The prop keeps its box as six floats, the three minimums before the three maximums.
    static void StoreLocalBox(StaticObject* prop, const BBox& box)
    {
        const float local[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        memcpy(prop->mLocalBox, local, sizeof(local));
    }

    StaticObject* MakeProp()
    {
        Ent* e = EntCreate("StaticObject", mRoot, 0, nullptr, nullptr);
        return e ? static_cast<StaticObject*>(e->object) : nullptr;
    }
};

// At x = 10 the ground is at 1, so a height of 2 puts the prop at 3. Moving it with y unchanged
// keeps the height, giving 5 + 2 = 7 at x = 50; moving it with y raised by 1 is taken as a new
// height of 3, giving 8.
TEST_F(PropsTest, AnAglPropKeepsItsHeightAboveTheGroundWhereverItMoves)
{
    StaticObject* prop = MakeProp();
    ASSERT_NE(prop, nullptr);
    prop->mAgl = 1;
    prop->mHeight = 2.0f;
    prop->mPos.x = 10.0f;
    prop->Start();
    EXPECT_NEAR(prop->mPos.y, 3.0f, 1e-5f);
    Vec3 to = {50.0f, prop->mPos.y, 50.0f};
    prop->SetPos(&to);
    EXPECT_NEAR(prop->mPos.y, 7.0f, 1e-5f) << "ground 5 + height 2";
    to = {50.0f, prop->mPos.y + 1.0f, 50.0f};
    prop->SetPos(&to);
    EXPECT_NEAR(prop->mHeight, 3.0f, 1e-5f);
    EXPECT_NEAR(prop->mPos.y, 8.0f, 1e-5f);

    prop->mAgl = 0;
    to = {20.0f, 4.0f, 20.0f};
    prop->SetPos(&to);
    EXPECT_EQ(prop->mPos.y, 4.0f) << "without agl y is the height";
}

TEST_F(PropsTest, AMissingModelLeavesAUnitBoxThatStillAnswersQueries)
{
    StaticObject* prop = MakeProp();
    ASSERT_NE(prop, nullptr);
    prop->SetModelFile("Models\\NoSuchProp.md3");
    prop->mPos = {100.0f, 0.0f, 100.0f};
    prop->Start();
    EXPECT_EQ(prop->mModel, nullptr);
    EXPECT_NEAR(prop->mWorldBox[3] - prop->mWorldBox[0], 1.0f, 1e-5f);
    EntQuery through = {};
    through.type = ENT_QUERY_BOUNDS_SEGMENT;
    through.p0 = {99.0f, 0.0f, 100.0f};
    through.p1 = {101.0f, 0.0f, 100.0f};
    EntQuery past = through;
    past.p0.z = past.p1.z = 110.0f;
    prop->Collide(&through);
    prop->Collide(&past);
    EXPECT_EQ(through.hitEnt, prop->mNode);
    EXPECT_EQ(past.hitEnt, nullptr);
    prop->SetHidden(1);
    EntQuery hidden = through;
    // The copied query already carries the first hit, which has to be cleared or the hidden prop
    // would seem to be hit.
    hidden.hitEnt = nullptr;
    prop->Collide(&hidden);
    EXPECT_EQ(hidden.hitEnt, nullptr) << "a hidden prop is not hit";
}

// The game loads its models as copies, which keep no triangles in memory: the editor's pick meets the box.
TEST_F(PropsTest, ACopyLoadedPropIsPickedByItsBoxAndTheNearestWins)
{
    MDL3* model = I3dModelCreate(1, 0, 0, 0);
    ASSERT_NE(model, nullptr);
    Vec3Set(&model->nodes[0].bounds.min, -1, 0, -1);
    Vec3Set(&model->nodes[0].bounds.max, 1, 2, 1);
    I3dModelDropArrays(model);
    StaticObject* near = MakeProp();
    StaticObject* far = MakeProp();
    ASSERT_TRUE(near && far);
    const float xs[2] = {20.0f, 40.0f};
    StaticObject* props[2] = {near, far};
    for (int i = 0; i < 2; ++i)
    {
        // Both props borrow the same model. The position and the local box are set before
        // UpdateTransform, which works out the world box from them.
        props[i]->mModel = model;
        props[i]->mPos = {xs[i], 0.0f, 0.0f};
        StoreLocalBox(props[i], model->nodes[0].bounds);
        props[i]->UpdateTransform();
    }
    // The boxes run from x = 19 to 21 and 39 to 41, from 0 to 2 in y and from -1 to 1 in z. The
    // rays pass through both from either end, through one from above, and beside both at z = 5.
    struct Case
    {
        const char* what;
        Vec3 origin, direction;
        StaticObject* picked;
    } cases[] = {
        {"along x through both", {0, 1, 0}, {1, 0, 0}, near},
        {"back along x through both", {60, 1, 0}, {-1, 0, 0}, far},
        {"down onto the far one", {40, 50, 0.5f}, {0, -1, 0}, far},
        {"beside both", {0, 1, 5}, {1, 0, 0}, nullptr},
    };
    for (const Case& c : cases)
    {
        PickQuery q = {c.origin, c.direction, nullptr, kPickRayLength};
        // The far prop is asked first in each case. From x = 0 the near one must replace its hit,
        // 19 units against 39; from x = 60 the far one is closer and its hit must stay.
        EntSend(far->mNode, EntMsg::Pick, 0, &q);
        EntSend(near->mNode, EntMsg::Pick, 0, &q);
        EXPECT_EQ(q.nearest, c.picked ? c.picked->mNode : nullptr) << c.what;
    }
    // The flags belong to the class and so to every StaticObject, which is why they are put back
    // after the check.
    const uint32_t flags = near->GetClassFlags();
    near->SetClassFlags(flags & ~ENT_CLASS_PICKABLE);
    PickQuery q = {{0, 1, 0}, {1, 0, 0}, nullptr, kPickRayLength};
    EntSend(near->mNode, EntMsg::Pick, 0, &q);
    EXPECT_EQ(q.nearest, nullptr) << "a class that is not pickable";
    near->SetClassFlags(flags);
    // The model belongs to this test. The props let go of it before it is freed, so the teardown
    // does not meet a dangling pointer.
    near->mModel = far->mModel = nullptr;
    I3dModelFree(model);
}

// Start chooses the place inside the radius, so fifty chickens are tried. The squared distance is
// held against 5 * 5 = 25, and the height must follow the slope instead of the centre's y of 0.
TEST_F(PropsTest, ChickensStandOnTheGroundInsideTheirRoamRadius)
{
    for (int k = 0; k < 50; ++k)
    {
        Ent* e = EntCreate("Chicken", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        Chicken* c = static_cast<Chicken*>(e->object);
        c->mRoamCentre = {100.0f, 0.0f, 50.0f};
        c->mRoamRadius = 5.0f;
        c->Start();
        float dx = c->mPos.x - 100.0f, dz = c->mPos.z - 50.0f;
        EXPECT_LE(dx * dx + dz * dz, 25.0f + 1e-3f);
        EXPECT_NEAR(c->mPos.y, c->mPos.x * 0.1f, 1e-4f) << "on the ground";
        c->Update(0.5f, 0);
        EXPECT_NEAR(c->mPos.z, 50.0f + dz, 1e-5f) << "nothing drives it: it stands";
    }
}

TEST_F(PropsTest, AnArticulatedNodeTurnsAtItsRateAndTheTextureScrolls)
{
    Ent* e = EntCreate("ArticuModel", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ArticuModel* m = static_cast<ArticuModel*>(e->object);
    // Loading from a file that does not exist fills in the defaults: a turn of 1 radian and a
    // scroll of 0.1 a second. One second of updates then gives these same numbers as angle and
    // offset.
    VarDbLoad(ArticuModel::Properties(), "/nonexistent/none.ini", "Mill", m);
    EXPECT_EQ(m->mNodes[0].rate, 1.0f);
    EXPECT_EQ(m->mMaterials[0].rateX, 0.1f);
    m->mNodes[0].axis = 1;
    for (int i = 0; i < 60; ++i)
        m->Update(1.0f / 60.0f, 0);
    EXPECT_NEAR(m->mNodes[0].angle, 1.0f, 1e-4f);
    EXPECT_NEAR(m->mMaterials[0].offsetX, 0.1f, 1e-5f);
    Mat4 turn;
    ArticuModel::NodeMatrix(m->mNodes[0], &turn);
    // A turn about y leaves the y axis alone, so its diagonal entry stays 1, while the x entry
    // becomes the cosine of the angle.
    EXPECT_NEAR(turn.m[1][1], 1.0f, 1e-6f) << "about y";
    EXPECT_NEAR(turn.m[0][0], std::cos(1.0f), 1e-5f);
}

// One model stands in for a file shared by several placements. Its materials start with textures 5
// to 8; three names begin with "banner" in differing case and the fourth is no banner.
class BannerTest : public PropsTest
{
  protected:
    MDL3* mModel = nullptr;

    void SetUp() override
    {
        PropsTest::SetUp();
        mModel = I3dModelCreate(1, 4, 0, 0);
        ASSERT_NE(mModel, nullptr);
        const char* names[] = {"banner_a", "Banner_b", "bannerC", "wood"};
        for (int i = 0; i < 4; ++i)
        {
            I3dModelCopyName(mModel->materials[i].name, names[i]);
            mModel->materials[i].diffuseTex = 5 + i;
        }
    }
    void TearDown() override
    {
        I3dModelFree(mModel);
        PropsTest::TearDown();
    }

    // A placement of the shared model whose two banner slots hold textures first and first + 1.
    BannerModel* Place(int first)
    {
        Ent* e = EntCreate("BannerModel", mRoot, 0, nullptr, nullptr);
        BannerModel* b = e ? static_cast<BannerModel*>(e->object) : nullptr;
        if (!b)
            return nullptr;
        int tex = first;
        // All three banner materials are offered, numbered upward from first. BindSlot takes two,
        // so the third number goes unused.
        for (int m = 0; m < mModel->numMaterials; ++m)
            if (BannerModel::IsBannerMaterial(mModel->materials[m].name))
                b->BindSlot(&mModel->materials[m], tex++);
        return b;
    }

    // The fourth material is not a banner, so it must still have its texture 8 at every stage.
    void ExpectTextures(int a, int b, int c)
    {
        EXPECT_EQ(mModel->materials[0].diffuseTex, a);
        EXPECT_EQ(mModel->materials[1].diffuseTex, b);
        EXPECT_EQ(mModel->materials[2].diffuseTex, c);
        EXPECT_EQ(mModel->materials[3].diffuseTex, 8);
    }
};

// The name has to begin with "banner" in upper or lower case. A shorter piece of the word does not
// count, nor does the word further along in the name.
TEST_F(BannerTest, TheFirstTwoBannerMaterialsTakeTheSlotsAndTheThirdKeepsItsOwn)
{
    struct Case
    {
        const char* name;
        int banner;
    };
    const Case cases[] = {{"banner_a", 1}, {"Banner_b", 1}, {"BANNERc", 1}, {"bann", 0}, {"flag_banner", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BannerModel::IsBannerMaterial(c.name), c.banner) << c.name;
    BannerModel* b = Place(100);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mUsed, 2);
    b->PutBanners();
    // The third banner shows its own 7 and not 102, because both slots were taken.
    ExpectTextures(100, 101, 7);
    b->RestoreBanners();
    ExpectTextures(5, 6, 7);
}

// PutBanners writes into materials that both placements share, so each one must restore them
// before the other puts its own. After both turns the model is back at its first textures.
TEST_F(BannerTest, TwoPlacementsOfOneModelEachDrawTheirOwnBanners)
{
    BannerModel* a = Place(100);
    BannerModel* b = Place(200);
    ASSERT_TRUE(a && b);
    a->PutBanners();
    ExpectTextures(100, 101, 7);
    a->RestoreBanners();
    b->PutBanners();
    ExpectTextures(200, 201, 7);
    b->RestoreBanners();
    ExpectTextures(5, 6, 7);
}
} // namespace

// Physics props: their shapes from the size, the minimum size, and the hold inside the terrain.
#include "PhyTest.h"

#include "EntClass.h"
#include "EntNull.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlLog.h"

#include <gtest/gtest.h>

namespace
{
class PhyTestTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;

    void SetUp() override
    {
        SlLogSetMask(0);
        // The terrain reference is shared by all objects and could still point into an earlier
        // test's freed tree.
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(PhyTest::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(PhysWorld::Instance(), nullptr);
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }

    // Start builds the physics body from the type, size and position, so these are set before it
    // is called.
    PhyTest* Make(int bodyType, Vec3 size, Vec3 pos)
    {
        Ent* e = EntCreate("PhyTest", mRoot, 0, nullptr, nullptr);
        PhyTest* p = e ? static_cast<PhyTest*>(e->object) : nullptr;
        if (!p)
            return nullptr;
        p->mBodyType = bodyType;
        p->mSize = size;
        p->mPos = pos;
        p->Start();
        return p;
    }
};

// A sphere takes x as its diameter and stores the radius on all three axes, so 2 becomes 1. A
// capsule copies its x to y and keeps z, and a box is left as it is. The minimum size keeps the
// mass of an empty prop above zero.
TEST_F(PhyTestTest, ShapesTakeTheirSizeAndANoSizePropGetsTheMinimum)
{
    struct Case
    {
        int body;
        Vec3 size, expect;
    };
    const Case cases[] = {{PHYS_BODY_SPHERE, {2, 0, 0}, {1, 1, 1}},
                          {PHYS_BODY_BOX, {1, 2, 3}, {1, 2, 3}},
                          {PHYS_BODY_CAPSULE, {0.5f, 0, 2}, {0.5f, 0.5f, 2}},
                          {PHYS_BODY_BOX, {0, 0, 0}, {kPhyMinSize, kPhyMinSize, kPhyMinSize}}};
    for (const Case& c : cases)
    {
        PhyTest* p = Make(c.body, c.size, {100, 5, 100});
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->mObject, nullptr);
        EXPECT_NEAR(p->mSize.x, c.expect.x, 1e-6f) << c.body;
        EXPECT_NEAR(p->mSize.y, c.expect.y, 1e-6f) << c.body;
        EXPECT_NEAR(p->mSize.z, c.expect.z, 1e-6f) << c.body;
        EXPECT_TRUE(std::isfinite(p->mObject->GetMass()) && p->mObject->GetMass() > 0.0f) << c.body;
        EXPECT_EQ(p->mMass, kPhyDynamicMass) << "no mass given";
    }
}

// Half a second at 50 units a second would carry the prop from 1020 to about 1045, past the edge,
// so only the hold can explain where it ends.
TEST_F(PhyTestTest, APropPushedPastTheEdgeIsHeldThere)
{
    PhyTest* p = Make(PHYS_BODY_SPHERE, {2, 2, 2}, {1020, 5, 500});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mObject->IsEnabled(), 0) << "asleep until something moves it";
    const Vec3 push = {50, 0, 0};
    // The body starts asleep, so it is woken before it gets its speed.
    p->mObject->Enable();
    p->mObject->SetLinearVel(&push);
    for (int i = 0; i < 30; ++i)
    {
        // The world moves the body first; Update then brings the prop to the body's place and
        // holds it inside the extent.
        PhysWorld::Instance()->Step(1.0f / 60.0f);
        p->Update(1.0f / 60.0f, 0);
    }
    EXPECT_NEAR(p->mPos.x, kPhyDefaultExtent, 1e-3f) << "no terrain: the default extent";
    EXPECT_GT(p->mPos.x, 1019.0f);
}
} // namespace

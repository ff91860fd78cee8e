// Tracer bullets' flight and end, and placed lights taking and freeing engine lights.
#include "Bullet.h"
#include "Light.h"

#include "EntClass.h"
#include "EntNull.h"
#include "I3dLight.h"
#include "SlLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(BulletLightTest, AHorizontalBulletFallsAndSlowsInItsFirstSecond)
{
    Bullet1 b;
    const Vec3 start = {100, 50, 100}, ahead = {1, 0, 0};
    b.SetPos(&start);
    b.SetVelocity(&ahead);
    // Sixty steps of 1/60 s make the one second that the limits below are worked out for.
    for (int i = 0; i < 60; ++i)
        b.Step(1.0f / 60.0f);
    // Gravity alone would drop it 4.9; the drag along the velocity also holds the fall back.
    EXPECT_GT(start.y - b.mPos.y, 3.5f);
    EXPECT_LT(start.y - b.mPos.y, 4.9f);
    EXPECT_LT(b.mVelocity.x, 200.0f) << "slowed by drag";
    EXPECT_GT(b.mVelocity.x, 0.0f);
    EXPECT_NEAR(b.mPos.z, start.z, 1e-4f);

    Bullet1 still;
    // A zero vector has no length to divide by, so normalising it unguarded would give NaN; the
    // finite checks would catch that.
    const Vec3 none = {0, 0, 0};
    still.SetVelocity(&none);
    still.Step(0.1f);
    EXPECT_TRUE(std::isfinite(still.mPos.x) && std::isfinite(still.mUnit.y)) << "no speed, no NaN";
}

class LightTreeTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;

    void SetUp() override
    {
        SlLogSetMask(0);
        // The light table and the classes must exist before a test creates entities by class name.
        ASSERT_EQ(I3dLightCreateTable(I3D_NUM_LIGHTS), 0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Light::Register(nullptr), 0);
        ASSERT_EQ(Bullet1::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The tree goes first, while the class list and the light table that its entities use
        // still exist.
        EntFreeNode(mRoot);
        EntClassListDestroy();
        I3dLightFreeTable();
    }
};

TEST_F(LightTreeTest, TypeZeroHoldsNoLightAndAChangeToSpotAimsOneAtOnce)
{
    Ent* e = EntCreate("Light", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    Light* l = static_cast<Light*>(e->object);
    // The type is set before Start, so no engine light is taken; -1 in mLight means none is held.
    l->mType = 0;
    l->Start();
    EXPECT_EQ(l->mLight, -1);
    l->mType = 2;
    l->mPitch = 0.5f;
    // UpdateTransform alone follows the change of type, without a second Start: it takes a light
    // and aims it in the same call.
    l->UpdateTransform();
    ASSERT_GE(l->mLight, 0);
    const I3dLight* light = I3dLightGet(l->mLight);
    ASSERT_NE(light, nullptr);
    // The vertical part of the direction is the sine of the pitch, about 0.479 for 0.5; fabs
    // leaves the sign open.
    EXPECT_NEAR(std::fabs(light->direction.y), std::sin(0.5f), 1e-4f);
    l->mType = 0;
    l->UpdateTransform();
    EXPECT_EQ(l->mLight, -1);
}

TEST_F(LightTreeTest, AFullLightTableLeavesTheLightWithoutOne)
{
    // Takes engine lights until the allocator answers a negative index, so Start finds none left.
    while (I3dLightAlloc() >= 0)
    {
    }
    Ent* e = EntCreate("Light", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    Light* l = static_cast<Light*>(e->object);
    l->Start();
    EXPECT_EQ(l->mLight, -1);
}

TEST_F(LightTreeTest, ABulletEndsAfterItsFlightTime)
{
    Ent* e = EntCreate("Bullet1", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    static_cast<Bullet1*>(e->object)->Start();
    // The object pointer is read again from the node on each pass, because the bullet's end clears
    // it and a kept copy would dangle. The limit of 1000 frames, about 16.7 s, stops a bullet that
    // never ends from hanging the test.
    for (int i = 0; i < 1000 && e->object; ++i)
        static_cast<Bullet1*>(e->object)->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(e->object, nullptr);
}
} // namespace

// The sun's glare and light, its halo, and the lens flare's occlusion fade.
#include "Sun.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "I3dLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Glare rises from 0 at 0.97 to 255 at 1: 0.98 is a third of the way, 85. The greater of this and
// the glare before is kept, so 200 stays 200, and below the threshold 40 stays 40.
TEST(SunTest, GlareGrowsPastTheThresholdAndIsHeldAtFull)
{
    struct Case
    {
        float f, before, glare;
    };
    const Case cases[] = {{1.0f, 0, 255}, {0.97f, 0, 0}, {0.98f, 0, 85}, {0.98f, 200, 200}, {0.5f, 40, 40}};
    for (const Case& c : cases)
        EXPECT_NEAR(Sun::GlareFor(c.f, c.before), c.glare, 0.05f) << c.f << " " << c.before;
}

TEST(SunTest, FullGlareDecaysToNothingInOneSecondAtRateOne)
{
    float glare = 255.0f;
    int frames = 0;
    // The frame limit ends the loop if the glare never reaches 0, and the check below then fails
    // instead of the test hanging.
    while (glare > 0.0f && frames < 1000)
    {
        glare = Sun::DecayGlare(glare, 1.0f, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(Sun::DecayGlare(100.0f, 0.0f, 0.01f), 0.0f) << "no decay rate: no glare kept";
}

TEST(SunTest, AHiddenFlareFadesOutInAboutAThirdOfASecond)
{
    float fade = 1.0f;
    int frames = 0;
    while (fade > 0.0f && frames < 1000)
    {
        fade = LensFlare::StepFade(fade, 0, 1.0f / 60.0f);
        ++frames;
    }
    // 0.36 s is 21.6 frames, so the fade may end on frame 21 or 22, and the tolerance of one frame
    // allows for that.
    EXPECT_NEAR(frames / 60.0f, 0.36f, 1.0f / 60.0f);
    // A visible flare given a whole second from 0.9 stops at 1 and does not overshoot.
    EXPECT_EQ(LensFlare::StepFade(0.9f, 1, 1.0f), 1.0f);
}

class SunTreeTest : public ::testing::Test
{
  protected:
    // The light table must exist before a sun asks for a light, and LensFlare must be registered
    // because the sun creates one as its halo. The node named VeryLast is made ahead of any sun,
    // as the halo is hung under it.
    void SetUp() override
    {
        ASSERT_EQ(I3dLightCreateTable(I3D_NUM_LIGHTS), 0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(LensFlare::Register(nullptr), 0);
        ASSERT_EQ(Sun::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        Ent* veryLast = EntCreate("EntNull", mRoot, 0, nullptr, nullptr);
        EntSend(veryLast, EntMsg::SetName, 0, (void*)"VeryLast");
    }

    // The light table goes last, since a sun holds an index into it until its node is freed.
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
        I3dLightFreeTable();
    }

    Sun* MakeSun(float elevation)
    {
        Ent* e = EntCreate("Sun", mRoot, 0, nullptr, nullptr);
        Sun* sun = e ? static_cast<Sun*>(e->object) : nullptr;
        if (!sun)
            return nullptr;
        // The elevation, in radians, is set before Start and Update so that both work from it; the
        // position given next is the centre the sun circles, and Update moves it out from there.
        sun->mElevation = elevation;
        sun->Start();
        Vec3 centre = {100, 0, 100};
        sun->SetPos(&centre);
        sun->Update(0.016f, 16);
        return sun;
    }

    Ent* mRoot = nullptr;
};

TEST_F(SunTreeTest, TheHaloHangsUnderVeryLastAndShowsOnlyAboveFiveDegrees)
{
    // 0.05 radians is about 2.9 degrees, below the limit of five; the 0.5 used further down is
    // about 28.6.
    Sun* low = MakeSun(0.05f);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(low->Halo(), nullptr);
    EXPECT_EQ(low->Halo()->mNode->parent, EntFindName(mRoot, "VeryLast"));
    EXPECT_STREQ(low->Halo()->mName, "Lens halos");
    EXPECT_FLOAT_EQ(low->Halo()->mSizeScale, 4.0f);
    // Starting from -1 shows that GetVisible really writes its answer.
    int visible = -1;
    low->Halo()->GetVisible(&visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(low->RenderOverlay(), 0) << "too low for glare";
    EXPECT_EQ(low->mGlare, 0.0f);

    Sun* high = MakeSun(0.5f);
    high->Halo()->GetVisible(&visible);
    EXPECT_EQ(visible, 1);
}

TEST_F(SunTreeTest, TheSunCirclesItsCentreAndLightsTowardsIt)
{
    Sun* sun = MakeSun(0.5f);
    ASSERT_GE(sun->Light(), 0);
    Vec3 centre = {100, 0, 100};
    EXPECT_NEAR(Vec3Distance(&sun->mPos, &centre), kSunDistance, 0.5f);
    const I3dLight* light = I3dLightGet(sun->Light());
    EXPECT_EQ(light->type, I3D_LIGHT_DIRECTIONAL);
    // The light points down from the sun to its centre, so its y is minus the sine of the
    // elevation, about -0.479.
    EXPECT_NEAR(light->direction.y, -std::sin(0.5f), 1e-3f);
    EXPECT_EQ(light->enabled, 1);
}

TEST_F(SunTreeTest, AFullLightTableLeavesTheSunWithoutALight)
{
    // Takes every free light until the table refuses with a negative index; TearDown frees them
    // along with the table.
    while (I3dLightAlloc() >= 0)
    {
    }
    Sun* sun = MakeSun(0.5f);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->Light(), -1);
    // With -1 for a light, a further update and the destruction must both pass without using it as
    // an index.
    sun->Update(0.016f, 32);
    EntSend(sun->mNode, EntMsg::Destroy);
}
} // namespace

// Flashes, fly swarms, light beams, force fields and pulses: timing, counts and the empty cases.
#include "FlashEffect.h"
#include "FlySwarm.h"
#include "ForceEmitter.h"
#include "LightBeam.h"
#include "ParticlePool.h"
#include "ParticleSpray.h"
#include "RadialEfx.h"

#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "EntWalk.h"
#include "SlLog.h"
#include "SlText.h"
#include "WorldManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
// Steps the effects by hand with fixed time steps and checks their counters, positions and
// lifetimes; no device is opened here. The first two tests need no entity tree. The others share a
// fixture whose root holds the entities, created by Make, by RadialEfxCreate or from an entity
// text. Most follow one order: set the fields, call Start, call Update for a known time, then look
// at the public state.
TEST(EffectsTest, FlyReaimsPerSecondDoNotFollowTheFrameRate)
{
    for (float fps : {30.0f, 120.0f, 144.0f})
    {
        // The fraction of a re-aim left over from one frame is carried here to the next. At 30
        // frames a second a frame adds 4 / 30 = 0.133, so a re-aim falls due every 7.5 frames and
        // 300 frames give 40; rounding in each frame would lose or multiply them.
        float acc = 0.0f;
        int n = 0;
        for (int i = 0; i < (int)(fps * 10.0f); ++i)
            n += FlySwarm::ReaimCount(4.0f, 1.0f / fps, &acc);
        EXPECT_NEAR(n, 40, 1) << fps << " frames a second";
    }
}

TEST(EffectsTest, TheBeamSwingsItsSweepAngleEitherSideEveryTwoSeconds)
{
    LightBeam beam;
    beam.mSweepAngle = 0.5f;
    // At pi radians a second a full swing takes 2 seconds, or 120 steps. Steps 30 and 90 land on
    // the quarter points, so the extremes are really met and the tolerance can be small.
    beam.mSweepRate = std::numbers::pi_v<float>;
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        beam.Update(1.0f / 60.0f, 0);
        lo = std::min(lo, beam.SweepYaw());
        hi = std::max(hi, beam.SweepYaw());
    }
    EXPECT_NEAR(hi, 0.5f, 1e-3f);
    EXPECT_NEAR(lo, -0.5f, 1e-3f);
    EXPECT_NEAR(beam.SweepYaw(), 0.0f, 1e-3f) << "back at the yaw after 2 s";
}

// Gives each test its own class list and root. The classes are registered without a data folder.
class EffectsTreeTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;

    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(FlashEffect::Register(nullptr), 0);
        ASSERT_EQ(FlySwarm::Register(nullptr), 0);
        ASSERT_EQ(ForceEmitter::Register(nullptr), 0);
        ASSERT_EQ(RadialEfx::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
    }
    void TearDown() override
    {
        // The nodes are freed while the list of their classes still exists.
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }

    template <class T> T* Make()
    {
        Ent* e = EntCreate(T::kClassName, mRoot, 0, nullptr, nullptr);
        return e ? static_cast<T*>(e->object) : nullptr;
    }
};

// Counts from a track file far outside their declared ranges are held to them as the file loads, before
// anything is sized by them; a count the file leaves out keeps its default.
TEST_F(EffectsTreeTest, TrackFileCountsAreHeldToTheirRanges)
{
    // The fixture does not register this class, and the text below names it.
    ASSERT_EQ(ParticleSpray::Register(nullptr), 0);
    // The first section gives a name and a class for each entity; the section under that name then
    // sets its fields.
    const std::string text = "[Entities]\nSpray ParticleSpray\nFlashes FlashEffect\nFlies FlySwarm\n"
                             "Few FlySwarm\n[Spray]\nmaxParticles=2000000000\n[Flashes]\nmaxFlashes=-7\n"
                             "[Flies]\nnumFlies=100000\nnumGlowing=-3\n[Few]\nnumFlies=4\n";
    // The text is loaded under a file name, and LoadEntityFile asks for that name, so nothing has
    // to be on the disk.
    ASSERT_EQ(SlTextLoadBuffer("Counts.ini", text.data(), (int)text.size()), 0);
    WorldManager world;
    EXPECT_EQ(world.LoadEntityFile("Counts.ini", mRoot), 4);
    SlTextUnload();
    auto* spray = static_cast<ParticleSpray*>(EntFindName(mRoot, "Spray")->object);
    auto* flashes = static_cast<FlashEffect*>(EntFindName(mRoot, "Flashes")->object);
    auto* flies = static_cast<FlySwarm*>(EntFindName(mRoot, "Flies")->object);
    auto* few = static_cast<FlySwarm*>(EntFindName(mRoot, "Few")->object);
    EXPECT_EQ(spray->mMaxParticles, 500);
    ASSERT_NE(spray->mPool, nullptr);
    // The pool was made with the limited count, not with the 2000000000 of the text.
    EXPECT_EQ(spray->mPool->mCount, 500);
    EXPECT_EQ(flashes->mMaxFlashes, 1);
    EXPECT_EQ(flies->mNumFlies, 400);
    // The -3 from the text is raised to the lower bound 1, while the swarm that leaves the count
    // out keeps 0: the range applies to a value that is given, not to the default.
    EXPECT_EQ(flies->mNumGlowing, 1);
    EXPECT_EQ(few->mNumFlies, 4);
    EXPECT_EQ(few->mNumGlowing, 0) << "left out: the declared default";
    // One second of updates is sent through the tree to run the entities with the limited counts;
    // there is no further check.
    for (int i = 0; i < 30; ++i)
        EntSendTreeUntil(mRoot, EntMsg::Update, 0, EntArgFromFloat(1.0f / 30), EntArgFromInt(0));
}

TEST_F(EffectsTreeTest, FlashesAreCappedAtMaxFlashesAndFadeInHalfASecond)
{
    FlashEffect* fx = Make<FlashEffect>();
    ASSERT_NE(fx, nullptr);
    // Ten flashes a second, each living half a second, would keep about five alive, so two seconds
    // are enough to reach the limit of 5.
    fx->mRate = 10.0f;
    fx->mMaxFlashes = 5;
    fx->Start();
    int most = 0;
    for (int i = 0; i < 120; ++i)
    {
        fx->Update(1.0f / 60.0f, 0);
        most = std::max(most, fx->LiveCount());
    }
    EXPECT_EQ(most, 5);
    fx->mRate = 0.0f;
    fx->UpdateTransform();
    // 31 steps are 0.517 seconds, just past the life of a flash.
    for (int i = 0; i < 31; ++i)
        fx->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(fx->LiveCount(), 0) << "every flash gone 0.5 s after the last spawn";
    // The slots keep their last positions after the flashes are gone, so these can still be
    // checked. Half of the 10-unit box is 5 either side.
    for (int i = 0; i < fx->mCount; ++i)
    {
        const Vec3& p = fx->mFlashes[i].pos;
        EXPECT_LE(std::fabs(p.x), 5.0f) << "inside the 10-unit box";
        EXPECT_LE(std::fabs(p.y), 5.0f);
    }
}

TEST_F(EffectsTreeTest, ZeroCountsSpawnAndDrawNothing)
{
    FlashEffect* flash = Make<FlashEffect>();
    FlySwarm* swarm = Make<FlySwarm>();
    ASSERT_TRUE(flash && swarm);
    flash->Start();
    // Five glowing flies are asked for out of none, so the smaller number, 0, must win.
    swarm->mNumFlies = 0;
    swarm->mNumGlowing = 5;
    swarm->mPerSec = 10.0f;
    swarm->Start();
    for (int i = 0; i < 60; ++i)
    {
        flash->Update(1.0f / 60.0f, 0);
        swarm->Update(1.0f / 60.0f, 0);
    }
    EXPECT_EQ(flash->LiveCount(), 0);
    EXPECT_EQ(swarm->GlowCount(), 0);
    // With nothing to show, drawing has to return without needing a device.
    flash->Render();
    swarm->Render();
    // The 5 asked for outlives the first Start, so with three flies the glow count becomes 3.
    swarm->mNumFlies = 3;
    swarm->Start();
    EXPECT_EQ(swarm->GlowCount(), 3) << "never more glowing than flies";
}

TEST_F(EffectsTreeTest, StrayFliesAreTurnedBackToTheCentre)
{
    FlySwarm* swarm = Make<FlySwarm>();
    ASSERT_NE(swarm, nullptr);
    swarm->mRadius = 2.0f;
    swarm->mSpeed = 3.0f;
    // At distance 10 the fly is outside the radius of 2, so its old velocity is replaced by the
    // full speed of 3 straight towards the centre.
    Fly stray = {{10, 0, 0}, {0, 0, 1}};
    swarm->Reaim(&stray);
    EXPECT_NEAR(stray.vel.x, -3.0f, 1e-5f);
    // Inside the radius the direction is left open, so the speed alone is checked.
    Fly inside = {{0.5f, 0, 0}, {0, 0, 0}};
    swarm->Reaim(&inside);
    EXPECT_NEAR(Vec3Length(&inside.vel), 3.0f, 1e-4f);
}

TEST_F(EffectsTreeTest, APulseOfFiftyDecaysToNothingInOneSecondAndEnds)
{
    const Vec3 at = {10, 0, 10};
    RadialEfx* fx = RadialEfxCreate(mRoot, &at, 50.0f);
    ASSERT_NE(fx, nullptr);
    // The node is kept because the pulse object goes away when it ends, and fx must not be used
    // after that.
    Ent* node = fx->mNode;
    EXPECT_EQ(fx->mCurrent, 50.0f);
    for (int i = 0; i < 30; ++i)
        fx->Update(1.0f / 60.0f, 0);
    EXPECT_NEAR(fx->mCurrent, 25.0f, 0.01f);
    // The pulse loses 50 a second: 25 is left after 30 steps and nothing after 60. The object is
    // fetched from the node on each turn, and the 40 steps leave ten to spare.
    for (int i = 0; i < 40 && node->object; ++i)
        static_cast<RadialEfx*>(node->object)->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(node->object, nullptr);
}

TEST_F(EffectsTreeTest, TheForceFieldFollowsTheYawAndTheRadialFlag)
{
    ForceEmitter* fe = Make<ForceEmitter>();
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->mField.force, 100.0f);
    // A quarter turn of yaw points the field along +x.
    fe->mYaw = std::numbers::pi_v<float> / 2.0f;
    fe->mRadial = 1;
    fe->mField.radiusMax = 3.0f;
    const Vec3 at = {5, 1, 5};
    fe->SetPos(&at);
    fe->Start();
    EXPECT_NEAR(fe->mField.direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(fe->mField.direction.z, 0.0f, 1e-5f);
    EXPECT_EQ(fe->mField.radial, 1);
    // Element 0 is the low x side, 5 - 3 = 2, and element 5 the high z side, 5 + 3 = 8.
    EXPECT_EQ(fe->mWorldBox[0], 2.0f);
    EXPECT_EQ(fe->mWorldBox[5], 8.0f);
    EXPECT_EQ(fe->Update(0.1f, 0), 0);
}
} // namespace

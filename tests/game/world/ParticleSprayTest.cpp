// The particle pool, the spray's emission, fading and lifetime, and the signal flare's flight.
#include "ParticleSpray.h"

#include "EntClass.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "Flare.h"
#include "SlLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// EmitCount returns whole particles and leaves the fraction in the carry. At a rate of 10 and 60
// frames a second each frame earns only 0.167 of a particle; dropping the fraction would emit
// nothing at all.
TEST(ParticleSprayTest, EmissionCarriesItsFractionSoNoParticleIsLost)
{
    const float rates[] = {30.0f, 60.0f, 144.0f};
    for (float fps : rates)
    {
        float carry = 0.0f, t = 0.0f;
        int emitted = 0, frame = 0;
        while (t < 10.0f)
        {
            // A frame time that wanders by up to a third around the nominal one.
            float dt = (1.0f + 0.33f * std::sin((float)frame++)) / fps;
            emitted += ParticleSpray::EmitCount(10.0f, dt, &carry);
            t += dt;
        }
        // The total is compared with the time really simulated, since the last frame runs a little
        // past ten seconds. One particle of slack covers the fraction still carried.
        EXPECT_NEAR(emitted, (int)(10.0f * t), 1) << fps << " frames a second";
    }
    // Six frames add up to one particle, but rounding can leave the sum just under 1, so either
    // none or one is right.
    float carry = 0.0f;
    int steady = 0;
    for (int i = 0; i < 6; ++i)
        steady += ParticleSpray::EmitCount(10.0f, 1.0f / 60.0f, &carry);
    EXPECT_LE(steady, 1) << "one particle about every sixth frame at 60";
    // A rate of zero emits nothing, whatever fraction the carry still holds.
    EXPECT_EQ(ParticleSpray::EmitCount(0.0f, 1.0f, &carry), 0);
}

// The lives are spread over 5 to 14 without repeats, as (i * 7) % 10 takes each digit once. Then
// two particles are set equal and lowest, to show which one a tie picks.
TEST(ParticleSprayTest, AFullPoolHandsOutTheParticleWithTheLeastLife)
{
    ParticlePool pool(10);
    Particle* handed[10];
    for (int i = 0; i < 10; ++i)
    {
        handed[i] = pool.Alloc();
        ASSERT_NE(handed[i], nullptr);
        handed[i]->life = 5.0f + (float)((i * 7) % 10);
    }
    handed[3]->life = 0.25f;
    handed[8]->life = 0.25f;
    // New particles go to the head of the active list, so a search from the head meets number 8
    // before number 3 and keeps it on equal life.
    EXPECT_EQ(pool.Alloc(), handed[8]) << "on a tie the first in list order, the newest";
    EXPECT_EQ(pool.ActiveCount(), 10) << "the reused particle stays where it is";

    // A pool without particles has none to take back, so Alloc returns null and callers have to
    // check for it.
    ParticlePool empty(0);
    EXPECT_EQ(empty.Alloc(), nullptr);
}

// One step of 0.1 s: b has 0.05 s left and is freed, a moves 0.1 along x, gains -10 * 0.1 = -1 in
// y speed and fades by 0.5 * 0.1 to 0.95. Update returns how many are still alive.
TEST(ParticleSprayTest, PoolUpdateFreesTheDeadAndAcceleratesTheLiving)
{
    ParticlePool pool(4);
    Particle* a = pool.Alloc();
    Particle* b = pool.Alloc();
    a->life = 1.0f;
    b->life = 0.05f;
    Vec3Set(&a->vel, 1, 0, 0);
    a->aRate = -0.5f;
    a->a = 1.0f;
    const Vec3 g = {0, -10, 0};
    EXPECT_EQ(pool.Update(0.1f, &g), 1);
    EXPECT_EQ(pool.ActiveCount(), 1);
    EXPECT_NEAR(a->pos.x, 0.1f, 1e-6f);
    EXPECT_NEAR(a->vel.y, -1.0f, 1e-6f);
    EXPECT_NEAR(a->a, 0.95f, 1e-6f);
    float box[6] = {0, 0, 0, 0, 0, 0};
    a->size = 2.0f;
    // The box holds the three minimums and then the three maximums, and a particle's size reaches
    // out to each side: 0.1 + 2 = 2.1 in x. The lowest y is exactly -2, so the position moved with
    // the old speed before gravity changed it.
    pool.GrowBox(box);
    EXPECT_NEAR(box[3], 2.1f, 1e-5f);
    EXPECT_NEAR(box[1], -2.0f, 1e-5f);
    pool.Free();
    EXPECT_EQ(pool.ActiveCount(), 0);
}

// Each channel is clamped to 0 to 1, scaled by 255 and cut to a whole number: 0.5 gives 127, or
// 7F, while 1.5 gives FF and -1 gives 00. The bytes run alpha, red, green, blue.
TEST(ParticleSprayTest, ColourAndSizeAreTheArgbBytesOfTheParticle)
{
    Particle p = {};
    p.a = 1.0f;
    p.r = 0.5f;
    p.g = 1.5f;
    p.b = -1.0f;
    EXPECT_EQ(p.Argb(), 0xFF7FFF00u);
}

// The first argument is the pitch away from straight up and the second the yaw. Without pitch the
// yaw of 2 has no effect; with a pitch of 1 the height of the unit axis is cos(1) for any yaw.
TEST(ParticleSprayTest, TheConeAxisIsUpWithoutPitch)
{
    Vec3 up = ParticleSpray::ConeAxis(0.0f, 2.0f);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    Vec3 tilted = ParticleSpray::ConeAxis(1.0f, 0.5f);
    EXPECT_NEAR(Vec3Length(&tilted), 1.0f, 1e-5f);
    EXPECT_NEAR(tilted.y, std::cos(1.0f), 1e-5f);
}

// Sprays and flares that end themselves need a node to be removed from, so these tests work inside
// an entity tree. The tree is freed before the class list.
class SprayTreeTest : public ::testing::Test
{
  protected:
    Ent* mRoot = nullptr;

    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(ParticleSpray::Register(nullptr), 0);
        ASSERT_EQ(Flare::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }

    // The caller has to call Start, which leaves room to change fields first. Minimum and maximum
    // life are equal, as are the initial and final size and colour, so the tests can work out
    // times and values exactly. Returns null when the node or its object cannot be made.
    ParticleSpray* MakeSpray(int maxParticles, float life)
    {
        Ent* e = EntCreate("ParticleSpray", mRoot, 0, nullptr, nullptr);
        ParticleSpray* s = e ? static_cast<ParticleSpray*>(e->object) : nullptr;
        if (!s)
            return nullptr;
        s->mMaxParticles = maxParticles;
        s->mRate = 10.0f;
        s->mLifeMin = s->mLifeMax = life;
        s->mSizeInitial = s->mSizeFinal = 1.0f;
        s->mColorInitial = s->mColorFinal = {1, 1, 1, 1};
        return s;
    }
};

// 0.8 with a variation of 0.5 spans 0.3 to 1.3, and the part above 1 has to be cut to exactly 1.
// The pool is as large as the number emitted, so no particle is reused and all can be examined.
TEST_F(SprayTreeTest, ColourVariationIsClampedToTheUnitRange)
{
    ParticleSpray* s = MakeSpray(200, 1.0f);
    ASSERT_NE(s, nullptr);
    s->mColorInitial = {0.8f, 0.8f, 0.8f, 0.8f};
    s->mColorVar = {0.5f, 0.5f, 0.5f, 0.5f};
    s->Start();
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200; ++i)
        s->Emit(&s->mPos);
    for (Particle* p = s->mPool->mActive; p; p = p->next)
        for (float c : {p->r, p->g, p->b, p->a})
        {
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
    EXPECT_GE(lo, 0.3f - 1e-6f);
    EXPECT_LT(lo, 0.4f);
    EXPECT_EQ(hi, 1.0f);
}

// Emission stops at 2 s and the last particle lives another 0.5 s, so the spray must vanish at
// about 2.5 s, or 150 frames.
TEST_F(SprayTreeTest, ATimedSprayStopsEmittingAndEndsAfterItsLastParticle)
{
    ParticleSpray* s = MakeSpray(50, 0.5f);
    ASSERT_NE(s, nullptr);
    s->mLifeSpan = 2.0f;
    s->Start();
    Ent* node = s->mNode;
    int frames = 0;
    for (; frames < 120; ++frames)
        s->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(s->mState, SPRAY_TIMED);
    EXPECT_GT(s->mPool->ActiveCount(), 0);
    // Update can destroy the spray, so the object is fetched from the node again for each frame.
    // After the loop s must not be used; the node is still valid and is what the checks read.
    for (; frames < 180 && node->object; ++frames)
        static_cast<ParticleSpray*>(node->object)->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(node->object, nullptr) << "gone once the last particle died";
    EXPECT_NE(node->dead, 0);
    EXPECT_NEAR(frames / 60.0f, 2.5f, 0.1f);
}

// Covers a spray without room for particles and one whose particles would have no life. Both keep
// running empty until they are told to shut down.
TEST_F(SprayTreeTest, NoLifeNoParticlesOrShutdownEmitNothingAndEnd)
{
    struct Case
    {
        int maxParticles;
        float life;
    };
    const Case cases[] = {{0, 1.0f}, {20, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleSpray* s = MakeSpray(c.maxParticles, c.life);
        ASSERT_NE(s, nullptr);
        s->Start();
        for (int i = 0; i < 60; ++i)
            s->Update(1.0f / 60.0f, 0);
        EXPECT_EQ(s->mPool->ActiveCount(), 0) << c.maxParticles << " " << c.life;
        // Without particles there is nothing to grow the box from, and it must still hold finite
        // numbers.
        EXPECT_TRUE(std::isfinite(s->mWorldBox[0]) && std::isfinite(s->mWorldBox[3]));
        s->Render();
        Ent* node = s->mNode;
        EXPECT_EQ(node->proc(node, EntMsg::Shutdown, 0, nullptr, nullptr), -1);
        // Shutdown alone does not remove the spray; the next Update sees that it is stopped and
        // empty and destroys it. The node was saved beforehand because s is gone after this call.
        s->Update(1.0f / 60.0f, 0);
        EXPECT_EQ(node->object, nullptr) << "a stopped empty spray ends itself";
    }
}

TEST_F(SprayTreeTest, AFlareLightsAfterItsFuseAndBurnsOutWithoutTerrain)
{
    Ent* e = EntCreate("Flare", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    Flare* f = static_cast<Flare*>(e->object);
    const Vec3 start = {100, 10, 100}, up = {0, 0.05f, 0};
    f->SetPos(&start);
    f->SetVelocity(&up);
    f->Start();
    ASSERT_NE(f->Twinkle(), nullptr);
    EXPECT_EQ(f->Twinkle()->mMaxParticles, 120);
    float t = 0.0f, lit = -1.0f, peak = 0.0f;
    const float dt = 1.0f / 60.0f;
    // Both Update and PostUpdate may destroy the flare, so the node is asked after each of them
    // before f is touched again. The limit of 20 s ends the loop if the flare never burns out.
    while (e->object && t < 20.0f)
    {
        f->Update(dt, 0);
        if (!e->object)
            break;
        f->PostUpdate(dt, 0);
        if (!e->object)
            break;
        peak = std::max(peak, f->mPos.y);
        if (f->mBurning && lit < 0.0f)
            lit = t;
        t += dt;
    }
    // The fuse runs 2.4 s and the burn 8 s, which makes 10.4 s in all. Two frames of slack cover
    // the step in which each change is noticed.
    EXPECT_NEAR(lit, 2.4f, 2 * dt);
    EXPECT_NEAR(t, 10.4f, 2 * dt) << "burns 8 s when nothing is hit";
    EXPECT_GT(peak, start.y) << "the launch force lifts it";
    // The twinkle is looked up from the root because the flare has gone by now. It outlives the
    // flare in the stopping state, so its last particles can still fade.
    Ent* twinkle = EntFindName(mRoot, "FlareTwinkle-0");
    ASSERT_NE(twinkle, nullptr);
    EXPECT_EQ(static_cast<ParticleSpray*>(twinkle->object)->mState, SPRAY_STOPPING);
}

TEST_F(SprayTreeTest, TheFlareFallsUnderGravityWithLittleDragBeforeLighting)
{
    Flare f;
    f.mDrag = kFlareDragDark;
    // From rest, one second of gravity gives half of 9.8, a fall of 4.9. Drag has no part in it,
    // as the speed at the start of the step is zero.
    f.Step(1.0f);
    EXPECT_NEAR(f.mPos.y, -4.9f, 1e-4f);
    f.mVelocity = {};
    f.mDrag = kFlareDragBurning;
    // Drag acts against the direction of motion, and dividing a zero velocity by its length would
    // give NaN. This step checks that a resting flare avoids that.
    f.Step(0.0f);
    EXPECT_TRUE(std::isfinite(f.mVelocity.x)) << "no speed: no drag direction";
}

TEST_F(SprayTreeTest, ThePropertyTableHoldsEveryKey)
{
    VarDb* db = ParticleSpray::Properties();
    ASSERT_NE(db, nullptr);
    const char* keys[] = {"maxParticles",
                          "x",
                          "y",
                          "z",
                          "radius",
                          "pitch",
                          "yaw",
                          "rate",
                          "theta",
                          "lifeSpan",
                          "gravity.x",
                          "gravity.y",
                          "gravity.z",
                          "textureFile",
                          "activeMin",
                          "activeMax",
                          "inactiveMin",
                          "inactiveMax",
                          "lifeSpanMin",
                          "lifeSpanMax",
                          "sizeInitial",
                          "sizeFinal",
                          "sizeVar",
                          "speedMin",
                          "speedMax",
                          "colorInitial.a",
                          "colorInitial.r",
                          "colorFinal.b",
                          "colorVar.g",
                          "destBlend",
                          "visDist"};
    for (const char* k : keys)
        EXPECT_NE(VarDbFind(db, k), nullptr) << k;
    EXPECT_EQ(VarDbFind(db, "name"), nullptr) << "the name comes from the file line";
    ParticleSpray s;
    s.mProperties = db;
    // The file does not exist, so the load puts the table's default into each field: no particles,
    // white, a full colour variation and "!" as the texture.
    VarDbLoad(db, "/nonexistent/none.ini", "Spray", &s);
    EXPECT_EQ(s.mMaxParticles, 0);
    EXPECT_EQ(s.mColorInitial.r, 1.0f);
    EXPECT_EQ(s.mColorVar.a, 1.0f);
    EXPECT_STREQ(s.mTextureFile, "!");
}
} // namespace

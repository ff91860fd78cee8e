/*
 * Plugs the racing physics into the world manager through its table of entry points and checks
 * that frames move a body. The table is installed first, then a manager is built, which takes a
 * reference on the physics world. One body falls for a second, stands still with physics switched
 * off, and then meets a second ball for the pair counts.
 */
#include "RacingPhysics.h"
#include "Ent.h"
#include "EntClass.h"
#include "EntNull.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "WorldManager.h"
#include "WorldPhysics.h"

#include <gtest/gtest.h>

// The world manager holds the physics world for its life and steps it in its fixed steps.
TEST(RacingPhysics, WorldManagerStepsThePhysicsWorld)
{
    ASSERT_EQ(EntClassListCreate(), 0);
    EntNull::Register("");
    // Must come before the manager is built, since the reference count is expected to be 1
    // straight after its constructor.
    WorldSetPhysics(RacingPhysics());
    {
        // The inner block ends the manager's life before the reference count is checked for 0.
        WorldManager world;
        ASSERT_EQ(PhysWorld::References(), 1);
        PhysWorld* physics = PhysWorld::Instance();
        ASSERT_NE(physics, nullptr);
        Vec3 g;
        physics->GetGravity(&g);
        EXPECT_FLOAT_EQ(g.y, kWorldGravityY);

        PhysObject* body = physics->CreateObject(0);
        ASSERT_NE(body, nullptr);
        body->AddSphere(0.5f);
        body->SetSphereMass(1.0f, 0.5f);
        body->SetPositionXYZ(0, 100, 0);

        world.mWorldNode = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(world.mWorldNode, nullptr);
        world.Enable();
        world.Unpause();
        // Sixty frames of 1/60 s make one second, and half of 9.8 * 1 * 1 is 4.9 m.
        for (int i = 0; i < 60; ++i)
            world.Update(0, 1.0f / 60.0f);
        Vec3 pos;
        body->GetPosition(&pos);
        EXPECT_NEAR(100.0f - pos.y, 4.9f, 0.2f) << "one second of free fall";

        world.mRunPhysics = 0;
        world.Update(0, 0.5f);
        Vec3 still;
        body->GetPosition(&still);
        EXPECT_FLOAT_EQ(still.y, pos.y) << "with the physics switch off nothing is stepped";
        // The developer overlay reads the counts of the last pass through the same entry points.
        PhysObject* ball = physics->CreateObject(0);
        ASSERT_NE(ball, nullptr);
        ball->AddSphere(0.5f);
        ball->SetSphereMass(1.0f, 0.5f);
        // Centres 0.5 m apart with radii of 0.5 m overlap, so the pass has one candidate pair, one
        // test and one bounce pair.
        Vec3 at = {pos.x + 0.5f, pos.y, pos.z};
        ball->SetPosition(&at);
        RacingPhysics()->collide();
        int candidates = -1, tests = -1, friction = -1, bounce = -1;
        RacingPhysics()->testCounts(&candidates, &tests);
        RacingPhysics()->pairCounts(&friction, &bounce);
        EXPECT_EQ(candidates, 1);
        EXPECT_EQ(tests, 1);
        EXPECT_EQ(bounce, 1);
        // The step uses up the contacts from the collide call before the two bodies are deleted.
        RacingPhysics()->step(1.0f / 180.0f);
        delete ball;
        delete body;
        EntFreeNode(world.mWorldNode);
        // Cleared so that the manager's destructor does not find a pointer to the freed node.
        world.mWorldNode = nullptr;
    }
    EXPECT_EQ(PhysWorld::References(), 0);
    EXPECT_EQ(PhysWorld::Instance(), nullptr);
    WorldSetPhysics(nullptr);
    EntClassListDestroy();
}

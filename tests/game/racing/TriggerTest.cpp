/*
 * Drives trigger entities by sending them Collide messages with point queries, then checks the
 * answer, the remaining count and the events that reach the sender's object. The course tests load
 * the course first, because the gate and the spent trigger come from its file, while the others
 * make their trigger in code. An EventProbe stands in for the mower and records what it receives.
 */
#include "TrackEntityFixture.h"

#include "EntQuery.h"

namespace
{
EntQuery QueryFrom(Ent* sender, Vec3 point)
{
    // Both ends of the query are the same point, so it tests a position and not a movement.
    EntQuery q = {};
    q.sender = sender;
    q.p0 = point;
    q.p1 = point;
    return q;
}

// Destroys its victim when it gets a game event.
class Destroyer : public EntClassOf<Destroyer, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Destroyer";
    int GameEvent(int, int) override
    {
        // The destroy is sent from inside the event handler, so the trigger is destroyed while its
        // own Collide is still being handled.
        EntSend(mVictim, EntMsg::Destroy);
        return 1;
    }
    Ent* mVictim = nullptr;
};
} // namespace

using TriggerTest = TrackEntityFixture;

TEST_F(TriggerTest, ACountOfOneFiresOnceForTheEntityInsideIt)
{
    ASSERT_EQ(LoadCourse(), 9);
    Ent* gate = Find("Gate");
    Ent* mower = Add("EventProbe", "Mower");
    EventProbe* probe = static_cast<EventProbe*>(mower->object);

    // This is 5.1 from (100, 2, 100), just beyond the gate's radius of 5.
    EntQuery outside = QueryFrom(mower, {105.1f, 2, 100});
    EXPECT_EQ(EntSend(gate, EntMsg::Collide, 0, &outside), 1);
    EXPECT_TRUE(probe->mEvents.empty());

    EntQuery self = QueryFrom(gate, {100, 2, 100});
    EXPECT_EQ(EntSend(gate, EntMsg::Collide, 0, &self), 1);
    EntQuery nobody = QueryFrom(nullptr, {100, 2, 100});
    EXPECT_EQ(EntSend(gate, EntMsg::Collide, 0, &nobody), 1);
    EXPECT_EQ(TriggerNamed("Gate")->mCount, 1) << "neither used a firing";

    // The offset (3, 3, 1) from (100, 2, 100) is about 4.36 long, so it lies inside the radius.
    EntQuery inside = QueryFrom(mower, {103, 5, 101});
    EXPECT_EQ(EntSend(gate, EntMsg::Collide, 0, &inside), 1);
    ASSERT_EQ(probe->mEvents.size(), 1u);
    EXPECT_EQ(probe->mEvents[0], std::make_pair(static_cast<int>(GE_TRIGGER_HIT), 7));

    EXPECT_EQ(EntSend(gate, EntMsg::Collide, 0, &inside), 0) << "spent";
    EXPECT_EQ(probe->mEvents.size(), 1u);
}

TEST_F(TriggerTest, ACountBelowZeroFromTheFileIsSpent)
{
    ASSERT_EQ(LoadCourse(), 9);
    Ent* mower = Add("EventProbe", "Mower");
    EntQuery inside = QueryFrom(mower, {100, 2, 100});
    EXPECT_EQ(TriggerNamed("Spent")->mCount, -1);
    // A negative count answers 0 like a used-up one; it does not mean unlimited firings.
    EXPECT_EQ(EntSend(Find("Spent"), EntMsg::Collide, 0, &inside), 0);
    EXPECT_TRUE(static_cast<EventProbe*>(mower->object)->mEvents.empty());
}

TEST_F(TriggerTest, PropertiesFromTheFileAndOfATriggerMadeInCode)
{
    ASSERT_EQ(LoadCourse(), 9);
    Trigger* gate = TriggerNamed("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->mShape, TRIGGER_SHAPE_HIDDEN);
    EXPECT_FLOAT_EQ(gate->mRadius, 5);
    EXPECT_STREQ(gate->mScript, "Scripts\\Gate.lua");
    EXPECT_EQ(Trigger::FromNode(Find("Zone0")), nullptr);

    Ent* e = Add("Trigger", "Made");
    Trigger* made = Trigger::FromNode(e);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mCount, 1);
    EXPECT_FLOAT_EQ(made->mRadius, 1);
    EXPECT_EQ(made->mShape, TRIGGER_SHAPE_SPHERE);
    EXPECT_STREQ(made->mScript, "");

    Ent* mower = Add("EventProbe", "Mower");
    // The point is about 0.87 from the origin, inside the default radius of 1.
    EntQuery q = QueryFrom(mower, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(EntSend(e, EntMsg::Collide, 0, &q), 1);
    EXPECT_EQ(static_cast<EventProbe*>(mower->object)->mEvents.size(), 1u);
}

TEST_F(TriggerTest, TheReceiverMayDestroyTheTrigger)
{
    ASSERT_EQ(Destroyer::Register(nullptr), 0);
    Ent* trigger = Add("Trigger", "T");
    Ent* mower = Add("Destroyer", "D");
    static_cast<Destroyer*>(mower->object)->mVictim = trigger;
    EntQuery q = QueryFrom(mower, {0, 0, 0});
    EXPECT_EQ(EntSend(trigger, EntMsg::Collide, 0, &q), 1);
    // The node can still be read after the send: destruction shows as a mark on it.
    EXPECT_NE(trigger->dead, 0);
}

/*
 * Checks that a SwitchNode lets each engine pass through to its subtree, or holds it back,
 * according to that pass's bit in mFlags. The fixture builds a tree with probes before, below and
 * after the switch, and a probe that is reached logs the pass and its own name. A test sets the
 * flags, walks the tree from the root and compares the log with Reached. Direct sends to the
 * switch check the answer that steers the walk: 1 lets the children be visited, 0 skips them but
 * not the siblings.
 */
#include "GenericEntFixture.h"

using Log = std::vector<std::string>;

namespace
{
struct Pass
{
    const char* name;
    unsigned msg;
    uint32_t bit;
};

constexpr Pass kPasses[] = {
    {"render", EntMsg::Render, OBJ_FLAG_RENDER},
    {"update", EntMsg::Update, OBJ_FLAG_UPDATE},
    {"fixedstep", EntMsg::FixedStep, OBJ_FLAG_FIXED_STEP},
    {"postupdate", EntMsg::PostUpdate, OBJ_FLAG_POST_UPDATE},
};

// Every pass gets the same two arguments, so walks differ only by their message.
int Walk(Ent* e, unsigned msg)
{
    return EntSendTreeUntil(e, msg, 0, EntArgFromFloat(1.0f / 180.0f), EntArgFromInt(20));
}
} // namespace

// root: before, switch (a (a1), b), after
class SwitchNodeTest : public GenericEntFixture
{
  protected:
    void SetUp() override
    {
        GenericEntFixture::SetUp();
        Add("EntNull", "root");
        Add("PassProbe", "before", "root");
        Add("SwitchNode", "switch", "root");
        Add("PassProbe", "a", "switch");
        Add("PassProbe", "a1", "a");
        Add("PassProbe", "b", "switch");
        Add("PassProbe", "after", "root");
    }

    // The expected order is depth first with parents ahead of children. The switch itself leaves
    // no log entry.
    static Log Reached(const char* pass, bool subtree)
    {
        std::string p = std::string(pass) + ":";
        if (subtree)
            return Log{p + "before", p + "a", p + "a1", p + "b", p + "after"};
        return Log{p + "before", p + "after"};
    }
};

TEST_F(SwitchNodeTest, RenderClearedHidesTheSubtreeFromRenderButNotFromUpdate)
{
    Obj("switch")->ClearFlags(OBJ_FLAG_RENDER);

    Walk(N("root"), EntMsg::Render);
    EXPECT_EQ(TakeLog(), Reached("render", false));
    Walk(N("root"), EntMsg::Update);
    EXPECT_EQ(TakeLog(), Reached("update", true));
}

TEST_F(SwitchNodeTest, EachPassBitSwitchesOnlyItsOwnPass)
{
    for (const Pass& cleared : kPasses)
    {
        SCOPED_TRACE(cleared.name);
        // The flags are written whole from the initial set, so the bit cleared in the previous
        // round is on again and just one pass is off.
        Obj("switch")->mFlags = OBJ_FLAGS_INITIAL & ~cleared.bit;
        for (const Pass& pass : kPasses)
        {
            SCOPED_TRACE(pass.name);
            bool on = pass.bit != cleared.bit;
            // This send goes to the switch alone and reaches no probe, so the log taken below
            // holds only the walk.
            EXPECT_EQ(EntSend(N("switch"), pass.msg, 0, EntArgFromFloat(0.02f), EntArgFromInt(20)),
                      on ? 1 : 0);
            Walk(N("root"), pass.msg);
            EXPECT_EQ(TakeLog(), Reached(pass.name, on));
        }
    }
}

TEST_F(SwitchNodeTest, StartsWithEveryPassOnAndAnswersOneNotTheBit)
{
    EXPECT_EQ(Obj("switch")->mFlags, static_cast<uint32_t>(OBJ_FLAGS_INITIAL));
    for (const Pass& pass : kPasses)
    {
        SCOPED_TRACE(pass.name);
        EXPECT_EQ(EntSend(N("switch"), pass.msg, 0, EntArgFromFloat(0.02f), EntArgFromInt(20)), 1);
    }
}

TEST_F(SwitchNodeTest, AllPassesClearedStillLeavesOtherMessagesToTheSubtree)
{
    Obj("switch")->ClearFlags(OBJ_FLAG_RENDER | OBJ_FLAG_UPDATE | OBJ_FLAG_FIXED_STEP | OBJ_FLAG_POST_UPDATE);
    // A game event has no pass bit, so it reaches the whole subtree even with all four passes off.
    EntSendTreeUntil(N("root"), EntMsg::GameEvent, 0, EntArgFromInt(GE_LEVEL_START), EntArgFromInt(0));
    EXPECT_EQ(TakeLog(), Reached("gameevent", true));
}

TEST_F(SwitchNodeTest, RadialEffectsStopAtTheSwitch)
{
    // The flags still have their initial value here, so the 0 does not come from a cleared pass.
    // The probe below answers 1 when asked directly.
    EXPECT_EQ(EntSend(N("switch"), EntMsg::ApplyRadialEffect), 0);
    EXPECT_EQ(EntSend(N("a"), EntMsg::ApplyRadialEffect), 1);
}

/*
 * Checks how a Game node steers messages through a tree and how its class keeps a property table.
 * Probes around and below the node log what reaches them, so the log shows which branches a walk
 * entered. The table belongs to the class and not to a node, so it follows class init and
 * shutdown.
 */
#include "GenericEntFixture.h"

#include "VarDb.h"

#include <cstring>

using Log = std::vector<std::string>;

namespace
{
int SendGameEvent(Ent* e, int kind, int value)
{
    return EntSend(e, EntMsg::GameEvent, 0, EntArgFromInt(kind), EntArgFromInt(value));
}
} // namespace

// root: before, game (inside (deep)), after
class EntGameTest : public GenericEntFixture
{
  protected:
    void SetUp() override
    {
        GenericEntFixture::SetUp();
        Add("EntNull", "root");
        Add("PassProbe", "before", "root");
        Add("Game", "game", "root");
        Add("PassProbe", "inside", "game");
        Add("PassProbe", "deep", "inside");
        Add("PassProbe", "after", "root");
    }
};

TEST_F(EntGameTest, StopsAPrunedGameEventWalkAtItself)
{
    EXPECT_EQ(SendGameEvent(N("game"), GE_RACER_FINISHED, 2), 0);
    // The node answers a game event with 0, which this walk takes as "do not go below me": inside
    // and deep are skipped, but the sibling after it is still visited.
    EntSendTreeUntil(N("root"), EntMsg::GameEvent, 0, EntArgFromInt(GE_TRIGGER_HIT), EntArgFromInt(7));
    EXPECT_EQ(TakeLog(), (Log{"gameevent:before", "gameevent:after"}));

    // The plain tree walk ignores the answer, so the same event reaches the two probes below.
    EntSendTree(N("root"), EntMsg::GameEvent, 0, EntArgFromInt(GE_TRIGGER_HIT), EntArgFromInt(7));
    EXPECT_EQ(TakeLog(), (Log{"gameevent:before", "gameevent:inside", "gameevent:deep", "gameevent:after"}));
}

TEST_F(EntGameTest, LetsTheOtherPassesThrough)
{
    // Other messages get 1, which lets the pruned walk continue to the children.
    EXPECT_EQ(EntSend(N("game"), EntMsg::Reserved82, 5), 1);
    EntSendTreeUntil(N("root"), EntMsg::Render, 0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"render:before", "render:inside", "render:deep", "render:after"}));
}

TEST_F(EntGameTest, PropertyTableLivesFromClsInitToClsShutdown)
{
    VarDb* db = EntGame::Properties();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->count, 1);
    const VarDbEntry* name = VarDbFind(db, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->type, VAR_STRING);
    EXPECT_EQ(name->max.i, kEntNameSize);
    EXPECT_STREQ(name->def.text, "!");

    EntClassListDestroy();
    EXPECT_EQ(EntGame::Properties(), nullptr);
    // Made again so that the fixture ends with a class list in place.
    ASSERT_EQ(EntClassListCreate(), 0);
}

TEST_F(EntGameTest, PropertyTableAddressesTheEntityName)
{
    Obj3Base* game = Obj("game");
    // The load finds no name to use, so the default "!" is written into the object passed as the
    // record.
    EXPECT_EQ(VarDbLoad(EntGame::Properties(), TB_FIXTURES "/generic/missing.ini", "game", game), 0);
    EXPECT_STREQ(game->mName, "!");
}

TEST_F(EntGameTest, NothingBindsThePropertyTable)
{
    VarDb* table = nullptr;
    void* record = nullptr;
    // Answered with 1, yet both results stay null even though the class has a table.
    EXPECT_EQ(EntSend(N("game"), EntMsg::GetPropertyTable, 0, &table, &record), 1);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(record, nullptr);
}

TEST_F(EntGameTest, ASecondClsInitReplacesTheTable)
{
    // A count of 1 rather than 2 afterwards shows that a repeated init does not append to the old
    // table.
    ASSERT_EQ(EntGame::Proc(nullptr, EntMsg::ClsInit, 0, nullptr, nullptr), 0);
    ASSERT_NE(EntGame::Properties(), nullptr);
    EXPECT_EQ(EntGame::Properties()->count, 1);
}

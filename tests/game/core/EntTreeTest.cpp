/*
 * Builds and rearranges trees of nodes, then checks the links, the count of dead nodes waiting for
 * a purge, and the order in which a purge frees them. Each test starts with the seven nodes of
 * BuildSeven and a second class whose Create always fails. The Recorder log shows which objects
 * were destroyed and in what order. Marking a node dead leaves it in the tree until EntPurge,
 * while EntFreeNode takes it out at once, so tests that mark nodes purge from the root before they
 * finish.
 */
#include "EntTestClasses.h"

#include <cstring>

using Log = std::vector<std::string>;

namespace
{
// A procedure-only class whose Create fails; with a = a node, it first links the new node there.
int BrokenProc(Ent* node, unsigned msg, intptr_t a, void* p, void*)
{
    // Registration passes only the procedure, so this answer is the one place where the class gets
    // the name that the tests create it by.
    if (msg == EntMsg::GetClassName)
        strcpy(static_cast<char*>(p), "Broken");
    if (msg != EntMsg::Create)
        return 0;
    // The link makes a node that was created without a parent have one by the time Create fails,
    // which decides whether it is freed at once or left for the purge.
    if (a)
        EntAppendChild(node, reinterpret_cast<Ent*>(a));
    return -1;
}

// Every child points back at e and the prev links mirror the next links.
void ExpectConsistent(const Ent* e)
{
    // Starting from null also checks that the first child has no prev. The walk has no cycle guard
    // of its own, so tests that move nodes assert on Children first, which stops after 64 names.
    const Ent* prev = nullptr;
    for (const Ent* c = e->firstChild; c; c = c->next)
    {
        EXPECT_EQ(c->parent, e);
        EXPECT_EQ(c->prev, prev);
        ExpectConsistent(c);
        prev = c;
    }
}
} // namespace

class EntTreeTest : public EntTreeFixture
{
  protected:
    void SetUp() override
    {
        EntTreeFixture::SetUp();
        // The class list must exist before a class can be added, so the base SetUp runs first.
        ASSERT_EQ(EntCreateClass(BrokenProc, nullptr, 0), 0);
        BuildSeven();
    }
};

TEST_F(EntTreeTest, CreateLinksUnderTheParentAndCounts)
{
    EXPECT_EQ(Children(N("root")), (Log{"a", "b", "c"}));
    ExpectConsistent(N("root"));
    // Seven is root, a, a1, a2, b, b1 and c: the count includes the node it starts from, which is
    // why a alone gives 3.
    EXPECT_EQ(EntCountTree(N("root")), 7);
    EXPECT_EQ(EntCountTree(N("a")), 3);
    EXPECT_EQ(EntRoot(N("b1")), N("root"));
    // The class was registered as "Recorder", so this also shows that the lookup ignores case.
    EXPECT_EQ(N("a1")->cls, EntFindClassRecord("recorder"));
    EXPECT_EQ(N("a1")->proc, &Recorder::Proc);
    EXPECT_EQ(Obj("a1")->mNode, N("a1"));

    // An unknown class must leave nothing behind under root; the count of 8 below is the original
    // seven plus the one object made under c.
    EXPECT_EQ(EntCreate("NoSuchClass", N("root"), 0, nullptr, nullptr), nullptr);
    void* object = EntCreateObject("Recorder", N("c"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(N("c")->firstChild->object, object);
    EXPECT_EQ(EntCountTree(N("root")), 8);
}

TEST_F(EntTreeTest, AppendingALinkedNodeMovesItWithoutCorruptingTheLists)
{
    // The node is already the first child here, so the append has to take it out of the list
    // before adding it at the end. The second append repeats this for a node that is already last,
    // where the order must stay as it is.
    EXPECT_EQ(EntAppendChild(N("a"), N("root")), 0);
    ASSERT_EQ(Children(N("root")), (Log{"b", "c", "a"}));
    EXPECT_EQ(EntAppendChild(N("a"), N("root")), 0);
    ASSERT_EQ(Children(N("root")), (Log{"b", "c", "a"}));
    EXPECT_EQ(EntAppendChild(N("c"), N("b")), 0);
    ASSERT_EQ(Children(N("root")), (Log{"b", "a"}));
    ASSERT_EQ(Children(N("b")), (Log{"b1", "c"}));
    // Insert puts the node in front of the existing children, where append puts it behind them,
    // and here it also moves a2 up from another parent.
    EXPECT_EQ(EntInsertChild(N("a2"), N("root")), 0);
    ASSERT_EQ(Children(N("root")), (Log{"a2", "b", "a"}));
    ASSERT_EQ(Children(N("a")), (Log{"a1"}));
    ExpectConsistent(N("root"));
    EXPECT_EQ(EntCountTree(N("root")), 7);
}

TEST_F(EntTreeTest, ANodeCannotBecomeItsOwnDescendant)
{
    // Since a1 lies below root, this link would close a loop that no walk could leave. The call
    // must refuse it before touching any list, as the unchanged children below confirm.
    EXPECT_EQ(EntAppendChild(N("root"), N("a1")), -1);
    EXPECT_EQ(EntInsertChild(N("a"), N("a")), -1);
    EXPECT_EQ(EntAppendChild(nullptr, N("a")), -1);
    EXPECT_EQ(EntAppendChild(N("a"), nullptr), -1);
    EXPECT_EQ(Children(N("root")), (Log{"a", "b", "c"}));
    ExpectConsistent(N("root"));
}

TEST_F(EntTreeTest, UnlinkClearsTheParentAndIsHarmlessTwice)
{
    EntUnlink(N("b"));
    EntUnlink(N("b"));
    EXPECT_EQ(N("b")->parent, nullptr);
    EXPECT_EQ(EntIsLinked(N("b")), 0);
    EXPECT_EQ(Children(N("root")), (Log{"a", "c"}));
    // Teardown frees only what hangs under the recorded roots, so b has to go back into the tree
    // or it and b1 would never be freed.
    EXPECT_EQ(EntAppendChild(N("b"), N("c")), 0);
    ExpectConsistent(N("root"));
}

TEST_F(EntTreeTest, PendingCountCountsNodesNotMarks)
{
    EXPECT_EQ(EntMarkDead(nullptr), -1);
    // The dead field counts the marks on the node and reaches 2, but the pending count rises only
    // with the first mark. Otherwise one purge could not bring it back to zero.
    EXPECT_EQ(EntMarkDead(N("b1")), 0);
    EXPECT_EQ(EntMarkDead(N("b1")), 0);
    EXPECT_EQ(N("b1")->dead, 2);
    EXPECT_EQ(EntPendingCount(), 1);

    // Freeing a live node leaves the count of the dead ones alone.
    EntFreeNode(N("c"));
    EXPECT_EQ(EntPendingCount(), 1);
    EXPECT_EQ(TakeLog(), (Log{"destroy:c"}));

    EntPurge(N("root"));
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(Children(N("b")), Log{});
}

// Lookups cache a node for as long as no node is freed: every free, by purge or at once, counts.
TEST_F(EntTreeTest, TheFreedCountGrowsWithEveryFreedNode)
{
    // Only differences from this value are checked, so frees made by earlier tests do not matter.
    uint64_t before = EntFreedCount();
    EntMarkDead(N("b1"));
    EXPECT_EQ(EntFreedCount(), before) << "marking frees nothing";
    EntPurge(N("root"));
    EXPECT_EQ(EntFreedCount(), before + 1);
    EntFreeNode(N("c"));
    EXPECT_EQ(EntFreedCount(), before + 2);
}

// A freed node's memory is taken again by the next node made, in every build; only its serial tells the
// two apart, and the old serial no longer finds a node.
TEST_F(EntTreeTest, ANewNodeAtAFreedNodesAddressHasASerialOfItsOwn)
{
    Ent* old = N("c");
    uint64_t oldSerial = old->serial;
    EXPECT_EQ(EntFindSerial(oldSerial), old);
    EXPECT_NE(N("a")->serial, N("b")->serial);
    EntFreeNode(old);
    EXPECT_EQ(EntFindSerial(oldSerial), nullptr);
    // The new node is stored as "c2", while the fixture's map still has "c" pointing at the same
    // address. A pointer kept across a free can therefore lead to a different node without any
    // sign of it.
    Ent* reborn = Add("c2", "root");
    ASSERT_EQ(reborn, old) << "the freed node's address is taken again at once";
    EXPECT_GT(reborn->serial, oldSerial);
    EXPECT_EQ(EntFindSerial(oldSerial), nullptr);
    EXPECT_EQ(EntFindSerial(reborn->serial), reborn);
    EXPECT_EQ(EntFindSerial(0), nullptr) << "no node has serial 0";
}

TEST_F(EntTreeTest, PurgeWithNothingPendingDoesNotWalk)
{
    // Setting the field directly bypasses EntMarkDead, so the pending count stays 0 and the purge
    // returns without finding the node. Code that wants a node purged has to go through
    // EntMarkDead.
    N("c")->dead = 1;
    EntPurge(N("root"));
    EXPECT_EQ(Children(N("root")), (Log{"a", "b", "c"}));
    N("c")->dead = 0;
}

TEST_F(EntTreeTest, PurgeFreesChildrenFirstAndDestroysLiveChildrenOfADeadNode)
{
    // Of the subtree only a and a2 are marked, yet a1 goes too because its parent does. Children
    // come before their parent in the log, and root, b, b1 and c make up the 4 nodes left.
    EntMarkDead(N("a"));
    EntMarkDead(N("a2"));
    EntPurge(N("root"));
    EXPECT_EQ(TakeLog(), (Log{"destroy:a1", "destroy:a2", "destroy:a"}));
    EXPECT_EQ(Children(N("root")), (Log{"b", "c"}));
    EXPECT_EQ(EntCountTree(N("root")), 4);
    EXPECT_EQ(EntPendingCount(), 0);
}

TEST_F(EntTreeTest, AFailedCreateWithoutParentIsFreedAtOnce)
{
    // With no parent and a zero argument the failed node is linked nowhere, so no purge from a
    // root could reach it.
    EXPECT_EQ(EntCreate("broken", nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(EntPendingCount(), 0);
}

TEST_F(EntTreeTest, AFailedCreateUnderAParentWaitsForThePurge)
{
    EXPECT_EQ(EntCreate("Broken", N("c"), 0, nullptr, nullptr), nullptr);
    // This node gets its parent from BrokenProc during Create rather than from the caller, and it
    // is left for the purge just like the one above.
    EXPECT_EQ(EntCreate("Broken", nullptr, reinterpret_cast<intptr_t>(N("b")), nullptr, nullptr), nullptr);
    EXPECT_EQ(EntPendingCount(), 2);
    ASSERT_NE(N("c")->firstChild, nullptr);
    EXPECT_EQ(N("c")->firstChild->dead, 1);
    // Dead nodes still count until they are purged: b, b1 and the failed node make 3.
    EXPECT_EQ(EntCountTree(N("b")), 3);

    EntPurge(N("root"));
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(N("c")->firstChild, nullptr);
    EXPECT_EQ(Children(N("b")), (Log{"b1"}));
}

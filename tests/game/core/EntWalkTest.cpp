/*
 * Sends messages through the seven-node tree and reads the Recorder log to see which nodes were
 * reached and in what order. Actions set on single nodes change the tree in the middle of a walk
 * by unlinking, marking or destroying nodes, and the log then shows where the walk went on. A dead
 * node gets no message itself, but its children still do. After a node is destroyed the fixture's
 * name map keeps its old pointer, so its name must not be looked up again.
 */
#include "EntMsg.h"
#include "EntTestClasses.h"

using Log = std::vector<std::string>;

namespace
{
// The two values travel packed in the pointer arguments of the message. Recorder ignores both, so
// only the answers matter to these tests.
int SendUpdate(Ent* e)
{
    return EntSendTreeUntil(e, EntMsg::Update, 0, EntArgFromFloat(0.02f), EntArgFromInt(20));
}
} // namespace

class EntWalkTest : public EntTreeFixture
{
  protected:
    void SetUp() override
    {
        EntTreeFixture::SetUp();
        BuildSeven();
    }
};

TEST_F(EntWalkTest, SendTreeVisitsLiveNodesInPreOrder)
{
    // Only a is passed over; a1 and a2 stay live and are still rendered.
    EntMarkDead(N("a"));
    EXPECT_EQ(EntSendTree(N("root"), EntMsg::Render, 0, nullptr, nullptr), 0);
    EXPECT_EQ(TakeLog(), (Log{"render:root", "render:a1", "render:a2", "render:b", "render:b1", "render:c"}));

    // The starting node is left out here: b gets nothing and only b1 is rendered.
    EntSendChildren(N("b"), EntMsg::Render, 0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"render:b1"}));
    EntPurge(N("root"));
}

TEST_F(EntWalkTest, UntilPrunesAtAnAnswerOtherThanOneAndReturnsIt)
{
    // Both 0 and 7 differ from 1, so a1, a2 and b1 are not visited, while the siblings that follow
    // still are. Root's own answer of 1 is returned; the answers from further down do not replace
    // it.
    Obj("a")->mAction = [](Recorder*) { return 0; };
    Obj("b")->mAction = [](Recorder*) { return 7; };
    EXPECT_EQ(SendUpdate(N("root")), 1);
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "update:b", "update:c"}));

    EXPECT_EQ(SendUpdate(N("b")), 7);
    EXPECT_EQ(SendUpdate(N("a")), 0);
}

TEST_F(EntWalkTest, UntilWalksTheChildrenOfADeadNode)
{
    EntMarkDead(N("a"));
    SendUpdate(N("root"));
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a1", "update:a2", "update:b", "update:b1", "update:c"}));
    EntPurge(N("root"));
}

TEST_F(EntWalkTest, UntilCountsItsDepthAroundTheChildren)
{
    // The depth is 0 while root is visited and grows by one for each level of children, so root, a
    // and a1 record 0, 1 and 2. It has to be back at 0 once the walk is done.
    std::vector<int> depths;
    for (const char* name : {"root", "a", "a1"})
        Obj(name)->mAction = [&](Recorder*)
        {
            depths.push_back(EntWalkDepth());
            return 1;
        };
    SendUpdate(N("root"));
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(EntWalkDepth(), 0);
}

TEST_F(EntWalkTest, AVisitedNodeMayUnlinkItself)
{
    Obj("a")->mAction = [](Recorder* self)
    {
        // After this a has no next sibling of its own any more, yet the walk must still reach b.
        EntUnlink(self->mNode);
        return 1;
    };
    SendUpdate(N("root"));
    // Its children are still walked: the node exists, only out of the tree.
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "update:a1", "update:a2", "update:b", "update:b1",
                              "update:c"}));
    EXPECT_EQ(Children(N("root")), (Log{"b", "c"}));
    // The unlinked node is now a root of its own, and teardown frees only the nodes listed here.
    mRoots.push_back(N("a"));
}

TEST_F(EntWalkTest, MarkingLaterNodesDeadKeepsThemOutOfTheSameWalk)
{
    Obj("a1")->mAction = [this](Recorder*)
    {
        // At this point a2 is the next sibling and b comes later, one level up. Neither is
        // updated, but b1 is, because a dead parent does not hide its children.
        EntMarkDead(N("a2"));
        EntMarkDead(N("b"));
        return 1;
    };
    SendUpdate(N("root"));
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "update:a1", "update:b1", "update:c"}));
    EXPECT_EQ(EntPendingCount(), 2);
    EntPurge(N("root"));
    EXPECT_EQ(Children(N("root")), (Log{"a", "c"}));
    // Two nodes were marked but three are destroyed: b1 goes along with its dead parent and before
    // it.
    EXPECT_EQ(TakeLog(), (Log{"destroy:a2", "destroy:b1", "destroy:b"}));
}

// A screen may destroy itself (and its subtree) from its own Update: the walk goes on with the next
// sibling and never enters the freed nodes (the sanitiser build catches any touch).
TEST_F(EntWalkTest, AVisitedNodeMayDestroyItsOwnSubtree)
{
    Obj("a")->mAction = [](Recorder* self)
    {
        // This frees a, a1 and a2 while the walk is still at a, so the walk cannot read a's links
        // afterwards to find b.
        self->DestroyTree();
        return 1;
    };
    SendUpdate(N("root"));
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "destroy:a1", "destroy:a2", "destroy:a", "update:b",
                              "update:b1", "update:c"}));
    EXPECT_EQ(Children(N("root")), (Log{"b", "c"}));
    EXPECT_EQ(EntPendingCount(), 0);
}

TEST_F(EntWalkTest, AVisitedNodeMayDestroyTheSiblingThatComesNext)
{
    Obj("a")->mAction = [this](Recorder*)
    {
        // The walk has yet to enter a's children when b disappears. It must go on with a1 and a2
        // and then take c, so a next sibling remembered before the visit would be stale.
        Obj("b")->DestroyTree();
        return 1;
    };
    SendUpdate(N("root"));
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "destroy:b1", "destroy:b", "update:a1", "update:a2",
                              "update:c"}));
    EXPECT_EQ(Children(N("root")), (Log{"a", "c"}));
}

TEST_F(EntWalkTest, AChildMayDestroyItsParentMidWalk)
{
    Obj("a1")->mAction = [this](Recorder*)
    {
        // The action frees its own node, the sibling a2 that was still to come and the parent the
        // walk came through. The walk resumes at b, and a2 is never updated.
        Obj("a")->DestroyTree();
        return 1;
    };
    EntSendTree(N("root"), EntMsg::Update, 0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"update:root", "update:a", "update:a1", "destroy:a1", "destroy:a2", "destroy:a",
                              "update:b", "update:b1", "update:c"}));
}

TEST_F(EntWalkTest, PostOrderSendsChildrenFirstAndSkipsDeadNodes)
{
    EntMarkDead(N("b"));
    EXPECT_EQ(EntSendTreePost(N("b"), EntMsg::Shutdown, 0, nullptr, nullptr), 1);
    EXPECT_EQ(EntSendTreePost(N("root"), EntMsg::Shutdown, 0, nullptr, nullptr), 1);
    // The log holds both walks: the first entry comes from the walk that started at the dead b,
    // the rest from the one over root. That is why b1 appears twice and b not at all.
    EXPECT_EQ(TakeLog(), (Log{"shutdown:b1", "shutdown:a1", "shutdown:a2", "shutdown:a", "shutdown:b1",
                              "shutdown:c", "shutdown:root"}));
    EntPurge(N("root"));
}

TEST_F(EntWalkTest, PostOrderDestroyMarksEverythingAndThePurgeFreesIt)
{
    // The message destroys the objects but leaves their nodes linked, marked dead and without an
    // object. The purge then only has nodes to free, so it logs no second destroy.
    EntSendTreePost(N("a"), EntMsg::Destroy, 0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"destroy:a1", "destroy:a2", "destroy:a"}));
    EXPECT_EQ(EntPendingCount(), 3);
    EXPECT_EQ(N("a")->object, nullptr);
    EXPECT_EQ(N("a")->dead, 1);
    EntPurge(N("root"));
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(Children(N("root")), (Log{"b", "c"}));
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(EntWalkTest, ObjectWalksStopAtAZeroAnswer)
{
    Obj("a")->mAction = [](Recorder*) { return 0; };
    // A zero from a keeps the event from a1 and a2 only; b and c still get it, and the result is
    // root's own answer.
    EXPECT_EQ(Obj("root")->InputTree(nullptr), 1);
    EXPECT_EQ(TakeLog(), (Log{"input:root", "input:a", "input:b", "input:b1", "input:c"}));
    EXPECT_EQ(Obj("a")->RenderOverlayTree(), 0);
    EXPECT_EQ(TakeLog(), (Log{"overlay:a"}));
}

TEST_F(EntWalkTest, ShutdownTreeGoesChildrenFirst)
{
    Obj("a")->ShutdownTree();
    EXPECT_EQ(TakeLog(), (Log{"shutdown:a1", "shutdown:a2", "shutdown:a"}));
}

// A link to an entity: kept while the entity lives, and never taken over by an entity made later at the
// address of the one it held.
#include "EntLink.h"

#include "EntClass.h"
#include "EntNull.h"

#include <gtest/gtest.h>

namespace
{
// Checks that a link tells the entity it was given from a later one at the same address, and that
// it gives out null from the moment its entity is marked dead. The fixture supplies a root, under
// which the tests make, free and purge plain entities.
class EntLinkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        mRoot = Make(nullptr);
    }
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }
    static Ent* Make(Ent* parent) { return EntCreate("EntNull", parent, 0, nullptr, nullptr); }
    Ent* mRoot = nullptr;
};

TEST_F(EntLinkTest, AFreedEntityIsGoneEvenWhenANewOneTakesItsAddress)
{
    Ent* held = Make(mRoot);
    EntLink link;
    link.Set(held);
    EXPECT_EQ(link.Get(), held);
    EXPECT_EQ(link.Object(), held->object);

    EntFreeNode(held);
    Ent* next = Make(mRoot);
    // The test proves nothing unless the address is used again, so it stops here if it is not.
    ASSERT_EQ(next, held) << "the new entity takes the freed one's address";
    EXPECT_EQ(link.Get(), nullptr);
    EXPECT_EQ(link.Object(), nullptr);
    EXPECT_EQ(link.node, nullptr) << "a freed entity is forgotten";

    link.Set(next);
    EXPECT_EQ(link.Get(), next) << "set again, it holds the new one";
}

TEST_F(EntLinkTest, ADeadEntityIsNotGivenOutUntilItIsPurged)
{
    Ent* held = Make(mRoot);
    EntLink link, empty;
    link.Set(held);
    // The marked entity stays in the tree until EntPurge, and the link must give null both before
    // and after that.
    EntMarkDead(held);
    EXPECT_EQ(link.Get(), nullptr);
    EntPurge(mRoot);
    EXPECT_EQ(link.Get(), nullptr);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.Object(), nullptr);
}
} // namespace

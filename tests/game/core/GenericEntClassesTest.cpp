/*
 * Puts three generic node classes through the same checks, reaching each through its static entry
 * points and through nodes the fixture creates by class name. One table drives the tests of
 * naming, class messages and destruction, while the flags test names its nodes itself. Flags and
 * the initialised mark belong to the class rather than to a node, so a test that changes them puts
 * them back before it ends.
 */
#include "GenericEntFixture.h"

#include <cstring>
#include <typeinfo>

namespace
{
struct ClassCase
{
    const char* name;
    const char* otherCase;
    EntClassProc proc;
    EntClassInfo& (*info)();
    const std::type_info& type;
};

const ClassCase kClasses[] = {
    {"EntNull", "entnull", &EntNull::Proc, &EntNull::Info, typeid(EntNull)},
    {"SwitchNode", "SWITCHNODE", &SwitchNode::Proc, &SwitchNode::Info, typeid(SwitchNode)},
    {"Game", "gAmE", &EntGame::Proc, &EntGame::Info, typeid(EntGame)},
};
} // namespace

using GenericEntClassesTest = GenericEntFixture;

TEST_F(GenericEntClassesTest, NamesFlagsAndCreationByNameInAnyCase)
{
    for (const ClassCase& c : kClasses)
    {
        SCOPED_TRACE(c.name);
        char name[kEntClassNameSize];
        // The filler has no terminator, so the compare below holds only if the proc writes one
        // itself.
        memset(name, 'x', sizeof name);
        EXPECT_EQ(c.proc(nullptr, EntMsg::GetClassName, 0, name, nullptr), 0);
        EXPECT_STREQ(name, c.name);

        // The lookup ignores case, but the record keeps the spelling the class was registered
        // with.
        EntClass* record = EntFindClassRecord(c.otherCase);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->name, c.name);
        EXPECT_EQ(c.info().initialised, 1);

        Ent* e = Add(c.otherCase, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->cls, record);
        ASSERT_NE(e->object, nullptr);
        EXPECT_TRUE(typeid(*Obj(e)) == c.type);
        EXPECT_EQ(Obj(e)->mNode, e);
        EXPECT_EQ(Obj(e)->GetClassFlags(), static_cast<uint32_t>(ENT_CLASS_FLAGS_DEFAULT));
    }
}

TEST_F(GenericEntClassesTest, ClassFlagsAreSharedByTheClassOnly)
{
    Add("SwitchNode", "s1");
    Add("SwitchNode", "s2");
    Add("EntNull", "n");
    Add("Game", "g");
    Obj("s1")->SetClassFlags(ENT_CLASS_FLAGS_DEFAULT & ~ENT_CLASS_RENDER);
    EXPECT_EQ(Obj("s2")->GetClassFlags(), static_cast<uint32_t>(ENT_CLASS_FLAGS_DEFAULT & ~ENT_CLASS_RENDER));
    EXPECT_EQ(Obj("n")->GetClassFlags(), static_cast<uint32_t>(ENT_CLASS_FLAGS_DEFAULT));
    EXPECT_EQ(Obj("g")->GetClassFlags(), static_cast<uint32_t>(ENT_CLASS_FLAGS_DEFAULT));
    // Restores the default by hand, since the flags stay with the class and not with s1.
    Obj("s1")->SetClassFlags(ENT_CLASS_FLAGS_DEFAULT);
}

TEST_F(GenericEntClassesTest, ClassMessagesAnswerZero)
{
    for (const ClassCase& c : kClasses)
    {
        SCOPED_TRACE(c.name);
        // Class messages concern no entity, hence the null first argument.
        EXPECT_EQ(c.proc(nullptr, EntMsg::ClsReset, 0, nullptr, nullptr), 0);
        EXPECT_EQ(c.proc(nullptr, EntMsg::ClsShutdown, 0, nullptr, nullptr), 0);
        EXPECT_EQ(c.info().initialised, 0);
        EXPECT_EQ(c.proc(nullptr, EntMsg::ClsInit, 0, nullptr, nullptr), 0);
        EXPECT_EQ(c.info().initialised, 1);
    }
}

TEST_F(GenericEntClassesTest, DestroyMarksTheNodeDeadAndThePurgeFreesIt)
{
    Add("EntNull", "root");
    for (const ClassCase& c : kClasses)
        Add(c.name, std::string("child ") + c.name, "root");
    for (const ClassCase& c : kClasses)
        EXPECT_EQ(EntSend(N(std::string("child ") + c.name), EntMsg::Destroy), 0);
    // Destroy only queues a node: one child for each row of kClasses stays pending until the purge
    // from the root unlinks it.
    EXPECT_EQ(EntPendingCount(), 3);
    EntPurge(N("root"));
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(N("root")->firstChild, nullptr);
}

/*
 * Checks the class list and the searches over the entity tree. Classes made only of a procedure
 * count the init, reset and shutdown messages they receive, which shows what each registry call
 * sends and when. The searches run on a tree of seven Recorder nodes, some of them renamed, marked
 * dead or given masks. Class names compare without regard to case, entity names with regard to it.
 */
#include "EntSearch.h"
#include "EntTestClasses.h"

#include <cstring>

using Log = std::vector<std::string>;

namespace
{
// Procedure-only classes with a settable name that count their class messages.
template <int N> struct NamedClass
{
    // Each N has its own set of these statics and its own Proc, so several independent classes
    // come from one template. They outlive a test, hence Clear.
    static inline std::string name;
    static inline int inits = 0;
    static inline int resets = 0;
    static inline int shutdowns = 0;
    static inline std::string folder;
    static inline intptr_t count = 0;

    static void Clear(const std::string& className)
    {
        name = className;
        inits = resets = shutdowns = 0;
        folder.clear();
        count = 0;
    }

    static int Proc(Ent*, unsigned msg, intptr_t, void* p, void* q)
    {
        switch (msg)
        {
        case EntMsg::GetClassName:
            // Writes exactly 64 bytes, so the receiving buffer must be that large. A name of 64 or
            // more characters fills it without a terminator.
            strncpy(static_cast<char*>(p), name.c_str(), 64);
            return 0;
        case EntMsg::ClsInit:
            ++inits;
            // A class may be registered without a folder, and a std::string cannot be assigned
            // from a null pointer.
            folder = p ? static_cast<const char*>(p) : "";
            count = EntArgToInt(q);
            return 0;
        case EntMsg::ClsReset:
            ++resets;
            return 0;
        case EntMsg::ClsShutdown:
            ++shutdowns;
            return 0;
        }
        return 0;
    }
};
} // namespace

class EntRegistryTest : public EntTreeFixture
{
  protected:
    void SetUp() override
    {
        // Names are set before any registration because the registry asks Proc for them. The
        // second differs from the first only in case, the third is empty and the fourth is longer
        // than the registry keeps.
        NamedClass<0>::Clear("Terrain");
        NamedClass<1>::Clear("TERRAIN");
        NamedClass<2>::Clear("");
        NamedClass<3>::Clear(std::string(70, 'x'));
        EntTreeFixture::SetUp();
    }
};

TEST_F(EntRegistryTest, ClassNamesAreCaseInsensitiveAndUnique)
{
    ASSERT_EQ(EntCreateClass(NamedClass<0>::Proc, "Data\\Terrain\\", 5), 0);
    EXPECT_EQ(NamedClass<0>::inits, 1);
    EXPECT_EQ(NamedClass<0>::folder, "Data\\Terrain\\");
    EXPECT_EQ(NamedClass<0>::count, 5);

    Ent* e = EntCreate("terrain", nullptr, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    // Found through "terrain", but the record keeps the spelling it was registered with.
    EXPECT_STREQ(e->cls->name, "Terrain");
    mRoots.push_back(e);

    // A duplicate is turned away before ClsInit is sent, so the refused class has nothing to undo.
    // The empty name is handled the same way.
    EXPECT_EQ(EntCreateClass(NamedClass<1>::Proc, nullptr, 0), -1);
    EXPECT_EQ(NamedClass<1>::inits, 0);
    EXPECT_EQ(EntCreateClass(NamedClass<2>::Proc, nullptr, 0), -1);
    EXPECT_EQ(NamedClass<2>::inits, 0);
    EXPECT_EQ(EntCreateClass(nullptr, nullptr, 0), -1);
}

TEST_F(EntRegistryTest, LongNamesAreCutAndNewClassesGoFirst)
{
    ASSERT_EQ(EntCreateClass(NamedClass<3>::Proc, nullptr, 0), 0);
    EXPECT_EQ(strlen(EntFirstClass()->name), 63u);
    // The 70 characters were cut to 63, and the cut name is the one that lookups match, again
    // ignoring case.
    EXPECT_EQ(EntFindClassRecord(std::string(63, 'X').c_str()), EntFirstClass());
    EXPECT_EQ(EntFirstClass()->next, EntFindClassRecord("Recorder"));
}

TEST_F(EntRegistryTest, ResetDestroyAndShutdownReachEveryClass)
{
    ASSERT_EQ(EntCreateClass(NamedClass<0>::Proc, nullptr, 0), 0);
    ASSERT_EQ(EntCreateClass(NamedClass<3>::Proc, nullptr, 0), 0);
    EntResetClasses();
    EXPECT_EQ(NamedClass<0>::resets, 1);
    EXPECT_EQ(NamedClass<3>::resets, 1);

    EXPECT_EQ(EntDestroyClass("TERRAIN"), 0);
    EXPECT_EQ(NamedClass<0>::shutdowns, 1);
    EXPECT_EQ(EntFindClassRecord("Terrain"), nullptr);
    EXPECT_EQ(EntDestroyClass("Terrain"), -1);

    EXPECT_EQ(Recorder::Info().initialised, 1);
    // Shuts down the classes still listed. With the list gone, a registration fails until
    // EntClassListCreate is called again.
    EntClassListDestroy();
    EXPECT_EQ(NamedClass<3>::shutdowns, 1);
    EXPECT_EQ(Recorder::Info().initialised, 0);
    EXPECT_EQ(EntFirstClass(), nullptr);
    EXPECT_EQ(EntCreateClass(NamedClass<0>::Proc, nullptr, 0), -1);
    ASSERT_EQ(EntClassListCreate(), 0);
}

TEST_F(EntRegistryTest, FindNameIsCaseSensitiveAndLooksUnderDeadNodes)
{
    BuildSeven();
    Obj("b1")->SetName("Terrain");
    EXPECT_EQ(EntFindName(N("root"), "terrain"), nullptr);
    EXPECT_EQ(EntFindName(N("root"), "Terrain"), N("b1"));
    // The search covers the given node and what lies below it; b1 is under b, not under a.
    EXPECT_EQ(EntFindName(N("a"), "Terrain"), nullptr);

    // A dead node is not returned itself, but its children are still searched, so b1 is found.
    EntMarkDead(N("b"));
    EXPECT_EQ(EntFindName(N("root"), "b"), nullptr);
    EXPECT_EQ(EntFindName(N("root"), "Terrain"), N("b1"));
    EXPECT_EQ(EntFindNameObject(Obj("root"), "Terrain"), Obj("b1"));
    EXPECT_EQ(EntFindNameObject(Obj("a"), "Terrain"), nullptr);
    // Removes the node marked dead before the test ends.
    EntPurge(N("root"));
}

TEST_F(EntRegistryTest, FindByClassSkipsDeadNodesAndStopsAtMax)
{
    ASSERT_EQ(EntCreateClass(NamedClass<0>::Proc, nullptr, 0), 0);
    BuildSeven();
    // Null although the class is registered, since no node of it exists yet.
    EXPECT_EQ(EntFindClass(N("root"), "TERRAIN"), nullptr);
    Ent* t1 = EntCreate("Terrain", N("a2"), 0, nullptr, nullptr);
    Ent* t2 = EntCreate("Terrain", N("c"), 0, nullptr, nullptr);
    // Both nodes match, and the one under a2 comes earlier in the walk than the one under c.
    EXPECT_EQ(EntFindClass(N("root"), "terrain"), t1);
    EXPECT_EQ(EntFindClass(N("root"), "recorder"), N("root"));

    Ent* found[8] = {};
    EXPECT_EQ(EntFindAllOfClass(N("root"), found, 8, "Terrain"), 2);
    EXPECT_EQ(found[1], t2);
    // The result is the number stored, capped by the size given, and not the number of matches in
    // the tree.
    EXPECT_EQ(EntFindAllOfClass(N("root"), found, 1, "Terrain"), 1);
    EXPECT_EQ(EntFindAllOfClass(N("root"), found, 8, "Nothing"), 0);
    EntMarkDead(t1);
    EXPECT_EQ(EntFindClass(N("root"), "Terrain"), t2);
    // The seven nodes of the tree, root included; the Terrain nodes do not count.
    EXPECT_EQ(EntFindAllOfClass(N("root"), found, 8, "Recorder"), 7);
    EntPurge(N("root"));
}

TEST_F(EntRegistryTest, FindByFlagsNeedsBothMasksToMeet)
{
    BuildSeven();
    Obj("a1")->mMaskA = 0x3;
    Obj("a1")->mMaskB = 0x10;
    Obj("b")->mMaskA = 0x1;
    Obj("b")->mMaskB = 0x0;
    Obj("c")->mMaskA = 0x2;
    Obj("c")->mMaskB = 0x30;
    Ent* found[8] = {};
    // Each mask needs at least one bit in common. For a1, 0x3 & 0x2 and 0x10 & 0x10 are both
    // nonzero, and so are those of c; b already fails on 0x1 & 0x2.
    EXPECT_EQ(EntFindByFlags(N("root"), found, 8, 0x2, 0x10), 2);
    EXPECT_EQ(found[0], N("a1"));
    EXPECT_EQ(found[1], N("c"));
    EXPECT_EQ(EntFindByFlags(N("root"), found, 1, 0x2, 0x10), 1);
    // Here b passes the first mask but has 0 in the second, and c fails the first, which leaves
    // a1.
    EXPECT_EQ(EntFindByFlags(N("root"), found, 8, 0x1, 0xFF), 1);
}

TEST_F(EntRegistryTest, MessagesAreCountedUntilTheNextReset)
{
    BuildSeven();
    // Reset after the tree is built, so that only the walk is counted: one message for each of the
    // seven nodes.
    EntResetMessageCount();
    EntSendTree(N("root"), EntMsg::Render, 0, nullptr, nullptr);
    EXPECT_EQ(EntGetMessageCount(), 7);
    EntResetMessageCount();
    EXPECT_EQ(EntGetMessageCount(), 0);
}

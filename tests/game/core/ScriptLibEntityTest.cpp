/*
 * Checks the Lua Entity library and the table of class procedures that scripts may name. Tests
 * give a script entity handles as Lua globals, run it with RunText, and read its marks from
 * gTrace. Probe entities write the messages they get to the probe log, so an empty log shows that
 * nothing was sent to them. Three kinds of argument are told apart: a live entity is acted on, a
 * null one is passed over quietly, and other values count as null but leave a log line.
 * Entity.GetName differs, as it raises a Lua error when it gets no live entity.
 */
#include "ScriptLibFixture.h"

#include "EntGame.h"
#include "LuaScriptEntity.h"
#include "SwitchNode.h"

#include <algorithm>

namespace scripttest
{
namespace
{
using Lines = std::vector<std::string>;

// Builds a small tree for the tests: A, B and Group below the world node, and C below Group, so
// that a search can start above or below a given entity.
class ScriptLibEntityTest : public ScriptLibTest
{
  protected:
    void SetUp() override
    {
        ScriptLibTest::SetUp();
        mA = Add("ScriptProbe", "A", mWorldNode);
        mB = Add("ScriptProbe", "B", mWorldNode);
        mGroup = Add("EntNull", "Group", mWorldNode);
        mC = Add("ScriptProbe", "C", mGroup);
        // Setting up the probes may leave lines of its own; dropping them lets a test compare the
        // whole log.
        ProbeLog().clear();
    }

    Ent* mA = nullptr;
    Ent* mB = nullptr;
    Ent* mGroup = nullptr;
    Ent* mC = nullptr;
};

TEST_F(ScriptLibEntityTest, SearchesFindByExactNameAndByClassBelowAndIncludingTheStart)
{
    // The tree's root is handed to the script through a search from a known entity: scripts get their
    // entities from the libraries, never from numbers.
    mHost->SetGlobalPointer(ScriptEntityHandle(mRoot), "ROOT");
    // GetName raises an error for a null entity, so the helper tests for NULLENT first and marks a
    // word instead.
    LuaScript* script = RunText("local function mark(e) if e == NULLENT then T.Mark('null') else "
                                "T.Mark(Entity.GetName(e)) end end "
                                "mark(Entity.FindName(ROOT, 'C')) "
                                "mark(Entity.FindName(ROOT, 'c')) "
                                "mark(Entity.FindName(ROOT, 'World')) "
                                "mark(Entity.FindName(Entity.FindName(ROOT, 'Group'), 'Group')) "
                                "mark(Entity.FindName(Entity.FindName(ROOT, 'Group'), 'A')) "
                                "mark(Entity.FindName(ROOT)) "
                                "mark(Entity.FindName(ROOT, {})) "
                                "mark(Entity.FindName(NULLENT, 'A')) "
                                "mark(Entity.FindClass(ROOT, 'scriptprobe')) "
                                "mark(Entity.FindClass(Entity.FindName(ROOT, 'Group'), 'ScriptProbe')) "
                                "mark(Entity.FindClass(ROOT, 'NoSuchClass')) "
                                "mark(Entity.FindClass(ROOT)) "
                                "mark(Entity.FindClass(NULLENT, 'EntNull')) ");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    // Names match by case, since 'c' finds nothing, but class names do not, since 'scriptprobe'
    // finds A. The search from Group finds Group itself and C but not A, which lies outside that
    // branch. A missing or non-string name finds nothing.
    EXPECT_EQ("C null World Group null null null null A C null null null", gTrace);
}

TEST_F(ScriptLibEntityTest, MessagesReachTheEntityWithTheirArguments)
{
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    mHost->SetGlobalPointer(ScriptEntityHandle(mB), "B");
    LuaScript* script = RunText("Entity.SetPos(A, 3, 4, 12) "
                                "Entity.SetPos(B, 0, 0, 0) "
                                "T.Mark(Entity.DistanceBtwEnts(A, B)) "
                                "T.Mark(Entity.DistanceBtwEnts(B, A)) "
                                "T.Mark(Entity.DistanceBtwEnts(A, A)) "
                                "Entity.SetHeading(A, 1.25) "
                                "Entity.GameEvent(A, 11, -3) "
                                "Entity.GameEvent(B) "
                                "Entity.Shutdown(B) "
                                "Entity.AttachToPlatform(A, B) "
                                "Entity.GiveEntity(B, A) ");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    // From (3, 4, 12) to the origin the distance is the root of 9 + 16 + 144 = 169, which is 13,
    // in both directions.
    EXPECT_EQ("13 13 0", gTrace);
    Vec3 pos = {};
    Obj(mA)->GetPos(&pos);
    EXPECT_EQ(3.0f, pos.x);
    EXPECT_EQ(4.0f, pos.y);
    EXPECT_EQ(12.0f, pos.z);
    // The lines keep the order of the calls. SetPos leaves none, so its effect is read from the
    // object above. Arguments left out of GameEvent arrive as 0.
    EXPECT_EQ(
        (Lines{"A heading 1.250", "A event 11 -3", "B event 0 0", "B shutdown", "A attach B", "B give A"}),
        TakeProbeLog());
}

TEST_F(ScriptLibEntityTest, NullEntitiesDoNothingAndDistancesToThemAreZero)
{
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    // Covers NULLENT in either position of the calls that take two entities, and calls with no
    // argument at all, which count as null as well.
    LuaScript* script =
        RunText("Entity.SetPos(NULLENT, 1, 2, 3) Entity.SetHeading(NULLENT, 1) "
                "Entity.GameEvent(NULLENT, 11, 0) Entity.Shutdown(NULLENT) "
                "Entity.Destroy(NULLENT) Entity.Destroy() "
                "Entity.AttachToPlatform(A, NULLENT) Entity.AttachToPlatform(NULLENT, A) "
                "Entity.GiveEntity(A, NULLENT) Entity.GiveEntity(NULLENT, A) "
                "T.Mark(Entity.DistanceBtwEnts(A, NULLENT)) "
                "T.Mark(Entity.DistanceBtwEnts(NULLENT, A)) T.Mark(Entity.DistanceBtwEnts()) ");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ("0 0 0", gTrace);
    EXPECT_TRUE(TakeProbeLog().empty());
    // Null is an ordinary value for a script to pass, so it must not fill the log the way a wrong
    // value does.
    EXPECT_EQ(std::string::npos, LogText().find("not a live entity"));
}

// The class-procedure global is light userdata too: taken for an entity it would be read as a node.
TEST_F(ScriptLibEntityTest, ValuesThatAreNoLiveEntityReadAsNullWithALogLine)
{
    // Pieces of Lua source, pasted into the calls below: class-procedure globals, a number, a
    // string, a table, a function and a boolean.
    const char* bogus[] = {"EntNull", "ScriptProbe", "12", "'A'", "{}", "print", "true"};
    for (const char* value : bogus)
    {
        SCOPED_TRACE(value);
        gTrace.clear();
        std::string v = value;
        // Puts the value into every entity argument of the calls. GetName runs under pcall because
        // it raises an error, and the message is marked instead of ending the script.
        LuaScript* script = RunText(
            "Entity.SetPos(" + v + ", 1, 2, 3) Entity.SetHeading(" + v + ", 1) Entity.GameEvent(" + v +
            ", 1, 1) Entity.Shutdown(" + v + ") Entity.Destroy(" + v + ") Entity.AttachToPlatform(" + v +
            ", " + v + ") Entity.GiveEntity(" + v + ", " + v + ") T.Mark(Entity.DistanceBtwEnts(" + v + ", " +
            v + ")) T.Mark(tostring(Entity.FindName(" + v +
            ", 'A') == NULLENT)) T.Mark(tostring(Entity.FindClass(" + v +
            ", 'ScriptProbe') == NULLENT)) "
            "local ok, message = pcall(Entity.GetName, " +
            v + ") T.Mark(message)");
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ("0 true true Bad entity pointer.", gTrace);
        mHost->DeleteScript(script);
    }
    EXPECT_TRUE(TakeProbeLog().empty());
    // Destroy was among the calls, so A must still be alive and nothing may be waiting to be
    // purged.
    EXPECT_EQ(0, mA->dead);
    EXPECT_EQ(0, EntPendingCount());
    std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("SCRIPT::Entity.SetPos: argument 1 is not a live entity\n"));
    // GetName words its log line differently from the other functions: "not an entity" instead of
    // "not a live entity".
    EXPECT_NE(std::string::npos, log.find("SCRIPT::Entity.GetName: argument 1 is not an entity\n"));
}

TEST_F(ScriptLibEntityTest, ADestroyedEntityIsNoLongerLiveBeforeOrAfterThePurge)
{
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    // The first part runs at once, while the destroyed node still exists; the part after WaitFrame
    // runs once it has been purged. The extra parentheses around pcall keep just its first result,
    // the success flag.
    LuaScript* script = RunText("Entity.Destroy(A) "
                                "T.Mark(tostring((pcall(Entity.GetName, A)))) "
                                "Script.WaitFrame(1) "
                                "Entity.SetPos(A, 1, 1, 1) Entity.Destroy(A) Entity.Shutdown(A) "
                                "T.Mark(tostring(Entity.FindName(A, 'A') == NULLENT)) "
                                "Entity.GetName(A) T.Mark('not reached')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("false", gTrace);
    // Destroy marks the node dead but leaves it in place until EntPurge, which is why this field
    // can still be read here.
    EXPECT_EQ(1, mA->dead);
    EntPurge(mRoot);
    // The purge has freed the node, so the fixture's pointer is cleared before anything can use
    // it.
    mA = nullptr;
    BeginBoxes();
    mHost->Tick(0.1f);
    std::string boxes = TakeBoxes();
    EXPECT_EQ("false true", gTrace);
    EXPECT_EQ(LSS_DONE, script->GetState());
    // The last GetName is not under pcall, so it ends the script and brings up one error box.
    EXPECT_EQ(1, Count(boxes, std::string(kScriptRuntimeCaption) + ": Bad entity pointer.\n"));
    EXPECT_TRUE(TakeProbeLog().empty());
}

// A script keeps a handle past its entity's end; the next entity made takes the freed one's address and
// must not be reached through the old handle.
TEST_F(ScriptLibEntityTest, AnOldHandleNeverReachesAnEntityMadeAtItsAddress)
{
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    // Kept as a bare address for the comparison below; it must not be followed once the node is
    // freed.
    Ent* old = mA;
    EntFreeNode(mA);
    mA = nullptr;
    Ent* next = Add("ScriptProbe", "Next", mWorldNode);
    // The test means something only if the address is reused, so it stops here when that did not
    // happen.
    ASSERT_EQ(next, old) << "the new entity takes the freed one's address";
    // Removes lines that making the new entity may have left, so that an empty log at the end
    // speaks for the script's calls alone.
    ProbeLog().clear();
    LuaScript* script = RunText("Entity.SetPos(A, 1, 2, 3) Entity.Destroy(A) "
                                "T.Mark(tostring(Entity.FindName(A, 'Next') == NULLENT)) "
                                "T.Mark(Entity.DistanceBtwEnts(A, A))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ("true 0", gTrace);
    EXPECT_TRUE(TakeProbeLog().empty()) << "nothing was sent to the new entity";
    EXPECT_EQ(0, next->dead);
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Entity.SetPos: argument 1 is not a live entity\n"));
}

TEST_F(ScriptLibEntityTest, GetNameOfNullEndsTheScriptWithTheRuntimeErrorBox)
{
    BeginBoxes();
    LuaScript* script = RunText("T.Mark(Entity.GetName(Entity.FindName(NULLENT, 'A'))) T.Mark('after')");
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    // A script ended by an error counts as done, just like one that ran to its end, so the state
    // alone does not tell them apart.
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ("", gTrace);
    EXPECT_EQ("LuaScript Runtime Error: Bad entity pointer.\n\n", boxes);
    EXPECT_STREQ("Bad entity pointer.\n", script->GetErrorText());
    mHost->Tick(0.1f);
    EXPECT_EQ("", gTrace);
}

TEST_F(ScriptLibEntityTest, CreateClassRegistersOnlyTheTablesProceduresWithFolderAndValue)
{
    LuaScript* script = RunText("Entity.CreateClass(LateProbe, 'Data\\\\Late\\\\', 7.9) "
                                "Entity.CreateClass(LateProbe, 'again', 1) "
                                "Entity.CreateClass(NULLENT, 'x', 1) Entity.CreateClass() "
                                "Entity.CreateClass(Entity.FindName(NULLENT, 'A'), 'x', 1) "
                                "Entity.CreateClass(Script, 'x', 1) Entity.CreateClass(7, 'x', 1) "
                                "T.Mark('done')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("done", gTrace);
    EXPECT_NE(nullptr, EntFindClassRecord("LateProbe"));
    // One init line for the two LateProbe calls: the repeated registration is refused with a log
    // line and does not initialise the class again.
    EXPECT_EQ((Lines{"init LateProbe Data\\Late\\ 7"}), TakeProbeLog());
    EXPECT_NE(std::string::npos, LogText().find("EntCreateClass(LateProbe)... name already registered.\n"));
    Ent* late = Add("LateProbe", "Late", mWorldNode);
    EXPECT_NE(nullptr, late);
}

TEST_F(ScriptLibEntityTest, CreateClassRefusesPointersOutsideTheTableAndFoldersThatLeaveTheirPlace)
{
    // A node pointer and a library table's light userdata would be called as class procedures.
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    // A valid address that belongs to no class procedure. The library has to compare it with the
    // table, since the type alone, light userdata, would pass.
    mHost->SetGlobalPointer(&mHost, "SOMEWHERE");
    // Made of plain letters, so its length is the one thing that can get it refused.
    std::string longFolder(300, 'f');
    LuaScript* script = RunText("Entity.CreateClass(A, 'x', 1) Entity.CreateClass(SOMEWHERE, 'x', 1) "
                                "Entity.CreateClass(LateProbe, 'Data\\\\..\\\\..\\\\', 1) "
                                "Entity.CreateClass(LateProbe, '" +
                                longFolder + "', 1) T.Mark('done')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("done", gTrace);
    // The refused calls must not leave the class half registered: there is no record, and no init
    // line either.
    EXPECT_EQ(nullptr, EntFindClassRecord("LateProbe"));
    EXPECT_TRUE(TakeProbeLog().empty());
    std::string log = LogText();
    EXPECT_EQ(2, Count(log, "SCRIPT::Entity.CreateClass: argument 1 is not a class procedure\n"));
    EXPECT_EQ(2, Count(log, "SCRIPT::Entity.CreateClass: data folder refused: "));
}

TEST_F(ScriptLibEntityTest, CreateClassWithoutAFolderGivesAnEmptyOneAndResetClassesReachesEveryClass)
{
    LuaScript* script = RunText("Entity.CreateClass(LateProbe) Entity.ResetClasses()");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    Lines log = TakeProbeLog();
    // Stops here on a wrong size, because log[0] and begin() + 1 below need at least one entry.
    ASSERT_EQ(3u, log.size());
    // The two spaces in a row enclose the empty folder; the missing value arrives as 0.
    EXPECT_EQ("init LateProbe  0", log[0]);
    Lines resets(log.begin() + 1, log.end());
    // Sorted because the test does not depend on the order in which the classes are reset.
    // ScriptProbe is among them although this script did not register it.
    std::sort(resets.begin(), resets.end());
    EXPECT_EQ((Lines{"reset LateProbe", "reset ScriptProbe"}), resets);
}

TEST_F(ScriptLibEntityTest, LibraryFunctionsSurviveScriptMadeCoroutinesAndOddArguments)
{
    mHost->SetGlobalPointer(ScriptEntityHandle(mA), "A");
    // These functions do not need a scheduled script, so they work inside a coroutine where a wait
    // would fail. Numbers too large for an int are clamped: 1e300 arrives as 2147483647 and -1e300
    // as -2147483648. The 0/0 passes a NaN as a coordinate.
    LuaScript* script = RunText("local co = coroutine.create(function() "
                                "  Entity.SetPos(A, 1e300, -1e300, 0/0) Entity.GameEvent(A, 1e300, -1e300) "
                                "  T.Mark(Entity.GetName(A)) end) "
                                "T.Mark(tostring(coroutine.resume(co)))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("A true", gTrace);
    EXPECT_EQ((Lines{"A event 2147483647 -2147483648"}), TakeProbeLog());
}

TEST(ScriptClassTable, HoldsTheCoreClassesAndRefusesBadOrDuplicateEntries)
{
    // The table outlives a single test, so this one clears it before and after. Clearing keeps the
    // four core classes and drops what was added.
    ScriptClassTableClear();
    EXPECT_EQ(4, ScriptClassTableCount());
    EXPECT_EQ(&EntNull::Proc, ScriptClassTableFindGlobal("EntNull"));
    EXPECT_EQ(&SwitchNode::Proc, ScriptClassTableFindGlobal("SwitchNode"));
    EXPECT_EQ(&LuaScriptEntity::Proc, ScriptClassTableFindGlobal("LuaScript"));
    EXPECT_EQ(&EntGame::Proc, ScriptClassTableFindGlobal("EntGame"));
    EXPECT_EQ(nullptr, ScriptClassTableFindGlobal("Game"));
    // The lookup by address is what guards calls through script values: it returns a procedure for
    // a listed address and null for others.
    EXPECT_EQ(&EntGame::Proc, ScriptClassTableFind(reinterpret_cast<void*>(&EntGame::Proc)));
    int notAProcedure = 0;
    EXPECT_EQ(nullptr, ScriptClassTableFind(&notAProcedure));
    EXPECT_EQ(nullptr, ScriptClassTableFind(nullptr));

    // As many letters as the name buffer has bytes, which leaves no room for the terminator.
    std::string tooLong(kEntClassNameSize, 'n');
    const ScriptClassEntry bad[] = {
        {"EntNull", &ScriptProbe::Proc},
        {nullptr, &ScriptProbe::Proc},
        {"", &ScriptProbe::Proc},
        {"NoProc", nullptr},
        {tooLong.c_str(), &ScriptProbe::Proc},
    };
    // Added one at a time, so a refusal belongs to that entry and cannot be hidden by another.
    for (const ScriptClassEntry& entry : bad)
        EXPECT_EQ(-1, ScriptClassTableAdd(&entry, 1));
    EXPECT_EQ(4, ScriptClassTableCount());

    const ScriptClassEntry probes[] = {{"ScriptProbe", &ScriptProbe::Proc},
                                       {"ScriptProbe", &LateProbe::Proc}};
    // The call reports failure for the duplicate but keeps the first entry, so -1 does not mean
    // that nothing was added.
    EXPECT_EQ(-1, ScriptClassTableAdd(probes, 2));
    EXPECT_EQ(5, ScriptClassTableCount());
    EXPECT_STREQ("ScriptProbe", ScriptClassTableAt(4).global);
    // An index past the end gives an entry with a null name, which lets a caller walk the table
    // until it meets one.
    EXPECT_EQ(nullptr, ScriptClassTableAt(5).global);

    std::vector<std::string> names;
    std::vector<ScriptClassEntry> many;
    for (int i = 0; i < kScriptClassTableSize; ++i)
        names.push_back("Class" + std::to_string(i));
    // A second loop, because names must have stopped growing first: a reallocation moves the
    // strings and would leave earlier c_str() pointers dangling.
    for (const std::string& name : names)
        many.push_back({name.c_str(), &LateProbe::Proc});
    // Five places are already taken, so a full table's worth of new entries cannot fit. Those that
    // fit are added, and the call returns -1 for the rest.
    EXPECT_EQ(-1, ScriptClassTableAdd(many.data(), (int)many.size()));
    EXPECT_EQ(kScriptClassTableSize, ScriptClassTableCount());
    // Destroys the strings behind the entries. That "Class0" can still be read afterwards shows
    // that the table keeps its own copies of the names.
    names.clear();
    EXPECT_STREQ("Class0", ScriptClassTableAt(5).global);
    ScriptClassTableClear();
    EXPECT_EQ(4, ScriptClassTableCount());
}

TEST_F(ScriptLibEntityTest, TheTableIsBoundAsGlobalsHoldingTheProcedures)
{
    // Game is not in the table and so stays nil. NULLENT is a value of its own and not nil, so
    // scripts must compare search results with NULLENT.
    LuaScript* script =
        RunText("T.Mark(type(EntNull)) T.Mark(type(EntGame)) T.Mark(type(LuaScript)) T.Mark(type(Game)) "
                "T.Mark(tostring(ScriptProbe ~= LateProbe)) T.Mark(tostring(NULLENT ~= nil))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("userdata userdata userdata nil true true", gTrace);
}
} // namespace
} // namespace scripttest

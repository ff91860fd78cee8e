/*
 * Exercises script-running entities from end to end: entity files are loaded into a world, their
 * entities start scripts, and the script host ticks them. The scripts leave marks in gTrace, the
 * host's count tells how many scripts exist, and message boxes and the log show which files were
 * broken or refused. Set-up publishes the root node, registers the class through a script and
 * builds the world's skeleton before a test loads anything.
 */
#include "LuaScriptEntity.h"
#include "ScriptLibFixture.h"

namespace scripttest
{
namespace
{
// The closing slash is needed, as file names are appended to this directly.
std::string ScriptFixtures()
{
    return std::string(TB_FIXTURES) + "/scripts/";
}

class LuaScriptEntityTest : public ScriptLibTest
{
  protected:
    void SetUp() override
    {
        ScriptLibTest::SetUp();
        mHost->SetGlobalPointer(ScriptEntityHandle(mRoot), "ROOT");
        // The class is registered the way the start-up script registers it.
        LuaScript* setup =
            RunText("Entity.CreateClass(LuaScript, '" + ScriptFixtures() + "', 0)", "setup.lua");
        ASSERT_NE(nullptr, setup);
        // Removes the set-up script so that the host's counts in the tests cover the entities'
        // scripts alone.
        mHost->DeleteScript(setup);
        ASSERT_NE(nullptr, EntFindClassRecord("LuaScript"));
        mWorld.BuildSkeleton(mWorldNode);
    }

    // Passes on the number LoadEntityFile returns. It includes entities whose script cannot run:
    // LuaScriptBadFiles.ini gives 7.
    int Load(const char* file)
    {
        return mWorld.LoadEntityFile((ScriptFixtures() + file).c_str(), mWorldNode);
    }

    // Null if no node has that name. The cast is unchecked, so the name must belong to a LuaScript
    // node.
    LuaScriptEntity* Entity(const char* name)
    {
        Ent* e = Find(name);
        return e ? static_cast<LuaScriptEntity*>(e->object) : nullptr;
    }
};

TEST_F(LuaScriptEntityTest, ALoadedEntityRunsItsScriptOnceWhenStarted)
{
    EXPECT_EQ(1, Load("LuaScriptIntro.ini"));
    LuaScriptEntity* intro = Entity("Intro");
    ASSERT_NE(nullptr, intro);
    EXPECT_STREQ("entity_start.lua", intro->mScriptFile);
    ASSERT_NE(nullptr, intro->GetScript());
    EXPECT_EQ(ScriptFixtures() + "entity_start.lua", intro->GetScript()->GetName());
    // The entity keeps a pointer to its script, which would dangle if the host deleted the script
    // by itself when it finished.
    EXPECT_EQ(0, intro->GetScript()->GetAutoDelete());
    EXPECT_EQ("start", gTrace);
    EXPECT_EQ(1, mHost->GetCount());
    mHost->Tick(0.1f);
    EXPECT_EQ("start tick", gTrace);

    // A second Start, and the same file loaded again (which starts its entities once more), run nothing.
    LuaScript* first = intro->GetScript();
    EXPECT_EQ(1, EntSend(Find("Intro"), EntMsg::Start));
    EXPECT_EQ(1, Load("LuaScriptIntro.ini"));
    EXPECT_EQ(intro, Entity("Intro"));
    EXPECT_EQ(first, intro->GetScript());
    EXPECT_EQ(1, mHost->GetCount());
    EXPECT_EQ(1, mHost->GetGlobalSvar(0));
    // One more "tick" and no second "start" shows that a single script is still running.
    mHost->Tick(0.1f);
    EXPECT_EQ("start tick tick", gTrace);
}

TEST_F(LuaScriptEntityTest, DestroyingTheEntityStopsAndFreesItsScript)
{
    ASSERT_EQ(1, Load("LuaScriptIntro.ini"));
    Ent* intro = Find("Intro");
    ASSERT_NE(nullptr, intro);
    // The script goes with the Destroy message and not with the purge: the host is empty before
    // EntPurge runs, and the ticks in between add nothing to the trace.
    EXPECT_EQ(1, EntSend(intro, EntMsg::Destroy));
    EXPECT_EQ(0, mHost->GetCount());
    EXPECT_EQ(nullptr, mHost->First());
    mHost->Tick(0.1f);
    mHost->Tick(0.1f);
    EXPECT_EQ("start", gTrace);
    EntPurge(mRoot);
    EXPECT_EQ(nullptr, Find("Intro"));
}

TEST_F(LuaScriptEntityTest, FreeingTheTreeFreesTheScriptsOfItsEntities)
{
    ASSERT_EQ(1, Load("LuaScriptIntro.ini"));
    // The test sends no Destroy here, so freeing the nodes has to release their scripts as well.
    mWorld.Unload();
    EXPECT_EQ(0, mHost->GetCount());
    mHost->Tick(0.1f);
    EXPECT_EQ("start", gTrace);
}

TEST_F(LuaScriptEntityTest, AScriptDestroyingItsOwnEntityRunsToItsEndAndIsFreedAfterIt)
{
    EXPECT_EQ(1, Load("LuaScriptSelf.ini"));
    // The script is still running when its entity goes, so it cannot be freed on the spot. The
    // "after" shows that it reached its end, and the count of 0 below that it was freed before
    // Load returned.
    EXPECT_EQ("before after", gTrace);
    Ent* e = Find("SelfDestroyer");
    EXPECT_EQ(nullptr, e);
    EXPECT_EQ(0, mHost->GetCount());
    EntPurge(mRoot);
    mHost->Tick(0.1f);
    EXPECT_EQ("before after", gTrace);
}

TEST_F(LuaScriptEntityTest, FilesThatAreMissingOrBrokenAreReportedAndNamesOutsideTheFolderRefused)
{
    BeginBoxes();
    EXPECT_EQ(7, Load("LuaScriptBadFiles.ini"));
    std::string boxes = TakeBoxes();
    EXPECT_EQ(4, Count(boxes, std::string(kScriptSyntaxCaption) + ": ")); // Missing, Binary, Broken, Unset
    EXPECT_EQ(1, Count(boxes, "binary chunks are not accepted"));
    EXPECT_EQ("", gTrace);
    // A file that fails to load still leaves its entity a script object, in the state
    // LSS_NOTLOADED, whereas a refused name leaves none. That is why the host counts 4 scripts for
    // 7 entities.
    for (const char* name : {"Missing", "Binary", "Broken", "Unset"})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(nullptr, Entity(name));
        ASSERT_NE(nullptr, Entity(name)->GetScript());
        EXPECT_EQ(LSS_NOTLOADED, Entity(name)->GetScript()->GetState());
    }
    // The property's default stays in place and passes as a plain file name, so this entity ends
    // with a load error and not with a refusal.
    EXPECT_STREQ("!", Entity("Unset")->mScriptFile);
    for (const char* name : {"Outside", "Absolute", "Drive"})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(nullptr, Entity(name));
        EXPECT_EQ(nullptr, Entity(name)->GetScript());
    }
    std::string log = LogText();
    // Names are refused by their form: a step to the parent folder, a leading slash or a drive
    // letter.
    EXPECT_NE(std::string::npos, log.find("LuaScript: file name refused: ..\\scripts\\entity_start.lua\n"));
    EXPECT_NE(std::string::npos, log.find("LuaScript: file name refused: /tmp/entity_start.lua\n"));
    EXPECT_NE(std::string::npos, log.find("LuaScript: file name refused: C:\\entity_start.lua\n"));
    EXPECT_EQ(4, mHost->GetCount());
    mHost->Tick(0.1f);
    EXPECT_EQ("", gTrace);
    // A second start does not report the error again.
    BeginBoxes();
    EntSend(Find("Missing"), EntMsg::Start);
    EXPECT_EQ("", TakeBoxes());
}

TEST_F(LuaScriptEntityTest, PropertiesAreTheNameAndTheScriptFile)
{
    VarDb* table = LuaScriptEntity::Properties();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->count);
    VarDbEntry* name = VarDbFind(table, "name");
    VarDbEntry* file = VarDbFind(table, "scriptFile");
    ASSERT_TRUE(name && file);
    EXPECT_EQ(VAR_STRING, name->type);
    EXPECT_EQ(kEntNameSize, name->max.i);
    EXPECT_STREQ("!", name->def.text);
    EXPECT_EQ(VAR_STRING, file->type);
    EXPECT_EQ(SL_PATH_SIZE, file->max.i);
    EXPECT_STREQ("!", file->def.text);
    EXPECT_EQ(ENT_CLASS_FLAGS_DEFAULT, LuaScriptEntity::Info().flags);

    // Created directly and not loaded from a file, so the table's defaults have not been applied:
    // mScriptFile is empty and not "!".
    Ent* e = Add("LuaScript", "Fresh", mWorldNode);
    ASSERT_NE(nullptr, e);
    LuaScriptEntity* fresh = static_cast<LuaScriptEntity*>(e->object);
    EXPECT_STREQ("", fresh->mScriptFile);
    EXPECT_EQ(nullptr, fresh->GetScript());
    // The entity points at the class's own table and has no copy of it.
    EXPECT_EQ(table, fresh->mProperties);
    EXPECT_EQ(ENT_CLASS_FLAGS_DEFAULT, fresh->GetClassFlags());
    // Never loaded: an empty name is refused without a box.
    BeginBoxes();
    // Start answers 1 even though no script comes of it.
    EXPECT_EQ(1, EntSend(e, EntMsg::Start));
    EXPECT_EQ("", TakeBoxes());
    EXPECT_EQ(nullptr, fresh->GetScript());
}
} // namespace
} // namespace scripttest

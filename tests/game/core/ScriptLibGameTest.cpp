/*
 * Runs small Lua scripts against the "Game" library and checks what they leave in the trace, the
 * log, the event queue, the message boxes and the Game object. The fixture adds a console,
 * configuration variables and a data folder to the shared Game instance and lends it the entity
 * tree of the base fixture, which keeps ownership of the tree. GameProbe entities count the calls
 * that reach them through the world manager. Since the game, the input state and some handlers are
 * global, each test relies on TearDown, or on its own restoring steps, to leave nothing for the
 * next one.
 */
#include "ScriptLibFixture.h"

#include "D3dViewport.h"
#include "Game.h"
#include "GameConsole.h"
#include "GameFunction.h"
#include "LuaApi.h"
#include "MusicPlayer.h"
#include "Profile.h"
#include "ScriptLibGame.h"
#include "SlInput.h"
#include "SlMem.h"
#include "SlRand.h"
#include "SlSystem.h"
#include "SlTime.h"
#include "SwitchNode.h"
#include "Utf16Text.h"
#include "VarDb.h"

#include <set>

namespace scripttest
{
namespace
{
// A placed entity that counts what the game library makes the world manager do to it.
class GameProbe : public EntClassOf<GameProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "GameProbe";
    // Has to agree with the number of properties added in DeclareProperties: the name and three
    // coordinates.
    static constexpr int kPropertyCount = 4;

    static void DeclareProperties(VarDb* db)
    {
        VarDbAddString(db, "name", EntFieldOffset(&GameProbe::mName), kEntNameSize, "!", 0);
        // The offset is that of mPos in the probe plus that of x in Vec3, so the loader can write
        // a single coordinate straight into the vector.
        VarDbAddFloat(db, "x", EntFieldOffset(&GameProbe::mPos) + offsetof(Vec3, x), 0.0f, -1e6f, 1e6f, 0);
        VarDbAddFloat(db, "y", EntFieldOffset(&GameProbe::mPos) + offsetof(Vec3, y), 0.0f, -1e6f, 1e6f, 0);
        VarDbAddFloat(db, "z", EntFieldOffset(&GameProbe::mPos) + offsetof(Vec3, z), 0.0f, -1e6f, 1e6f, 0);
    }

    void Suspend() override { ++mSuspends; }
    void Resume() override { ++mResumes; }
    void SetController(int controller) override { mController = controller; }
    int GameEvent(int kind, int value) override
    {
        // Packs both arguments into one number: kind 11 with value 0 is stored as 1100.
        mEvents.push_back(kind * 100 + value);
        return 1;
    }

    int mSuspends = 0;
    int mResumes = 0;
    // Starts at a value that no test assigns, so reading 0 after SetPlayerEntity(0, m1) proves
    // that SetController was called.
    int mController = -7;
    std::vector<int> mEvents;
};

std::vector<int> g_progressSteps;
// Starts as a text the handler is not expected to receive, so an empty text in the test can only
// come from a call.
std::string g_progressText = "unset";

int RecordProgress(int step, const char* text)
{
    g_progressSteps.push_back(step);
    // Keeps a null text apart from an empty one, so a test can tell which of them was passed.
    g_progressText = text ? text : "(null)";
    return 0;
}

struct PostedEvent
{
    int type;
    intptr_t a;
    intptr_t b;
    // Lets whole vectors of events be compared with EXPECT_EQ, field by field and in order.
    bool operator==(const PostedEvent&) const = default;
};

// Reads until SlEventGet returns something other than 0, which leaves the queue empty. A second
// call therefore gives only events posted since the first.
std::vector<PostedEvent> TakeEvents()
{
    std::vector<PostedEvent> events;
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
        events.push_back({e.type, e.a, e.b});
    return events;
}

class ScriptLibGameTest : public ScriptLibTest
{
  protected:
    // The base fixture has to run first, because the game borrows the root and world nodes it
    // creates. The library is registered once the game has its tree, variables, data path and
    // console.
    void SetUp() override
    {
        ScriptLibTest::SetUp();
        ASSERT_EQ(0, SwitchNode::Register(nullptr));
        ASSERT_EQ(0, GameProbe::Register(nullptr));
        mGame = Game::Get();
        mGame->mRoot = mRoot;
        mGame->mWorldNode = mWorldNode;
        mGame->CreateConfigVars();
        // SetDir drops the last part as a file name, so "any" need not exist and the data folder
        // is TB_FIXTURES with a slash at its end.
        mGame->mDataPath.SetDir((std::string(TB_FIXTURES) + "/any").c_str());
        mGame->mConsole = new GameConsole();
        ASSERT_EQ(0, ScriptLibGameRegister(mHost, mGame));
        SlEventFlush();
        ProbeLog().clear();
    }

    // Undoes SetUp before the base fixture frees the tree: the world is unloaded while its nodes
    // are alive, and the game's node pointers are cleared without freeing, as the nodes belong to
    // the base. The library forgets the game before Game::Release, so it holds no pointer to a
    // released game.
    void TearDown() override
    {
        SlEventFlush();
        SlKeyClearAll();
        mGame->mWorld.Unload();
        delete mGame->mConsole;
        mGame->mConsole = nullptr;
        if (mGame->mTimer)
            SlFree(mGame->mTimer);
        mGame->mTimer = nullptr;
        mGame->mRoot = mGame->mWorldNode = nullptr;
        ScriptLibGameSetGame(nullptr);
        Game::Release();
        ScriptLibTest::TearDown();
    }

    // The console's history, oldest first, without the banner.
    std::vector<std::string> ConsoleLines() const
    {
        std::vector<std::string> lines;
        const ConsoleBuffer* buffer = mGame->mConsole->GetBuffer();
        for (int i = kConsoleLineCount - 1; i >= 0; --i)
        {
            const char* line = buffer->GetLine(i);
            if (line && line[0])
                lines.push_back(line);
        }
        // The banner is the oldest text in the history, so its lines are at the front. This needs
        // the whole banner to be still in the buffer and to have no empty line, or the wrong lines
        // would be erased.
        lines.erase(lines.begin(), lines.begin() + std::size(kConsoleBanner));
        return lines;
    }

    // The cast is unchecked, so a non-null entity has to be of class GameProbe. Null gives null,
    // which lets a failed lookup pass through.
    static GameProbe* ProbeOf(Ent* e) { return e ? static_cast<GameProbe*>(e->object) : nullptr; }
    GameProbe* ProbeNamed(const char* name) const { return ProbeOf(EntFindName(mWorldNode, name)); }

    Game* mGame = nullptr;
};

TEST_F(ScriptLibGameTest, TheVocabularyHasItsValuesAndOnlyBuiltFunctionsAreRegistered)
{
    LuaScript* script = RunText(
        "T.Mark(FALSE) T.Mark(TRUE) T.Mark(GFN_NULL) T.Mark(GFN_THRT_UP) T.Mark(GFN_TOGGLEDEVINFO) "
        "T.Mark(GFN_WIREFRAME) T.Mark(GFN_RUNSCRIPT1) T.Mark(GFN_SELECTTOOL9) T.Mark(GFN_RUNSCRIPT19) "
        "T.Mark(GFN_DECVISDIST) T.Mark(SL_MENUSELECT) T.Mark(HI_LEFTDRAW) T.Mark(HI_HEADBACK) "
        "local names, below = 0, 0 "
        "for k, v in pairs(_G) do if string.find(k, '^GFN_') then names = names + 1 "
        "if v < GFN_NULL then below = below + 1 end end end "
        "T.Mark(names) T.Mark(below) "
        "local missing = {} "
        "for _, f in ipairs({'MenuSet', 'StartMusic', 'StopMusic', 'GetGameMode', 'SetGameMode', "
        "'SetIntroDone', 'RaceIntro', 'CameraSetWaypoint', 'CameraPause', 'CameraResume', 'MenuMaskEnable'}) "
        "do "
        "if Game[f] == nil then missing[#missing + 1] = f end end "
        "T.Mark(#missing) "
        "local count = 0 for k, v in pairs(Game) do count = count + 1 end T.Mark(count)");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // The last four numbers are counts: 102 names begin with GFN_, none of them lies below
    // GFN_NULL, none of the eleven listed functions is missing, and the Game table has 56 entries.
    // Adding a constant or a function to the library means changing these numbers.
    EXPECT_EQ("0 1 1000 1003 1049 1023 1254 1228 1290 1318 47 0 11 102 0 0 56", gTrace);
    // Scripts and the action map have to agree on the code that stands for "nothing bound".
    EXPECT_EQ(kActionMapUnbound, GFN_NULL);
}

TEST_F(ScriptLibGameTest, BoundKeysReachTheActionMapAndTheirEventsBecomeTheBoundCodes)
{
    LuaScript* script = RunFixture("game_bindings.lua");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    EXPECT_EQ("bound", gTrace);

    constexpr int kF5 = 63;
    struct Case
    {
        int modifier; // scan code held, 0 for none
        int code;
    };
    const Case cases[] = {
        {0, GFN_TOGGLEDEVINFO}, {42, GFN_DRAWBOXES}, {29, GFN_DRAWHUD}, {56, GFN_QUICKEXIT}};
    // One key carries four bindings, chosen by the modifier held at the time. A press posts the
    // bound code and a release the code plus one: F5 alone gives 1049 and then 1050. The modifier
    // is released after each pair so that it cannot affect the next case.
    for (const Case& c : cases)
    {
        if (c.modifier)
            SlKeySetState(c.modifier, 1);
        SlInputEvent down = {SL_KEYDOWN, kF5, 0, 0};
        SlInputEvent up = {SL_KEYUP, kF5, 0, 0};
        mGame->mActionMap.TranslateEvent(&down);
        mGame->mActionMap.TranslateEvent(&up);
        if (c.modifier)
            SlKeySetState(c.modifier, 0);
        EXPECT_EQ(TakeEvents(), (std::vector<PostedEvent>{{c.code, 0, 0}, {c.code + 1, 0, 0}})) << c.modifier;
    }
    SlInputEvent click = {SL_MOUSE0DOWN, 0, 0, 0};
    mGame->mActionMap.TranslateEvent(&click);
    EXPECT_EQ(TakeEvents(), (std::vector<PostedEvent>{{GFN_FIRE, 0, 0}}));

    constexpr int kF6 = 64;
    // The attempt to bind F6 to 47 was turned down, and a binding that is turned down leaves the
    // key unbound.
    EXPECT_EQ(kActionMapUnbound, mGame->mActionMap.GetCode(kF6));
    std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("SCRIPT::Game.BindKey: \"NoSuchKey\" cannot be bound to 1013"));
    EXPECT_NE(std::string::npos, log.find("SCRIPT::Game.BindKey: \"F6\" cannot be bound to 47"));
    EXPECT_EQ(2, Count(log, "SCRIPT::Game.BindKey: no key name"));
}

TEST_F(ScriptLibGameTest, GameFunctionPostsItsCodeButNeverThePadStateOrTheUnboundCode)
{
    LuaScript* script = RunText("Game.GameFunction(GFN_FIRE) Game.GameFunction(SL_MENUSELECT) "
                                "Game.GameFunction(109) Game.GameFunction(GFN_NULL) Game.GameFunction() "
                                "Game.GameFunction(GFN_TOGGLEDEVINFO + 1)");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // Six calls leave four events. The values 109 and GFN_NULL are logged and dropped, a call
    // without an argument posts 0, and GFN_TOGGLEDEVINFO + 1 posts 1050, so release codes can be
    // posted too.
    EXPECT_EQ(TakeEvents(), (std::vector<PostedEvent>{{1013, 0, 0}, {47, 0, 0}, {0, 0, 0}, {1050, 0, 0}}));
    EXPECT_EQ(2, Count(LogText(), "is not posted by scripts"));
}

TEST_F(ScriptLibGameTest, StartMusicOpensTheTrackInTheDataFolderAndStopMusicClosesIt)
{
    // The backslash is escaped once for C++ and once for Lua, so four of them here are one in the
    // file name. The name is appended to the data path with its backslash kept.
    LuaScript* script = RunText("Game.StartMusic('Music\\\\Tune.mp3')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    std::string expected = std::string(mGame->mDataPath.Path()) + "Music\\Tune.mp3";
    EXPECT_STREQ(MusicCurrentName(), expected.c_str());
    EXPECT_TRUE(MusicIsPlaying());
    // The second name leaves the data folder, so it must not start a track. Silence afterwards
    // shows both that the first track was stopped and that the second was not begun.
    RunText("Game.StopMusic() Game.StartMusic('..\\\\Elsewhere.mp3')");
    EXPECT_FALSE(MusicIsPlaying());
}

TEST_F(ScriptLibGameTest, GetVarReadsTheConfigurationTableByTypeAndGivesNilForOtherNames)
{
    char* base = reinterpret_cast<char*>(mGame);
    // The table stores offsets from the start of the Game object, hence the subtraction of base.
    // These two entries add a string and a byte to the types that the existing variables cover.
    ASSERT_EQ(0, VarDbAddString(mGame->mConfigVars, "testMap", mGame->mapName - base, sizeof mGame->mapName,
                                "", 0));
    ASSERT_EQ(0, VarDbAddByte(mGame->mConfigVars, "testOver", (char*)&mGame->gameOver - base, 0, 0, 1, 0));
    mGame->hRes = 1024;
    mGame->observer.y = 80.5f;
    mGame->quickStart = 1;
    mGame->gameOver = 1;
    strcpy(mGame->mapName, "Meadow");

    LuaScript* script =
        RunText("for _, name in ipairs({'hRes', 'observer.y', 'quickStart', 'testMap', 'testOver', "
                "'HRES', 'noSuchVar', ''}) do T.Mark(tostring(Game.GetVar(name))) end "
                "T.Mark(tostring(Game.GetVar())) T.Mark(type(Game.GetVar('testMap')))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // The first five names give their values. "HRES" gives nil because names are case-sensitive,
    // and so do the unknown name, the empty name and the call without a name; only the last of
    // these is checked for a log line.
    EXPECT_EQ("1024 80.5 1 Meadow 1 nil nil nil nil string", gTrace);
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Game.GetVar: no variable name"));
}

TEST_F(ScriptLibGameTest, PrintWritesEachValueAsAConsoleLineAndTheTabbedValuesToTheOutput)
{
    testing::internal::CaptureStdout();
    LuaScript* script =
        RunText("Game.Print(1, 'a', nil, true) Game.Print('two\\nlines') Game.Print('%s%n%s')");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // The output joins the values of one call with tabs, while the console gets a line per value
    // and splits a value at its newline. The percent signs come out unchanged in both, so printed
    // text is not taken as a format string.
    EXPECT_EQ("1\ta\tnil\ttrue\ntwo\nlines\n%s%n%s\n", out);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"1", "a", "nil", "true", "two", "lines", "%s%n%s"}));
}

TEST_F(ScriptLibGameTest, PrintWithATostringThatGivesNoStringEndsTheScript)
{
    BeginBoxes();
    testing::internal::CaptureStdout();
    // Print calls the global tostring, which a script can replace. A result that is not a string
    // raises an error, so the mark after the call is not reached.
    LuaScript* script = RunText("tostring = function() return {} end Game.Print(1) T.Mark('never')");
    testing::internal::GetCapturedStdout();
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ("", gTrace);
    EXPECT_NE(std::string::npos, boxes.find(kScriptRuntimeCaption));
    EXPECT_NE(std::string::npos, std::string(script->GetErrorText()).find(kScriptPrintNoString));
}

TEST_F(ScriptLibGameTest, RunScriptRunsTheFileOnlyToItsFirstWaitAndDeletesIt)
{
    int before = mHost->GetCount();
    LuaScript* script =
        RunText("Game.RunScript('scripts\\\\game_runscript_wait.lua') T.Mark(Script.GetSvar(64)) "
                "T.WaitFrame(1) T.Mark('resumed')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("1", gTrace);
    // Only the calling script has been added: the nested one is deleted when RunScript returns,
    // although it was still waiting. The ticks that follow prove that its remainder is not
    // resumed.
    EXPECT_EQ(before + 1, mHost->GetCount());
    for (int frame = 0; frame < 3; ++frame)
        mHost->Tick(0.1f);
    EXPECT_EQ("1 resumed", gTrace);
    EXPECT_EQ(1, mHost->GetGlobalSvar(0));
    EXPECT_EQ(0, mHost->GetGlobalSvar(1)) << "the part after the wait ran";
}

TEST_F(ScriptLibGameTest, RunScriptRecursionStopsAtTheNestingLimitAndThenWorksAgain)
{
    // The second round shows that the nesting depth is counted back down after the error. With the
    // limit of 8 that the box text names, the two counters reach 8 and 7 after the first round and
    // 16 and 14 after the second. The trace is not cleared in between, so "after" appears twice by
    // then.
    for (int round = 1; round <= 2; ++round)
    {
        BeginBoxes();
        LuaScript* script = RunText("Game.RunScript('scripts\\\\game_runscript_self.lua') T.Mark('after')");
        std::string boxes = TakeBoxes();
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
        EXPECT_EQ(round == 1 ? "after" : "after after", gTrace);
        EXPECT_EQ(round * kScriptRunScriptDepthMax, mHost->GetGlobalSvar(2));
        EXPECT_EQ(round * (kScriptRunScriptDepthMax - 1), mHost->GetGlobalSvar(3));
        EXPECT_EQ(1, Count(boxes, kScriptRuntimeCaption)) << boxes;
        EXPECT_NE(std::string::npos, boxes.find("nested more than 8 deep"));
        mHost->DeleteScript(script);
    }
}

TEST_F(ScriptLibGameTest, FileNamesThatLeaveTheDataFolderOrDoNotFitAreRefusedAndLogged)
{
    const char* names[] = {
        "..\\\\scripts\\\\game_dofile.lua", "scripts/../scripts/game_dofile.lua", "/etc/passwd",
        "\\\\scripts\\\\game_dofile.lua",   "C:\\\\scripts\\\\game_dofile.lua",   ""};
    std::string calls;
    // Builds 30 calls, six names for each of five functions, as one script. A refusal must not
    // raise an error, or the calls behind it would not run.
    for (const char* name : names)
        for (const char* function : {"RunScript", "DoFile", "CompileFile", "CreateWorld", "LoadEntities"})
            calls += std::string("Game.") + function + "('" + name + "') ";
    calls += "Game.RunScript(string.rep('a', 300)) Game.RunScript() Game.DoFile() Game.CreateWorld({}) ";
    int before = mHost->GetCount();
    BeginBoxes();
    LuaScript* script = RunText(calls + "T.Mark(tostring(dofile_value)) T.Mark(type(LatestChunk))");
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // No file was run, so dofile_value is nil. LatestChunk holds a string because a failed
    // CompileFile leaves the name there instead of a function.
    EXPECT_EQ("nil string", gTrace);
    EXPECT_EQ(before + 1, mHost->GetCount());
    EXPECT_EQ(nullptr, mGame->mWorld.mWorldNode);
    std::string log = LogText();
    // The 30 calls are refused, and so are the two without an argument and the one given a table,
    // which makes 33. The name of 300 letters is reported separately as too long.
    EXPECT_EQ(5 * 6 + 3, Count(log, "file name refused")) << log;
    EXPECT_EQ(1, Count(log, "file name too long"));
    // Only DoFile and CompileFile show a box: twelve for the six names and one for DoFile without
    // an argument.
    EXPECT_EQ(2 * 6 + 1, Count(boxes, kScriptCompileCaption));
}

TEST_F(ScriptLibGameTest, DoFileRunsInTheCallingStateAndItsErrorsGoToABoxWhileTheScriptGoesOn)
{
    BeginBoxes();
    LuaScript* script = RunText("Game.DoFile('scripts\\\\game_dofile.lua') T.Mark(dofile_value) "
                                "Game.DoFile('scripts\\\\game_dofile_error.lua') T.Mark(dofile_before) "
                                "Game.DoFile('scripts\\\\syntax_error.lua') "
                                "Game.DoFile('scripts\\\\binary.luac') "
                                "Game.DoFile('scripts\\\\no_such_file.lua') "
                                "Game.DoFile('scripts\\\\game_runscript_wait.lua') T.Mark('went on')");
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    EXPECT_EQ("42 1 went on", gTrace);
    // Six files are run and the first succeeds. The other five fail by a raised error, bad syntax,
    // a binary chunk, a missing file and a wait, which is not possible inside DoFile. Each failure
    // shows one box and the calling script continues.
    EXPECT_EQ(5, Count(boxes, std::string(kScriptCompileCaption) + ": ")) << boxes;
    EXPECT_NE(std::string::npos, boxes.find("dofile failed on purpose"));
    EXPECT_NE(std::string::npos, boxes.find(kLuaApiBinaryRefused));
    EXPECT_NE(std::string::npos, boxes.find("cannot read"));
    EXPECT_EQ(1, mHost->GetGlobalSvar(0)) << "the waiting file ran up to its wait";
}

TEST_F(ScriptLibGameTest, CompileFileLeavesTheChunkOrTheNameInLatestChunk)
{
    BeginBoxes();
    LuaScript* script =
        RunText("Game.CompileFile('scripts\\\\game_compile.lua') T.Mark(tostring(compiled_ran)) "
                "T.Mark(LatestChunk()) T.Mark(compiled_ran) "
                "Game.CompileFile('scripts\\\\syntax_error.lua') T.Mark(LatestChunk) "
                "Game.CompileFile() T.Mark(tostring(LatestChunk))");
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // Compiling does not run the chunk, so compiled_ran is nil until LatestChunk is called, which
    // returns 7. After a syntax error LatestChunk holds the file name, and after a call without a
    // name it is nil.
    EXPECT_EQ("nil 7 1 scripts\\syntax_error.lua nil", gTrace);
    EXPECT_EQ(2, Count(boxes, kScriptCompileCaption));
}

TEST_F(ScriptLibGameTest, SetDataPathStaysBelowTheProgramFolder)
{
    std::string program = SlProgramFolder();
    std::string fixtures = std::string(TB_FIXTURES) + "/";
    LuaScript* script = RunText("T.Mark(Game.GetDataPath()) "
                                "Game.SetDataPath('..\\\\Elsewhere\\\\x.lua') T.Mark(Game.GetDataPath()) "
                                "Game.SetDataPath('/tmp/x.lua') T.Mark(Game.GetDataPath()) "
                                "Game.SetDataPath('C:\\\\x.lua') T.Mark(Game.GetDataPath()) "
                                "Game.SetDataPath('Mods\\\\Data\\\\Startup.lua') T.Mark(Game.GetDataPath()) "
                                "Game.SetDataPath() T.Mark(Game.GetDataPath())");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // The three refused paths leave the folder as it was. The accepted one is placed below the
    // program folder and loses its file name, and a call without an argument selects the Data
    // folder there.
    EXPECT_EQ(fixtures + " " + fixtures + " " + fixtures + " " + fixtures + " " + program + "Mods\\Data\\ " +
                  program + "Data\\",
              gTrace);
    EXPECT_EQ(3, Count(LogText(), "SCRIPT::Game.SetDataPath: file name refused"));
}

TEST_F(ScriptLibGameTest, WorldFunctionsBuildLoadAndWireASmallWorld)
{
    // LoadObserverPos copies this position to the entity named Observer, which is checked further
    // down.
    mGame->observer = {5, 6, 7};
    LuaScript* script =
        RunText("Game.CreateWorld('scripts\\\\game_world.ini') "
                "Game.LoadEntities('scripts\\\\game_world_more.ini') "
                "local world = Game.GetWorldEntity() "
                "T.Mark(Entity.GetName(world)) T.Mark(Entity.GetName(Game.GetRootEntity())) "
                "local m1 = Entity.FindName(world, 'Mower1') "
                "Game.SetPlayerEntity(0, m1) Game.SetPlayerEntity(7, m1) "
                "Game.SetPlayerEntity(1, ScriptProbe) "
                "Game.SuspendPlayer() Game.ResumePlayer() Game.ResumePlayer() "
                "Game.SetWindowEntity(1, Entity.FindName(world, 'Cam')) "
                "Game.SetWindowEntity(2, ScriptProbe) Game.SetWindowEntity(9, m1) "
                "Game.LoadObserverPos() Game.EnablePlayerHud(0) Game.SetLoadFlag(1) "
                "Game.DisableWorld() T.Mark(tostring(Game.GetRandomEntity('NoSuchClass') == NULLENT)) "
                "T.Mark(tostring(Game.GetRandomEntity() == NULLENT)) "
                "local seen, kinds = {}, 0 "
                "for i = 1, 400 do local name = Entity.GetName(Game.GetRandomEntity('gameprobe')) "
                "if not seen[name] then seen[name] = true kinds = kinds + 1 end end "
                "T.Mark(kinds) Game.EnableWorld()");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // An unknown class and a missing class name both give NULLENT. The class is matched without
    // regard to case, since 'gameprobe' finds the five GameProbe entities; with an even choice,
    // 400 draws practically never miss one of them.
    EXPECT_EQ("World Root true true 5", gTrace);

    WorldManager& world = mGame->mWorld;
    EXPECT_EQ(mWorldNode, world.mWorldNode);
    EXPECT_EQ(30.0f, ProbeNamed("Mower3")->mPos.x);
    GameProbe* mower = ProbeNamed("Mower1");
    EXPECT_EQ(mower, world.mPlayers[0]);
    // ScriptProbe is a class and not an entity handle, so the call is logged and the slot stays
    // empty. The same holds for camera 2 below, which makes the two log lines counted at the end.
    EXPECT_EQ(nullptr, world.mPlayers[1]);
    EXPECT_EQ(0, mower->mController);
    EXPECT_EQ(1, mower->mSuspends);
    EXPECT_EQ(2, mower->mResumes);
    EXPECT_EQ(ProbeNamed("Cam"), world.mCameras[1]);
    EXPECT_EQ(nullptr, world.mCameras[2]);
    GameProbe* observer = ProbeNamed("Observer");
    // The world keeps the entity node of the observer, whereas its player and camera slots are
    // compared with the objects.
    EXPECT_EQ(EntFindName(mWorldNode, "Observer"), world.mObserver);
    EXPECT_EQ(5.0f, observer->mPos.x);
    EXPECT_EQ(7.0f, observer->mPos.z);
    EXPECT_EQ(0, world.drawHud);
    EXPECT_EQ(1, world.mLoadFlag);
    EXPECT_EQ(1, world.mEnabled);
    std::string log = LogText();
    EXPECT_EQ(2, Count(log, "argument 2 is not a live entity")) << log;
    EXPECT_NE(std::string::npos, log.find("SetPlayerEntity: no viewport 7"));
    EXPECT_NE(std::string::npos, log.find("SetWindowEntity: no viewport 9"));
}

TEST_F(ScriptLibGameTest, SetWindowEntityWithTheNullEntityRaisesItsError)
{
    BeginBoxes();
    // The null entity is treated more strictly here than a value that is no live entity: it raises
    // an error that ends the script, where the other is just logged.
    LuaScript* script = RunText("Game.SetWindowEntity(0, NULLENT) T.Mark('never')");
    std::string boxes = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ("", gTrace);
    EXPECT_NE(std::string::npos, std::string(script->GetErrorText()).find(kScriptNullWindowEntity));
    EXPECT_EQ(1, Count(boxes, kScriptRuntimeCaption));
}

TEST_F(ScriptLibGameTest, EveryOneOfTheMostEntitiesCollectedCanBeChosen)
{
    // Without the world classes linked the skeleton has no static cells, but the World is kept.
    mGame->mWorld.BuildSkeleton(mWorldNode);
    ASSERT_EQ(mWorldNode, mGame->mWorld.mWorldNode);
    // Fills the collection to its limit with Many0 to Many255. The entity added after the loop is
    // one more than can be collected, so it must never be chosen.
    for (int i = 0; i < kWorldRandomMax; ++i)
        Add("GameProbe", ("Many" + std::to_string(i)).c_str(), mWorldNode);
    Add("GameProbe", "OneTooMany", mWorldNode);
    // A fixed seed makes the draws repeatable. With 5000 draws over 256 entities each name is due
    // about 20 times, so a name that is missing points to an index that cannot be reached.
    SlRandSetSeed(7);
    LuaScript* script =
        RunText("local seen, kinds = {}, 0 "
                "for i = 1, 5000 do local name = Entity.GetName(Game.GetRandomEntity('GameProbe')) "
                "if not seen[name] then seen[name] = true kinds = kinds + 1 end end "
                "T.Mark(kinds) T.Mark(tostring(seen['Many255'])) T.Mark(tostring(seen['OneTooMany']))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    EXPECT_EQ("256 true nil", gTrace);
}

TEST_F(ScriptLibGameTest, GameStateFunctionsReadAndSetTheGame)
{
    mGame->mTimer = SlTimerCreate();
    ASSERT_NE(nullptr, mGame->mTimer);
    // Set by hand so that SysTimeMs has an exact value to return.
    mGame->mTimer->lastTime = 123456;
    mGame->quickStart = 1;
    mGame->gameOver = 1;
    float savedAspect = D3dAspect;
    D3dAspect = 1.5f;
    GameProbe* probe = ProbeOf(Add("GameProbe", "Listener", mWorldNode));
    SlProgressSetHandler(RecordProgress);
    g_progressSteps.clear();

    LuaScript* script =
        RunText("T.Mark(Game.SysTimeMs()) T.Mark(Game.GetQuickStart()) T.Mark(Game.GetGameOver()) "
                "T.Mark(Game.GetAspect()) T.Mark(Game.GetProfileName()) "
                "T.Mark(tostring(Game.GetElv(5))) T.Mark(Game.GetShowHelp('x')) "
                "Game.StartLevel() T.Mark(Game.GetGameOver()) "
                "Game.StatusMessage('Lap record') Game.SetWorldViewport(0.25, 0.5, 0.75, 1) "
                "Game.LoadTick(3) Game.ActivateConsole() Game.MenuMouseEnable() Game.PlayWavFile() "
                "Game.SetLevelTheme() Game.HelpOverlayEnable(1) Game.ShowHelpInset() "
                "Game.DigBufferStart() Game.Exit()");
    // The progress handler and the aspect are global, so they are restored before the first
    // assertion that could leave the test early.
    SlProgressSetHandler(nullptr);
    D3dAspect = savedAspect;
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    // The profile name is "Player 1" with a space, so it fills two words of the trace. After it
    // come nil from GetElv, 0 from GetShowHelp and 0 from GetGameOver, which StartLevel has reset
    // from 1.
    EXPECT_EQ("123456 1 1 1.5 Player 1 nil 0 0", gTrace);
    EXPECT_EQ(probe->mEvents, (std::vector<int>{1100}));
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Game.StartLevel()\n"));
    EXPECT_STREQ("Lap record", mGame->mStatusText);
    EXPECT_EQ(0.25f, mGame->mWorldViewport[0]);
    EXPECT_EQ(1.0f, mGame->mWorldViewport[3]);
    EXPECT_EQ(g_progressSteps, (std::vector<int>{3}));
    // LoadTick passes an empty text and not a null one, which the handler would have recorded as
    // "(null)".
    EXPECT_EQ("", g_progressText);
    EXPECT_EQ(1, mGame->mConsole->IsVisible());
    EXPECT_EQ(1, mGame->mQuit);

    RunText("Game.StatusMessage()");
    EXPECT_STREQ("", mGame->mStatusText);
}

TEST_F(ScriptLibGameTest, RaceFunctionsSetTheModeAndTheIntro)
{
    // An empty script name stands for a track without an intro. The flag starts at 0, and the
    // script clears it again before RaceIntro, so the 1 found later is the work of RaceIntro.
    mGame->mTrack->script[0] = 0;
    mGame->mIntroDone = 0;
    // If scripts have no GM_FREE, the Lua expression falls back to 2; the expected mode is 2
    // either way.
    LuaScript* script = RunText("Game.SetGameMode(GM_FREE or 2) T.Mark(Game.GetGameMode()) "
                                "Game.SetIntroDone(0) T.Mark(Game.GetGameMode()) Game.RaceIntro()");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    EXPECT_EQ("2 2", gTrace);
    EXPECT_EQ(GM_FREE, mGame->mGameMode);
    // A track without an intro script has its intro done at once.
    EXPECT_EQ(1, mGame->mIntroDone);
    RunText("Game.SetIntroDone(0)");
    EXPECT_EQ(0, mGame->mIntroDone);
    // Any value other than 0 counts as done, so 5 is stored as 1.
    RunText("Game.SetIntroDone(5)");
    EXPECT_EQ(1, mGame->mIntroDone);
}

TEST_F(ScriptLibGameTest, TheProfileNameComesAsUtf8)
{
    // The name is stored as UTF-16, where U+00EB is one unit; the script receives it as the two
    // UTF-8 bytes C3 AB.
    ASSERT_EQ(0, Utf16Copy(mGame->mProfiles[0]->mName, u"Zo\u00eb", kProfileNameSize));
    LuaScript* script = RunText("T.Mark(Game.GetProfileName())");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Zo\xc3\xab", gTrace);
}

TEST_F(ScriptLibGameTest, WithoutAGameTheFunctionsLogAndChangeNothing)
{
    // Detaches the library only. The Game object stays alive, so the test can look into it
    // afterwards and see that nothing was changed.
    ScriptLibGameSetGame(nullptr);
    LuaScript* script = RunText(
        "Game.Exit() Game.CreateWorld('scripts\\\\game_world.ini') Game.BindKey('F5', 1049) "
        "T.Mark(tostring(Game.GetVar('hRes'))) T.Mark(tostring(Game.GetWorldEntity() == NULLENT)) "
        "T.Mark(tostring(Game.GetRandomEntity('GameProbe') == NULLENT)) T.Mark(tostring(Game.GetDataPath())) "
        "Game.RunScript('scripts\\\\game_dofile.lua') T.Mark(tostring(dofile_value))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState()) << script->GetErrorText();
    EXPECT_EQ("nil true true nil nil", gTrace);
    EXPECT_EQ(0, mGame->mQuit);
    EXPECT_EQ(nullptr, mGame->mWorld.mWorldNode);
    // Scan code 63 is F5, the key that the script tried to bind.
    EXPECT_EQ(kActionMapUnbound, mGame->mActionMap.GetCode(63));
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Game.Exit: no game"));
}
} // namespace
} // namespace scripttest

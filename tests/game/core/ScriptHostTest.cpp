/*
 * Runs small Lua scripts on the script host and checks when they wait, wake, finish and are
 * deleted. A script runs up to its first wait while it is being started; after that a tick or an
 * abort carries it further. Scripts report through T.Mark, which appends to the shared gTrace with
 * a space between marks, so the trace shows what ran and in which order. The tests set that trace
 * against script states, the host's script count and the log text. A script pointer is good until
 * the host deletes the script, which a tick may do too.
 */
#include "ScriptHostFixture.h"

#include <cstring>

namespace scripttest
{
namespace
{
// One row of the wait table: Lua code that waits, the seconds given to each tick, and the tick in
// which the script should go on.
struct WaitCase
{
    const char* wait;
    float dt;
    int wakeTick; // 0: never within the ticks tried
};

TEST_F(ScriptHostTest, WaitsResumeInTheTickTheirConditionHolds)
{
    // Steps of 0.25 and 0.5 are exact in binary, so the sums meet the limits without rounding:
    // WaitSec(1) is over at 4 * 0.25. WaitSec(0) still gives up the current run and resumes at
    // tick 1, while WaitFrame with zero or a negative count does not end by ticking.
    const WaitCase cases[] = {
        {"T.WaitFrame(1)", 0.25f, 1},
        {"T.WaitFrame(3)", 0.25f, 3},
        {"T.WaitFrame(0)", 0.25f, 0},
        {"T.WaitFrame(-2)", 0.25f, 0},
        {"T.WaitSec(1)", 0.25f, 4},
        {"T.WaitSec(0)", 0.25f, 1},
        {"T.WaitTime(0.5) T.WaitSec(2)", 0.25f, 10}, // elapsed 0.5 at the second wait: resumes at 2.5
        {"T.WaitTime(3)", 0.5f, 6},
        {"T.WaitTime(0.5) T.WaitTime(0.25)", 0.25f, 3}, // absolute: over at the next tick
    };
    for (const WaitCase& c : cases)
    {
        SCOPED_TRACE(c.wait);
        // The trace is shared by all rows, so the mark of the row before must go first.
        gTrace.clear();
        LuaScript* script = Run("wait.lua", std::string(c.wait) + " T.Mark('woke')");
        ASSERT_NE(nullptr, script);
        // Starting the script has already run it into its wait; a mark here would mean that the
        // wait did not hold.
        EXPECT_EQ("", gTrace);
        int woke = 0;
        // Ends at the first wake, so woke holds the earliest tick. Forty ticks are well past the
        // longest row, which needs ten.
        for (int tick = 1; tick <= 40 && !woke; ++tick)
        {
            mHost->Tick(c.dt);
            if (gTrace == "woke")
                woke = tick;
        }
        EXPECT_EQ(c.wakeTick, woke);
        // The rows that stay asleep both use WaitFrame, hence the one waiting state expected for
        // them.
        EXPECT_EQ(c.wakeTick ? LSS_DONE : LSS_WAITFRAME, script->GetState());
        mHost->DeleteScript(script);
    }
    EXPECT_EQ(0, mHost->GetCount());
}

TEST_F(ScriptHostTest, ScriptsInterleaveNewestFirstWithinATick)
{
    LuaScript* a = RunFixture("interleave_a.lua");
    LuaScript* b = RunFixture("interleave_b.lua");
    LuaScript* c = RunFixture("interleave_c.lua");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(3, mHost->GetCount());
    // Holds the marks made while the three scripts were started, in order of creation; the ticks
    // that follow go newest first, as "c2 a2" shows.
    std::string perTick = gTrace;
    for (int tick = 1; tick <= 4; ++tick)
    {
        if (tick == 4)
            mHost->SetGlobalSvar(0, 1);
        gTrace.clear();
        mHost->Tick(0.25f);
        // A tick without marks still adds its bar, so a mark that slips into a neighbouring tick
        // changes the string.
        perTick += " |" + (gTrace.empty() ? std::string() : " " + gTrace);
    }
    EXPECT_EQ("a1 b1 c1 | c2 a2 | b2 | b3 a3 | c3", perTick);
    EXPECT_EQ(LSS_DONE, a->GetState());
    EXPECT_EQ(LSS_DONE, b->GetState());
    EXPECT_EQ(LSS_DONE, c->GetState());
    EXPECT_FLOAT_EQ(1.0f, c->GetElapsed());
}

TEST_F(ScriptHostTest, GlobalVariableSetByTheGameReleasesTheWaitInTheNextTick)
{
    LuaScript* script = Run("svar.lua", "T.WaitSvarTrue(70) T.Mark('woke')");
    ASSERT_NE(nullptr, script);
    for (int i = 0; i < 3; ++i)
        mHost->Tick(0.1f);
    EXPECT_EQ(LSS_WAITSVARTRUE, script->GetState());
    // Global variable 6 is what the script reads as variable 70, a shift of 64. Setting it does
    // not resume the script by itself: the trace stays empty until the next tick tests the
    // condition.
    mHost->SetGlobalSvar(6, 1);
    EXPECT_EQ("", gTrace);
    mHost->Tick(0.1f);
    EXPECT_EQ("woke", gTrace);
    EXPECT_EQ(1, script->GetSvar(70));
}

TEST_F(ScriptHostTest, FinishedScriptsStayUntilDeletedOrAutoDeletedInTheNextTick)
{
    // The auto-delete line is logged at the verbose level, so that level must be on for the text
    // to be found below.
    SlLogSetMask(SL_LOG_VERBOSE);
    LuaScript* kept = Run("kept.lua", "T.Mark('kept')");
    LuaScript* dropped = Run("dropped.lua", "T.Mark('dropped')");
    ASSERT_TRUE(kept && dropped);
    // The script has already finished at this point. The flag alone removes nothing; the count
    // stays at 2 until the next tick.
    dropped->SetAutoDelete(1);
    EXPECT_EQ(LSS_DONE, dropped->GetState());
    EXPECT_EQ(2, mHost->GetCount());
    // Copied now because the tick deletes the script, after which the pointer must not be used.
    std::string droppedName = dropped->GetName();
    EXPECT_EQ(std::string::npos, LogText().find("Auto deleting"));

    mHost->Tick(0.1f);
    EXPECT_EQ(1, mHost->GetCount());
    EXPECT_EQ(kept, mHost->First());
    EXPECT_EQ(nullptr, mHost->Next(kept));
    EXPECT_EQ(1, Count(LogText(), "SCRIPT::Auto deleting " + droppedName + "\n"));

    // With verbose off, the second auto deletion still happens but logs nothing, so the count of
    // log lines stays at 1.
    SlLogSetMask(SL_LOG_GENERAL | SL_LOG_WARNING);
    kept->SetAutoDelete(1);
    mHost->Tick(0.1f);
    EXPECT_EQ(0, mHost->GetCount());
    EXPECT_EQ(1, Count(LogText(), "Auto deleting")); // level 4 only
}

TEST_F(ScriptHostTest, DeletingTheTickedScriptOrItsSuccessorDoesNotDisturbTheWalk)
{
    LuaScript* victim = Run("victim.lua", "T.WaitFrame(1) T.Mark('victim woke')");
    LuaScript* killer = Run("killer.lua", "T.WaitFrame(1) T.Delete('victim') T.Mark('killer')");
    // Deleting itself does not cut a script off at once: it runs on to its next wait, so the first
    // mark appears and the second does not.
    LuaScript* self = Run("self.lua", "T.WaitFrame(1) T.DeleteSelf() T.Mark('self goes on') T.WaitFrame(1) "
                                      "T.Mark('never')");
    ASSERT_TRUE(victim && killer && self);
    // T.Delete looks the script up by name, so the victim needs exactly this one before the killer
    // wakes.
    victim->SetName("victim");
    // Ticked newest first: self, then killer, whose successor is the victim.
    mHost->Tick(0.1f);
    EXPECT_EQ("self goes on killer", gTrace);
    // The killer has finished but stays in the list, as it was not set to auto delete.
    EXPECT_EQ(1, mHost->GetCount());
    EXPECT_EQ(killer, mHost->First());
    EXPECT_EQ(nullptr, mHost->Next(killer));
    mHost->Tick(0.1f);
    EXPECT_EQ("self goes on killer", gTrace);
}

TEST_F(ScriptHostTest, DeletedScriptsThreadAndScriptMadeCoroutinesFindNoScript)
{
    // The global "keep" holds a reference to the thread, so Lua does not collect it when the
    // script is deleted. The lookups and the resume below therefore work on a live thread that no
    // longer belongs to a script.
    LuaScript* kept =
        Run("kept.lua", "keep = coroutine.running() T.WaitFrame(100) T.WaitFrame(1) T.Mark('never')");
    ASSERT_NE(nullptr, kept);
    lua_State* thread = kept->GetThread();
    EXPECT_EQ(kept, mHost->FindScript(thread));
    mHost->MakeAbortable(kept);
    EXPECT_EQ(kept, mHost->GetAbortable());
    mHost->DeleteScript(kept);
    EXPECT_EQ(nullptr, mHost->FindScript(thread));
    EXPECT_EQ(nullptr, mHost->GetAbortable());
    EXPECT_EQ(0, mHost->AbortActive());

    LuaScript* console = mHost->CreateScript();
    ASSERT_NE(nullptr, console);
    // The resumed thread goes on after WaitFrame(100) and fails in WaitFrame(1), since the host
    // finds no script for it.
    EXPECT_EQ(0, console->ExecuteString("local ok, err = coroutine.resume(keep) "
                                        "assert(not ok and string.find(err, 'not a scheduled script'))"))
        << console->GetErrorText();
    // A coroutine made by a script has a Lua state of its own, which the host does not know even
    // while the script that made it is running.
    EXPECT_EQ(0, console->ExecuteString("local co = coroutine.create(function() T.WaitFrame(1) end) "
                                        "local ok, err = coroutine.resume(co) "
                                        "assert(not ok and string.find(err, 'not a scheduled script'))"))
        << console->GetErrorText();
    EXPECT_EQ(nullptr, mHost->FindScript(mHost->GetState()));
    EXPECT_EQ(nullptr, mHost->FindScript(nullptr));
    EXPECT_EQ("", gTrace);
}

TEST_F(ScriptHostTest, AbortResumesTheWaitingAbortableScriptWithOne)
{
    EXPECT_EQ(0, mHost->AbortActive());
    LuaScript* script = Run("abort.lua", "T.Mark(tostring(T.WaitFrame(0))) T.Mark(tostring(T.WaitFrame(1)))");
    ASSERT_NE(nullptr, script);
    mHost->MakeAbortable(script);
    // WaitFrame(0) would not end by ticking. The abort resumes the script at once, without a tick,
    // and makes the wait return 1; a wait that ends normally returns 0, as the second mark shows.
    EXPECT_EQ(1, mHost->AbortActive());
    EXPECT_EQ("1", gTrace);
    mHost->Tick(0.1f);
    EXPECT_EQ("1 0", gTrace);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ(0, mHost->AbortActive()); // finished: nothing to resume
    EXPECT_EQ("1 0", gTrace);
}

TEST_F(ScriptHostTest, DestroyIsRefusedWhileAScriptRunsAndFreesEverythingAfter)
{
    LuaScript* script = Run("destroy.lua", "T.Mark(tostring(T.DestroyHost())) T.WaitFrame(5)");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("-1", gTrace);
    EXPECT_NE(std::string::npos, LogText().find("not destroyed while a script runs"));
    EXPECT_EQ(mHost, ScriptHost::Instance());
    Run("other.lua", "T.WaitFrame(1)");
    EXPECT_EQ(0, ScriptHost::Destroy()); // two scripts, one waiting: nothing leaks
    // Destroy ended the host that mHost pointed to, so the pointer has to be fetched anew before
    // it is used again.
    mHost = ScriptHost::Get();
    ASSERT_NE(nullptr, mHost);
    EXPECT_EQ(0, mHost->GetCount());
}

TEST_F(ScriptHostTest, GlobalsAreDefinedForTheScripts)
{
    int marker = 0;
    EXPECT_EQ(0, mHost->SetGlobalInt(5, "FIVE"));
    EXPECT_EQ(0, mHost->SetGlobalFloat(2.5f, "HALVES"));
    EXPECT_EQ(0, mHost->SetGlobalPointer(&marker, "MARKER"));
    EXPECT_EQ(0, mHost->SetGlobalPointer(nullptr, "NOTHING"));
    EXPECT_EQ(-1, mHost->SetGlobalInt(1, nullptr));
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(0, script->ExecuteString("assert(FIVE == 5 and HALVES == 2.5) "
                                       "assert(type(MARKER) == 'userdata' and MARKER ~= NOTHING) "
                                       "Mower = 'ride-on'"))
        << script->GetErrorText();
    EXPECT_DOUBLE_EQ(2.5, script->GetGlobalNumber("HALVES"));
    // A string that is no number reads as 0, the same result as for a lookup that fails.
    EXPECT_DOUBLE_EQ(0, script->GetGlobalNumber("Mower"));
    char text[8];
    EXPECT_EQ(0, script->GetGlobalString("Mower", text, sizeof(text)));
    EXPECT_STREQ("ride-on", text);
    // Two bytes are just enough for "5" and its terminator. The number is turned into text for the
    // caller.
    EXPECT_EQ(0, script->GetGlobalString("FIVE", text, 2));
    EXPECT_STREQ("5", text);
    EXPECT_EQ(0, script->GetGlobalString("Missing", text, sizeof(text)));
    EXPECT_STREQ("", text);
    EXPECT_EQ(-1, script->GetGlobalString(nullptr, text, sizeof(text)));
    // A global table whose lookups fail gives an error, not a crash.
    EXPECT_EQ(0,
              script->ExecuteString("setmetatable(_G, {__index = function() error('no such global') end})"));
    EXPECT_EQ(-1, script->GetGlobalString("Unknown", text, sizeof(text)));
    EXPECT_STREQ("", text);
    EXPECT_DOUBLE_EQ(0, script->GetGlobalNumber("Unknown"));
    // A lookup that never ends is stopped like a runaway script, each time.
    EXPECT_EQ(0, script->ExecuteString("setmetatable(_G, {__index = function() while true do end end})"));
    EXPECT_DOUBLE_EQ(0, script->GetGlobalNumber("Unknown"));
    EXPECT_EQ(-1, script->GetGlobalString("Unknown", text, sizeof(text)));
    // One log line for each of the two endless lookups, so the first stop did not switch off the
    // guard for the second.
    EXPECT_EQ(2, Count(LogText(), "instructions without waiting"));
    // HALVES exists in the table itself, so Lua does not call __index and the lookup still works.
    EXPECT_DOUBLE_EQ(2.5, script->GetGlobalNumber("HALVES"));
    // Failed and stopped lookups must leave the stack balanced too, or values would pile up on the
    // host's state.
    EXPECT_EQ(0, mHost->GetStackTop());
}

TEST_F(ScriptHostTest, FiguresForTheDeveloperOverlay)
{
    EXPECT_GT(mHost->GetMemoryKb(), 0);
    EXPECT_EQ((int)(kScriptMemoryLimit / 1024), mHost->GetThresholdKb());
    EXPECT_EQ(0, mHost->GetStackTop());
    LuaScript* script = Run("stack.lua", "T.WaitFrame(1)");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(0, script->GetStackTop());
    EXPECT_EQ(1, mHost->GetCount());
    // Numbers outside the known states, here 9 and -1, must give the placeholder name rather than
    // read past the name table.
    const struct
    {
        int state;
        const char* name;
    } names[] = {{LSS_WAITFRAME, "LSS_WAITFRAME"},
                 {LSS_WAITSVARLT, "LSS_WAITSVARLT"},
                 {LSS_DONE, "LSS_DONE"},
                 {9, "LSS_?"},
                 {-1, "LSS_?"}};
    for (const auto& n : names)
        EXPECT_STREQ(n.name, LuaScriptStateName(n.state));
}
} // namespace
} // namespace scripttest

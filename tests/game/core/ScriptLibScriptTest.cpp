/*
 * Tests the "Script" library: waits, script variables, aborting and the calls that need a
 * scheduled script. A script runs at once to its first wait, and then the tests drive the
 * scheduler by hand with Tick and compare the trace after each step. Several results depend on the
 * order in which a tick visits the scripts, the newest first. Script variables 0 to 63 belong to
 * one script, and 64 to 127 are shared through the host.
 */
#include "ScriptLibFixture.h"

#include <climits>

namespace scripttest
{
namespace
{
// Adds nothing to the base; it gives these tests a suite name of their own.
class ScriptLibScriptTest : public ScriptLibTest
{
};

// Ticks until the trace changes or the ticks run out; the tick number of the change, or 0.
int TicksUntilChange(ScriptHost* host, float dt, int maxTicks)
{
    // The trace is compared as a whole, so a mark of any script counts as the change, not just one
    // of the script under test.
    std::string before = gTrace;
    for (int tick = 1; tick <= maxTicks; ++tick)
    {
        host->Tick(dt);
        if (gTrace != before)
            return tick;
    }
    return 0;
}

struct WaitCase
{
    const char* text;
    float dt;
    int wakeTick; // 0: not within 20 ticks, -1: never waited
    LuaScriptState waiting;
};

TEST_F(ScriptLibScriptTest, WaitsSuspendTheScriptUntilTheSchedulerResumesIt)
{
    // The step of 0.25 is exact in binary, so the sums meet the wait times without rounding:
    // WaitSec(1) takes 4 ticks, and 0.5 followed by 2 seconds takes 2 + 8 = 10. Fractions of
    // frames are cut off, so 2.9 waits 2. A negative time ends at the next tick, a frame wait
    // without a count does not end within the 20 ticks, and WaitSeconds does not wait at all.
    const WaitCase cases[] = {
        {"Script.WaitFrame(1)", 0.25f, 1, LSS_WAITFRAME},
        {"Script.WaitFrame(3)", 0.25f, 3, LSS_WAITFRAME},
        {"Script.WaitFrame(2.9)", 0.25f, 2, LSS_WAITFRAME},
        {"Script.WaitFrame()", 0.25f, 0, LSS_WAITFRAME},
        {"Script.WaitFrame(1e300)", 0.25f, 0, LSS_WAITFRAME},
        {"Script.WaitSec(1)", 0.25f, 4, LSS_WAITTIME},
        {"Script.WaitTime(0.5) Script.WaitSec(2)", 0.25f, 10, LSS_WAITTIME},
        {"Script.WaitTime(0.75)", 0.25f, 3, LSS_WAITTIME},
        {"Script.WaitTime(-1)", 0.25f, 1, LSS_WAITTIME},
        {"Script.WaitSvarTrue(70)", 0.25f, 0, LSS_WAITSVARTRUE},
        {"Script.WaitSeconds(3)", 0.25f, -1, LSS_DONE},
    };
    for (const WaitCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        gTrace.clear();
        LuaScript* script = RunText(std::string(c.text) + " T.Mark('woke')");
        ASSERT_NE(nullptr, script);
        if (c.wakeTick < 0)
        {
            EXPECT_EQ("woke", gTrace);
            EXPECT_EQ(LSS_DONE, script->GetState());
        }
        else
        {
            EXPECT_EQ("", gTrace);
            EXPECT_EQ(c.waiting, script->GetState());
            EXPECT_EQ(c.wakeTick, TicksUntilChange(mHost, c.dt, 20));
            // With a wake tick of 0 the script must still be in the same wait after the 20 ticks.
            EXPECT_EQ(c.wakeTick ? LSS_DONE : c.waiting, script->GetState());
        }
        // Without this, a script that is still waiting could wake during a later case and add its
        // mark there.
        mHost->DeleteScript(script);
    }
}

TEST_F(ScriptLibScriptTest, AScriptWaitingOnAGlobalVariableWakesInTheTickAfterAnotherScriptSetsIt)
{
    // The file goes through a frame wait, two timed waits and a variable wait in turn. The state
    // is checked between ticks, so both waking too early and waking too late show up.
    LuaScript* waits = RunFixture("script_waits.lua");
    ASSERT_NE(nullptr, waits);
    EXPECT_EQ("start", gTrace);
    EXPECT_EQ(LSS_WAITFRAME, waits->GetState());
    mHost->Tick(0.25f);
    EXPECT_EQ("start", gTrace);
    mHost->Tick(0.25f); // elapsed 0.5: two frames
    EXPECT_EQ("start 0 frames", gTrace);
    EXPECT_EQ(LSS_WAITTIME, waits->GetState());
    mHost->Tick(0.25f);
    EXPECT_EQ("start 0 frames", gTrace);
    mHost->Tick(0.25f); // 1.0
    EXPECT_EQ("start 0 frames time", gTrace);
    mHost->Tick(0.25f);
    mHost->Tick(0.25f); // 1.5
    EXPECT_EQ("start 0 frames time sec", gTrace);
    EXPECT_EQ(LSS_WAITSVARTRUE, waits->GetState());

    // The newer signalling script is ticked first: the waiting one sees the variable later in that tick.
    LuaScript* signal = RunFixture("svar_signal.lua");
    ASSERT_NE(nullptr, signal);
    mHost->Tick(0.25f);
    EXPECT_EQ("start 0 frames time sec", gTrace);
    mHost->Tick(0.25f);
    EXPECT_EQ("start 0 frames time sec signalled svar", gTrace);
    // Global slot 1 is variable 65 as scripts number it.
    EXPECT_EQ(1, mHost->GetGlobalSvar(1));
    EXPECT_EQ(LSS_DONE, waits->GetState());
    EXPECT_EQ(LSS_DONE, signal->GetState());
}

TEST_F(ScriptLibScriptTest, AnOlderScriptSettingTheVariableReleasesTheWaitInTheNextTick)
{
    // The setter is created first and is therefore ticked after the waiter. In the first tick the
    // waiter looks at variable 64 before it is set, so it wakes one tick later than it would with
    // the order reversed.
    LuaScript* setter = RunText("Script.WaitFrame(1) Script.SetSvar(64, 1) T.Mark('set')", "setter.lua");
    LuaScript* waiter = RunText("Script.WaitSvarTrue(64) T.Mark('woke')", "waiter.lua");
    ASSERT_TRUE(setter && waiter);
    mHost->Tick(0.25f);
    EXPECT_EQ("set", gTrace);
    EXPECT_EQ(LSS_WAITSVARTRUE, waiter->GetState());
    mHost->Tick(0.25f);
    EXPECT_EQ("set woke", gTrace);
}

TEST_F(ScriptLibScriptTest, OwnVariablesAreTheScriptsGlobalOnesAreShared)
{
    LuaScript* first =
        RunText("Script.SetSvar(70, 5) Script.SetSvar(5, 1) Script.SetSvar(3, 10) "
                "Script.IncSvar(3) Script.IncSvar(3) Script.DecSvar(3) Script.WaitSeconds(3) "
                "Script.SetSvar(4, 9) Script.ClearSvar(4) Script.SetSvar(6, -2.7) "
                "Script.SetSvar(128, 1) Script.SetSvar(-1, 1) Script.SetSvar(1e300, 1) "
                "T.Mark(Script.GetSvar(70)) T.Mark(Script.GetSvar(5)) T.Mark(Script.GetSvar(3)) "
                "T.Mark(Script.GetSvar(4)) T.Mark(Script.GetSvar(6)) T.Mark(Script.GetSvar(128)) "
                "T.Mark(Script.GetSvar())");
    ASSERT_NE(nullptr, first);
    // Variable 3 goes from 10 to 11, 12 and 11, and then to 10, because WaitSeconds(3) lowers
    // variable 3 by one instead of waiting. The value -2.7 is cut to -2. Setting variables 128, -1
    // and 1e300 has no effect, and reading 128 gives 0.
    EXPECT_EQ("5 1 10 0 -2 0 0", gTrace);
    gTrace.clear();
    LuaScript* second = RunText("T.Mark(Script.GetSvar(70)) T.Mark(Script.GetSvar(5))", "second.lua");
    ASSERT_NE(nullptr, second);
    // The second script sees the shared variable 70, which is global slot 6, but its own variable
    // 5 is still 0.
    EXPECT_EQ("5 0", gTrace);
    EXPECT_EQ(5, mHost->GetGlobalSvar(6));
    EXPECT_EQ(1, first->GetSvar(5));
    EXPECT_EQ(0, second->GetSvar(5));
}

TEST_F(ScriptLibScriptTest, AWaitOnAVariableThatDoesNotExistEndsTheScriptWithAnError)
{
    // The indexes lie just above the range, just below it and beyond the range of an int. No
    // script could set such a variable, so the wait would never end; an error ends the script
    // instead, and the later tick must not revive it.
    for (const char* index : {"128", "-1", "1e300"})
    {
        SCOPED_TRACE(index);
        gTrace.clear();
        BeginBoxes();
        LuaScript* script = RunText(std::string("Script.WaitSvarTrue(") + index + ") T.Mark('after')");
        std::string boxes = TakeBoxes();
        ASSERT_NE(nullptr, script);
        EXPECT_EQ("", gTrace);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(1, Count(boxes, std::string(kScriptRuntimeCaption) + ": "));
        EXPECT_EQ(1, Count(boxes, "Script.WaitSvarTrue: no script variable"));
        mHost->Tick(0.25f);
        EXPECT_EQ("", gTrace);
        mHost->DeleteScript(script);
    }
}

TEST_F(ScriptLibScriptTest, AbortResumesTheAbortableScriptsWaitWithOne)
{
    // Variable 10 belongs to the script and is not set by it, so only the abort can end the first
    // wait.
    LuaScript* script = RunText("Script.MakeAbortable() T.Mark(Script.WaitSvarTrue(10)) "
                                "T.Mark(Script.WaitFrame(1))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(script, mHost->GetAbortable());
    EXPECT_EQ(1, mHost->AbortActive());
    // The script is resumed inside AbortActive, before any tick. The wait returns 1 after an abort
    // and 0 after a normal wake, which is how a script tells them apart.
    EXPECT_EQ("1", gTrace);
    mHost->Tick(0.25f);
    EXPECT_EQ("1 0", gTrace);
    EXPECT_EQ(0, mHost->AbortActive());
    mHost->DeleteScript(script);
    // Deleting the script also clears the host's abortable pointer, which would otherwise point to
    // a deleted script.
    EXPECT_EQ(nullptr, mHost->GetAbortable());
}

TEST_F(ScriptLibScriptTest, FunctionsThatNeedTheCallingScriptRaiseAnErrorInAScriptMadeCoroutine)
{
    // These calls act on the script that the scheduler runs, which a coroutine made by the script
    // itself is not.
    const char* calls[] = {"Script.WaitFrame(1)",    "Script.WaitTime(1)",    "Script.WaitSec(1)",
                           "Script.WaitSvarTrue(1)", "Script.SetSvar(1, 1)",  "Script.GetSvar(1)",
                           "Script.ClearSvar(1)",    "Script.IncSvar(1)",     "Script.DecSvar(1)",
                           "Script.WaitSeconds(1)",  "Script.MakeAbortable()"};
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        gTrace.clear();
        LuaScript* script = RunText(std::string("local co = coroutine.create(function() ") + call +
                                    " T.Mark('inside') end) "
                                    "local ok, message = coroutine.resume(co) "
                                    "T.Mark(tostring(ok)) T.Mark(message:match('not a scheduled script$')) "
                                    "T.Mark(Script.GetSvar(1))");
        ASSERT_NE(nullptr, script);
        // The call fails inside the coroutine without ending the script. The final 0 shows that
        // variable 1 was left unchanged, also by the calls that set or raise it.
        EXPECT_EQ("false not a scheduled script 0", gTrace);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(nullptr, mHost->GetAbortable());
        mHost->DeleteScript(script);
    }
}

TEST_F(ScriptLibScriptTest, ReturnLetsTheScriptGoOnAndBeepDoesNotWait)
{
    BeginBoxes();
    // Return does not end the script, and both Return and Beep work in a coroutine made by the
    // script, unlike the calls in the test above.
    LuaScript* script = RunText("Script.Return() T.Mark('after') Script.Beep(440, 100) Script.Beep() "
                                "local co = coroutine.wrap(function() Script.Return() Script.Beep(1, -5) "
                                "T.Mark('wrapped') end) co() "
                                "T.Mark(Script.WaitFrame(1))");
    std::string err = TakeBoxes();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("after wrapped", gTrace);
    EXPECT_EQ(LSS_WAITFRAME, script->GetState());
    // Each of the three Beep calls writes one bell character to the captured error output,
    // whatever its arguments are, even a negative duration.
    EXPECT_EQ(3, Count(err, "\a"));
    mHost->Tick(0.25f);
    EXPECT_EQ("after wrapped 0", gTrace);
}

TEST_F(ScriptLibScriptTest, AWaitCalledThroughPcallFailsWithoutLeavingTheScriptWaiting)
{
    // The wait cannot suspend the script through pcall, so pcall reports false. The script then
    // has to finish normally; a wait state left behind would let the scheduler resume it later.
    LuaScript* script = RunText("local ok = pcall(Script.WaitFrame, 1) T.Mark(tostring(ok))");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("false", gTrace);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_EQ(0, TicksUntilChange(mHost, 0.25f, 3));
}

TEST_F(ScriptLibScriptTest, NumbersOutOfRangeAreHeldToTheIntRange)
{
    LuaScript* script = RunText("Script.WaitFrame(-1e300)");
    ASSERT_NE(nullptr, script);
    // Converting a double outside the int range is undefined in C++, so the value is held to the
    // nearest limit first.
    EXPECT_EQ(INT_MIN, script->GetWaitFrames());
    mHost->DeleteScript(script);
    script = RunText("Script.WaitFrame(0/0)");
    ASSERT_NE(nullptr, script);
    // 0/0 is not a number and has no nearest limit; it becomes 0.
    EXPECT_EQ(0, script->GetWaitFrames());
}
} // namespace
} // namespace scripttest

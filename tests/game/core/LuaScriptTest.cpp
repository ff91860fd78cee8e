/*
 * Runs small Lua scripts through the script host and checks what they leave behind: the script's
 * state and error text, the log, the message boxes and gTrace. T.Mark adds a text to gTrace with a
 * space between marks, so the trace shows what ran and in what order. Loading a file also starts
 * it, so Run and RunFixture return once the script has reached its first wait or its end, and a
 * Tick is needed to get past a wait. Errors of loaded files go to the log and a box, while errors
 * of strings run as console input go to the log alone. Several tests end by running one more
 * script, to show that the host still works after the failure.
 */
#include "ScriptHostFixture.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace scripttest
{
namespace
{
using LuaScriptTest = ScriptHostTest;

TEST_F(LuaScriptTest, NewScriptIsNotLoadedWithNoError)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_NOTLOADED, script->GetState());
    EXPECT_STREQ("No error.\n", script->GetErrorText());
    EXPECT_STREQ("", script->GetName());
    EXPECT_EQ(-1, script->Start()); // nothing loaded: refused, logged, still not loaded
    EXPECT_EQ(LSS_NOTLOADED, script->GetState());
    EXPECT_NE(std::string::npos, LogText().find("cannot be resumed"));
    // The host counts a script with nothing loaded, so a tick has to pass over it without starting
    // it.
    mHost->Tick(1);
    EXPECT_EQ(LSS_NOTLOADED, script->GetState());
    EXPECT_EQ(1, mHost->GetCount());
}

TEST_F(LuaScriptTest, SyntaxErrorIsShownAndLoggedAndTheOthersKeepRunning)
{
    BeginBoxes();
    // Left waiting before the bad load, so that its later mark shows the failed load did not
    // disturb a suspended script.
    LuaScript* other = Run("other.lua", "T.WaitFrame(1) T.Mark('other woke')");
    LuaScript* bad = mHost->CreateScript();
    ASSERT_TRUE(other && bad);
    std::string path = Fixture("syntax_error.lua");
    EXPECT_EQ(-1, bad->LoadFile(path.c_str()));
    EXPECT_EQ(LSS_NOTLOADED, bad->GetState());
    // A successful load makes the path the script's name. This load was refused, so the name stays
    // empty, and the log line below has to get the path from the call instead.
    EXPECT_STREQ("", bad->GetName());
    EXPECT_NE(std::string::npos, std::string(bad->GetErrorText()).find("syntax_error.lua:2:"));
    std::string boxes = TakeBoxes();
    EXPECT_EQ(1, Count(boxes, "Syntax Error: "));
    EXPECT_EQ(0, Count(boxes, "Runtime Error"));
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Syntax Error in " + path + ": "));
    mHost->Tick(0.1f);
    // One tick is enough to end a wait of one frame. The second shows that the finished script
    // marks nothing again and that the refused one is still not started.
    mHost->Tick(0.1f);
    EXPECT_EQ("other woke", gTrace);
    EXPECT_EQ(LSS_NOTLOADED, bad->GetState());
}

TEST_F(LuaScriptTest, RuntimeErrorEndsOnlyThatScriptWithOneBox)
{
    BeginBoxes();
    LuaScript* bad = RunFixture("runtime_error.lua");
    LuaScript* other = Run("other.lua", "T.WaitFrame(2) T.Mark('other woke')");
    ASSERT_TRUE(bad && other);
    EXPECT_EQ("before", gTrace);
    // The fixture has marked "before" and is waiting, so its error comes out of a Tick and not out
    // of the load. The next test covers an error during the load.
    EXPECT_EQ(LSS_WAITFRAME, bad->GetState());
    mHost->Tick(0.1f);
    EXPECT_EQ(LSS_DONE, bad->GetState());
    EXPECT_NE(std::string::npos, std::string(bad->GetErrorText()).find("runtime_error.lua:4:"));
    // With the tick above this makes four, more than the two-frame wait needs. The counts of one
    // below therefore also say that the ended script reported nothing more in the later ticks.
    for (int i = 0; i < 3; ++i)
        mHost->Tick(0.1f);
    EXPECT_EQ("before other woke", gTrace);
    std::string boxes = TakeBoxes();
    EXPECT_EQ(1, Count(boxes, "LuaScript Runtime Error: "));
    EXPECT_EQ(1,
              Count(LogText(), "SCRIPT::LuaScript Runtime Error in " + Fixture("runtime_error.lua") + ": "));
}

TEST_F(LuaScriptTest, RuntimeErrorInTheFirstRunIsShownOnceAndNeverResumed)
{
    BeginBoxes();
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    // The error strikes inside this call, because loading runs the script at once. The answer is
    // still 0, as the file was read and compiled; the failure shows in the state and the error
    // text.
    EXPECT_EQ(0, script->LoadFile(WriteScript("first.lua", "T.Mark('ran') error('broken at once')").c_str()));
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_NE(std::string::npos, std::string(script->GetErrorText()).find("broken at once\n"));
    EXPECT_EQ(-1, script->Resume(0)); // a dead coroutine is not resumed
    mHost->Tick(0.1f);
    EXPECT_EQ("ran", gTrace);
    EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
}

TEST_F(LuaScriptTest, MissingFileIsALoadErrorNamingThePath)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    std::string path = Fixture("no_such_script.lua");
    BeginBoxes();
    EXPECT_EQ(-1, script->LoadFile(path.c_str()));
    EXPECT_EQ(LSS_NOTLOADED, script->GetState());
    // The std::string on the left makes this a comparison of contents. The text ends with a line
    // ending, as the other error texts do.
    EXPECT_EQ("cannot read " + path + "\n", script->GetErrorText());
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Syntax Error in " + path + ": cannot read"));
    EXPECT_EQ(1, Count(TakeBoxes(), "Syntax Error: "));
    // A null and an empty path are refused like a missing file. The box was taken before these
    // calls, so just the answers and the state are checked for them.
    EXPECT_EQ(-1, script->LoadFile(nullptr));
    EXPECT_EQ(-1, script->LoadFile(""));
    EXPECT_EQ(LSS_NOTLOADED, script->GetState());
}

// A data name with the game's backslashes is shown as the file the user would look for.
TEST_F(LuaScriptTest, AMissingDataFileIsNamedByItsHostPath)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    std::string folder = TB_FIXTURES;
    BeginBoxes();
    // The two paths differ in the separator: the backslash put in here comes back as a slash in
    // the message, and the capitals of the file name are kept.
    EXPECT_EQ(-1, script->LoadFile((folder + "\\No_Such_Script.lua").c_str()));
    EXPECT_EQ("cannot read " + folder + "/No_Such_Script.lua\n", script->GetErrorText());
    TakeBoxes();
}

TEST_F(LuaScriptTest, PrecompiledChunksAreRefusedEverywhere)
{
    LuaScript* binary = mHost->CreateScript();
    ASSERT_NE(nullptr, binary);
    EXPECT_EQ(-1, binary->LoadFile(Fixture("binary.luac").c_str()));
    EXPECT_STREQ("binary chunks are not accepted\n", binary->GetErrorText());
    EXPECT_EQ(LSS_NOTLOADED, binary->GetState());
    // The escape character followed by "Lua" is the mark that opens a precompiled chunk. Here it
    // stands behind a first line starting with #, which the loader skips, so a check of the file's
    // first byte alone would let it through.
    std::string hidden = WriteScript("hidden.lua", "#!lua\n\033Lua");
    EXPECT_EQ(-1, binary->LoadFile(hidden.c_str()));
    EXPECT_STREQ("binary chunks are not accepted\n", binary->GetErrorText());
    EXPECT_EQ(-1, binary->ExecuteString("\033Lua"));
    EXPECT_STREQ("binary chunks are not accepted\n", binary->GetErrorText());
    // Scripts can make a real precompiled chunk with string.dump, so loadstring has to refuse it
    // too. It does so in Lua's own way, with nil and a message and no line ending. The other two
    // asserts show that source text still compiles and that a syntax error still comes back as a
    // string.
    EXPECT_EQ(0, binary->ExecuteString(
                     "local f, err = loadstring(string.dump(function() end)) "
                     "assert(f == nil and err == 'binary chunks are not accepted') "
                     "assert(loadstring('return 1 + 1')() == 2) "
                     "local g, e = loadstring('x = = 1') assert(g == nil and type(e) == 'string')"))
        << binary->GetErrorText();
}

TEST_F(LuaScriptTest, FirstLineCommentIsSkippedAndLineNumbersKept)
{
    // The fixture fails on purpose on its third line. The 3 in the message shows that the skipped
    // first line still counts as a line.
    LuaScript* script = RunFixture("shebang.lua");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("shebang skipped", gTrace);
    EXPECT_NE(std::string::npos, std::string(script->GetErrorText()).find("shebang.lua:3: third line"));
}

TEST_F(LuaScriptTest, OnlyTheBaseCoroutineAndStringLibrariesAreOpen)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    // An undefined global reads as nil, so a closed library shows up as a nil name. The base
    // library itself brings dofile, loadfile, load and newproxy, so opening it is not enough:
    // these have to be taken out afterwards. The method call on 'x' works through the metatable
    // that the string library sets for strings.
    EXPECT_EQ(0, script->ExecuteString("assert(io == nil and os == nil and debug == nil and package == nil) "
                                       "assert(dofile == nil and loadfile == nil and load == nil) "
                                       "assert(require == nil and loadlib == nil and newproxy == nil) "
                                       "assert(math == nil and table == nil) "
                                       "assert(coroutine.create and coroutine.yield and coroutine.wrap) "
                                       "assert(string.format('%03d', 7) == '007' and ('x'):rep(3) == 'xxx') "
                                       "assert(pcall and tostring and unpack and setmetatable)"))
        << script->GetErrorText();
}

TEST_F(LuaScriptTest, ConsoleErrorsComeBackAsTextAndAreLogged)
{
    LuaScript* console = mHost->CreateScript();
    ASSERT_NE(nullptr, console);
    console->SetName("GameConsole");
    BeginBoxes();
    const char* failing[] = {
        "x = = 1",                   // compile error
        "error('from the console')", // run error
        "T.WaitFrame(1)",            // a wait outside a coroutine
        "coroutine.yield()",         // a bare yield outside a coroutine
    };
    for (const char* line : failing)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(-1, console->ExecuteString(line));
        EXPECT_STRNE("No error.\n", console->GetErrorText());
        EXPECT_EQ('\n', console->GetErrorText()[strlen(console->GetErrorText()) - 1]);
        // Whatever a failed line left on the Lua stack must be gone again, or the stack would grow
        // with every mistyped console line.
        EXPECT_EQ(0, console->GetStackTop());
    }
    // The text is that of the latest failure, here the bare yield, which is last in the list.
    EXPECT_NE(std::string::npos, std::string(console->GetErrorText()).find("yield"));
    EXPECT_EQ(4, Count(LogText(), "SCRIPT::Error in GameConsole: "));
    EXPECT_EQ(1, Count(LogText(), "[string \"Console\"]:1: from the console"));
    // Console errors raise no box, unlike the errors of loaded files.
    EXPECT_EQ("", TakeBoxes());
    EXPECT_EQ(0, console->ExecuteString("T.Mark('console still works')"));
    EXPECT_EQ("console still works", gTrace);
    // Running strings does not count as loading, so the state is the one the script was created
    // with.
    EXPECT_EQ(LSS_NOTLOADED, console->GetState());
    EXPECT_EQ(-1, console->ExecuteString(nullptr));
}

TEST_F(LuaScriptTest, StringsAreNotRunOnAWaitingScriptNorFilesLoadedOverIt)
{
    LuaScript* script = Run("waiting.lua", "T.WaitFrame(1) T.Mark('woke')");
    ASSERT_NE(nullptr, script);
    // The script's coroutine is suspended in its wait and has to resume where it stopped. The
    // string and the file below are both refused, and "woke" alone in the trace shows that neither
    // of them ran.
    EXPECT_EQ(-1, script->ExecuteString("T.Mark('console')"));
    std::string other = WriteScript("other.lua", "T.Mark('other')");
    EXPECT_EQ(-1, script->LoadFile(other.c_str()));
    EXPECT_EQ(LSS_WAITFRAME, script->GetState());
    mHost->Tick(0.1f);
    EXPECT_EQ("woke", gTrace);
    // Finished: the coroutine is free again and takes a new file.
    EXPECT_EQ(0, script->LoadFile(other.c_str()));
    EXPECT_EQ("woke other", gTrace);
    EXPECT_EQ(other, script->GetName());
}

TEST_F(LuaScriptTest, YieldWithoutAWaitEndsTheScript)
{
    // A bare yield hands control back with no wait set, so no later tick would have a reason to
    // resume the script. It is ended instead, and 'b' is not marked.
    LuaScript* script = Run("yield.lua", "T.Mark('a') coroutine.yield() T.Mark('b')");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(LSS_DONE, script->GetState());
    EXPECT_NE(std::string::npos, LogText().find("yielded without a wait and is done"));
    mHost->Tick(0.1f);
    EXPECT_EQ("a", gTrace);
    // A script's own coroutines yield to it, not to the scheduler.
    LuaScript* inner = Run("inner.lua", "local co = coroutine.wrap(function() coroutine.yield(1) end) co() "
                                        "T.WaitFrame(1) T.Mark('inner woke')");
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(LSS_WAITFRAME, inner->GetState());
    mHost->Tick(0.1f);
    EXPECT_EQ("a inner woke", gTrace);
}

TEST_F(LuaScriptTest, RunawayScriptsAreStoppedAndTheHostGoesOn)
{
    // Two of these are stopped by the bound on instructions and one by the bound on memory, as the
    // log counts after the loop check.
    const char* runaways[] = {"runaway.lua", "runaway_pcall.lua", "memory_hog.lua"};
    for (const char* name : runaways)
    {
        SCOPED_TRACE(name);
        BeginBoxes();
        LuaScript* script = RunFixture(name);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
        mHost->DeleteScript(script);
    }
    std::string log = LogText();
    EXPECT_EQ(3, Count(log, "SCRIPT::LuaScript Runtime Error in "));
    EXPECT_EQ(2, Count(log, "instructions without waiting"));
    EXPECT_EQ(1, Count(log, ": not enough memory"));
    // Checked after the scripts are deleted: what the memory hog had allocated must have been
    // released, not just refused further growth.
    EXPECT_LT(mHost->GetMemoryKb(), mHost->GetThresholdKb() / 2);
    // A later script still gets a string of 4 * 1024 * 1024 = 4194304 bytes, the length it marks.
    // The leading "running" in the trace comes from one of the fixtures before it was stopped.
    LuaScript* after =
        Run("after.lua", "local s = string.rep('x', 4 * 1024 * 1024) T.Mark(#s) T.WaitFrame(1) "
                         "for i = 1, 1000 do s = s .. '' end T.Mark('woke')");
    ASSERT_NE(nullptr, after);
    mHost->Tick(0.1f);
    EXPECT_EQ("running 4194304 woke", gTrace);
}

// The time goes into string.rep, not into instructions: the time bound stops these, pcall or not, with the
// runtime error, and the next script runs.
TEST_F(LuaScriptTest, ScriptsSpendingTheirTimeInLibraryCallsAreStoppedByTheTimeBound)
{
    // This number comes back in the error text checked below.
    mHost->SetTimeLimitMs(200);
    // Both build strings of 1 MiB and drop the one before, so memory use stays bounded and the
    // memory limit is not what ends them. In the second, a pcall inside an endless loop catches
    // errors and goes round again, so an error raised just once would not stop it.
    const char* loops[] = {
        "local h = {} while true do h[1] = string.rep('x', 1048576) end",
        "while true do pcall(function() while true do local s = ('x'):rep(1048576) end end) end",
    };
    for (const char* loop : loops)
    {
        SCOPED_TRACE(loop);
        BeginBoxes();
        LuaScript* script = Run("hog.lua", loop);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
        EXPECT_NE(nullptr, strstr(script->GetErrorText(), "script ran for more than 200 ms without waiting"))
            << script->GetErrorText();
        mHost->DeleteScript(script);
    }
    EXPECT_EQ(2, Count(LogText(), "ms without waiting"));
    // What string.rep would spend its time on in one call is answered at once, or refused before it is
    // built when no state could hold it.
    LuaScript* huge = Run("huge.lua", "T.Mark('[' .. string.rep('', 1e9) .. string.rep('ab', -3) .. ']') "
                                      "local ok, e = pcall(string.rep, 'xy', 2^40) T.Mark(e)");
    ASSERT_NE(nullptr, huge);
    EXPECT_EQ(0u, gTrace.find("[] ")) << gTrace;
    EXPECT_NE(std::string::npos, gTrace.find("is too large")) << gTrace;
    gTrace.clear();
    LuaScript* after = Run("after.lua", "T.Mark(string.rep('ab', 3)) T.WaitFrame(1) T.Mark('woke')");
    ASSERT_NE(nullptr, after);
    mHost->Tick(0.1f);
    EXPECT_EQ("ababab woke", gTrace);
}

// 5.1's unpack counts its results in an int, and the widest ranges overflowed the count past its check and
// pushed until the process fell over. Each call gives the count of its results and each result, or its error
// without the place.
TEST_F(LuaScriptTest, UnpackGivesItsRangeOrAScriptErrorForAnyBounds)
{
    struct Case
    {
        const char* call;
        const char* expected;
    };
    // Bounds may be nil, negative or beyond the table: -1 to 1 is three results, of which the
    // first two are nil. The two-element ranges sit at the ends of int, where stepping past
    // 2147483647 would overflow. From 0 to 2147483647 there are 2^31 results, one more than an int
    // holds, and the full range has 2^32, which wraps to 0 in 32 bits. 1 to 1e6 overflows nothing
    // but is still too many.
    const Case cases[] = {
        {"unpack({1, 2, 3})", "3 1 2 3"},
        {"unpack({1, 2, 3}, 2)", "2 2 3"},
        {"unpack({1, 2, 3}, nil, 2)", "2 1 2"},
        {"unpack({1, 2, 3}, -1, 1)", "3 nil nil 1"},
        {"unpack({1, 2, 3}, 3, 1)", "0"},
        {"unpack({}, 2147483646, 2147483647)", "2 nil nil"},
        {"unpack({}, -2147483648, -2147483647)", "2 nil nil"},
        {"unpack({}, -2147483648, 2147483647)", "error: too many results to unpack"},
        {"unpack({}, 0, 2147483647)", "error: too many results to unpack"},
        {"unpack({}, -2147483648, -1)", "error: too many results to unpack"},
        {"unpack({}, 1, 1e6)", "error: too many results to unpack"},
        {"unpack('abc')", "error: bad argument #1 to 'unpack' (table expected, got string)"},
    };
    // select('#', ...) counts trailing nils, which the length of a table would not do reliably.
    // The parentheses round select(i, ...) cut it to one value, since it returns everything from i
    // on. The gsub takes off the place, such as "unpack.lua:8: ", so the expected texts do not
    // depend on line numbers. pass sends the results through one more call as its arguments.
    const std::string show =
        "local function show(ok, ...)\n"
        "  if not ok then return 'error: ' .. (tostring(...):gsub('^.-:%d+: ', '')) end\n"
        "  local out = tostring(select('#', ...))\n"
        "  for i = 1, select('#', ...) do out = out .. ' ' .. tostring((select(i, ...))) end\n"
        "  return out\n"
        "end\n"
        "local function pass(...) return ... end\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        gTrace.clear();
        std::string text = show + "T.Mark(show(pcall(function() return pass(" + c.call + ") end)))";
        LuaScript* script = Run("unpack.lua", text);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(c.expected, gTrace) << script->GetErrorText();
        mHost->DeleteScript(script);
    }
    // Not caught, it ends the script with a runtime error, and the next script runs.
    gTrace.clear();
    BeginBoxes();
    LuaScript* wide = Run("wide.lua", "local x = unpack({}, -2147483648, 2147483647) T.Mark('past')");
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(LSS_DONE, wide->GetState());
    EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
    EXPECT_NE(nullptr, strstr(wide->GetErrorText(), "too many results to unpack")) << wide->GetErrorText();
    LuaScript* after = Run("after.lua", "T.Mark(select('#', unpack({4, 5}))) T.WaitFrame(1) T.Mark('woke')");
    ASSERT_NE(nullptr, after);
    mHost->Tick(0.1f);
    // The trace was cleared before wide.lua ran, so the missing "past" also shows that the script
    // stopped at its unpack.
    EXPECT_EQ("2 woke", gTrace);
}

TEST_F(LuaScriptTest, ScriptVariablesAreOwnBelow64AndSharedFrom64)
{
    LuaScript* one = Run("one.lua", "T.SetSvar(70, 5) T.SetSvar(5, 1) T.WaitFrame(1)");
    LuaScript* two = Run("two.lua", "T.Mark(T.GetSvar(70) .. ',' .. T.GetSvar(5))");
    ASSERT_TRUE(one && two);
    EXPECT_EQ("5,0", gTrace);
    EXPECT_EQ(1, one->GetSvar(5));
    EXPECT_EQ(0, two->GetSvar(5));
    EXPECT_EQ(5, two->GetSvar(70));
    // The host numbers the shared variables from 0, so a script's 70 is 70 - 64 = 6 here.
    EXPECT_EQ(5, mHost->GetGlobalSvar(6));
    one->IncSvar(70);
    // The variables are signed and have no floor: the script's own 5 goes from 0 to -1.
    two->DecSvar(5);
    EXPECT_EQ(6, two->GetSvar(70));
    EXPECT_EQ(-1, two->GetSvar(5));
    one->ClearSvar(70);
    EXPECT_EQ(0, mHost->GetGlobalSvar(6));
    // Scripts may use 0 to 127. Outside that range writes are dropped, reads give 0 and a wait on
    // the variable is refused.
    const int outside[] = {-1, 128, 1000};
    for (int i : outside)
    {
        one->SetSvar(i, 9);
        one->IncSvar(i);
        EXPECT_EQ(0, one->GetSvar(i));
        EXPECT_EQ(-1, one->SetWaitSvarTrue(i));
    }
    // The refused waits must not replace the wait the script is already in.
    EXPECT_EQ(LSS_WAITFRAME, one->GetState());
    // Shows that none of the writes outside the range landed in a shared variable. The host's own
    // index is checked in the same way: 64 is one past its end and reads as 0.
    for (int i = 0; i < kScriptGlobalSvarCount; ++i)
        EXPECT_EQ(0, mHost->GetGlobalSvar(i));
    EXPECT_EQ(0, mHost->GetGlobalSvar(64));
    // Start clears the script's own variables, not the shared ones.
    mHost->SetGlobalSvar(63, 4);
    std::string path = WriteScript("three.lua", "T.Mark(T.GetSvar(127) .. ',' .. T.GetSvar(0))");
    // Set before the load, which starts the script: the 3 is cleared, so the script reads 0, while
    // the shared 127, the host's 63 + 64, still reads 4.
    two->SetSvar(0, 3);
    EXPECT_EQ(0, two->LoadFile(path.c_str()));
    EXPECT_EQ("5,0 4,0", gTrace);
}

TEST_F(LuaScriptTest, TextsAreCutToTheirFields)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    script->SetName(std::string(400, 'n').c_str());
    EXPECT_EQ((size_t)kScriptNameSize - 1, strlen(script->GetName()));
    script->SetName(nullptr);
    EXPECT_STREQ("", script->GetName());
    // Level 0 keeps Lua from putting the place in front, so the message is exactly 300 letters.
    EXPECT_EQ(-1, script->ExecuteString("error(string.rep('e', 300), 0)"));
    // Of the field one byte goes to the line ending and one to the terminator, which leaves the
    // size less 2 for the message. The line ending is kept even when the text is cut.
    EXPECT_EQ(std::string(kScriptErrorSize - 2, 'e') + "\n", script->GetErrorText());
    // A table has no text form, so a fixed text stands in for it, while the number below is turned
    // into its digits.
    EXPECT_EQ(-1, script->ExecuteString("error({})"));
    EXPECT_STREQ("(error with no message)\n", script->GetErrorText());
    EXPECT_EQ(-1, script->ExecuteString("error(42, 0)"));
    EXPECT_STREQ("42\n", script->GetErrorText());
    // A name full of format directives reaches the log as text.
    script->SetName("%s%n%s");
    EXPECT_EQ(-1, script->ExecuteString("error('%d%s')"));
    // Used as a format string, the %s and %n would look for arguments that nobody passed.
    EXPECT_NE(std::string::npos, LogText().find("SCRIPT::Error in %s%n%s: [string \"Console\"]:1: %d%s\n"));
}
// What a script prints reaches the standard output at once, as the base library writes it (tabs between the
// values, a line ending), although nothing else flushes that stream while the game runs.
TEST_F(LuaScriptTest, PrintReachesTheStandardOutputAtOnce)
{
    LuaScript* script = mHost->CreateScript();
    ASSERT_NE(nullptr, script);
    // Text still in the buffer would otherwise end up in the temporary file and in front of what
    // print writes.
    fflush(stdout);
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the
    // X's.
    char path[] = "/tmp/tb-print-XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(file, STDOUT_FILENO), STDOUT_FILENO);
    // A stream buffered in full, as when the standard output is a pipe or a file.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    int result = script->ExecuteString("print('lap', 3, nil, true)");
    std::string written(64, '\0');
    // Read before the flush below, so the bytes found here were written out by print itself. pread
    // takes its own offset; the file position is shared with the redirected output and already
    // stands behind the text.
    ssize_t got = pread(file, written.data(), written.size(), 0);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    unlink(path);
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // The results are checked after the output is restored, because gtest reports failures on the
    // standard output too.
    EXPECT_EQ(result, 0) << script->GetErrorText();
    ASSERT_GE(got, 0);
    written.resize((size_t)got);
    EXPECT_EQ(written, "lap\t3\tnil\ttrue\n");
}
} // namespace
} // namespace scripttest

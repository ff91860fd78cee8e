/*
 * Drives the console from single characters up to Lua lines that run. ConsoleBuffer is tested
 * alone first: it holds the edit line, hands out a completed line once and keeps the history ring.
 * The GameConsole tests then send text through the input queue, where Enter puts the line into the
 * history and runs it in the console's own script, and any error follows as a newer history line.
 * The last test covers a console built while no script host exists.
 */
#include "GameConsole.h"
#include "ScriptLibFixture.h"
#include "SlInput.h"

#include <gtest/gtest.h>

#include <string>

namespace scripttest
{
namespace
{
SlInputEvent Char(int c)
{
    return SlInputEvent{SL_CHAR, c, 0, 0};
}

// A missing line becomes "(null)", so that the tests can tell it from a line that is present but
// empty.
std::string Line(const ConsoleBuffer& buffer, int i)
{
    const char* line = buffer.GetLine(i);
    return line ? line : "(null)";
}

TEST(ConsoleBuffer, TheRingKeepsTheNewestFortyLinesNewestFirst)
{
    ConsoleBuffer buffer;
    EXPECT_EQ("", Line(buffer, 0));
    for (int i = 1; i <= 45; ++i)
        buffer.AddLine(("line " + std::to_string(i)).c_str());
    EXPECT_EQ("line 45", Line(buffer, 0));
    EXPECT_EQ("line 44", Line(buffer, 1));
    EXPECT_EQ("line 6", Line(buffer, 39));
    EXPECT_EQ("(null)", Line(buffer, 40));
    EXPECT_EQ("(null)", Line(buffer, -1));
    // A line holds at most 79 characters and the rest is dropped. A null text still adds an empty
    // line.
    buffer.AddLine(std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(79, 'x'), Line(buffer, 0));
    buffer.AddLine(nullptr);
    EXPECT_EQ("", Line(buffer, 0));
}

TEST(ConsoleBuffer, CharactersEditTheLineAndEnterCompletesItOnce)
{
    ConsoleBuffer buffer;
    // Only character events edit the line; a key press carrying the same code is turned down.
    SlInputEvent key = {SL_KEYDOWN, 'a', 0, 0};
    EXPECT_EQ(0, buffer.OnChar(&key));
    EXPECT_EQ(0, buffer.OnChar(nullptr));
    SlInputEvent backspace = Char(kConsoleCharBackspace);
    EXPECT_EQ(1, buffer.OnChar(&backspace)); // on an empty line: nothing
    EXPECT_STREQ("", buffer.GetEditLine());
    // The codes 9, 200, 0x263a and 127 are consumed but not stored, so the caller must not take a
    // result of 1 as proof that the line changed. The backspace then removes the c, which leaves
    // "abd".
    for (int c : std::initializer_list<int>{'a', 'b', 9, 200, 0x263a, 127, 'c', kConsoleCharBackspace, 'd'})
    {
        SlInputEvent e = Char(c);
        EXPECT_EQ(1, buffer.OnChar(&e)) << c;
    }
    EXPECT_STREQ("abd", buffer.GetEditLine());
    // Null means that no line has been completed. After Enter the line can be taken once, and the
    // edit line is already empty by then.
    EXPECT_EQ(nullptr, buffer.TakeLine());
    SlInputEvent enter = Char(kConsoleCharEnter);
    EXPECT_EQ(1, buffer.OnChar(&enter));
    EXPECT_STREQ("", buffer.GetEditLine());
    EXPECT_STREQ("abd", buffer.TakeLine());
    EXPECT_EQ(nullptr, buffer.TakeLine());
    for (int i = 0; i < 100; ++i)
    {
        SlInputEvent e = Char('0' + i % 10);
        buffer.OnChar(&e);
    }
    EXPECT_EQ(79u, strlen(buffer.GetEditLine()));
    EXPECT_EQ(1, buffer.OnChar(&enter));
    EXPECT_EQ(79u, strlen(buffer.TakeLine()));
    // Enter on an empty line completes an empty string, which differs from the null for no line at
    // all.
    EXPECT_EQ(1, buffer.OnChar(&enter));
    EXPECT_STREQ("", buffer.TakeLine());
}

class GameConsoleTest : public ScriptLibTest
{
  protected:
    void SetUp() override
    {
        ScriptLibTest::SetUp();
        SlEventFlush();
        // The console registers its script with the host made by the base SetUp, so it is created
        // after that and deleted before the base TearDown.
        mConsole = new GameConsole();
    }

    void TearDown() override
    {
        delete mConsole;
        SlEventFlush();
        ScriptLibTest::TearDown();
    }

    // Posts the text's characters (and Enter when asked) through the input queue and hands every event
    // taken from it to the console; the number of events the console did not consume.
    int Type(const std::string& text, int enter = 1)
    {
        std::string keys = text;
        if (enter)
            keys += (char)kConsoleCharEnter;
        int passed = 0;
        // Text goes in by half a ring at a time and the queue is emptied after each part, so a
        // long line cannot overflow the ring.
        for (size_t at = 0; at < keys.size(); at += SL_EVENT_RING_SIZE / 2)
        {
            // The cast keeps characters above 127 from turning into negative codes.
            for (size_t i = at; i < keys.size() && i < at + SL_EVENT_RING_SIZE / 2; ++i)
                SlEventPost(SL_CHAR, (unsigned char)keys[i], 0);
            SlInputEvent e;
            while (SlEventGet(&e) == 0)
                passed += !mConsole->OnInput(&e);
        }
        return passed;
    }

    std::string History(int i) const { return Line(*mConsole->GetBuffer(), i); }

    GameConsole* mConsole = nullptr;
};

TEST_F(GameConsoleTest, StartsHiddenWithTheBannerAndItsOwnScript)
{
    EXPECT_EQ(0, mConsole->IsVisible());
    EXPECT_EQ("Press [~] to exit", History(0));
    EXPECT_EQ("Lua input console", History(1));
    // The newest line has index 0, so the banner reads from top to bottom as index 2, 1, 0.
    EXPECT_EQ("Turfstorm", History(2));
    ASSERT_NE(nullptr, mConsole->GetScript());
    EXPECT_STREQ("GameConsole", mConsole->GetScript()->GetName());
    EXPECT_EQ(0, mConsole->GetScript()->GetAutoDelete());
    EXPECT_EQ(1, mHost->GetCount());
    delete mConsole;
    // TearDown deletes the pointer again, which does nothing once it is null.
    mConsole = nullptr;
    EXPECT_EQ(0, mHost->GetCount());
}

TEST_F(GameConsoleTest, HiddenItTakesNothingVisibleEverythingButTheToggleCharacter)
{
    // The two events not consumed are the x and the Enter that Type adds.
    EXPECT_EQ(2, Type("x"));
    EXPECT_STREQ("", mConsole->GetBuffer()->GetEditLine());
    SlEventPost(SL_KEYDOWN, 30, 0);
    // Showing the console also throws away input that was queued before, so an old key press does
    // not reach it.
    mConsole->Toggle();
    EXPECT_EQ(0, SlEventCount());
    EXPECT_EQ(1, mConsole->IsVisible());
    const SlInputEvent others[] = {
        {SL_KEYDOWN, 41, 0, 0},   {SL_KEYUP, 41, 0, 0},   {SL_MOUSE0DOWN, 0, 0, 0}, {SL_MOUSEMOVE, 3, 4, 0},
        {SL_MENUSELECT, 0, 0, 0}, {SL_PADSTATE, 0, 0, 0}, {1049, 0, 0, 0},          Char('~'),
    };
    for (SlInputEvent e : others)
        EXPECT_EQ(1, mConsole->OnInput(&e)) << e.type;
    // The toggle character is left to the caller even while the console is visible, and so is a
    // null event. Of all the events sent, only '~' ends up in the edit line.
    SlInputEvent toggle = Char(kConsoleToggleChar);
    EXPECT_EQ(0, mConsole->OnInput(&toggle));
    EXPECT_EQ(0, mConsole->OnInput(nullptr));
    EXPECT_STREQ("~", mConsole->GetBuffer()->GetEditLine());
    mConsole->Toggle();
    EXPECT_EQ(0, mConsole->IsVisible());
    SlEventPost(SL_CHAR, 'a', 0);
    mConsole->Activate();
    EXPECT_EQ(0, SlEventCount());
    EXPECT_EQ(1, mConsole->IsVisible());
    // Activating twice leaves the console visible, where a second Toggle would hide it.
    mConsole->Activate();
    EXPECT_EQ(1, mConsole->IsVisible());
}

TEST_F(GameConsoleTest, ATypedLineGoesIntoTheHistoryAndRunsAsLua)
{
    mConsole->Activate();
    // Without Enter the text waits in the edit line; the next call removes the "xx" with two
    // backspaces and then completes it. At 70 characters it stays below the limit of 79.
    EXPECT_EQ(0, Type("T.Mark('hello ' .. 6 * 7) Script.SetSvar(3, 9) Script.SetSvar(66, 4)xx", 0));
    EXPECT_EQ(0, Type("\b\b"));
    EXPECT_EQ("hello 42", gTrace);
    EXPECT_EQ("T.Mark('hello ' .. 6 * 7) Script.SetSvar(3, 9) Script.SetSvar(66, 4)", History(0));
    EXPECT_EQ("Press [~] to exit", History(1));
    EXPECT_EQ(9, mConsole->GetScript()->GetSvar(3));
    // Index 3 was stored in the console's own script, while index 66 ended up in slot 2 of the
    // host's globals.
    EXPECT_EQ(4, mHost->GetGlobalSvar(2));
    EXPECT_STREQ("", mConsole->GetBuffer()->GetEditLine());
    EXPECT_EQ(0, Type("x = 5"));
    // A global set by one line is still there for the next, so x + 1 gives 6.
    EXPECT_EQ(0, Type("T.Mark(x + 1)"));
    EXPECT_EQ("hello 42 6", gTrace);
    // Console lines get no way to the operating system.
    EXPECT_EQ(0, Type("T.Mark(type(io)..type(os)..type(dofile)..type(require)..type(debug))"));
    EXPECT_EQ("hello 42 6 nilnilnilnilnil", gTrace);
    EXPECT_EQ(0, Type(""));
    EXPECT_EQ("", History(0));
    EXPECT_EQ(LSS_NOTLOADED, mConsole->GetScript()->GetState());
}

TEST_F(GameConsoleTest, ErrorsFollowTheLineInTheHistoryAndAreLoggedWithoutABox)
{
    mConsole->Activate();
    BeginBoxes();
    Type("error('boom')");
    // The typed line enters the history before it runs, so its error is the newer entry at index 0
    // and the line itself is at index 1.
    std::string line = History(0);
    EXPECT_NE(std::string::npos, line.find("boom")) << line;
    EXPECT_EQ("error('boom')", History(1));
    Type("x = = 1");
    EXPECT_EQ("x = = 1", History(1));
    EXPECT_NE("", History(0));
    EXPECT_NE(History(1), History(0));
    Type("Entity.GetName(NULLENT)");
    EXPECT_EQ("Bad entity pointer.", History(0));
    // A wait cannot suspend a console line: Lua's own error, and the console's script is left as it was.
    Type("Script.WaitFrame(1) T.Mark('not reached')");
    EXPECT_NE(std::string::npos, History(0).find("yield")) << History(0);
    EXPECT_EQ("", TakeBoxes());
    EXPECT_EQ(LSS_NOTLOADED, mConsole->GetScript()->GetState());
    // Had the wait suspended the line, these ticks would give it the chance to resume and leave
    // its mark in the trace.
    mHost->Tick(0.25f);
    mHost->Tick(0.25f);
    EXPECT_EQ("", gTrace);
    // One entry each for the raised error, the syntax error, the bad entity and the refused wait.
    EXPECT_EQ(4, Count(LogText(), "SCRIPT::Error in GameConsole: "));
    Type("T.Mark('still running')");
    EXPECT_EQ("still running", gTrace);
}

TEST_F(GameConsoleTest, LinesWithNewlinesBecomeSeveralHistoryLines)
{
    mConsole->AddLine("one\ntwo\n");
    // A newline ends a line and does not start another, so the first call adds two lines and this
    // one adds a single empty line. With the null and the cut 200 characters that makes five,
    // which puts the banner's last line at index 5.
    mConsole->AddLine("\n");
    mConsole->AddLine(nullptr);
    mConsole->AddLine(std::string(200, 'y').c_str());
    EXPECT_EQ(std::string(79, 'y'), History(0));
    EXPECT_EQ("", History(1));
    EXPECT_EQ("", History(2));
    EXPECT_EQ("two", History(3));
    EXPECT_EQ("one", History(4));
    EXPECT_EQ("Press [~] to exit", History(5));
}

TEST(GameConsoleWithoutHost, KeepsItsHistoryAndRunsNothing)
{
    // This test does without the script fixture because that one brings a host, which would give
    // the console a script.
    ASSERT_EQ(nullptr, ScriptHost::Instance());
    GameConsole console;
    EXPECT_EQ(nullptr, console.GetScript());
    console.Activate();
    for (int c : std::initializer_list<int>{'x', '=', '1', kConsoleCharEnter})
    {
        SlInputEvent e = Char(c);
        EXPECT_EQ(1, console.OnInput(&e));
    }
    // The typed line is still recorded, and the notice follows it where an error would otherwise
    // stand.
    EXPECT_STREQ(kConsoleNoScript, console.GetBuffer()->GetLine(0));
    EXPECT_STREQ("x=1", console.GetBuffer()->GetLine(1));
}
} // namespace
} // namespace scripttest

// The editor in the real program under the test's X server, driven by key presses and mouse moves
// synthesised at the server: a developer's game in a window reaches a practice run from the menus, the
// mower's flag is held, F8 enters Editor Mode, a press in the game view picks the sign in front of the
// observer, its "yaw" row is changed and undone through the menu, a drag moves it 5.4 m away from the
// camera, its "yaw" row is changed again, "Save All Changed Entities" writes the track file and F8 leaves
// Editor Mode; a second start shows the sign where it was left. The screens are written as editor-e2e-*.png
// and editor-again-*.png into the test's build folder; the program runs from a copy of its folder, so the
// built track file stays as it was built.
#include "ProgramUnderX.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
using namespace programx;

// The observer of the developer mode stands here (the configuration's "observer" keys), facing +z: the
// sign beside the course stands 9.6 m ahead, in the middle of the view. A pick takes the entity whose
// centre is nearest among those the ray meets, and the track zone the sign stands on is centred 13 m
// away: after the sign is moved 5.4 m on, the second start looks from 5 m further on.
std::string Config(int observerZ)
{
    return "developer=1\nrunHwConfig=0\nwindowed=1\nobserver.x=378\nobserver.y=8\nobserver.z=" +
           std::to_string(observerZ) + "\n";
}
constexpr const char* kTrack = "Data/Maps/Yard/Yard.ini";
constexpr float kSignZ = 237.58f;
constexpr float kSignYaw = 3.1416f;
// 270 pixels up at 0.02 m a pixel.
constexpr float kDragged = 5.4f;

bool IsRacing(const Shot& s)
{
    return CyanTitleWidth(s) == 0 && s.Bright(20, 10, 130, 32) > 15;
}

const uint8_t* Pixel(const Shot& s, int x, int y)
{
    return &s.rgb[((size_t)y * s.width + x) * 3];
}

// Share of light grey panel pixels in a rectangle of window pixels.
float GreyShare(const Shot& s, int x0, int y0, int x1, int y1)
{
    int n = 0, all = 0;
    for (int y = y0; y < y1 && y < s.height; ++y)
        for (int x = x0; x < x1 && x < s.width; ++x, ++all)
        {
            const uint8_t* p = Pixel(s, x, y);
            n += p[0] > 200 && p[1] > 200 && p[2] > 200 && std::abs(p[0] - p[2]) < 12;
        }
    return all ? (float)n / all : 0;
}

// Mean difference of the two shots' pixels over a rectangle of window pixels.
float Difference(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1)
{
    long sum = 0, n = 0;
    for (int y = y0; y < y1 && y < a.height && y < b.height; ++y)
        for (int x = x0; x < x1 && x < a.width && x < b.width; ++x, n += 3)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(Pixel(a, x, y)[c] - Pixel(b, x, y)[c]);
    return n ? (float)sum / n : 0;
}

// Over the sign as first seen.
float SignDifference(const Shot& a, const Shot& b)
{
    return Difference(a, b, 345, 240, 444, 292);
}

// The side panel's grey down the right of the 1024 x 768 editor window.
bool IsEditor(const Shot& s)
{
    return s.width > 900 && GreyShare(s, s.width - 200, 480, s.width - 20, s.height - 20) > 0.6f;
}

// The property view's title: dark text on the panel's grey below the game view.
bool HasPropertyTitle(const Shot& s)
{
    int dark = 0;
    for (int y = 500; y < 516 && y < s.height; ++y)
        for (int x = 400; x < 560 && x < s.width; ++x)
            dark += Pixel(s, x, y)[0] < 80;
    return dark > 40;
}

// The value of key in section of an initialisation file's text; NAN when missing.
float IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    size_t at = text.find("[" + section + "]");
    if (at == std::string::npos)
        return NAN;
    size_t end = text.find("\n[", at + 1);
    size_t k = text.find("\n" + key + "=", at);
    if (k == std::string::npos || (end != std::string::npos && k > end))
        return NAN;
    return std::strtof(text.c_str() + k + key.size() + 2, nullptr);
}

class EditorEndToEndTest : public ProgramUnderXTest
{
  protected:
    void SetUp() override
    {
        ProgramUnderXTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UsePrivateProgramFolder());
        mTrack = mFolder + kTrack;
        mSaved = testfiles::ReadFile(mTrack);
    }
    void TearDown() override
    {
        ProgramUnderXTest::TearDown();
        if (!mSaved.empty())
            testfiles::WriteFile(mTrack, mSaved);
    }

    void MoveTo(int x, int y)
    {
        Output("xdotool mousemove --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y));
    }
    // The game reads the mouse once a frame: the button is held over two captured frames.
    void HoldFrames()
    {
        Shot s;
        Capture(mWindow, &s);
        Capture(mWindow, &s);
    }
    void Click(int x, int y)
    {
        MoveTo(x, y);
        HoldFrames();
        Output("xdotool mousedown 1");
        HoldFrames();
        Output("xdotool mouseup 1");
        HoldFrames();
    }
    // A row's edit line: everything selected and the text typed (each key writes the field). The keys
    // also reach the keyboard's pad, which flies the observer: none of these is one of its keys.
    void TypeInto(int x, int y, const std::string& keys)
    {
        Click(x, y);
        Keys("End shift+Home " + keys);
        HoldFrames();
    }
    void MenuCommand(int itemY)
    {
        Click(77, 10);
        Click(140, itemY);
    }

    // From the main menu to a practice run of the circuit's next race, then into Editor Mode.
    void PracticeInEditorMode(const std::string& prefix)
    {
        Keys("Return");
        ASSERT_TRUE(
            WaitForScreen(prefix + "-circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
        Keys("Return");
        ASSERT_TRUE(
            WaitForScreen(prefix + "-next-race", [](const Shot& s) { return Titled(s, kNextRaceTitle); }));
        Keys("Down Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-setup", [](const Shot& s) { return Titled(s, kSetupTitle); }));
        Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-intro",
                                  [](const Shot& s) { return Titled(s, kPracticeTitle) || IsRacing(s); }));
        Shot intro;
        ASSERT_TRUE(Capture(mWindow, &intro));
        if (Titled(intro, kPracticeTitle))
            Keys("Return");
        ASSERT_TRUE(WaitForScreen(prefix + "-racing", IsRacing));
        // In Editor Mode the computer drives the mower. Once the lap clock runs (the start is given), the
        // developer key F holds the mower's flag: it waits, and the race cannot end under the editor.
        Shot start;
        ASSERT_TRUE(Capture(mWindow, &start));
        ASSERT_TRUE(WaitForScreen(prefix + "-clock", [&](const Shot& s)
                                  { return Difference(start, s, 520, 12, 610, 30) > 2.0f; }));
        Keys("f");
        Keys("F8");
        ASSERT_TRUE(WaitForScreen(prefix + "-editor-mode", IsEditor));
    }

    // Polls the track file until check holds (a bounded number of frames); its last text.
    std::string WaitForTrack(const std::function<bool(const std::string&)>& check)
    {
        std::string text = testfiles::ReadFile(mTrack);
        for (int i = 0; i < 200 && !check(text); ++i)
        {
            HoldFrames();
            text = testfiles::ReadFile(mTrack);
        }
        return text;
    }

    std::string mTrack, mSaved;
};
} // namespace

TEST_F(EditorEndToEndTest, PickChangeUndoDragChangeSaveLeaveAndRestart)
{
    RequireDisplay();
    ASSERT_FALSE(mSaved.empty()) << mTrack;
    ASSERT_FLOAT_EQ(IniValue(mSaved, "Sign00", "z"), kSignZ);
    ASSERT_FLOAT_EQ(IniValue(mSaved, "Sign00", "yaw"), kSignYaw);
    WriteConfig(Config(228));
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithNewProfile("editor-e2e", "shift+e");
    PracticeInEditorMode("editor-e2e-7");

    Click(398, 264);
    ASSERT_TRUE(WaitForScreen("editor-e2e-8-picked", HasPropertyTitle));
    Shot picked, changed, undone;
    ASSERT_TRUE(Capture(mWindow, &picked));
    // The "yaw" row turns the sign edge on; "Undo changes!" (the Entity menu's third command) turns it back.
    TypeInto(545, 677, "1 period 5");
    ASSERT_TRUE(WaitForScreen("editor-e2e-9-changed",
                              [&](const Shot& s)
                              {
                                  changed = s;
                                  return SignDifference(picked, s) > 30.0f;
                              }));
    MenuCommand(67);
    ASSERT_TRUE(WaitForScreen("editor-e2e-10-undone",
                              [&](const Shot& s)
                              {
                                  undone = s;
                                  return SignDifference(picked, s) < 10.0f;
                              }))
        << "against the turned sign " << SignDifference(picked, changed) << ", now "
        << SignDifference(picked, undone);
    // Dragged up 270 pixels after the 20 of the threshold: away from the camera, along +z.
    MoveTo(398, 264);
    HoldFrames();
    Output("xdotool mousedown 1");
    HoldFrames();
    for (int i = 0; i < 10; ++i)
    {
        Output("xdotool mousemove_relative -- 0 -27");
        HoldFrames();
    }
    Output("xdotool mouseup 1");
    HoldFrames();
    WaitForScreen(
        "editor-e2e-11-dragged", [](const Shot&) { return true; }, 1);
    // The "yaw" row again, then "Save All Changed Entities".
    TypeInto(545, 677, "2");
    MenuCommand(50);
    std::string saved =
        WaitForTrack([](const std::string& t) { return IniValue(t, "Sign00", "yaw") == 2.0f; });
    WaitForScreen(
        "editor-e2e-12-saved", [](const Shot&) { return true; }, 1);
    EXPECT_FLOAT_EQ(IniValue(saved, "Sign00", "yaw"), 2.0f);
    EXPECT_NEAR(IniValue(saved, "Sign00", "z"), kSignZ + kDragged, 0.05f) << "undone, then dragged";
    EXPECT_NEAR(IniValue(saved, "Sign00", "x"), 378.0f, 0.05f);
    EXPECT_FLOAT_EQ(IniValue(saved, "Sign01", "z"), IniValue(mSaved, "Sign01", "z")) << "the rest stays";
    EXPECT_FLOAT_EQ(IniValue(saved, "Zone09", "z"), IniValue(mSaved, "Zone09", "z"));
    Keys("F8");
    ASSERT_TRUE(
        WaitForScreen("editor-e2e-13-left", [](const Shot& s) { return !IsEditor(s) && IsRacing(s); }));
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;

    // A new start loads the sign as it was left: saved again from the editor, the file keeps the values.
    WriteConfig(Config(233));
    Start();
    ASSERT_FALSE(mWindow.empty());
    ReachMainMenuWithSavedProfile("editor-again");
    PracticeInEditorMode("editor-again-6");
    Click(398, 264);
    ASSERT_TRUE(WaitForScreen("editor-again-7-picked", HasPropertyTitle));
    testfiles::WriteFile(mTrack, mSaved);
    // "Save Selected Entity": the entity's values as loaded go back into the file put back meanwhile.
    MenuCommand(33);
    std::string again =
        WaitForTrack([](const std::string& t) { return IniValue(t, "Sign00", "yaw") == 2.0f; });
    EXPECT_FLOAT_EQ(IniValue(again, "Sign00", "yaw"), 2.0f);
    EXPECT_NEAR(IniValue(again, "Sign00", "z"), kSignZ + kDragged, 0.05f);
}

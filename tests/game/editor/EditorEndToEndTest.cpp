// The editor in the real program under the test's X server, driven by key presses and mouse moves
// synthesised at the server: a developer's game in a window reaches a practice run from the menus, F8
// enters Editor Mode, a press in the game view picks the track zone in front of the observer, its "z" row
// is changed and undone through the menu, a drag moves it 5.4 m away from the camera, its "height" row is
// changed, "Save All Changed Entities" writes the track file and F8 leaves Editor Mode. The screens are
// written as editor-e2e-*.png into the test's build folder; the built track file is put back afterwards.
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
// course's zone 9 fills the middle of the view.
constexpr const char* kConfig = "developer=1\nrunHwConfig=0\nwindowed=1\nobserver.x=378\nobserver.y=8\n"
                                "observer.z=228\n";
constexpr const char* kTrack = "Data/Maps/Yard/Yard.ini";
constexpr float kZoneZ = 219.35f;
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
    // A row's edit line: everything selected and the text typed (each key writes the field).
    void TypeInto(int x, int y, const std::string& keys)
    {
        Click(x, y);
        Keys("ctrl+a " + keys);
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
    ASSERT_FLOAT_EQ(IniValue(mSaved, "Zone09", "z"), kZoneZ);
    WriteConfig(kConfig);
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithNewProfile("editor-e2e", "shift+e");
    PracticeInEditorMode("editor-e2e-7");

    Click(398, 264);
    ASSERT_TRUE(WaitForScreen("editor-e2e-8-picked", HasPropertyTitle));
    // The "z" row, then "Undo changes!" (the Entity menu's third command) puts the picked value back.
    TypeInto(545, 615, "2 3 0");
    WaitForScreen(
        "editor-e2e-9-changed", [](const Shot&) { return true; }, 1);
    MenuCommand(67);
    WaitForScreen(
        "editor-e2e-10-undone", [](const Shot&) { return true; }, 1);
    // Dragged up 270 pixels after the 20 of the threshold: away from the camera, along +z.
    MoveTo(398, 300);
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
    // The "height" row, then "Save All Changed Entities".
    TypeInto(545, 698, "1 2");
    MenuCommand(50);
    std::string saved =
        WaitForTrack([](const std::string& t) { return IniValue(t, "Zone09", "height") == 12.0f; });
    WaitForScreen(
        "editor-e2e-12-saved", [](const Shot&) { return true; }, 1);
    EXPECT_FLOAT_EQ(IniValue(saved, "Zone09", "height"), 12.0f);
    EXPECT_NEAR(IniValue(saved, "Zone09", "z"), kZoneZ + kDragged, 0.05f) << "undone, then dragged";
    EXPECT_NEAR(IniValue(saved, "Zone09", "x"), 387.70f, 0.05f);
    EXPECT_FLOAT_EQ(IniValue(saved, "Zone08", "z"), IniValue(mSaved, "Zone08", "z")) << "the rest stays";
    Keys("F8");
    ASSERT_TRUE(
        WaitForScreen("editor-e2e-13-left", [](const Shot& s) { return !IsEditor(s) && IsRacing(s); }));
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;

    // A new start loads the zone as it was left: saved again from the editor, the file keeps the values.
    Start();
    ASSERT_FALSE(mWindow.empty());
    ASSERT_TRUE(WaitForScreen("editor-again-1-logos", IsLogos));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("editor-again-2-warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("editor-again-3-title", IsTitle));
    Keys("Return");
    ASSERT_TRUE(
        WaitForScreen("editor-again-4-choose-profile", [](const Shot& s)
                      { return s.Bright(240, 135, 420, 160) > 20 && s.Bright(120, 70, 520, 110) > 100; }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("editor-again-5-main-menu", IsMainMenu));
    PracticeInEditorMode("editor-again-6");
    Click(398, 264);
    ASSERT_TRUE(WaitForScreen("editor-again-7-picked", HasPropertyTitle));
    testfiles::WriteFile(mTrack, mSaved);
    // "Save Selected Entity": the entity's values as loaded go back into the file put back meanwhile.
    MenuCommand(33);
    std::string again =
        WaitForTrack([](const std::string& t) { return IniValue(t, "Zone09", "height") == 12.0f; });
    EXPECT_FLOAT_EQ(IniValue(again, "Zone09", "height"), 12.0f);
    EXPECT_NEAR(IniValue(again, "Zone09", "z"), kZoneZ + kDragged, 0.05f);
}

// The editor in the real game on the sample race, in its window: Editor Mode lays the panels round the
// game view, a click in the view picks what lies under the cursor and the property view shows it. The
// window is read back through the X server (the panels are drawn over the presented frame) and written
// as PNG files into the build folder.
#include "Editor.h"
#include "RaceFrames.h"

#include "EntMsg.h"
#include "SlInput.h"
#include "TestRequire.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace
{
using windowcapture::Shot;

const uint8_t* Pixel(const Shot& s, int x, int y)
{
    return &s.rgb[((size_t)y * s.width + x) * 3];
}

// Share of the rectangle's pixels (window pixels) that are the light grey of the panels.
float PanelShare(const Shot& s, const EditorRect& r)
{
    int n = 0, all = 0;
    for (int y = r.y + 4; y < r.y + r.h - 4; ++y)
        for (int x = r.x + 4; x < r.x + r.w - 4; ++x, ++all)
        {
            const uint8_t* p = Pixel(s, x, y);
            n += p[0] > 200 && p[1] > 200 && p[2] > 200 && abs(p[0] - p[2]) < 12;
        }
    return all ? (float)n / all : 0;
}

// Share of the top sixth of the rectangle that is the sky's blue.
float SkyShare(const Shot& s, const EditorRect& r)
{
    int n = 0, all = 0;
    for (int y = r.y + 4; y < r.y + r.h / 6; ++y)
        for (int x = r.x + 4; x < r.x + r.w - 4; ++x, ++all)
            n += Pixel(s, x, y)[2] > Pixel(s, x, y)[0] + 20;
    return all ? (float)n / all : 0;
}

bool CaptureWindow(const std::string& window, const std::string& name, Shot* shot)
{
    return windowcapture::Capture(window, shot) && windowcapture::SavePng(name, *shot) == 0;
}

class EditorFramesTest : public raceframes::RaceFramesFixture
{
  protected:
    void BeforeCreate() override
    {
        mkdir((mFolder + "Saves").c_str(), 0755);
        std::ofstream(mFolder + "Saves/Config.ini") << "[Kx Config]\nrunHwConfig=0\nwindowed=1\ndeveloper=1\n";
        GameInstallEditor();
    }
    void TearDown() override
    {
        RaceFramesFixture::TearDown();
        GameSetEditorMaker(nullptr);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            game->Update(0);
            game->Render();
        }
    }
};
} // namespace

TEST_F(EditorFramesTest, EditorModeShowsThePanelsRoundTheViewAndAClickPicks)
{
    TB_REQUIRE(system("command -v xwd >/dev/null && command -v xdotool >/dev/null") == 0,
               "no xwd or xdotool");
    Editor* editor = dynamic_cast<Editor*>(game->mEditor);
    ASSERT_NE(editor, nullptr) << "\"windowed\" makes an editor";
    ASSERT_EQ(game->mWorld.mSelection, editor->GetSelection());
    BuildWorld(1);
    Settle(30);
    std::string window = windowcapture::Output("xdotool search --onlyvisible --pid " +
                                               std::to_string(getpid()) + " | head -n 1");
    ASSERT_FALSE(window.empty());
    Frames(2);
    Shot shot;
    ASSERT_TRUE(CaptureWindow(window, "editor-0-game", &shot));
    editor->SetRootEntity(game->mRoot);
    editor->EnterEditMode(mApp.mHwnd);
    ASSERT_EQ(editor->IsEditMode(), 1);
    Frames(3);
    EditorWindow& w = editor->Window();
    const EditorLayout& l = w.GetLayout();
    RECT client;
    ASSERT_TRUE(GetClientRect(mApp.mHwnd, &client));
    EXPECT_EQ(l.sidePanel.x + l.sidePanel.w + kEditorSideGap, client.right);
    EXPECT_EQ(D3dScreen.screenWidth, l.gameView.w);
    EXPECT_EQ(D3dScreen.screenHeight, l.gameView.h);

    ASSERT_TRUE(CaptureWindow(window, "editor-1-panels", &shot));
    ASSERT_GE(shot.width, client.right);
    EXPECT_GT(PanelShare(shot, l.sidePanel), 0.5f);
    EXPECT_GT(PanelShare(shot, l.console), 0.5f);
    // The world's sky fills the top of the view, as it fills the top of the game's own frame.
    EXPECT_GT(SkyShare(shot, l.gameView), 0.3f);

    // A click in the lower middle of the view lands on the course.
    w.SetCursor(l.gameView.x + l.gameView.w / 2, l.gameView.y + l.gameView.h * 3 / 4);
    w.SetViewFocused(1);
    SlInputEvent down = {SL_MOUSE0DOWN, 0, 0, 0};
    w.OnInputEvent(&down);
    ASSERT_EQ(w.SelectionCount(), 1);
    Ent* picked = w.GetSelection()[0];
    EXPECT_EQ(w.Params().Entity(), picked);
    EXPECT_GT(w.Params().RowCount(), 0);
    Frames(2);
    ASSERT_TRUE(CaptureWindow(window, "editor-2-picked", &shot));

    editor->LeaveEditMode();
    EXPECT_EQ(w.SelectionCount(), 0);
    ASSERT_TRUE(GetClientRect(mApp.mHwnd, &client));
    EXPECT_EQ(D3dScreen.screenWidth, client.right);
}

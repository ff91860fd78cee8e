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
struct WindowShot
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[((size_t)y * w + x) * 3]; }
    // Share of the rectangle's pixels that are the light grey of the panels.
    float PanelShare(int x0, int y0, int x1, int y1) const
    {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
            {
                const unsigned char* p = At(x, y);
                n += p[0] > 200 && p[1] > 200 && p[2] > 200 && abs(p[0] - p[2]) < 12;
            }
        return all ? (float)n / all : 0;
    }
    // Share of the rectangle's pixels that are the sky's blue.
    float SkyShare(int x0, int y0, int x1, int y1) const
    {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                n += At(x, y)[2] > At(x, y)[0] + 20;
        return all ? (float)n / all : 0;
    }
};

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[256];
        while (fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The window as the X server shows it, written as a PNG file.
bool CaptureWindow(const std::string& window, const std::string& png, WindowShot* shot)
{
    return windowcapture::Capture(window, &shot->w, &shot->h, &shot->rgb) &&
           stbi_write_png(png.c_str(), shot->w, shot->h, 3, shot->rgb.data(), shot->w * 3) != 0;
}

class EditorFramesTest : public raceframes::RaceFramesFixture
{
  protected:
    void BeforeCreate() override
    {
        mkdir((mFolder + "Saves").c_str(), 0755);
        std::ofstream(mFolder + "Saves/Config.ini") << "[Kx Config]\nwindowed=1\ndeveloper=1\n";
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
    std::string window =
        Output("xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | head -n 1");
    ASSERT_FALSE(window.empty());
    Frames(2);
    WindowShot shot;
    ASSERT_TRUE(CaptureWindow(window, std::string(TB_PNG_FOLDER) + "/editor-0-game.png", &shot));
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

    ASSERT_TRUE(CaptureWindow(window, std::string(TB_PNG_FOLDER) + "/editor-1-panels.png", &shot));
    ASSERT_GE(shot.w, client.right);
    EXPECT_GT(shot.PanelShare(l.sidePanel.x + 4, l.sidePanel.y + 40, l.sidePanel.x + l.sidePanel.w - 4,
                              l.sidePanel.y + l.sidePanel.h - 4),
              0.5f);
    EXPECT_GT(shot.PanelShare(l.console.x + 4, l.console.y + 4, l.console.x + l.console.w - 4,
                              l.console.y + l.console.h - 4),
              0.5f);
    // The world's sky fills the top of the view, as it fills the top of the game's own frame.
    EXPECT_GT(shot.SkyShare(l.gameView.x + 10, l.gameView.y + 10, l.gameView.x + l.gameView.w - 10,
                            l.gameView.y + l.gameView.h / 6),
              0.3f);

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
    ASSERT_TRUE(CaptureWindow(window, std::string(TB_PNG_FOLDER) + "/editor-2-picked.png", &shot));

    editor->LeaveEditMode();
    EXPECT_EQ(w.SelectionCount(), 0);
    ASSERT_TRUE(GetClientRect(mApp.mHwnd, &client));
    EXPECT_EQ(D3dScreen.screenWidth, client.right);
}

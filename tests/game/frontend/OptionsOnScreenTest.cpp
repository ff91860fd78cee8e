// The option screens in the real program under the test's X server, driven by key presses at the server:
// the brightness slider moved to its ends changes what the window shows (the stand-in draws the gamma
// ramp itself in a window), and the music slider changes the level the sound stand-in writes through
// OpenAL Soft's wave back end. The screens are written as PNG files into the test's build folder.
#include "ProgramUnderX.h"
#include "TestRequire.h"
#include "WaveCapture.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace
{
using namespace programx;
using Clock = std::chrono::steady_clock;

// Mean of the three channels over a rectangle in menu units.
double MeanLevel(const Shot& s, float x0, float y0, float x1, float y1)
{
    double sum = 0;
    int n = 0;
    for (float y = y0; y < y1; y += 480.0f / s.height)
        for (float x = x0; x < x1; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            sum += p[0] + p[1] + p[2];
            n += 3;
        }
    return n ? sum / n : 0;
}

// Pixels of a slider's fill (blue, brighter than the empty part) in a row band, in menu-unit columns.
int FillWidth(const Shot& s, float y0, float y1)
{
    int columns = 0;
    for (float x = 0; x < 640; x += 1.0f)
    {
        int blue = 0;
        for (float y = y0; y < y1; y += 1.0f)
        {
            const uint8_t* p = s.At(x, y);
            blue += p[2] > 180 && p[2] > p[0] + 100 && p[2] > p[1] + 100;
        }
        columns += blue > 0;
    }
    return columns;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsOnScreenTest : public ProgramUnderXTest
{
  protected:
    void SetUp() override
    {
        ProgramUnderXTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        std::string here = std::string(cwd) + "/";
        mWave = here + "options-sound.wav";
        mConf = here + "options-sound.conf";
        mChildErrors = here + "options-stderr.txt";
        remove(mWave.c_str());
        std::ofstream(mConf) << wave::ConfigText(mWave);
        mChildEnvironment = {"ALSOFT_CONF=" + mConf, "ALSOFT_DRIVERS=wave"};
    }

    // Holds the key down until the screen shows what check looks for.
    bool HoldUntil(const std::string& key, const std::string& name,
                   const std::function<bool(const Shot&)>& check)
    {
        EXPECT_EQ(system(("xdotool keydown " + key).c_str()), 0);
        bool seen = WaitForScreen(name, check);
        EXPECT_EQ(system(("xdotool keyup " + key).c_str()), 0);
        return seen;
    }

    // Captures the window for at least seconds; the last capture.
    Shot Watch(double seconds)
    {
        Shot shot;
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end)
            Capture(mWindow, &shot);
        return shot;
    }

    std::string mWave, mConf;
};
} // namespace

// The first slider's bar, and the part of the page below it that no slider of the page changes.
constexpr float kBarTop = 127, kBarBottom = 138;
constexpr int kFullBar = 190, kEmptyBar = 4;
// From one slider to the next: the 14-point font's line advance (30 in the sample font) and 8.
constexpr float kRowStep = 38;

// Pixels of the focus colour (yellow) in a rectangle in menu units.
int Yellow(const Shot& s, float x0, float y0, float x1, float y1)
{
    int count = 0;
    for (float y = y0; y < y1; y += 480.0f / s.height)
        for (float x = x0; x < x1; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            count += p[0] > 200 && p[1] > 200 && p[2] < 100;
        }
    return count;
}

// The main menu with its "Options" entry focused.
bool IsOptionsEntryFocused(const Shot& s)
{
    // "Options" two 14-point rows under the 22-point entries (the sample font steps them by 32).
    return IsMainMenu(s) && Yellow(s, 240, 278, 330, 296) > 20;
}

bool IsOptions(const Shot& s)
{
    // The title row, "Video" focused at the top of the arc and the start-up dialog switch below.
    return s.Bright(120, 70, 520, 110) > 50 && Yellow(s, 260, 133, 350, 155) > 20 &&
           s.Bright(100, 281, 390, 298) > 40;
}

double PageLevel(const Shot& s)
{
    return MeanLevel(s, 0, 150, 640, 480);
}

TEST_F(OptionsOnScreenTest, BrightnessChangesTheWindowAndTheMusicSliderTheLevelHeard)
{
    RequireDisplay();
    WriteConfig("runHwConfig=0\n");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ReachMainMenuWithNewProfile("options-0", "shift+o");
    Keys("Down Down Down Down");
    ASSERT_TRUE(WaitForScreen("options-1-main-menu", IsOptionsEntryFocused));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("options-1-options", IsOptions));
    Keys("Return");
    Shot opened;
    ASSERT_TRUE(WaitForScreen("options-2-video",
                              [&](const Shot& s)
                              {
                                  opened = s;
                                  int fill = FillWidth(s, kBarTop, kBarBottom);
                                  return fill > 80 && fill < 120;
                              }))
        << "brightness at the middle";
    double middle = PageLevel(opened);

    Shot brightest, darkest;
    ASSERT_TRUE(HoldUntil("Right", "options-3-brightest",
                          [&](const Shot& s)
                          {
                              brightest = s;
                              return FillWidth(s, kBarTop, kBarBottom) >= kFullBar;
                          }));
    // The slider's last step and the frame that shows it may trail the capture.
    brightest = Watch(0.2);
    windowcapture::SavePng("options-3-brightest", brightest);
    ASSERT_TRUE(HoldUntil("Left", "options-4-darkest",
                          [&](const Shot& s) { return FillWidth(s, kBarTop, kBarBottom) <= kEmptyBar; }));
    darkest = Watch(0.2);
    windowcapture::SavePng("options-4-darkest", darkest);
    EXPECT_GT(PageLevel(brightest), middle + 30) << "brightness 1 lifts every level by a quarter";
    // A quarter off every level turns the page's dark parts black: what is left is the little that was
    // brighter than a quarter, whatever the page shows.
    EXPECT_LT(PageLevel(darkest), middle / 2) << "brightness 0 lowers them";
    EXPECT_NE(ReadText(mChildErrors).find("gamma ramp is drawn by a full-screen pass"), std::string::npos)
        << "the stand-in's own pass made the change, not the display";

    // Back restores the brightness the screen opened with.
    Keys("Escape");
    ASSERT_TRUE(WaitForScreen("options-5-back", IsOptions));
    Shot back = Watch(0.3);
    EXPECT_NEAR(MeanLevel(back, 0, 300, 120, 480), MeanLevel(opened, 0, 300, 120, 480), 3.0)
        << "the side panel as bright as before";

    // Sound: the music slider is the third; moved to 0 the music falls silent, back brings it again.
    Keys("Down");
    ASSERT_TRUE(WaitForScreen("options-6-sound-entry",
                              [](const Shot& s) { return Yellow(s, 250, 163, 340, 185) > 20; }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("options-6-sound",
                              [](const Shot& s) { return FillWidth(s, kBarTop, kBarBottom) >= kFullBar; }))
        << "master volume full";
    Keys("Down Down");
    ASSERT_TRUE(WaitForScreen("options-6-music-focused",
                              // The third row's label.
                              [](const Shot& s) { return Yellow(s, 220, 198, 345, 220) > 20; }));
    Clock::time_point loudBefore = Clock::now();
    Watch(1.0);
    Clock::time_point quietFrom = Clock::now();
    EXPECT_EQ(system("xdotool keydown Left"), 0);
    Watch(1.4);
    EXPECT_EQ(system("xdotool keyup Left"), 0);
    Shot silent = Watch(0.1);
    windowcapture::SavePng("options-7-music-off", silent);
    EXPECT_LE(FillWidth(silent, kBarTop + 2 * kRowStep, kBarBottom + 2 * kRowStep), kEmptyBar)
        << "the music slider at its left end";
    Clock::time_point quietTo = Clock::now();
    Watch(1.0);
    Clock::time_point backAt = Clock::now();
    Keys("Escape");
    Watch(1.2);
    Clock::time_point exitAt = Clock::now();
    kill(mPid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);

    wave::Capture c = wave::ReadFile(mWave);
    ASSERT_GT(c.Frames(), 0u) << "the program wrote its sound through the wave back end";
    double end = (double)c.Frames() / c.rate;
    auto at = [&](Clock::time_point t) { return end - std::chrono::duration<double>(exitAt - t).count(); };
    float loud = c.Rms(at(loudBefore), at(quietFrom));
    float quiet = c.Rms(at(quietTo) - 0.8, at(quietTo) + 0.8);
    float again = c.Rms(at(backAt) + 0.6, at(exitAt) - 0.2);
    EXPECT_GT(loud, 0.01f) << "the menu music at the profile's volume";
    EXPECT_LT(quiet, loud * 0.1f) << "the music slider at 0 silences it";
    EXPECT_GT(again, loud * 0.5f) << "back restores the music volume";
}

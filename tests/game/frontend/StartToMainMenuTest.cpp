// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): from an empty save folder through the logos, the warning, the loading
// screen and the title to a first profile typed on the on-screen keyboard and the main menu, then a second
// start through the profile list. Each screen is captured from the window, checked by its own art and
// texts, and written as a PNG file into the test's build folder.
#include "I3dImage.h"
#include "I3dPixel.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The window shows the 640 x 480 menu space scaled to its size.
struct Shot
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* At(float x, float y) const
    {
        int px = std::min(width - 1, std::max(0, (int)(x * width / 640.0f)));
        int py = std::min(height - 1, std::max(0, (int)(y * height / 480.0f)));
        return &rgb[((size_t)py * width + px) * 3];
    }
    bool Near(float x, float y, uint32_t rgbColour, int tolerance = 40) const
    {
        const uint8_t* p = At(x, y);
        int r = (rgbColour >> 16) & 255, g = (rgbColour >> 8) & 255, b = rgbColour & 255;
        return abs(p[0] - r) <= tolerance && abs(p[1] - g) <= tolerance && abs(p[2] - b) <= tolerance;
    }
    // Pixels of text colours (white, yellow, cyan: two channels above level) in the rectangle (menu units).
    int Bright(float x0, float y0, float x1, float y1, int level = 170) const
    {
        int count = 0;
        for (float y = y0; y < y1; y += 480.0f / height)
            for (float x = x0; x < x1; x += 640.0f / width)
            {
                const uint8_t* p = At(x, y);
                count += (p[0] > level) + (p[1] > level) + (p[2] > level) >= 2;
            }
        return count;
    }
    // The right-most text column in the row band, in menu units; -1 when none.
    float RightEdge(float x0, float y0, float x1, float y1) const
    {
        float edge = -1;
        for (float x = x0; x < x1; x += 640.0f / width)
            if (Bright(x, y0, x + 640.0f / width, y1) > 0)
                edge = x;
        return edge;
    }
};

uint32_t Big32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

int MaskShift(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The window's contents through xwd: a 24-bit TrueColor image of 32-bit pixels.
bool Capture(const std::string& window, Shot* shot)
{
    std::string command = "xwd -silent -id " + window + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    pclose(pipe);
    if (data.size() < 100)
        return false;
    uint32_t headerSize = Big32(&data[0]), width = Big32(&data[16]), height = Big32(&data[20]);
    uint32_t byteOrder = Big32(&data[28]), bpp = Big32(&data[44]), bytesPerLine = Big32(&data[48]);
    uint32_t masks[3] = {Big32(&data[56]), Big32(&data[60]), Big32(&data[64])};
    uint32_t colours = Big32(&data[76]);
    size_t offset = headerSize + (size_t)colours * 12;
    if (bpp != 32 || data.size() < offset + (size_t)bytesPerLine * height)
        return false;
    shot->width = (int)width;
    shot->height = (int)height;
    shot->rgb.resize((size_t)width * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &data[offset + (size_t)y * bytesPerLine + x * 4];
            uint32_t v = byteOrder ? Big32(p)
                                   : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
            for (int c = 0; c < 3; ++c)
                shot->rgb[((size_t)y * width + x) * 3 + c] = (uint8_t)((v & masks[c]) >> MaskShift(masks[c]));
        }
    return true;
}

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

class StartToMainMenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mProgram = TB_PROGRAM;
        mFolder = mProgram.substr(0, mProgram.rfind('/') + 1);
        mSaves = mFolder + "Saves/";
        testfiles::RemoveAll(mSaves);
    }
    void TearDown() override
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        testfiles::RemoveAll(mSaves);
    }

    void Start()
    {
        // A lock folder of its own: a game another test program runs meanwhile is not this one's instance.
        std::string run = mFolder + "run";
        mkdir(run.c_str(), 0700);
        mPid = fork();
        if (mPid == 0)
        {
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            if (chdir(mFolder.c_str()) != 0)
                _exit(127);
            execl(mProgram.c_str(), mProgram.c_str(), (char*)nullptr);
            _exit(127);
        }
        // xdotool waits for the program's visible window itself.
        mWindow =
            Output("xdotool search --sync --onlyvisible --pid " + std::to_string(mPid) + " | head -n 1");
        // Without a window manager the keyboard goes to the window under the pointer.
        if (!mWindow.empty())
            Output("xdotool mousemove --window " + mWindow + " 320 240 windowfocus " + mWindow);
    }

    // Key names as xdotool spells them, pressed and released in turn.
    void Keys(const std::string& keys) { ASSERT_EQ(system(("xdotool key --delay 60 " + keys).c_str()), 0); }

    // Captures the window until the screen shows what check looks for, a bounded number of times; the last
    // capture is written as name.png.
    bool WaitForScreen(const std::string& name, const std::function<bool(const Shot&)>& check,
                       int tries = 400)
    {
        Shot shot;
        bool seen = false;
        for (int i = 0; i < tries && !seen; ++i)
            seen = Capture(mWindow, &shot) && check(shot);
        if (!seen && shot.width > 0)
        {
            const uint8_t* p = shot.At(320, 240);
            ADD_FAILURE() << name << ": not seen; centre " << (int)p[0] << "," << (int)p[1] << ","
                          << (int)p[2];
        }
        if (shot.width > 0)
            stbi_write_png((name + ".png").c_str(), shot.width, shot.height, 3, shot.rgb.data(),
                           shot.width * 3);
        return seen;
    }

    int WaitForExit()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string mProgram, mFolder, mSaves, mWindow;
    pid_t mPid = -1;
};

// The title picture: sky above, the dirt oval below, the prompt in bright text.
bool IsTitle(const Shot& s)
{
    return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 340 - 95, 0x8B6A40, 50) &&
           s.Bright(240, 390, 400, 410) > 20;
}

bool IsWarning(const Shot& s)
{
    return s.Near(220, 340, 0xF0D020) && s.Near(100, 60, 0x501010, 30) && s.Near(320, 240, 0x000000, 30);
}

// The standard page: the title row in bright text and the side panels; the portrait on the right.
bool IsFirstProfile(const Shot& s)
{
    return s.Bright(120, 70, 520, 110) > 100 && s.Near(480, 210, 0xE0B090, 40);
}

bool IsKeyboard(const Shot& s)
{
    // The "Done" key's backdrop and the bright labels of the first row of keys.
    return s.Bright(165, 150, 520, 170) > 40 && s.Bright(60, 150, 160, 170) > 10;
}

bool IsMainMenu(const Shot& s)
{
    // Six entries right-aligned along the arc; the help text box bottom right.
    return s.Bright(60, 120, 280, 300) > 400 && s.Bright(240, 300, 480, 420) > 50 &&
           s.Bright(120, 70, 520, 110) > 100;
}

TEST_F(StartToMainMenuTest, AFirstProfileTypedOnTheKeyboardThenASecondStartThroughTheProfileList)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";

    // The logo video: the sample clip's green fill.
    EXPECT_TRUE(WaitForScreen("start-1-logos", [](const Shot& s) { return s.Near(320, 240, 0x1F6F2F, 60); }));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-2-warning", IsWarning));
    Keys("Return");
    EXPECT_TRUE(WaitForScreen("start-3-loading", [](const Shot& s)
                              { return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 404, 0x40B040, 60); }));
    ASSERT_TRUE(WaitForScreen("start-4-title", IsTitle));
    Keys("space");
    ASSERT_TRUE(WaitForScreen("start-5-first-profile", IsFirstProfile));
    Keys("Return");
    Shot preset;
    ASSERT_TRUE(WaitForScreen("start-6-keyboard", IsKeyboard));
    ASSERT_TRUE(Capture(mWindow, &preset));
    float presetEdge = preset.RightEdge(165, 96, 480, 114);
    Keys("shift+a d a");
    Shot typed;
    ASSERT_TRUE(WaitForScreen("start-7-typed",
                              [&](const Shot& s)
                              {
                                  float edge = s.RightEdge(165, 96, 480, 114);
                                  return edge > 170 && edge < presetEdge - 10;
                              }))
        << "\"Ada\" is narrower than the preset \"Player\"";
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("start-8-main-menu", IsMainMenu));
    EXPECT_TRUE(testfiles::Exists(mSaves + "Ada/Profile.dat")) << "Ada's profile was saved";
    // Up from the first entry wraps round to "Exit".
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);

    Start();
    ASSERT_FALSE(mWindow.empty());
    ASSERT_TRUE(WaitForScreen("again-1-logos", [](const Shot& s) { return s.Near(320, 240, 0x1F6F2F, 60); }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-2-warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-3-title", IsTitle));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-4-choose-profile",
                              [](const Shot& s)
                              {
                                  // The list's one name beside the arc, the rider's panel and the title row.
                                  return s.Bright(40, 130, 200, 160) > 20 &&
                                         s.Bright(120, 70, 520, 110) > 100;
                              }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("again-5-main-menu", IsMainMenu));
    Keys("Up Return");
    EXPECT_EQ(WaitForExit(), 0);
}
// Pixels of the developer overlay's yellow text in the rectangle (menu units).
int Yellow(const Shot& s, float x0, float y0, float x1, float y1)
{
    int count = 0;
    for (float y = y0; y < y1; y += 480.0f / s.height)
        for (float x = x0; x < x1; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            count += p[0] > 200 && p[1] > 200 && p[2] < 60;
        }
    return count;
}

// With "developer" set, the information key (F5, bound by the start-up script) steps the overlay through
// its nine pages over the menus and then turns it off.
TEST_F(StartToMainMenuTest, TheDevelopersInformationKeyStepsThroughTheOverlayPages)
{
    TB_REQUIRE(getenv("DISPLAY") != nullptr, "no X display");
    TB_REQUIRE(system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0,
               "no xdotool or xwd");
    mkdir(mSaves.c_str(), 0755);
    FILE* config = fopen((mSaves + "Config.ini").c_str(), "w");
    ASSERT_NE(config, nullptr);
    fputs("[Kx Config]\ndeveloper=1\nrunHwConfig=0\n", config);
    fclose(config);
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ASSERT_TRUE(WaitForScreen("dev-1-logos", [](const Shot& s) { return s.Near(320, 240, 0x1F6F2F, 60); }));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("dev-2-warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(WaitForScreen("dev-3-title", IsTitle));
    // A key on the title leaves it, so the overlay is stepped on the next screen.
    Keys("space");
    ASSERT_TRUE(WaitForScreen("dev-4-first-profile", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 240) == 0; }))
        << "no overlay at first";
    Keys("F5");
    // Page 1: six short lines in the top-left corner.
    ASSERT_TRUE(WaitForScreen("dev-5-page1", [](const Shot& s)
                              { return Yellow(s, 0, 0, 200, 60) > 40 && Yellow(s, 0, 120, 200, 240) == 0; }));
    Keys("F5");
    // Page 2: the game status runs further down.
    ASSERT_TRUE(WaitForScreen("dev-6-page2", [](const Shot& s) { return Yellow(s, 0, 120, 200, 240) > 40; }));
    Keys("F5 F5 F5 F5 F5 F5 F5");
    // Page 9: the faint box alone.
    ASSERT_TRUE(WaitForScreen("dev-7-page9", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 240) == 0; }));
    Shot box, off;
    ASSERT_TRUE(Capture(mWindow, &box));
    Keys("F5");
    ASSERT_TRUE(WaitForScreen("dev-8-off", [](const Shot& s)
                              { return IsFirstProfile(s) && Yellow(s, 0, 0, 200, 60) == 0; }));
    ASSERT_TRUE(Capture(mWindow, &off));
    // The dark green border left of the arc lies inside the box, which lightens it.
    EXPECT_GT(box.At(100, 300)[1] + 0, off.At(100, 300)[1] + 0) << "page 9 is a faint white box";

    // The render test (F9): the frame drawn at 2048 x 2048 into the save folder, the same screen.
    Keys("F9");
    I3dImage* render = nullptr;
    const std::string file = mSaves + "TbRender.tga";
    WaitForScreen("dev-9-render-test", [&](const Shot&)
                  { return testfiles::Exists(file) && (render = I3dImageLoadTga(file.c_str(), nullptr)); });
    ASSERT_NE(render, nullptr) << "no TbRender.tga in the save folder";
    EXPECT_EQ(render->width, 2048);
    EXPECT_EQ(render->height, 2048);
    for (const auto& at : {std::pair{100.0f, 300.0f}, {480.0f, 210.0f}, {320.0f, 20.0f}})
    {
        int x = (int)(at.first * 2048 / 640), y = (int)(at.second * 2048 / 480);
        const unsigned char* p =
            render->pixels + (size_t)y * render->pitch + (size_t)x * render->bytesPerPixel;
        uint32_t rgb = render->format == I3D_FMT_R8G8B8 ? (uint32_t)p[0] << 16 | p[1] << 8 | p[2]
                                                        : (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
        EXPECT_TRUE(off.Near(at.first, at.second, rgb))
            << at.first << "," << at.second << ": " << std::hex << rgb;
    }
    I3dImageFree(render);
}
} // namespace

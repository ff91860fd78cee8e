// The real program under the test's X server, driven only by key presses synthesised at the server (as a
// player's keyboard sends them): starting it in its program folder with an empty save folder, capturing its
// window and waiting for a screen, and the checks of the screens every run passes on its way to the main
// menu. The captures are written as PNG files into the test's build folder.
#pragma once

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace programx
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

inline uint32_t Big32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline int MaskShift(uint32_t mask)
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
inline bool Capture(const std::string& window, Shot* shot)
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

inline std::string Output(const std::string& command)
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

// The title picture: sky above, the dirt oval below, the prompt in bright text.
inline bool IsTitle(const Shot& s)
{
    return s.Near(320, 60, 0x4B7DDC) && s.Near(320, 340 - 95, 0x8B6A40, 50) &&
           s.Bright(240, 390, 400, 410) > 20;
}

inline bool IsWarning(const Shot& s)
{
    return s.Near(220, 340, 0xF0D020) && s.Near(100, 60, 0x501010, 30) && s.Near(320, 240, 0x000000, 30);
}

inline bool IsMainMenu(const Shot& s)
{
    // Six entries right-aligned along the arc; the help text box bottom right.
    return s.Bright(60, 120, 280, 300) > 400 && s.Bright(240, 300, 480, 420) > 50 &&
           s.Bright(120, 70, 520, 110) > 100;
}

// The logo video: the sample clip's green fill.
inline bool IsLogos(const Shot& s)
{
    return s.Near(320, 240, 0x1F6F2F, 60);
}

// The profile list's one name beside the arc, the rider's panel and the title row.
inline bool IsChooseProfile(const Shot& s)
{
    return s.Bright(40, 130, 200, 160) > 20 && s.Bright(120, 70, 520, 110) > 100;
}

class ProgramUnderX : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mProgram = TB_PROGRAM;
        mFolder = mProgram.substr(0, mProgram.rfind('/') + 1);
        mSaves = mFolder + "Saves/";
        testfiles::RemoveAll(mSaves);
        // The program's single-instance lock lives in the runtime folder: a folder of this test's own keeps
        // another copy of the program on the machine from ending this one.
        mRuntime = mFolder + "runtime-" + std::to_string(getpid());
        mkdir(mRuntime.c_str(), 0700);
    }
    void TearDown() override
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        testfiles::RemoveAll(mSaves);
        testfiles::RemoveAll(mRuntime);
    }

    void Start()
    {
        mPid = fork();
        if (mPid == 0)
        {
            if (chdir(mFolder.c_str()) != 0 || setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1) != 0)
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

    // A start with a saved profile: the logos, the warning and the title, then the first name of the profile
    // list, to the main menu. The captures are prefix-1-logos to prefix-5-main-menu; false when a screen
    // did not show.
    bool StartThroughTheProfileList(const std::string& prefix)
    {
        Start();
        if (mWindow.empty())
            return false;
        bool shown = WaitForScreen(prefix + "-1-logos", IsLogos);
        Keys("Return");
        shown = shown && WaitForScreen(prefix + "-2-warning", IsWarning);
        Keys("Return");
        shown = shown && WaitForScreen(prefix + "-3-title", IsTitle);
        Keys("Return");
        shown = shown && WaitForScreen(prefix + "-4-choose-profile", IsChooseProfile);
        Keys("Return");
        return shown && WaitForScreen(prefix + "-5-main-menu", IsMainMenu);
    }

    int WaitForExit()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string mProgram, mFolder, mSaves, mRuntime, mWindow;
    pid_t mPid = -1;
};

} // namespace programx

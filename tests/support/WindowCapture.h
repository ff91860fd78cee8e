// What a window of the test's X server shows, read through xwd as a person would see it (a 24-bit TrueColor
// image of 32-bit pixels), and the commands the screen tests run (xdotool, xwd).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <stb_image_write.h>

namespace windowcapture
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
    // The left-most text column in the row band, in menu units; -1 when none.
    float LeftEdge(float x0, float y0, float x1, float y1) const
    {
        for (float x = x0; x < x1; x += 640.0f / width)
            if (Bright(x, y0, x + 640.0f / width, y1) > 0)
                return x;
        return -1;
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

// A runtime folder of this test process's own for the game's single-instance lock: games that other test
// processes run at the same time, on other displays, must neither stop this one nor be stopped by it.
inline const char* PrivateRuntimeFolder()
{
    static char folder[] = "/tmp/tb-instance-XXXXXX";
    static const char* made = mkdtemp(folder);
    return made;
}

// The visible window of the process, waiting for it at most a minute; "" when none showed.
inline std::string FindWindowOf(int pid)
{
    return Output("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                  " | head -n 1");
}

// The shot as name.png in the working folder (the test's build folder): 0, or -1.
inline int SavePng(const std::string& name, const Shot& shot)
{
    if (shot.width <= 0)
        return -1;
    return stbi_write_png((name + ".png").c_str(), shot.width, shot.height, 3, shot.rgb.data(),
                          shot.width * 3)
               ? 0
               : -1;
}
} // namespace windowcapture

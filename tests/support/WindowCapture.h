// A window of the test's X server read through xwd (a 24-bit TrueColor image of 32-bit pixels), and the
// output of a command, for the tests that drive the real program from outside.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace windowcapture
{

struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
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

inline bool Capture(const std::string& window, Image* shot)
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

// The command's standard output without the trailing line breaks and blanks.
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

} // namespace windowcapture

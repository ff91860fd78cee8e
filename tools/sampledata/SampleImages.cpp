#include "SampleImages.h"

#include "I3dPixel.h"
#include "I3dTga.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kJerseySize = 64;
constexpr float kRimHeight = 200.0f;
constexpr float kCourseHeight = 60.0f;
constexpr float kHumpHeight = 25.0f;

const SampleHeightMap kMaps[] = {
    {"Maps\\Yard\\Yard", 128, 0},
    {"Maps\\Ditch\\Ditch", 128, 2},
};
constexpr int kMapCount = sizeof(kMaps) / sizeof(kMaps[0]);

const SampleJersey kJerseys[] = {
    {"Models\\Mowers\\JerseyRed.tga", {200, 30, 30}},
    {"Models\\Mowers\\JerseyBlue.tga", {40, 90, 210}},
    {"Models\\Mowers\\JerseyGreen.tga", {40, 160, 50}},
    {"Models\\Mowers\\JerseyYellow.tga", {230, 200, 40}},
};
constexpr int kJerseyCount = sizeof(kJerseys) / sizeof(kJerseys[0]);

// A ring-shaped course: low along a circle of radius 0.3 about the centre, rising to a rim at the edges.
float HeightAt(const SampleHeightMap& map, float x, float z)
{
    float dx = x - 0.5f, dz = z - 0.5f;
    float r = std::sqrt(dx * dx + dz * dz);
    float off = std::fabs(r - 0.3f) / 0.2f;
    float h = kCourseHeight + (kRimHeight - kCourseHeight) * std::fmin(off * off, 1.0f);
    if (map.humps > 0)
        h += kHumpHeight * std::fmax(0.0f, std::sin(std::atan2(dz, dx) * map.humps)) *
             std::fmax(0.0f, 1 - off);
    return h;
}
} // namespace

int SampleHeightMapCount()
{
    return kMapCount;
}

const SampleHeightMap& SampleHeightMapAt(int i)
{
    return kMaps[i < 0 || i >= kMapCount ? 0 : i];
}

int SampleJerseyCount()
{
    return kJerseyCount;
}

const SampleJersey& SampleJerseyAt(int i)
{
    return kJerseys[i < 0 || i >= kJerseyCount ? 0 : i];
}

int SampleHeightMapWrite(const SampleHeightMap& map, const std::string& path, std::string* error)
{
    int nodes = map.cells + 1;
    std::vector<unsigned char> grey((size_t)nodes * nodes);
    for (int row = 0; row < nodes; ++row)
        for (int col = 0; col < nodes; ++col)
        {
            float h = HeightAt(map, (float)col / map.cells, (float)row / map.cells);
            grey[(size_t)row * nodes + col] =
                (unsigned char)std::lround(std::fmin(std::fmax(h, 0.0f), 255.0f));
        }
    if (I3dTgaSave(path.c_str(), nodes, nodes, I3D_FMT_L8, grey.data(), nodes, nullptr) != 0)
    {
        *error = "cannot write the height map " + path;
        return -1;
    }
    return 0;
}

int SampleJerseyWrite(const SampleJersey& jersey, const std::string& path, std::string* error)
{
    std::vector<unsigned char> argb((size_t)kJerseySize * kJerseySize * 4);
    for (size_t i = 0; i < argb.size(); i += 4)
    {
        argb[i] = jersey.rgb[2];
        argb[i + 1] = jersey.rgb[1];
        argb[i + 2] = jersey.rgb[0];
        argb[i + 3] = 255;
    }
    if (I3dTgaSave(path.c_str(), kJerseySize, kJerseySize, I3D_FMT_A8R8G8B8, argb.data(), kJerseySize * 4,
                   nullptr) != 0)
    {
        *error = "cannot write the jersey texture " + path;
        return -1;
    }
    return 0;
}

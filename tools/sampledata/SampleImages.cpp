#include "SampleImages.h"

#include "I3dPixel.h"
#include "I3dTga.h"

#include <vector>

namespace
{
constexpr int kJerseySize = 64;

const SampleJersey kJerseys[] = {
    {"Models\\Mowers\\JerseyRed.tga", {200, 30, 30}},
    {"Models\\Mowers\\JerseyBlue.tga", {40, 90, 210}},
    {"Models\\Mowers\\JerseyGreen.tga", {40, 160, 50}},
    {"Models\\Mowers\\JerseyYellow.tga", {230, 200, 40}},
};
constexpr int kJerseyCount = sizeof(kJerseys) / sizeof(kJerseys[0]);

} // namespace

int SampleJerseyCount()
{
    return kJerseyCount;
}

const SampleJersey& SampleJerseyAt(int i)
{
    return kJerseys[i < 0 || i >= kJerseyCount ? 0 : i];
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

// Shared pieces of the terrain tests: a scratch data folder with the debug log in it, height maps written
// as TGA files, and grids filled by hand.
#pragma once

#include "I3dPixel.h"
#include "I3dTga.h"
#include "SlLog.h"
#include "SlText.h"
#include "TerrainGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace terraintest
{
// Byte of the height map at grid node (col, row).
using HeightFn = std::function<int(int col, int row)>;

inline std::string Fixture(const char* name)
{
    return std::string(TB_FIXTURES) + "/terrain/" + name;
}

class ScratchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        char dir[] = "/tmp/terrainXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        mDir += "/";
        mLog = mDir + "Debug.txt";
        SlLogSetFile(mLog.c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }

    void TearDown() override
    {
        SlLogSetMask(0);
        SlLogSetFile(nullptr);
        SlTextUnload();
        system(("rm -rf '" + mDir + "'").c_str());
    }

    std::string LogText() const
    {
        std::ifstream in(mLog, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Path(const std::string& name) const { return mDir + name; }

    // A width x height TGA at mDir + name: L8 grey, or 24-bit with the height in blue and noise in red and
    // green. Image row 0 is the top, grid row 0 the bottom.
    std::string WriteMap(const std::string& name, int width, int height, const HeightFn& fn, int depth = 8)
    {
        int format = depth == 8 ? I3D_FMT_L8 : I3D_FMT_R8G8B8;
        int bytes = depth == 8 ? 1 : 3;
        std::vector<unsigned char> pixels((size_t)width * height * bytes);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                unsigned char* px = &pixels[((size_t)y * width + x) * bytes];
                int value = fn(x, height - 1 - y) & 0xFF;
                if (bytes == 1)
                {
                    px[0] = (unsigned char)value;
                    continue;
                }
                px[0] = (unsigned char)(255 - value); // R
                px[1] = 77;                           // G
                px[2] = (unsigned char)value;         // B
            }
        }
        std::string path = Path(name);
        size_t slash = path.rfind('/');
        system(("mkdir -p '" + path.substr(0, slash) + "'").c_str());
        EXPECT_EQ(I3dTgaSave(path.c_str(), width, height, format, pixels.data(), width * bytes, nullptr), 0);
        return path;
    }

    std::string mDir;
    std::string mLog;
};

// Fills every node height of grid from fn (raw heights) and updates the bounds.
inline void FillGrid(TerrainGrid* grid, const std::function<float(int, int)>& fn)
{
    for (int row = 0; row < grid->nodesZ; ++row)
        for (int col = 0; col < grid->nodesX; ++col)
            grid->heights[row * grid->nodesX + col] = fn(col, row);
    TerUpdateBounds(grid);
}

inline float RawHeight(const TerrainGrid* grid, int col, int row)
{
    return grid->heights[row * grid->nodesX + col];
}
} // namespace terraintest

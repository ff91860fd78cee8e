/*
 * Sends the graphics log to a file during a fresh D3dInit and checks that the text holds nothing
 * but adapter lines and lines for display modes of at least 640x480. D3dShutdown has to come
 * before the init, and a device is created again at the end. The log settings are saved first,
 * changed around the init call and then put back.
 */
#include "D3dDeviceFixture.h"
#include "SlLog.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace
{

class D3dAdapterLogTest : public D3dDeviceFixture
{
};

TEST_F(D3dAdapterLogTest, InitListsAdaptersAndTheirLargeModes)
{
    ASSERT_EQ(D3dShutdown(), 0);
    int mask = SlLogGetMask(), outputs = SlLogGetOutputs();
    std::string oldFile = SlLogGetFile();
    std::string path = Temp("log.txt");
    SlLogSetFile(path.c_str());
    SlLogSetOutputs(SL_LOG_TO_FILE);
    SlLogSetMask(SL_LOG_GRAPHICS);
    ASSERT_EQ(D3dInit(), 0);
    SlLogSetMask(mask);
    SlLogSetOutputs(outputs);
    SlLogSetFile(oldFile.c_str());

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], '\n');
    // Skips the leading newline, which would otherwise be read as an empty line that matches
    // neither pattern.
    std::istringstream lines(log.substr(1));
    std::string line;
    int devices = 0, modes = 0;
    const std::regex device("Device:.* \\(.*\\)");
    const std::regex mode("  ([0-9]+)x([0-9]+) (RGB 888|ARGB 8888|32bit color|16bit color|XRGB 1555|"
                          "ARGB 1555|ARGB 4444|RGB 332|UNKNOWN)");
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (std::regex_match(line, device))
            ++devices;
        else if (std::regex_match(line, m, mode))
        {
            ++modes;
            EXPECT_GE(std::stoi(m[1]), 640) << line;
            EXPECT_GE(std::stoi(m[2]), 480) << line;
        }
        else
            ADD_FAILURE() << "unexpected line: " << line;
    }
    EXPECT_GE(devices, 1);
    EXPECT_GE(modes, 1);
    EXPECT_EQ(D3dCreateDevice(0, mHwnd, 1, kKernelTestWidth, kKernelTestHeight, D3DFMT_X8R8G8B8, 0), 0);
}

} // namespace

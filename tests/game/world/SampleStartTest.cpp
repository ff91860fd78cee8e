#include "D3dBufferBinding.h"
#include "D3dIndexBuffer.h"
#include "D3dVertexBuffer.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "Game.h"
#include "GameLibraries.h"
#include "I3dShapes.h"
#include "I3dTexTable.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
LRESULT CALLBACK SampleStartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// What the application makes before the game starts: the window, the device, the texture table, the shared
// buffers and the round shapes.
HWND OpenDevice()
{
    WNDCLASSEX wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = SampleStartProc;
    wc.lpszClassName = "SampleStart";
    RegisterClassEx(&wc);
    HWND hwnd = CreateWindowEx(0, "SampleStart", "sample start", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
    if (!hwnd || D3dInit() != 0 || I3dTexCreateTable(I3D_TEX_TABLE_SIZE) != 0 ||
        D3dCreateDevice(0, hwnd, 1, 320, 240, D3DFMT_X8R8G8B8, 0) != 0)
        return hwnd;
    D3dForgetBufferBindings();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    I3dRoundShapesCreate();
    return hwnd;
}

void CloseDevice(HWND hwnd)
{
    if (D3dScreen.device)
    {
        I3dRoundShapesRelease();
        D3dFreeDynamicBuffers();
        D3dForgetBufferBindings();
        I3dTexFreeTable();
        D3dShutdown();
    }
    if (hwnd)
        DestroyWindow(hwnd);
}

// The texture loader looks for a ".dds" file before the ".tga" it was given: a missed look is no fault while
// the ".tga" is there.
int IsTextureProbe(const std::string& line)
{
    const std::string open = "SlFileOpen: cannot open ";
    size_t end = line.find(".dds (");
    if (line.compare(0, open.size(), open) != 0 || end == std::string::npos)
        return 0;
    std::string tga = line.substr(open.size(), end - open.size()) + ".tga";
    return access(tga.c_str(), R_OK) == 0;
}

// A line of the log that reports something wrong.
int ReportsAFault(const std::string& line)
{
    if (IsTextureProbe(line))
        return 0;
    for (const char* mark :
         {"cannot", "(WARN)", "rror", "missing", "not found", "did not", "failed", "refused"})
        if (line.find(mark) != std::string::npos)
            return 1;
    return 0;
}

// The game with "debug" set on the sample data set: loading everything leaves a log without a single error,
// warning or missing file, and the start-up script registers each class once.
TEST(SampleStart, TheDebugLogOfAFullLoadHoldsNoFault)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    ProgramFolderLock lock;
    ASSERT_EQ(lock.Acquire(), 0);
    const std::string folder = lock.Folder();
    lock.StartClean();
    const std::string data = folder + "Data";
    unlink(data.c_str());
    ASSERT_EQ(symlink(TB_BUILT_DATA, data.c_str()), 0) << data;
    testfiles::RemoveAll(folder + "Saves");
    mkdir((folder + "Saves").c_str(), 0755);
    std::ofstream(folder + "Saves/Config.ini") << "[Kx Config]\ndebug=1\n";

    SlLogSetMask(0);
    HWND hwnd = OpenDevice();
    ASSERT_NE(D3dScreen.device, nullptr);
    GameInstallLibraries();
    Game* game = Game::Get();
    ASSERT_EQ(game->Init(0, nullptr, hwnd, nullptr), 0);
    game->LoadGameData();
    game->mProfiles[0]->SetDefaults(); // a default profile is not saved
    game->Shutdown();
    Game::Release();
    GameRemoveLibraries();
    CloseDevice(hwnd);
    SlLogSetMask(0);

    std::ifstream in(folder + "Debug.txt");
    ASSERT_TRUE(in.good()) << "no Debug.txt";
    std::map<std::string, int> registered;
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
    {
        ++lines;
        EXPECT_FALSE(ReportsAFault(line)) << line;
        const std::string created = "EntCreateClass(";
        size_t at = line.find(created);
        if (at != std::string::npos && line.find(")... ok.") != std::string::npos)
            ++registered[line.substr(at + created.size(), line.find(')', at) - at - created.size())];
    }
    EXPECT_GT(lines, 10);
    EXPECT_GE(registered.size(), 5u) << "the start-up script registers the game's classes";
    for (const auto& [name, count] : registered)
        EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(registered.count("Buggy1"), 1u);

    unlink(data.c_str());
    remove((folder + "Debug.txt").c_str());
    testfiles::RemoveAll(folder + "Saves");
    lock.Release();
}
} // namespace

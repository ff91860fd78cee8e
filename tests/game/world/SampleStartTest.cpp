#include "D3dReadBack.h"
#include "EntClass.h"
#include "FrontEndLibrary.h"
#include "Game.h"
#include "GameCameras.h"
#include "GameDevice.h"
#include "GameLibraries.h"
#include "GameMenus.h"
#include "I3dModel.h"
#include "I3dModelRegistry.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "ScriptClassTable.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "TestFiles.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
         {"cannot", "(WARN)", "rror", "missing", "not found", "did not", "failed", "refused", "could not"})
        if (line.find(mark) != std::string::npos)
            return 1;
    return 0;
}

// A failed open while file errors are reported puts the disc-error text on a cleared screen, grey and centred
// a third of the way down, and the game goes on.
void ExpectDiscErrorScreen()
{
    int mask = SlLogGetMask();
    SlLogSetMask(0); // the line it logs is meant here
    SlFileErrorSetActive(1);
    EXPECT_EQ(SlFileOpen("\\No Such Disc File.dat", 0), -1);
    SlFileErrorSetActive(0);
    SlLogSetMask(mask);
    const int w = D3dScreen.screenWidth, h = D3dScreen.screenHeight;
    int grey = 0, other = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t c = D3dReadPixel(x, y) & 0xffffff;
            if (c == 0xb0b0b0)
                grey += y > h / 6 && y < h / 2 ? 1 : 0;
            else if (c != 0 && (c & 0xff) != ((c >> 8) & 0xff))
                ++other;
        }
    EXPECT_GT(grey, 20) << "grey text in the upper half";
    EXPECT_EQ(other, 0) << "nothing but the grey text on black";
}

// The game with "debug" set on the sample data set: loading everything and racing the first track for a few
// frames leaves a log without a single error, warning or missing file, and the start-up script registers
// each class once.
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
    HWND hwnd = gamedevice::Open();
    ASSERT_NE(D3dScreen.device, nullptr);
    GameInstallLibraries();
    Game* game = Game::Get();
    ASSERT_EQ(game->Init(0, nullptr, hwnd, nullptr), 0);
    game->LoadGameData();
    // Everything the precache lists name is in the sample data and stays loaded.
    EXPECT_EQ(game->mNumPrecacheModels, 18);
    EXPECT_EQ(game->mNumPrecacheTextures, 10);
    EXPECT_GE(game->mMenuOverlayTexture, 0);
    EXPECT_GE(game->mCursorTexture, 0);
    EXPECT_EQ(I3dModelGetCopyLoad(), 1);
    for (int i = 0; i < game->mNumPrecacheModels; ++i)
        EXPECT_EQ(game->mPrecacheModels[i]->vertices, nullptr)
            << "copy-loaded: the geometry lives in its buffers";
    ASSERT_EQ(game->SetupFreeRace(0), 0);
    ExpectDiscErrorScreen();
    game->BuildTrackWorld();
    game->SpawnRacers();
    game->StartRace();
    for (int frame = 0; frame < 30; ++frame)
    {
        game->Update(0);
        game->Render();
    }
    game->UnloadWorld();
    game->mProfiles[0]->SetDefaults(); // a default profile is not saved
    game->Shutdown();
    EXPECT_EQ(I3dTexFind("CURSOR1"), -1) << "the cursor texture is released at shutdown";
    EXPECT_EQ(I3dTexFind("MENUOVERLAY2"), -1);
    Game::Release();
    GameRemoveLibraries();
    gamedevice::Close(hwnd);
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

    // A class the program does not bind is a nil global that the script passes over: each must be bound.
    GameInstallLibraries();
    GameInstallFrontEnd();
    std::ifstream script(std::string(TB_SAMPLE_SOURCES) + "/StartupQuick.lua");
    ASSERT_TRUE(script.good());
    const std::string create = "Entity.CreateClass(";
    int named = 0;
    while (std::getline(script, line))
    {
        if (line.rfind(create, 0) != 0)
            continue;
        std::string global = line.substr(create.size(), line.find(',') - create.size());
        ++named;
        EXPECT_NE(ScriptClassTableFindGlobal(global.c_str()), nullptr) << global << " is not bound";
    }
    EXPECT_GT(named, 30);
    GameRemoveFrontEnd();
    GameRemoveLibraries();

    unlink(data.c_str());
    remove((folder + "Debug.txt").c_str());
    testfiles::RemoveAll(folder + "Saves");
    lock.Release();
}

// The 120 class names the scripts see, in the game's order.
const char* const kScriptClassNames[] = {
    "EntNull",
    "Terrain",
    "Water",
    "Sun",
    "Light",
    "LensFlare",
    "SkyBox1",
    "SkyDome",
    "CloudDome2",
    "Environment",
    "Sound",
    "ISound",
    "Tree",
    "Observer2",
    "ShadowBuilder",
    "Creator",
    "StaticObject",
    "ArticuModel",
    "BannerModel",
    "CullNode2d",
    "SwitchNode",
    "Particles",
    "GrassPatch",
    "GrassMesh",
    "CloudGrid",
    "CameraTrack",
    "Waypoint",
    "RadialEfx",
    "FlySwarm",
    "ParticleSpray",
    "Flare",
    "LuaScript",
    "ForceEmitter",
    "EntGame",
    "Trigger",
    "PhyTest",
    "Buggy1",
    "Terrain2",
    "LocalRain",
    "TrackZone",
    "Race",
    "LightBeam",
    "FlashEffect",
    "TrackCamera",
    "TrackCameraDir",
    "WaypointCamera",
    "OrthoCamera",
    "SpringCamera",
    "CameraWaypoint",
    "WptFollower",
    "Chicken",
    "Bullet1",
    "MenuKx",
    "MenuSplashStart",
    "MenuChooseStorage",
    "MenuChooseProfile",
    "MenuDeleteProfile",
    "MenuNoSaveSpace",
    "MenuNoSaveSlots",
    "MenuMain",
    "MenuMovie",
    "MenuOptions",
    "MenuVideo",
    "MenuSound",
    "MenuControls",
    "MenuGame",
    "MenuDeveloper",
    "MenuInGame",
    "MenuInsertController",
    "MenuSaveProfile",
    "MenuGameRunning",
    "MenuQuickTrack",
    "MenuRaceOptions",
    "MenuConfirm",
    "MenuConfirm2",
    "MenuLoadingWorld",
    "MenuRaceIntro",
    "MenuAttractor",
    "MenuPostRace",
    "MenuFinishOrder",
    "MenuMowPedia",
    "MenuMultiplayer",
    "MenuMultiConfig",
    "MenuNewProfile",
    "MenuProfileExists",
    "MenuFirstProfile",
    "MenuCircuit",
    "MenuStats",
    "MenuNextRace",
    "MenuSeasonOver",
    "MenuTrophy",
    "MenuLoadingGame",
    "MenuVKeyboard",
    "MenuTractorSetup",
    "MenuEngineSetup",
    "MenuTractorOptions",
    "MenuBuyItem",
    "TextButton",
    "Highlight",
    "Checkbox",
    "MultiState",
    "Frame",
    "StaticText",
    "StaticTextBox",
    "StaticGraphic",
    "Effect1",
    "Movie",
    "IntSpinner",
    "EditLine",
    "Slider",
    "VertList",
    "Callback",
    "Ctl3Model",
    "HudSpeedometer",
    "HudLapInfo",
    "HudLapTimes",
    "HudGearShift",
    "HudOffTrack",
    "HudTrackMap",
    "HudRacerList",
};

// Every one of them is a global of the scripts once the program has handed the core its libraries; the
// game registers its twelve start-up classes before the data load, the title's prompt button not among them.
TEST(SampleStart, TheScriptsSeeEveryClassNameAndTheGameRegistersTheStartUpClasses)
{
    GameInstallLibraries();
    GameInstallFrontEnd();
    EXPECT_EQ(sizeof(kScriptClassNames) / sizeof(kScriptClassNames[0]), 120u);
    for (const char* name : kScriptClassNames)
        EXPECT_NE(ScriptClassTableFindGlobal(name), nullptr) << name;
    ASSERT_EQ(EntClassListCreate(), 0);
    ASSERT_NE(GameGetMenus(), nullptr);
    ASSERT_NE(GameGetCameras(), nullptr);
    GameGetMenus()->registerStartupClasses("");
    GameGetCameras()->registerStartupClasses("");
    for (const char* name : {"MenuKx", "MenuSplashStart", "MenuLoadingGame", "MenuWarning", "MenuMovie",
                             "StaticText", "StaticGraphic", "Frame", "Movie", "OrthoCamera", "ShadowBuilder"})
        EXPECT_NE(EntFindClassRecord(name), nullptr) << name;
    EXPECT_EQ(EntFindClassRecord("TextButton"), nullptr) << "the start-up script registers it";
    EntClassListDestroy();
    GameRemoveFrontEnd();
    GameRemoveLibraries();
}
} // namespace

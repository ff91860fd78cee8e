// The fixture of the frame tests of the sample race: the real program at 640 x 480 on the built sample data,
// the race on the first track, and frames drawn over a clear colour, read back and written as PNG files into
// the test's build folder for a person to look at.
#pragma once

#include "Buggy1.h"
#include "D3d8.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "I3dLight.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceRun.h"
#include "TestFiles.h"
#include "Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace raceframes
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 90;
// The clear colour the sky will later cover: a blue no terrain or mower has.
constexpr unsigned char kClear[3] = {20, 40, 230};

struct Frame
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(size_t)(y * w + x) * 3]; }
    bool IsClear(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return std::abs(p[0] - kClear[0]) < 8 && std::abs(p[1] - kClear[1]) < 8 &&
               std::abs(p[2] - kClear[2]) < 8;
    }
    // Share of the pixels in the rectangle that are the clear colour.
    float ClearShare(int x0, int y0, int x1, int y1) const
    {
        int clear = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                clear += IsClear(x, y);
        return all ? (float)clear / all : 0;
    }
};

// Pixels of the rectangle that differ between two frames.
inline int Differing(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const unsigned char *p = a.At(x, y), *q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        }
    return n;
}

class FramesApp : public GameApplication
{
  public:
    // Before Create's single-instance check: games of other test folders may be running.
    FramesApp() { mAllowMultipleInstances = 1; }

    int Init() override
    {
        int r = GameApplication::Init();
        mWindowed = 1;
        mWinWidth = kWidth;
        mWinHeight = kHeight;
        mLockableBackbuffer = 1;
        return r;
    }
};

class RaceFramesFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(Win32HasDisplay()) << "the frames need a display (run under xvfb-run)";
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        mFolder = mLock.Folder();
        std::string data = mFolder + "Data";
        unlink(data.c_str());
        ASSERT_EQ(symlink(TB_BUILT_DATA, data.c_str()), 0) << data;
        testfiles::WriteGameConfig(mFolder);
        BeforeCreate();
        GameInstallLibraries();
        ASSERT_EQ(mApp.Create(), 0);
        game = mApp.mGame;
        ASSERT_NE(game, nullptr);
        game->LoadGameData();
        ASSERT_EQ(racerun::RaceProbe::Register(nullptr), 0);
        // The track's environment, which lights the world, is not built yet: a sun of the test's own.
        mSun = I3dLightAlloc();
        ASSERT_GE(mSun, 0);
        I3dLightSetType(mSun, I3D_LIGHT_DIRECTIONAL);
        I3dLightSetDirection(mSun, 0.3f, -0.8f, 0.5f);
        I3dLightSetDiffuse(mSun, 0.8f, 0.8f, 0.8f);
        I3dLightEnable(mSun, 1);
    }

    void TearDown() override
    {
        Buggy1::RiderSwitch() = 1;
        if (mSun >= 0)
            I3dLightFree(mSun);
        if (game)
            game->mProfiles[0]->SetDefaults();
        if (mApp.mHwnd)
        {
            DestroyWindow(mApp.mHwnd);
            mApp.Run();
            mApp.Exit();
        }
        GameRemoveLibraries();
        testfiles::RemoveAll(mFolder + "Saves");
        unlink((mFolder + "Data").c_str());
        mLock.Release();
    }

    // What a fixture needs in the program folder before the game starts.
    virtual void BeforeCreate() {}

    // The race on the first track for one player (a points race) or several (split screen), started.
    void BuildWorld(int players)
    {
        game->mNumCurLocalPlayers = players;
        if (players == 1)
        {
            game->mProfiles[0]->mNextRace = 0;
            ASSERT_EQ(game->SetupPointsRace(), 0);
        }
        else
            ASSERT_EQ(game->SetupMultiRace(0), 0);
        game->BuildTrackWorld();
        game->SpawnRacers();
        game->StartRace();
        for (int i = 0; i < players; ++i)
            ASSERT_NE(racerun::MowerOf(game, i), nullptr) << i;
    }

    void SetRig(int player, int mode)
    {
        Buggy1* m = racerun::MowerOf(game, player);
        m->mRigMode = mode;
        m->mRig.SetMode(mode);
    }

    // Steps the world (the mowers wait on the grid for the go) and lets the cameras settle.
    void Settle(int frames = kSettleFrames)
    {
        for (int i = 0; i < frames; ++i)
        {
            mClock += kFrame;
            game->mWorld.Update((int)(mClock * 1000), kFrame);
            EntPurge(game->mRoot);
        }
    }

    // The world drawn over the clear colour as the frame's render draws it, read back and saved as
    // <name>.png in the build folder.
    Frame Draw(const std::string& name)
    {
        Frame f;
        EXPECT_EQ(D3dBeginScene(), 0);
        D3dSetViewportRel(0, 0, 1, 1);
        D3dSetClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f);
        D3dSetClearZ(1.0f);
        D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        D3dSetAmbient3f(0.35f, 0.35f, 0.35f);
        game->mWorld.Render();
        D3dEndScene();
        std::string tga = mFolder + name + ".tga";
        EXPECT_EQ(D3dSaveScreenTga(tga.c_str()), 0);
        int channels = 0;
        unsigned char* pixels = stbi_load(tga.c_str(), &f.w, &f.h, &channels, 3);
        EXPECT_NE(pixels, nullptr) << tga;
        if (pixels)
        {
            // A windowed device's back buffer has the desktop's size; the window's frame is its top left.
            const int full = f.w;
            f.w = std::min(f.w, kWidth);
            f.h = std::min(f.h, kHeight);
            for (int y = 0; y < f.h; ++y)
                f.rgb.insert(f.rgb.end(), pixels + (size_t)y * full * 3,
                             pixels + ((size_t)y * full + f.w) * 3);
            stbi_image_free(pixels);
            std::string png = mFolder + name + ".png";
            EXPECT_NE(stbi_write_png(png.c_str(), f.w, f.h, 3, f.rgb.data(), f.w * 3), 0) << png;
        }
        unlink(tga.c_str());
        D3dPresent();
        EXPECT_EQ(f.w, kWidth);
        EXPECT_EQ(f.h, kHeight);
        return f;
    }

    FramesApp mApp;
    Game* game = nullptr;
    std::string mFolder;
    ProgramFolderLock mLock;
    float mClock = 0;
    int mSun = -1;
};

} // namespace raceframes

// The head-up display over frames of the sample race on the first track, drawn by the real program at
// 640 x 480 with one and with four viewports and read back: each viewport's panels where the layout puts
// them, and the start's words in the middle. Each frame is also written as a PNG file into the test's
// build folder, for a person to look at.
#include "Buggy1.h"
#include "D3d8.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntQuery.h"
#include "Game.h"
#include "GameApplication.h"
#include "GameLibraries.h"
#include "I3dLight.h"
#include "ModelInstance.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "RaceRun.h"
#include "SlLog.h"
#include "TestFiles.h"
#include "Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace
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
int Differing(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1)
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
    // The single-instance check runs before Init: a game another test or program runs meanwhile must
    // not stop this one.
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

class HudFramesTest : public ::testing::Test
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

    void BuildRace(int players)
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
        for (int i = 0; i < players; ++i)
            for (uint32_t& mask : game->mProfiles[i]->mHudMask)
                mask = kHudSpeedometer | kHudRacerList | kHudLapTimes | kHudLapInfo;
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

    // The frame with the display and the same frame without it.
    void DrawBoth(const std::string& name, Frame* with, Frame* without)
    {
        game->mWorld.drawHud = 1;
        *with = Draw(name);
        game->mWorld.drawHud = 0;
        *without = Draw(name + "NoHud");
        game->mWorld.drawHud = 1;
    }

    // Steps with a drawn frame after each, as the program runs: the racer list's rows move as they are
    // drawn.
    void SettleTo(float seconds)
    {
        while (mClock < seconds)
        {
            Settle(1);
            D3dBeginScene();
            game->mWorld.Render();
            D3dEndScene();
            D3dPresent();
        }
    }

    FramesApp mApp;
    Game* game = nullptr;
    std::string mFolder;
    ProgramFolderLock mLock;
    float mClock = 0;
    int mSun = -1;
};

struct Area
{
    const char* what;
    int x0, y0, x1, y1;
};

// The panels of a viewport at (x, y, w, h) on the 640 x 480 screen with its 32 x 24 safe margins.
std::vector<Area> PanelAreas(int x, int y, int w, int h)
{
    const float k = h >= kHeight ? 1.0f : 0.75f;
    const int left = x < 10 ? 32 : 4, top = y < 10 ? 24 : 4;
    const int right = kWidth < x + w + 10 ? 32 : 4, bottom = kHeight < y + h + 10 ? 24 : 4;
    const int panelW = (int)(120 * k), panelH = (int)(44 * k);
    return {
        {"lap info", x + left, y + top, x + left + panelW, y + top + panelH},
        {"lap times", x + w - right - panelW, y + top, x + w - right, y + top + panelH},
        {"racer list", x + left, y + h / 2 + 10, x + left + (int)(200 * k), y + h - bottom},
        {"speedometer", x + w - right - panelW, y + h - bottom - (int)(32 * k), x + w - right,
         y + h - bottom},
    };
}

TEST_F(HudFramesTest, OneViewportShowsEveryPanelAndTheStartsWords)
{
    BuildRace(1);
    SettleTo(1.5f);
    Frame with, without;
    DrawBoth("HudFrameOne", &with, &without);
    ASSERT_EQ(with.w, kWidth);
    for (const Area& a : PanelAreas(0, 0, kWidth, kHeight))
        EXPECT_GT(Differing(with, without, a.x0, a.y0, a.x1, a.y1), 150) << a.what;
    EXPECT_EQ(Differing(with, without, 200, 150, 440, 260), 0) << "no word before the count starts";
    struct Word
    {
        float at;
        const char* name;
    };
    const Word words[] = {{2.2f, "HudFrameReady"}, {3.2f, "HudFrameSet"}, {4.2f, "HudFrameMow"}};
    for (const Word& w : words)
    {
        SettleTo(w.at);
        DrawBoth(w.name, &with, &without);
        EXPECT_GT(Differing(with, without, 120, 120, 520, 300), 300) << w.name << ": the word in the middle";
    }
}

TEST_F(HudFramesTest, FourViewportsEachShowTheirOwnPanels)
{
    BuildRace(4);
    ASSERT_EQ(game->mWorld.mNumViewports, 4);
    SettleTo(1.5f);
    Frame with, without;
    DrawBoth("HudFrameFour", &with, &without);
    ASSERT_EQ(with.w, kWidth);
    const int w = kWidth / 2, h = kHeight / 2;
    for (int v = 0; v < 4; ++v)
    {
        const int x = (v % 2) * w, y = (v / 2) * h;
        for (const Area& a : PanelAreas(x, y, w, h))
            EXPECT_GT(Differing(with, without, a.x0, a.y0, a.x1, a.y1), 60) << v << " " << a.what;
    }
}
// The rider's skinned mesh, averaged across, after the side lean has moved to lean in small steps, as
// the steering moves it, and held there for half a second.
float RiderMeanX(Buggy1* m, float lean)
{
    float now = m->mDrive.mControls.mLeanSide.GetValue();
    m->mDrive.mControls.mLeanFwd.Reset(0);
    for (int i = 0; i < 90; ++i)
    {
        now += std::clamp(lean - now, -0.05f, 0.05f);
        m->mDrive.mControls.mLeanSide.Reset(now);
        m->UpdateRider(kFrame);
    }
    std::vector<float> v((size_t)m->mRiderInstance->DrawMeshVertexCount() * 8);
    int n = m->mRiderInstance->Skin(v.data(), (int)v.size() / 8);
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[(size_t)i * 8];
    return n > 0 ? sum / n : NAN;
}

TEST_F(HudFramesTest, TheRiderLeansWithTheSteering)
{
    BuildRace(1);
    SettleTo(0.5f);
    Buggy1* m = racerun::MowerOf(game, 0);
    ASSERT_NE(m->mRiderInstance, nullptr);
    ASSERT_GT(m->mRiderInstance->DrawMeshVertexCount(), 0);
    const float upright = RiderMeanX(m, 0);
    const float right = RiderMeanX(m, 0.8f);
    Frame leanRight = Draw("HudFrameRiderLeanRight");
    const float left = RiderMeanX(m, -0.8f);
    Frame leanLeft = Draw("HudFrameRiderLeanLeft");
    ASSERT_TRUE(std::isfinite(upright) && std::isfinite(right) && std::isfinite(left));
    EXPECT_LT((right - upright) * (left - upright), 0) << "the two leans go to opposite sides";
    EXPECT_GT(std::fabs(right - left), 0.01f);
    EXPECT_GT(Differing(leanRight, leanLeft, kWidth / 2 - 160, 0, kWidth / 2 + 160, kHeight / 2), 200)
        << "the frames show it";
}
} // namespace

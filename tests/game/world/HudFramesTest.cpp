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
#include "RaceFrames.h"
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
using namespace raceframes;

class HudFramesTest : public RaceFramesFixture
{
  protected:
    // The race with every panel of the players' displays switched on.
    void BuildRace(int players)
    {
        BuildWorld(players);
        if (HasFatalFailure())
            return;
        for (int i = 0; i < players; ++i)
            for (uint32_t& mask : game->mProfiles[i]->mHudMask)
                mask = kHudSpeedometer | kHudRacerList | kHudLapTimes | kHudLapInfo;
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

// The race screens of the real program under X as a season passes through them (the intro, the race, the
// pause, the results and the finishing order), and a fixture that watches for them by the game's clock-free
// captures and keeps the one stored profile "Sea".
#pragma once

#include "ProgramUnderX.h"

#include "Profile.h"

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace programx
{
constexpr const char* kSeasonProfileName = "Sea";
constexpr const char16_t* kSeasonProfileName16 = u"Sea";
// The widths of the other titles in the sample fonts: "POINTS RACE", "RACE RESULTS", "AUTOSAVE...".
constexpr float kPointsTitle = 268, kResultsTitle = 298, kAutosaveTitle = 258;

inline bool IsLoadingStrip(const Shot& s)
{
    return s.Near(320, 430, 0x40B040, 60);
}

// The pause frame's dark green with "RACE PAUSED" and the four entries in bright text over it.
inline bool IsPaused(const Shot& s)
{
    return s.Near(320, 250, 0x143C1E, 45) && s.Bright(260, 100, 380, 122) > 20 &&
           s.Bright(250, 130, 390, 200) > 60;
}

// The race seen from the mower: no page title, the head-up display's lap panel in the top left.
inline bool IsRacing(const Shot& s)
{
    return CyanTitleWidth(s) == 0 && s.Bright(20, 10, 130, 32) > 15 && !IsPaused(s);
}

// The finishing order's blue rows.
inline int BlueRowPixels(const Shot& s)
{
    int count = 0;
    for (float y = 150; y < 300; y += 480.0f / s.height)
        for (float x = 45; x < 595; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            count += p[2] > p[0] + 50 && p[2] > p[1] + 50;
        }
    return count;
}

inline bool IsPostRace(const Shot& s)
{
    return Titled(s, kResultsTitle) && BlueRowPixels(s) < 100;
}

inline bool IsFinishOrder(const Shot& s)
{
    return Titled(s, kResultsTitle) && BlueRowPixels(s) > 1000;
}

class SeasonUnderXTest : public ProgramUnderXTest
{
  protected:
    // Captures until check holds or the clock passes seconds; the last capture is written as
    // <mPrefix>NN-name.png.
    bool See(const std::string& name, const std::function<bool(const Shot&)>& check, double seconds = 30)
    {
        Shot shot;
        bool seen = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!seen && std::chrono::steady_clock::now() < end)
            seen = Capture(mWindow, &shot) && check(shot);
        char file[128];
        snprintf(file, sizeof file, "%s%02d-%s", mPrefix.c_str(), ++mShots, name.c_str());
        windowcapture::SavePng(file, shot);
        if (!seen)
            ADD_FAILURE() << file << ": not seen; title width " << CyanTitleWidth(shot);
        mLast = shot;
        return seen;
    }

    // From the logos to the main menu through the profile list, whose one profile is chosen;
    // the game's clock then runs at four times its pace.
    void ReachMainMenu()
    {
        Start();
        ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
        ASSERT_TRUE(See("logos", IsLogos));
        Keys("Return");
        ASSERT_TRUE(See("warning", IsWarning));
        Keys("Return");
        ASSERT_TRUE(See("title", IsTitle));
        Keys("Return");
        ASSERT_TRUE(See("choose-profile", IsChooseProfile));
        Keys("Return");
        ASSERT_TRUE(See("main-menu", IsMainMenu));
        SpeedUpTheClock();
        ASSERT_TRUE(See("main-menu-fast", IsMainMenu));
    }

    void WriteProfile(const Profile& p)
    {
        uint8_t image[kProfileFileSize];
        p.Encode(image);
        mkdir(mSaves.c_str(), 0755);
        mkdir((mSaves + kSeasonProfileName).c_str(), 0755);
        testfiles::WriteFile(mSaves + kSeasonProfileName + "/" + kProfileFileName,
                             std::string((const char*)image, sizeof image));
    }

    Profile ReadProfile()
    {
        Profile p;
        std::string bytes = testfiles::ReadFile(mSaves + kSeasonProfileName + "/" + kProfileFileName);
        EXPECT_EQ(bytes.size(), (size_t)kProfileFileSize);
        if (bytes.size() == (size_t)kProfileFileSize)
        {
            EXPECT_EQ(p.Decode((const uint8_t*)bytes.data()), 0);
        }
        return p;
    }

    std::string mPrefix = "season-";
    int mShots = 0;
    Shot mLast;
};
} // namespace programx

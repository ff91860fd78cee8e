// The game in the test process with "developer" set and a virtual pad: the pad's right stick button saves
// a high-resolution screenshot of the screen into the save folder, and the picture matches the window; both
// shoulder buttons open the developer menu over the screen.
#include "I3dImage.h"
#include "I3dPixel.h"
#include "InProcessGame.h"
#include "MenuManager.h"

#include <dirent.h>

namespace
{
using inprocess::InProcessGameTest;

class DeveloperPadTest : public InProcessGameTest
{
  protected:
    std::string ConfigLines() const override { return InProcessGameTest::ConfigLines() + "developer=1\n"; }

    // The screenshots in the save folder.
    std::vector<std::string> Screenshots() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir((mFolder + "Saves").c_str()))
        {
            while (dirent* e = readdir(dir))
                if (std::string(e->d_name).rfind("TbScreenshot ", 0) == 0)
                    names.push_back(e->d_name);
            closedir(dir);
        }
        return names;
    }
};

// As 0xRRGGBB, from bytes B, G, R (32-bit images) or R, G, B (24-bit).
uint32_t PixelAt(const I3dImage* img, int x, int y)
{
    const unsigned char* p = img->pixels + (size_t)y * img->pitch + (size_t)x * img->bytesPerPixel;
    if (img->format == I3D_FMT_R8G8B8)
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

TEST_F(DeveloperPadTest, TheRightStickButtonSavesTheScreenAt2048By1536)
{
    AttachPads(1);
    ASSERT_TRUE(WaitForMenu("MenuKx", "devpad-1-logos"));
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuWarning", "devpad-2-warning"));
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuSplashStart", "devpad-3-title"));
    TapButton(0, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(WaitForMenu("MenuFirstProfile", "devpad-4-first-profile"));
    Settle();
    windowcapture::Shot window = Screenshot("devpad-5-before-the-screenshot");
    EXPECT_TRUE(Screenshots().empty());

    TapButton(0, XINPUT_GAMEPAD_RIGHT_THUMB);
    std::vector<std::string> shots = Screenshots();
    ASSERT_FALSE(shots.empty()) << "no screenshot in the save folder";
    I3dImage* shot = I3dImageLoadTga((mFolder + "Saves/" + shots.back()).c_str(), nullptr);
    ASSERT_NE(shot, nullptr) << shots.back();
    EXPECT_EQ(shot->width, 2048);
    EXPECT_EQ(shot->height, 1536);
    // Still parts of the screen: the border, the portrait, the title row's background.
    for (const auto& at : {std::pair{100.0f, 300.0f}, {480.0f, 210.0f}, {320.0f, 20.0f}, {600.0f, 450.0f}})
    {
        uint32_t rgb = PixelAt(shot, (int)(at.first * 3.2f), (int)(at.second * 3.2f));
        EXPECT_TRUE(window.Near(at.first, at.second, rgb))
            << at.first << "," << at.second << ": " << std::hex << rgb;
    }
    I3dImageFree(shot);
    Frames(2);
    EXPECT_EQ(CurrentMenu(), "MenuFirstProfile") << "the screen goes on";

    HoldButtons(0, XINPUT_GAMEPAD_LEFT_SHOULDER);
    Frames(inprocess::kHoldFrames);
    EXPECT_EQ(MenuManager::Instance()->mOverlay, nullptr) << "one shoulder";
    HoldButtons(0, XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_RIGHT_SHOULDER);
    Frames(inprocess::kHoldFrames);
    HoldButtons(0, 0);
    ASSERT_TRUE(PumpUntil([] { return MenuManager::Instance()->mOverlay != nullptr; }));
    Settle();
    Screenshot("devpad-6-developer-menu");
    EXPECT_EQ(CurrentMenu(), "MenuFirstProfile") << "the menu lies over the screen";
}
} // namespace

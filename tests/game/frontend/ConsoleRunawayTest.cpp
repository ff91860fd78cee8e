// The game in the test process with "developer" set: a line typed into the Lua console that would spend
// every frame in library calls is stopped by the scripts' time bound, its error shows in the console, and
// the next frame is drawn.
#include "ConsoleBuffer.h"
#include "GameConsole.h"
#include "InProcessGame.h"
#include "ProgramUnderX.h"

#include <string>

namespace
{
using inprocess::InProcessGameTest;
using inprocess::kHoldFrames;

class ConsoleRunawayTest : public InProcessGameTest
{
  protected:
    std::string ConfigLines() const override { return InProcessGameTest::ConfigLines() + "developer=1\n"; }

    // A few characters at a time, with frames between: the input queue holds only so many events.
    void TypeText(const std::string& text)
    {
        for (size_t at = 0; at < text.size(); at += 4)
        {
            Xdotool("type --delay 20 '" + text.substr(at, 4) + "'");
            Frames(3);
        }
        EXPECT_EQ(game->mConsole->GetBuffer()->GetEditLine(), text);
    }

    // Whether one of the console's newest lines holds text.
    bool ConsoleSays(const std::string& text) const
    {
        const ConsoleBuffer* buffer = game->mConsole ? game->mConsole->GetBuffer() : nullptr;
        for (int i = 0; buffer && i < 20; ++i)
            if (const char* line = buffer->GetLine(i))
                if (std::string(line).find(text) != std::string::npos)
                    return true;
        return false;
    }
};

TEST_F(ConsoleRunawayTest, ALineThatHoldsTheFrameInLibraryCallsIsStoppedAndTheNextFrameDrawn)
{
    ASSERT_TRUE(WaitForMenu("MenuKx", "runaway-1-logos"));
    TapKey("Return");
    ASSERT_TRUE(WaitForMenu("MenuWarning", "runaway-2-warning"));
    TapKey("Return");
    ASSERT_TRUE(WaitForMenu("MenuSplashStart", "runaway-3-title"));
    TapKey("Return");
    ASSERT_TRUE(WaitForMenu("MenuFirstProfile", "runaway-4-first-profile"));
    Settle();
    TapKey("grave");
    ASSERT_TRUE(PumpUntil([&] { return game->mConsole && game->mConsole->IsVisible(); }, 100));
    TypeText("local h = {} while true do h[1] = string.rep(\"x\", 1048576) end");
    // Pressed and let go at once: a key held through the frame the line holds would repeat.
    Xdotool("key Return");
    // The line runs in the next frame, until the time bound stops it.
    ASSERT_TRUE(PumpUntil([&] { return ConsoleSays("ms without waiting"); }, 50));
    EXPECT_TRUE(ConsoleSays("script ran for more than 3000 ms without waiting"));
    Frames(kHoldFrames);
    windowcapture::Shot shot = Screenshot("runaway-5-console-error");
    // The console's translucent green panel in the top left, over the page.
    const uint8_t* panel = shot.At(500, 300);
    EXPECT_GT(panel[1], panel[0]) << "green over the page";
    EXPECT_GT(panel[1], panel[2]);
    EXPECT_EQ(CurrentMenu(), "MenuFirstProfile");
    TapKey("grave");
    ASSERT_TRUE(PumpUntil([&] { return !game->mConsole->IsVisible(); }, 100));
    Frames(kHoldFrames);
    windowcapture::Shot after = Screenshot("runaway-6-page-again");
    EXPECT_TRUE(programx::IsFirstProfile(after)) << "the page is drawn again";
}
} // namespace

// What a player meets, from the real program under the test's X server driven only by key presses
// synthesised at the server: a start at the display's own mode in full screen; the new-profile box with
// the typed name inside it and the main menu's button hints on the overlay's band; and a whole season of
// the sample circuit with the computer driving the player's mower (the developer key), the head-up display
// read in a race, whose earnings then buy a part in the shop. Every screen is written as
// player-<test>-N-<screen>.png into the test's build folder.
#include "PartCatalogue.h"
#include "SeasonUnderX.h"

#include "RacerSlot.h"

#include <cmath>
#include <memory>

namespace
{
using namespace programx;

// A one-lap race with the computer driving lasts well under a minute of the game's clock.
constexpr double kRaceSeconds = 240;
// A season of two tracks takes at most four points races at each (150 points a race for a place below
// the third, and more than 500 move the season on).
constexpr int kMostRacesInASeason = 8;

// The speedometer in the lower right corner: its figures round the dial and the gear letters under it,
// white on the dark face, with the needle's red.
int DialLight(const Shot& s)
{
    return s.Bright(505, 335, 625, 445);
}

bool ShowsTheDial(const Shot& s)
{
    int red = 0;
    for (float y = 335; y < 445; y += 480.0f / s.height)
        for (float x = 505; x < 625; x += 640.0f / s.width)
        {
            const uint8_t* p = s.At(x, y);
            red += p[0] > 180 && p[1] < 90 && p[2] < 90;
        }
    // Eleven figures of one to three digits and the ticks: far more light than the ticks alone.
    return IsRacing(s) && DialLight(s) > 400 && red > 10 && s.Bright(515, 448, 612, 470) > 30;
}

class PlayerScreensUnderXTest : public SeasonUnderXTest
{
  protected:
    // One points race from the circuit, with the mower handed to the computer driver, back to the circuit.
    void PointsRaceFromTheCircuit(bool readTheHud)
    {
        Keys("Return");
        ASSERT_TRUE(See("next-race", [](const Shot& s) { return Titled(s, kNextRaceTitle); }));
        Keys("Return");
        ASSERT_TRUE(
            See("tractor-setup", [](const Shot& s) { return Titled(s, kSetupTitle) && !IsLoadingStrip(s); }));
        Keys("Return");
        ASSERT_TRUE(See(
            "intro", [&](const Shot& s) { return Titled(s, kPointsTitle) || IsRacing(s); }, 60));
        if (Titled(mLast, kPointsTitle))
            Keys("Return");
        ASSERT_TRUE(See("racing", IsRacing));
        Keys("i");
        if (readTheHud)
        {
            EXPECT_TRUE(See("hud", ShowsTheDial)) << "the speedometer's figures and gear letters";
        }
        ASSERT_TRUE(See("results", IsPostRace, kRaceSeconds));
        Keys("Return");
        ASSERT_TRUE(See("finish-order", IsFinishOrder));
        Keys("Return");
        ASSERT_TRUE(See("autosave", [](const Shot& s) { return Titled(s, kAutosaveTitle); }));
        ASSERT_TRUE(See("circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
    }

    // Each test's screens are player-<prefix>-N-<name>.png.
};

// The display's own mode: full screen there shows the game, not a black or unmapped window.
TEST_F(PlayerScreensUnderXTest, AFullScreenStartAtTheDisplaysModeShowsTheGame)
{
    RequireDisplay();
    mPrefix = "player-fullscreen-";
    std::string geometry = Output("xdotool getdisplaygeometry");
    int width = 0, height = 0;
    ASSERT_EQ(sscanf(geometry.c_str(), "%d %d", &width, &height), 2) << geometry;
    WriteConfig("windowed=0\nhRes=" + std::to_string(width) + "\nvRes=" + std::to_string(height) + "\n");
    mChildErrors = mFolder + "fullscreen-stderr.txt";
    Start();
    ASSERT_FALSE(mWindow.empty()) << "the program's window never showed";
    ASSERT_TRUE(See("fullscreen-logos",
                    [&](const Shot& s) { return s.width == width && s.height == height && IsLogos(s); }))
        << "the logos over the whole " << width << " x " << height << " display";
    Keys("Return");
    EXPECT_TRUE(See("warning", IsWarning));
    EXPECT_EQ(testfiles::ReadFile(mChildErrors).find("did not take"), std::string::npos)
        << testfiles::ReadFile(mChildErrors);
}

// The name typed on the keyboard stands inside its box; the main menu's hints sit on the overlay's band,
// with no rule line through them.
TEST_F(PlayerScreensUnderXTest, TheNewProfileBoxHoldsTheNameAndTheHintsReadOnTheirBand)
{
    RequireDisplay();
    mPrefix = "player-profile-";
    Start();
    ASSERT_FALSE(mWindow.empty());
    ASSERT_TRUE(See("logos", IsLogos));
    Keys("Return");
    ASSERT_TRUE(See("warning", IsWarning));
    Keys("Return");
    ASSERT_TRUE(See("title", IsTitle));
    Keys("space");
    ASSERT_TRUE(See("first-profile", IsFirstProfile));
    Keys("Return");
    ASSERT_TRUE(See("keyboard", IsKeyboard));
    Keys("shift+m o w e r");
    // The edit line's box spans x 168 to 488 and y 95 to 125; the name's text lies inside it, none above.
    ASSERT_TRUE(See("new-profile-box",
                    [](const Shot& s)
                    {
                        auto boxAt = [&](float y)
                        {
                            const uint8_t* p = s.At(440, y);
                            return p[2] > p[0] + 30 && p[2] > p[1] + 20;
                        };
                        return s.Bright(170, 97, 300, 123) > 30 && s.Bright(170, 89, 480, 94) == 0 &&
                               boxAt(98) && boxAt(122);
                    }));
    Keys("Return");
    ASSERT_TRUE(See("menu-hints", IsMainMenu));
    // The hints' text from y 416, over the band's dark ground from its edge at 402 down; no light line
    // crosses their rows.
    EXPECT_GT(mLast.Bright(80, 414, 140, 434), 20) << "\"Back\"";
    EXPECT_GT(mLast.Bright(480, 414, 560, 434), 20) << "\"Select\"";
    for (float y = 408; y < 440; y += 2)
        EXPECT_TRUE(mLast.Near(300, y, 0x12301A, 40)) << "the band's ground at y " << y;
}

// A season of the sample circuit, every race driven by the computer: its brags then buy the cheapest part.
TEST_F(PlayerScreensUnderXTest, ASeasonDrivenByTheComputerEarnsEnoughToBuyAPart)
{
    RequireDisplay();
    mPrefix = "player-season-";
    WriteConfig("developer=1\nwindowed=1\n");
    Profile fresh;
    fresh.SetDefaults();
    fresh.SetName(kSeasonProfileName16);
    WriteProfile(fresh);
    ASSERT_NO_FATAL_FAILURE(ReachMainMenu());
    Keys("Return");
    ASSERT_TRUE(See("circuit", [](const Shot& s) { return Titled(s, kCircuitTitle); }));

    Profile p = ReadProfile();
    int races = 0;
    while (p.mNextRace >= 0 && races < kMostRacesInASeason)
    {
        SCOPED_TRACE(races);
        ASSERT_NO_FATAL_FAILURE(PointsRaceFromTheCircuit(races == 0));
        ++races;
        p = ReadProfile();
    }
    ASSERT_EQ(p.mNextRace, -1) << "the season is over after " << races << " races";
    EXPECT_GT(p.mFinalPoints, 0);
    EXPECT_EQ(p.mBragsLeft, p.mBragsTotal);

    // The cheapest part on offer, the short sprocket, is still locked.
    std::unique_ptr<SprocketCatalogue> sprockets(
        SprocketCatalogue::Load((mFolder + "Data/MowerData.ini").c_str()));
    ASSERT_GE(sprockets->Count(), 2);
    const int price = sprockets->GetItem(1)->mHead.mPrice;
    ASSERT_GE(p.mBragsLeft, price) << "a season's brags buy the first sprocket";
    ASSERT_EQ(p.mUnlocked[PART_SPROCKET][1], 0);

    // The season over, a new one starts and the next race's set-up leads to the shop.
    Keys("Return");
    ASSERT_TRUE(See("season-over", [](const Shot& s) { return s.Bright(120, 70, 520, 110) > 100; }));
    Keys("Return");
    ASSERT_TRUE(See("new-season", [](const Shot& s) { return Titled(s, kCircuitTitle); }));
    Keys("Return");
    ASSERT_TRUE(See("next-race", [](const Shot& s) { return Titled(s, kNextRaceTitle); }));
    Keys("Return");
    ASSERT_TRUE(See("tractor-setup", [](const Shot& s) { return Titled(s, kSetupTitle); }));
    // From "Start Race" down to "Rear Sprocket", the fifth entry of the ring.
    Keys("Down Down Down Down Down Return");
    ASSERT_TRUE(
        See("sprockets", [](const Shot& s) { return !Titled(s, kSetupTitle) && CyanTitleWidth(s) > 0; }));
    Keys("Down");
    // The locked item's "{Y} Unlock Item" hint shows when the brags cover its price.
    ASSERT_TRUE(See("unlock-offered", [](const Shot& s) { return s.Bright(250, 414, 400, 434) > 20; }));
    Keys("y");
    ASSERT_TRUE(See("buy-item", [](const Shot& s) { return s.Bright(170, 270, 230, 325) > 20; }));
    Keys("Down Return");
    ASSERT_TRUE(See("bought", [](const Shot& s) { return s.Bright(250, 414, 400, 434) == 0; }));
    // Choosing the bought sprocket fits it; back from the set-up saves the profile.
    Keys("Return");
    ASSERT_TRUE(See("fitted", [](const Shot& s) { return Titled(s, kSetupTitle); }));
    Keys("Escape");
    ASSERT_TRUE(See("saved", [](const Shot& s) { return Titled(s, kNextRaceTitle); }));

    Profile bought = ReadProfile();
    EXPECT_EQ(bought.mUnlocked[PART_SPROCKET][1], 1);
    EXPECT_EQ(bought.mChosen[PART_SPROCKET], 1);
    EXPECT_EQ(bought.mBragsLeft, p.mBragsLeft - price);
    EXPECT_EQ(bought.mBragsTotal, p.mBragsTotal);
}
} // namespace

// The head-up display's panels drawn on a recording canvas: where they sit in one, two and four
// viewports, what they print, and how the off-track warning and the start's words run over time.
#include "HudRecorder.h"

#include "Ent3Base.h"
#include "EntMsg.h"
#include "HudGearShift.h"
#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudSpeedometer.h"
#include "I3dMath.h"
#include "I3dTexTable.h"
#include "SlLog.h"
#include "TextFont.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace hudtest;

namespace
{
class HudTest : public ::testing::Test
{
  protected:
    // The font setters belong to the classes, so they cover every panel a test creates afterwards.
    // Tests that change the viewport call SetScreen again; the others draw on the full 640 x 480
    // screen set here.
    void SetUp() override
    {
        SlLogSetMask(0);
        HudLapInfo::SetFont(&mFont);
        HudLapTimes::SetFont(&mFont);
        HudOffTrack::SetFont(&mFont);
        HudSpeedometer::SetFonts(&mFont, &mFont);
        SetScreen(0, 0, 640, 480);
    }
    void TearDown() override
    {
        // mFont dies with the fixture while the setters' pointers outlive it, so they are put back
        // to null before the font is destroyed.
        HudLapInfo::SetFont(nullptr);
        HudLapTimes::SetFont(nullptr);
        HudOffTrack::SetFont(nullptr);
        HudSpeedometer::SetFonts(nullptr, nullptr);
        Ent3Base::ResetSharedTerrain();
    }
    TextFont mFont;
    // Installs itself as the drawing canvas when constructed and removes itself when destroyed, so
    // each test starts with empty lists and RenderOverlay calls end up here.
    Recorder mRec;
};

// The scale is 1 only for the viewport that fills the screen and 0.75 for the rest. Each margin is
// chosen separately: a side near the screen's edge takes the title-safe margin, 32 across or 24
// down, and an inner side takes 4.
TEST(HudLayoutTest, ScaleAndMarginsFollowTheViewportsPlaceOnTheScreen)
{
    struct Case
    {
        const char* what;
        HudScreen screen;
        float k, left, top, right, bottom;
    };
    // The last two rows pin the threshold. A viewport at 9 with width 622 ends at 631, 9 short of
    // 640, and still gets the safe margins; at 10 with width 620 it ends at 630, 10 short, and
    // gets 4.
    const Case cases[] = {
        {"one viewport", {0, 0, 640, 480, 640, 480, 32, 24}, 1.0f, 32, 24, 32, 24},
        {"two: top", {0, 0, 640, 240, 640, 480, 32, 24}, 0.75f, 32, 24, 32, 4},
        {"two: bottom", {0, 240, 640, 240, 640, 480, 32, 24}, 0.75f, 32, 4, 32, 24},
        {"four: top left", {0, 0, 320, 240, 640, 480, 32, 24}, 0.75f, 32, 24, 4, 4},
        {"four: top right", {320, 0, 320, 240, 640, 480, 32, 24}, 0.75f, 4, 24, 32, 4},
        {"four: bottom right", {320, 240, 320, 240, 640, 480, 32, 24}, 0.75f, 4, 4, 32, 24},
        {"within 10 pixels of the edge", {9, 9, 622, 462, 640, 480, 32, 24}, 0.75f, 32, 24, 32, 24},
        {"10 pixels in", {10, 10, 620, 460, 640, 480, 32, 24}, 0.75f, 4, 4, 4, 4},
    };
    for (const Case& c : cases)
    {
        HudLayout l = HudLayoutFor(c.screen);
        EXPECT_FLOAT_EQ(l.k, c.k) << c.what;
        EXPECT_FLOAT_EQ(l.left, c.left) << c.what;
        EXPECT_FLOAT_EQ(l.top, c.top) << c.what;
        EXPECT_FLOAT_EQ(l.right, c.right) << c.what;
        EXPECT_FLOAT_EQ(l.bottom, c.bottom) << c.what;
    }
}

// Positions are relative to the viewport, not the screen. For the bottom right quarter the scale
// is 0.75, so a panel is 90 wide: lap info runs from 4 to 94, and lap times start at 320 - 90 - 32
// = 198.
TEST_F(HudTest, LapPanelsSitInTheTopCornersOfEachViewport)
{
    struct Case
    {
        int x, y, w, h;
        float lapX, lapY, lapRight, timesX;
    };
    // Lap info 120 k wide at the left margin, lap times 120 k wide against the right margin.
    const Case cases[] = {
        {0, 0, 640, 480, 32, 24, 152, 640 - 120 - 32},
        {320, 240, 320, 240, 4, 4, 94, 320 - 90 - 32},
        {0, 0, 320, 240, 32, 24, 122, 320 - 90 - 4},
    };
    HudLapInfo info;
    HudLapTimes times;
    info.mNumLaps = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x * 1000 + c.y);
        SetScreen(c.x, c.y, c.w, c.h);
        // The recorder accumulates across frames, so the count of two bands below holds only if
        // the previous case is dropped first.
        mRec.Clear();
        info.RenderOverlay();
        times.RenderOverlay();
        ASSERT_EQ(mRec.bands.size(), 2u);
        EXPECT_EQ(mRec.projW, c.w);
        EXPECT_EQ(mRec.projH, c.h);
        // Bands are stored in drawing order, so index 0 is the lap info and index 1 the lap times,
        // following the two RenderOverlay calls.
        const Band& lap = mRec.bands[0];
        EXPECT_FLOAT_EQ(lap.x0, c.lapX);
        EXPECT_FLOAT_EQ(lap.y0, c.lapY);
        EXPECT_FLOAT_EQ(lap.x1, c.lapRight);
        // The 4 pixel step to xm is not scaled: it is the same at 0.75 as at 1.
        EXPECT_FLOAT_EQ(lap.xm, c.lapX + 4);
        EXPECT_EQ(lap.mirrored, 0);
        EXPECT_EQ(lap.c1, 0xF0800000u);
        const Band& t = mRec.bands[1];
        EXPECT_FLOAT_EQ(t.x0, c.timesX);
        // The mirrored band carries in c3 the colour that the lap info band carries in c1.
        EXPECT_EQ(t.mirrored, 1);
        EXPECT_EQ(t.c3, 0xF0800000u);
        EXPECT_EQ(t.c1, 0x00200000u);
    }
}

// Lap 0 prints as lap 1, while mPosition counts from zero and is printed one higher, so 8 of 12
// becomes "9 / 12". Lap numbers are padded to two places, positions are not, and practice replaces
// the position line.
TEST_F(HudTest, LapInfoPrintsLapAndPositionAsNumbers)
{
    struct Case
    {
        int lap, laps, position, racers, practice;
        const char16_t* first;
        const char16_t* second;
    };
    const Case cases[] = {
        {0, 3, 0, 6, 0, u"LAP:  1 /  3", u"POS: 1 / 6"},
        {1, 3, 8, 12, 0, u"LAP:  1 /  3", u"POS: 9 / 12"},
        {3, 12, 11, 12, 0, u"LAP:  3 / 12", u"POS: 12 / 12"},
        {2, 3, 9, 10, 0, u"LAP:  2 /  3", u"POS: 10 / 10"},
        {2, 3, 0, 1, 1, u"LAP:  2 /  3", u"practice"},
    };
    HudLapInfo info;
    for (const Case& c : cases)
    {
        info.mLap = c.lap;
        info.mNumLaps = c.laps;
        info.mPosition = c.position;
        info.mNumRacers = c.racers;
        info.mPractice = (uint8_t)c.practice;
        mRec.Clear();
        info.RenderOverlay();
        ASSERT_EQ(mRec.texts.size(), 2u);
        EXPECT_EQ(mRec.texts[0].text, c.first);
        EXPECT_EQ(mRec.texts[1].text, c.second);
        EXPECT_FLOAT_EQ(mRec.texts[1].y, 24 + 2 + 22);
    }
}

// The steps share one object and build on each other's time: 0.6 s, then 12.6 s since the go
// event. A finished race outranks the final lap, as mLap is still 3 at the end.
TEST_F(HudTest, LapInfoBadgeFollowsTheRaceAndBlinks)
{
    HudLapInfo info;
    info.mNumLaps = 3;
    info.mLap = 1;
    EXPECT_EQ(info.Badge(), HUD_BADGE_NONE);
    info.GameEvent(GE_COUNTDOWN_GO, 0);
    EXPECT_EQ(info.Badge(), HUD_BADGE_GO);
    mRec.Clear();
    info.RenderOverlay();
    ASSERT_EQ(mRec.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(mRec.sprites[0].uv[0], 0.125f);
    EXPECT_EQ(mRec.sprites[0].factor, 0xAFFFFFFFu);
    EXPECT_FLOAT_EQ(mRec.sprites[0].xy[2] - mRec.sprites[0].xy[0], 60);
    // At 0.6 s the go badge is still active but in the dark half of its blink, so nothing is drawn
    // although the badge itself has not ended.
    info.Update(0.6f, 0);
    mRec.Clear();
    info.RenderOverlay();
    EXPECT_TRUE(mRec.sprites.empty()) << "dark in the second half of each second";
    info.Update(12.0f, 0);
    info.mLap = 3;
    EXPECT_EQ(info.Badge(), HUD_BADGE_FINAL_LAP) << "the go badge ends after 12 s";
    info.GameEvent(GE_RACER_FINISHED, 0);
    EXPECT_EQ(info.Badge(), HUD_BADGE_FINISHED);
}

// 65.43 s splits into 1 minute and 5.43 s, and each part is padded to two digits, giving 01:05.43.
TEST_F(HudTest, LapTimesPrintMinutesSecondsAndHundredths)
{
    HudLapTimes times;
    times.mLapTime = 65.43f;
    times.mRaceTime = 600.0f;
    times.RenderOverlay();
    ASSERT_EQ(mRec.texts.size(), 2u);
    EXPECT_EQ(mRec.texts[0].text, u"LT 01:05.43");
    EXPECT_EQ(mRec.texts[1].text, u"RT 10:00.00");
}

TEST_F(HudTest, OffTrackWarningCountdownAndArrowOverTime)
{
    struct Case
    {
        float t;
        int warning;
        const char16_t* digit;
        int arrow;
    };
    // The mower's delays: warning at once, count down from 1 s for 5 s.
    const Case cases[] = {
        {0.0f, 0, nullptr, 0}, {0.2f, 1, nullptr, 1}, {1.2f, 1, u"5", 1},    {1.6f, 0, u"5", 0},
        {5.5f, 0, u"1", 0},    {6.9f, 0, u"1", 0},    {7.0f, 1, nullptr, 1},
    };
    HudOffTrack off;
    off.Start();
    off.mWarningDelay = 0;
    off.mCountdownDelay = 1;
    off.mCountdownLength = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        off.mOffTrackTime = c.t;
        mRec.Clear();
        off.RenderOverlay();
        EXPECT_EQ(mRec.Find(u"Wrong Way!") != nullptr, c.warning);
        int digits = 0;
        // The countdown digit is recognised by its length of one character, which keeps the longer
        // warning text out of the count.
        for (const Text& t : mRec.texts)
            if (t.text.size() == 1)
            {
                ++digits;
                // With no digit expected, the comparison is against an empty string, so a stray
                // digit fails the test instead of building a string from a null pointer.
                EXPECT_EQ(t.text, c.digit ? c.digit : u"");
                EXPECT_FLOAT_EQ(t.x, 320);
                EXPECT_FLOAT_EQ(t.y, 200);
            }
        EXPECT_EQ(digits, c.digit ? 1 : 0);
        EXPECT_EQ((int)mRec.sprites.size(), c.arrow);
    }
}

// The angle is positive when turning from +x towards +z. Forward at 170 degrees and reset at -170
// differ by -340, which must wrap to +20; the mirrored case wraps to -20.
TEST(HudOffTrackTest, ArrowTurnsTheShortWayTowardsTheResetPoint)
{
    struct Case
    {
        Vec3 forward, reset;
        float angle;
    };
    const Vec3 at = {0, 0, 0};
    const float a170 = 170 * I3D_PI / 180;
    const Case cases[] = {
        {{1, 0, 0}, {10, 0, 0}, 0},
        {{1, 0, 0}, {0, 0, 10}, I3D_PI / 2},
        {{std::cos(a170), 0, std::sin(a170)}, {std::cos(-a170), 0, std::sin(-a170)}, 20 * I3D_PI / 180},
        {{std::cos(-a170), 0, std::sin(-a170)}, {std::cos(a170), 0, std::sin(a170)}, -20 * I3D_PI / 180},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HudOffTrack::ArrowAngle(at, c.forward, c.reset), c.angle, 1e-4f);
    // Half a turn is equally short either way, so only the size of the angle is checked, not its
    // sign.
    float behind = HudOffTrack::ArrowAngle(at, {1, 0, 0}, {-10, 0, 0});
    EXPECT_NEAR(std::fabs(behind), I3D_PI, 1e-4f) << "straight behind points backwards";
}

// Gears without a marker place of their own fall back to the neutral place at 54: -2 blanks the
// letter and 7 shows a question mark. One object runs through all the cases, so a value kept from
// the previous gear would show.
TEST(HudSpeedometerTest, SetGearPicksLetterAndMarker)
{
    struct Case
    {
        int gear;
        char16_t letter;
        float x;
    };
    const Case cases[] = {{0, u'N', 54},  {1, u'1', 76}, {2, u'2', 95},
                          {-1, u'R', 32}, {-2, 0, 54},   {7, u'?', 54}};
    HudSpeedometer s;
    for (const Case& c : cases)
    {
        s.SetGear(c.gear);
        EXPECT_EQ(s.mGearLetter[0], c.letter) << c.gear;
        EXPECT_FLOAT_EQ(s.mGearX, c.x) << c.gear;
    }
}

// The angle grows linearly with speed and is held between 0 and 5.246214. Half of 44.72 gives half
// the sweep, -3 stays at 0 and 80 stops at the end. With mMetric set the sweep is already full at
// 44.444447.
TEST(HudSpeedometerTest, NeedleStaysWithinTheFace)
{
    struct Case
    {
        float speed;
        int metric;
        float angle;
    };
    const Case cases[] = {{0, 0, 0},
                          {-3, 0, 0},
                          {22.36f, 0, 5.246214f * 22.36f / 44.72f},
                          {44.72f, 0, 5.246214f},
                          {80, 0, 5.246214f},
                          {44.444447f, 1, 5.246214f}};
    HudSpeedometer s;
    for (const Case& c : cases)
    {
        s.mSpeed = c.speed;
        s.mMetric = (uint8_t)c.metric;
        EXPECT_NEAR(s.NeedleAngle(), c.angle, 1e-4f) << c.speed;
    }
}

// A speed of 10 reads 22 or 36 depending on the unit factor, with the fraction of the first
// dropped. The viewport is the lower half of the screen, so its bottom margin is the safe 24
// rather than 4.
TEST_F(HudTest, SmallViewportsShowTheDigitalReadout)
{
    HudSpeedometer s;
    s.mSpeed = 10;
    struct Case
    {
        int metric;
        float factor;
        const char16_t* digits;
        const char16_t* unit;
    };
    const Case cases[] = {{0, kHudMphFactor, u"22", u"MPH"}, {1, kHudKphFactor, u"36", u"KPH"}};
    SetScreen(0, 240, 640, 240);
    for (const Case& c : cases)
    {
        s.mMetric = (uint8_t)c.metric;
        s.mUnitFactor = c.factor;
        s.SetGear(1);
        mRec.Clear();
        s.RenderOverlay();
        ASSERT_EQ(mRec.bands.size(), 1u) << "digital, not the dial";
        const Band& b = mRec.bands[0];
        EXPECT_FLOAT_EQ(b.x1 - b.x0, 90) << "120 at 0.75";
        EXPECT_FLOAT_EQ(b.x0, 640 - 90 - 32);
        EXPECT_FLOAT_EQ(b.y0, 240 - 24 - 24);
        // The texts come in drawing order: speed digits, unit, gear letter.
        ASSERT_EQ(mRec.texts.size(), 3u);
        EXPECT_EQ(mRec.texts[0].text, c.digits);
        EXPECT_EQ(mRec.texts[0].align, TEXT_ALIGN_RIGHT);
        EXPECT_FLOAT_EQ(mRec.texts[0].scale, 0.75f);
        EXPECT_EQ(mRec.texts[1].text, c.unit);
        EXPECT_EQ(mRec.texts[2].text, u"1");
    }
    // The same object switches to the dial once the viewport is full size, so the choice is made
    // on each draw.
    SetScreen(0, 0, 640, 480);
    mRec.Clear();
    s.RenderOverlay();
    EXPECT_TRUE(mRec.bands.empty()) << "a full screen shows the dial";
    EXPECT_EQ(mRec.sprites.size(), 3u) << "face, needle, gear marker";
}

// Scale and opacity both follow the one second timer: at 0.5 s left the scale is 3 x 0.5 = 1.5 and
// the alpha 255 x 0.5, cut to 127.
TEST_F(HudTest, CountdownWordsAnswerTheRacesEventsAndShrinkAway)
{
    struct Case
    {
        int event;
        const char16_t* word;
    };
    const Case cases[] = {{GE_COUNTDOWN_1, u"READY"}, {GE_COUNTDOWN_2, u"SET"}, {GE_COUNTDOWN_GO, u"MOW!"}};
    HudSpeedometer s;
    // Hides the speedometer itself, so the countdown word is the only text recorded; the word is
    // drawn regardless.
    s.mVisible = 0;
    for (const Case& c : cases)
    {
        s.GameEvent(c.event, 0);
        EXPECT_FLOAT_EQ(s.mCountdownTimer, 1.0f);
        mRec.Clear();
        s.RenderOverlay();
        ASSERT_EQ(mRec.texts.size(), 1u);
        EXPECT_EQ(mRec.texts[0].text, c.word);
        EXPECT_FLOAT_EQ(mRec.texts[0].scale, 3.0f);
        EXPECT_EQ(mRec.texts[0].colour, 0xFFFFFFFFu);
        EXPECT_EQ(mRec.texts[0].align, TEXT_ALIGN_CENTRE);
    }
    s.Update(0.5f, 0);
    mRec.Clear();
    s.RenderOverlay();
    ASSERT_EQ(mRec.texts.size(), 1u);
    EXPECT_FLOAT_EQ(mRec.texts[0].scale, 1.5f);
    EXPECT_EQ(mRec.texts[0].colour >> 24, 127u);
    // This event must neither change the word nor restart the timer, or the next half second would
    // not bring it to zero and the text would still be drawn.
    s.GameEvent(GE_RACER_FINISHED, 0);
    EXPECT_EQ(s.mCountdownWord, HUD_WORD_MOW) << "other events leave the word";
    s.Update(0.5f, 0);
    mRec.Clear();
    s.RenderOverlay();
    EXPECT_TRUE(mRec.texts.empty());
}

// Index 0 is a valid table entry, so a speedometer that loaded nothing must not treat it as its
// own. The count is set to 1 by hand and must survive Destroy.
TEST(HudSpeedometerTest, ReleasesOnlyATextureItLoaded)
{
    ASSERT_EQ(I3dTexCreateTable(4), 0);
    int first = I3dTexAllocEntry();
    ASSERT_EQ(first, 0);
    I3dTexTable.entries[first].refCount = 1;
    HudSpeedometer* s = new HudSpeedometer();
    s->Destroy();
    EXPECT_EQ(I3dTexTable.entries[first].refCount, 1) << "texture 0 is someone else's";
    I3dTexFreeTable();
}

// Gears other than 1, 2 and -1 use the neutral offset -0.12. Testing 5 straight after -1 shows
// that an unknown gear resets the marker instead of leaving it at -0.35.
TEST(HudGearShiftTest, MarkerFollowsTheGear)
{
    struct Case
    {
        int gear;
        float offset;
    };
    const Case cases[] = {{2, 0.35f}, {1, 0.1f}, {0, -0.12f}, {-2, -0.12f}, {-1, -0.35f}, {5, -0.12f}};
    HudGearShift g;
    for (const Case& c : cases)
    {
        g.SetGear(c.gear);
        EXPECT_FLOAT_EQ(g.mMarkerOffset, c.offset) << c.gear;
    }
}
} // namespace

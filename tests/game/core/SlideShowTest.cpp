// The slide show's fades, pans and zooms over update time, and the "SlideShow" library's index checks.
#include "SlideShow.h"
#include "ScriptHost.h"
#include "ScriptLibSlideShow.h"
#include "SlLog.h"

#include <gtest/gtest.h>
#include <lua.hpp>

TEST(SlideShowTest, FadesSnapToTheirEndsAndTheAlphaByteFollows)
{
    SlLogSetMask(0);
    SlideShow show;
    Slide* s = show.GetSlide(0);
    // The rate is alpha per second: 2.0 over 100 ms adds 0.2, and 0.2 x 255 gives the alpha byte
    // 51. The next 400 ms add 0.8 and reach the end, where the rate is cleared so that the fade
    // does not run on.
    s->mFadeRate = 2.0f;
    show.Update(100);
    EXPECT_FLOAT_EQ(s->mAlpha, 0.0f) << "nothing moves while the show is stopped";
    show.Start();
    show.Update(100);
    EXPECT_NEAR(s->mAlpha, 0.2f, 1e-6f);
    EXPECT_EQ(s->mColor >> 24, 51u);
    show.Update(400);
    EXPECT_EQ(s->mAlpha, 1.0f) << "snapped at 0.999 or more";
    EXPECT_EQ(s->mFadeRate, 0.0f);
    EXPECT_EQ(s->mColor, 0xFFFFFFFFu);
    s->mFadeRate = -4.0f;
    // 249 ms at -4.0 take off 0.996 and leave 0.004, still above the snapping limit. One more
    // millisecond takes off another 0.004 and ends the fade at exactly 0.
    show.Update(249);
    EXPECT_NEAR(s->mAlpha, 0.004f, 1e-4f);
    show.Update(1);
    EXPECT_EQ(s->mAlpha, 0.0f) << "snapped at 0.001 or less";
    EXPECT_EQ(s->mFadeRate, 0.0f);
    EXPECT_EQ(s->mColor >> 24, 0u);
    // The finished fade left a rate of 0, so an alpha set by hand is neither moved nor snapped.
    s->mAlpha = 0.5f;
    show.Update(10);
    EXPECT_FLOAT_EQ(s->mAlpha, 0.5f) << "idle keeps its alpha";
}

TEST(SlideShowTest, PanAndZoomRatesAreUnitsPerSecond)
{
    SlideShow show;
    show.Start();
    // Slide 15 is the last one. Ten steps of 100 ms make one second, so each value should move by
    // its whole rate; the tolerance allows for rounding summed over the steps.
    Slide* s = show.GetSlide(15);
    s->mXPanRate = 0.5f;
    s->mYPanRate = -2.0f;
    s->mZoomRate = 0.25f;
    for (int i = 0; i < 10; i++)
        show.Update(100);
    EXPECT_NEAR(s->mX, -0.5f, 1e-5f) << "the offsets decrease by rate x seconds";
    EXPECT_NEAR(s->mY, 2.0f, 1e-5f);
    EXPECT_NEAR(s->mZoom, 1.25f, 1e-5f);
    EXPECT_FLOAT_EQ(show.GetSlide(0)->mZoom, 1.0f);
    s->ResetPanZoom();
    EXPECT_EQ(s->mX, 0.0f);
    EXPECT_EQ(s->mZoom, 1.0f);
}

namespace
{
// Runs Lua code against a slide show owned by the fixture, so a test can call the library by
// script and then read the result straight from mShow.
class SlideShowLibTest : public ::testing::Test
{
  protected:
    ScriptHost* mHost = nullptr;
    SlideShow mShow;

    void SetUp() override
    {
        SlLogSetMask(0);
        mHost = ScriptHost::Get();
        ASSERT_NE(mHost, nullptr);
        // The library works on the show it is given here, so this comes before any script runs.
        SlideShowLibSetShow(&mShow);
        ASSERT_EQ(SlideShowLibOpen(mHost), 0);
    }
    void TearDown() override
    {
        // The library is detached first, because mShow goes away with the fixture and must not
        // stay reachable from the library.
        SlideShowLibSetShow(nullptr);
        EXPECT_EQ(ScriptHost::Destroy(), 0);
    }

    // A Lua error becomes a test failure with its message. The message is popped, so the stack is
    // level again for the next call.
    void Do(const char* code)
    {
        lua_State* L = mHost->GetState();
        if (luaL_dostring(L, code) != 0)
        {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
};
} // namespace

TEST_F(SlideShowLibTest, FunctionsReachTheirSlideAndTheShow)
{
    Do("SlideShow.Start() SlideShow.Show(3) SlideShow.FadeIn(3, 2) SlideShow.SetPos(3, 0.25, -0.5)"
       " SlideShow.SetZoom(3, 2) SlideShow.SetXPanRate(3, 1) SlideShow.SetSkipFlag(7) "
       "SlideShow.EnableSkip(1)");
    // Script indices count from 0 like the array, so 3 in the script is mSlides[3].
    const Slide& s = mShow.mSlides[3];
    EXPECT_EQ(mShow.mRunning, 1);
    EXPECT_EQ(s.mVisible, 1);
    EXPECT_EQ(s.mFadeRate, 2.0f);
    EXPECT_EQ(s.mX, 0.25f);
    EXPECT_EQ(s.mY, -0.5f);
    EXPECT_EQ(s.mZoom, 2.0f);
    EXPECT_EQ(s.mXPanRate, 1.0f);
    EXPECT_EQ(mShow.mSkipEnabled, 1);
    // The script stores the flag in a global for the test to read from the Lua stack. The 7 comes
    // back as it was set, not reduced to 0 or 1.
    Do("skip = SlideShow.GetSkipFlag()");
    lua_getglobal(mHost->GetState(), "skip");
    EXPECT_EQ(lua_tonumber(mHost->GetState(), -1), 7);
    lua_pop(mHost->GetState(), 1);
    // FadeOut takes a positive rate and stores it negated: 0.5 becomes -0.5.
    Do("SlideShow.FadeOut(3, 0.5) SlideShow.Hide(3) SlideShow.Stop()");
    EXPECT_EQ(s.mFadeRate, -0.5f);
    EXPECT_EQ(s.mVisible, 0);
    EXPECT_EQ(mShow.mRunning, 0);

    struct Case
    {
        const char* call;
        uint32_t color;
    };
    // Each part is clamped to 0..1, scaled by 255 and cut to a whole number, so 0.5 gives 127
    // (0x7F). The comparison masks off the top byte, which follows mAlpha.
    const Case colours[] = {
        {"SlideShow.SetColor(3, 1, 0.5, 0)", 0x00FF7F00},
        {"SlideShow.SetColor(3, 2, -1, 1.5)", 0x00FF00FF}, // clamped, never wrapped
    };
    for (const Case& c : colours)
    {
        SCOPED_TRACE(c.call);
        Do(c.call);
        EXPECT_EQ(s.mColor & 0x00FFFFFF, c.color);
    }
}

TEST_F(SlideShowLibTest, IndicesOutsideTheirTablesChangeNothing)
{
    // Marks in the last sound slot (9) and the last stream slot (3) would show a call that wrongly
    // falls back to the end of its table. Indices 16, 10 and 4 are the first ones past the slides,
    // sounds and streams.
    mShow.mSounds[9] = 5;
    mShow.mStreams[3] = 6;
    Do("SlideShow.Show(16) SlideShow.Show(-1) SlideShow.SetAlpha(16, 1) SlideShow.LoadSound(10)"
       " SlideShow.StreamDestroy(4) SlideShow.LoadSound(-1) SlideShow.PlaySound(99) "
       "SlideShow.StreamCreate(4, 'x')");
    for (const Slide& s : mShow.mSlides)
    {
        EXPECT_EQ(s.mVisible, 0);
        EXPECT_EQ(s.mAlpha, 0.0f);
    }
    EXPECT_EQ(mShow.mSounds[9], 5);
    EXPECT_EQ(mShow.mStreams[3], 6);
    // The last valid indices do work: both slots lose their marks and become -1, so the index
    // check is not one too strict.
    Do("SlideShow.LoadSound(9) SlideShow.StreamDestroy(3)");
    EXPECT_EQ(mShow.mSounds[9], -1);
    EXPECT_EQ(mShow.mStreams[3], -1);
    SlideShowLibSetShow(nullptr);
    // Do would report a Lua error, so this also shows that calls without a show return quietly.
    Do("SlideShow.Start() SlideShow.Show(0)");
    EXPECT_EQ(mShow.mRunning, 0) << "without a show the functions do nothing";
}

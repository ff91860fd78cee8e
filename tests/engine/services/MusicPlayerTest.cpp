// The music player: its stream bookkeeping while sound is off (the streams are empty shells), and the
// cross-fade as it comes out of OpenAL Soft's wave back end.
#include "MusicPlayer.h"
#include "Mp3Writer.h"
#include "SoundSystem.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace
{
// The player is one global state reached through free functions, so each test ends with MusicStop
// to leave nothing playing for the next.
TEST(MusicPlayerLogic, ThreeQuickPlaysLeaveTheLatestAndTheOneBefore)
{
    MusicPlay("Music\\One.mp3");
    MusicUpdate(0.1f);
    MusicPlay("Music\\Two.mp3");
    MusicPlay("Music\\Three.mp3");
    EXPECT_TRUE(MusicIsPlaying());
    EXPECT_TRUE(MusicIsFading());
    EXPECT_STREQ(MusicCurrentName(), "Music\\Three.mp3");
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), 0.0f);
    // The second track had no update in which to rise, yet the fading volume is the full default:
    // a fade-out starts from the set volume, not from the level reached.
    EXPECT_FLOAT_EQ(MusicFadingVolume(), kMusicDefaultVolume);
    MusicStop();
    EXPECT_FALSE(MusicIsPlaying());
    EXPECT_FALSE(MusicIsFading());
}

TEST(MusicPlayerLogic, TheTrackPlayingInAnotherCaseKeepsPlayingUnfaded)
{
    MusicPlay("Music\\Ravenswood.mp3");
    MusicUpdate(0.2f);
    MusicPlay("MUSIC\\ravenswood.MP3");
    EXPECT_FALSE(MusicIsFading());
    // The volume reached after 0.2 seconds is kept; starting the track again would have put it
    // back to 0.
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), 0.2f);
    // Returns 1 when the track is already the current one and 0 when it had to be opened. Opening
    // replaces the current track without a cross-fade.
    EXPECT_EQ(MusicOpenTrack("music\\RAVENSWOOD.mp3"), 1);
    EXPECT_EQ(MusicOpenTrack("Music\\Breakaway.mp3"), 0);
    EXPECT_FALSE(MusicIsFading());
    EXPECT_STREQ(MusicCurrentName(), "Music\\Breakaway.mp3");
    MusicStop();
}

TEST(MusicPlayerLogic, AfterAFadeOutTheNextTrackRisesAloneAndFadesTakeHalfASecond)
{
    MusicPlay("Music\\One.mp3");
    MusicUpdate(0.25f);
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), 0.25f);
    // 0.55 seconds have now passed, more than the half second a rise takes, so the volume stops at
    // its target.
    MusicUpdate(0.3f);
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), kMusicDefaultVolume);
    MusicFadeOut();
    // A track being faded out no longer counts as playing, although it can still be heard; it is
    // reported by MusicIsFading until 0.5 seconds have passed: still at 0.49, no longer at 0.51.
    EXPECT_FALSE(MusicIsPlaying());
    MusicUpdate(0.49f);
    EXPECT_TRUE(MusicIsFading());
    MusicUpdate(0.02f);
    EXPECT_FALSE(MusicIsFading());
    MusicFadeOut();
    MusicPlay("Music\\Two.mp3");
    MusicFadeOut();
    // The second track is still fading here. With no current track to cross-fade from, the new one
    // drops it and rises alone.
    MusicPlay("Music\\Three.mp3");
    EXPECT_FALSE(MusicIsFading());
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), 0.0f);
    MusicSetVolume(0.8f);
    MusicUpdate(1.0f);
    EXPECT_FLOAT_EQ(MusicCurrentVolume(), 0.8f);
    // The set volume is shared by the tests, so the default is put back.
    MusicSetVolume(kMusicDefaultVolume);
    MusicStop();
}

TEST(MusicPlayerWave, TheOldTrackFallsWhileTheNewOneRises)
{
    wave::Use();
    std::string a = "music-a-" + std::to_string(getpid()) + ".mp3";
    std::string b = "music-b-" + std::to_string(getpid()) + ".mp3";
    // The old track in the left channel only, the new one in the right.
    ASSERT_EQ(mp3::WriteSine(a, 440, 0.8, 1.0, 1, 0), 0);
    ASSERT_EQ(mp3::WriteSine(b, 660, 0.8, 1.0, 1, 1), 0);
    ASSERT_EQ(SndStartup("SoundFilters\\", 32), 0);
    // The capture is cut up by time later, so the clock starts right after sound does and the
    // updates use real elapsed time rather than fixed steps.
    auto start = std::chrono::steady_clock::now();
    auto clock = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // A negative value means the switch has not happened, which makes the second track start
    // exactly once.
    double last = 0, switched = -1;
    MusicPlay(a.c_str());
    wave::WaitFor(
        [&]
        {
            double now = clock();
            if (now > 0.8 && switched < 0)
            {
                switched = now;
                MusicPlay(b.c_str());
            }
            MusicUpdate((float)(now - last));
            SndUpdate();
            last = now;
            return now > 1.6;
        },
        3.0);
    MusicStop();
    SndShutdown();
    remove(a.c_str());
    remove(b.c_str());
    // Read after the shutdown, when the sound system has finished with its output.
    wave::Capture c = wave::Read();
    // The level is taken over 40 milliseconds around t, long enough for several periods of either
    // tone.
    auto level = [&](double t, int channel) { return c.Rms(t - 0.02, t + 0.02, channel); };
    // The old track's level shortly before the switch is the reference, so the checks below
    // compare ratios and do not depend on the overall gain.
    double full = level(switched - 0.1, 0);
    ASSERT_GT(full, 0.05);
    // The right channel is near silent before the switch, so what is measured there later belongs
    // to the new track.
    EXPECT_LT(level(switched - 0.1, 1), full * 0.05);
    // Half a second each way: halfway through both are near half, after it the old one is gone.
    EXPECT_NEAR(level(switched + 0.25, 0) / full, 0.5, 0.12);
    EXPECT_NEAR(level(switched + 0.25, 1) / full, 0.5, 0.12);
    EXPECT_LT(level(switched + 0.6, 0) / full, 0.05);
    EXPECT_NEAR(level(switched + 0.7, 1) / full, 1.0, 0.1);
    EXPECT_LT(level(switched + 0.1, 1), level(switched + 0.4, 1));
    EXPECT_GT(level(switched + 0.1, 0), level(switched + 0.4, 0));
}
} // namespace

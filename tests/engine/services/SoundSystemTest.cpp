// The sound system through OpenAL Soft's wave back end: the voice pool, group volumes, voices kept by
// callers and emitters after their voice was taken again, emitter ranges, samples freed while playing, and
// the silent game without a device.
#include "SoundSystem.h"
#include "SlLog.h"
#include "SoundEmitter.h"
#include "SoundSample.h"
#include "TestFiles.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

namespace
{
constexpr double kPi = 3.14159265358979;

// Measures one frequency with the Goertzel recurrence, without a full spectrum. For a sine of
// amplitude A over n frames the power is (A * n / 2)^2, so 2 * sqrt(power) / n gives A back.
// Windows holding whole periods of all the tones keep one tone from leaking into the reading of
// another.
double ToneAmplitude(const wave::Capture& c, double hz, double from, double to, int channel = 0)
{
    // A start before zero and an end past the capture are cut to the recorded frames.
    size_t a = (size_t)std::max(0.0, from * c.rate), b = std::min(c.Frames(), (size_t)(to * c.rate));
    double w = 2.0 * kPi * hz / c.rate, s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i)
    {
        double s = c.At(i, channel) + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    double n = (double)(b - a);
    double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    // Rounding can push a power near zero slightly below it, and the square root would then be
    // NaN.
    return n > 0 ? 2.0 * std::sqrt(std::max(power, 0.0)) / n : 0.0;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

class SoundSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The back end is selected before the startup opens the device.
        wave::Use();
        mFolder = "sound-system-" + std::to_string(getpid());
        mkdir(mFolder.c_str(), 0755);
        ASSERT_EQ(SndStartup("SoundFilters\\", 32), 0);
        mStart = std::chrono::steady_clock::now();
    }
    void TearDown() override
    {
        // The system stops first, so no voice is playing a sample when the fixture gives up its
        // references. After Stop() this is a second shutdown.
        SndShutdown();
        for (SoundSample* s : mSamples)
            s->Release();
        testfiles::RemoveAll(mFolder);
    }
    // The running number makes each file name different. Samples are shared by base name, so two
    // tones of the same pitch would otherwise be one sample. The fixture holds the reference and
    // releases it in TearDown.
    SoundSample* Tone(double hz, double seconds, double amplitude = 0.4)
    {
        std::string path =
            mFolder + "/tone" + std::to_string((int)hz) + "-" + std::to_string(mSamples.size()) + ".wav";
        std::vector<uint8_t> w = wave::SineWav(hz, amplitude, seconds);
        testfiles::WriteFile(path, std::string(w.begin(), w.end()));
        SoundSample* s = SndLoadSample(path.c_str());
        mSamples.push_back(s);
        return s;
    }
    // Seconds since the device opened; the output file starts then, give or take a mixing period.
    double Now() const { return Seconds(mStart); }
    // Closing the device ends the recording before it is read. Voices cannot be used after this.
    wave::Capture Stop()
    {
        SndShutdown();
        return wave::Read();
    }

    std::string mFolder;
    std::vector<SoundSample*> mSamples;
    std::chrono::steady_clock::time_point mStart;
};

TEST_F(SoundSystemTest, A33rdPlayIsRefusedWhile32Play)
{
    // A loop count of 0 repeats without end, so no voice becomes free during the test. At volume
    // 0.01 even 32 tones of amplitude 0.4 add up to no more than 0.128.
    SoundSample* loop = Tone(300, 0.1);
    for (int i = 0; i < 32; ++i)
        ASSERT_NE(SndPlay(SND_GROUP_EFFECTS, loop, 0, 0.01f, 0, 1), nullptr) << "voice " << i;
    EXPECT_EQ(SndPlay(SND_GROUP_EFFECTS, loop, 0, 0.01f, 0, 1), nullptr);
    Vec3 at = {0, 0, 5};
    // Positioned sounds draw on the same pool of voices.
    EXPECT_EQ(SndPlay3d(SND_GROUP_EFFECTS, loop, 0, 1, &at, 1, 10), nullptr);
    int status = 0;
    SndGetVoiceInfo(31, &status, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, SMP_PLAYING);
    // The caller may pass null for whatever it does not want to know.
    SndGetVoiceInfo(0, nullptr, nullptr, nullptr, nullptr);
    SndEndAllVoices();
    EXPECT_NE(SndPlay(SND_GROUP_EFFECTS, loop, 0, 0.01f, 0, 1), nullptr);
}

TEST_F(SoundSystemTest, AGroupVolumeAppliesAtOnceAndToLaterSounds)
{
    SoundSample* a = Tone(400, 0.1);
    SoundSample* b = Tone(600, 0.1);
    // The third tone plays in another group and shows that the change stays within its own.
    SoundSample* other = Tone(800, 0.1);
    ASSERT_NE(SndPlay(SND_GROUP_ENGINE, a, 0, 1, 0, 1), nullptr);
    ASSERT_NE(SndPlay(SND_GROUP_MENU, other, 0, 1, 0, 1), nullptr);
    wave::Run(0.3);
    double halved = Now();
    SndSetGroupVolume(SND_GROUP_ENGINE, 0.5f);
    EXPECT_FLOAT_EQ(SndGetGroupVolume(SND_GROUP_ENGINE), 0.5f);
    ASSERT_NE(SndPlay(SND_GROUP_ENGINE, b, 0, 1, 0, 1), nullptr);
    wave::Run(0.3);
    wave::Capture c = Stop();
    // The windows keep 0.05 to 0.1 s away from the change, because the clock and the recording can
    // differ by a mixing period. All tones have the same amplitude, so the level of the first
    // before the change serves as the measure for all three.
    double before = ToneAmplitude(c, 400, halved - 0.25, halved - 0.05);
    // Without this a silent recording would lead to a division by zero or by noise.
    ASSERT_GT(before, 0.05);
    EXPECT_NEAR(ToneAmplitude(c, 400, halved + 0.1, halved + 0.25) / before, 0.5, 0.03);
    EXPECT_NEAR(ToneAmplitude(c, 600, halved + 0.1, halved + 0.25) / before, 0.5, 0.03);
    EXPECT_NEAR(ToneAmplitude(c, 800, halved + 0.1, halved + 0.25) / before, 1.0, 0.03);
}

TEST_F(SoundSystemTest, GroupsAndVoicesOutsideTheirRangesAreIgnored)
{
    SoundSample* s = Tone(300, 0.05);
    EXPECT_EQ(SndPlay(kSndGroups, s, 1, 1, 0, 1), nullptr);
    EXPECT_EQ(SndPlay(-1, s, 1, 1, 0, 1), nullptr);
    EXPECT_EQ(SndPlay(0, nullptr, 1, 1, 0, 1), nullptr);
    SndSetGroupVolume(kSndGroups, 0.25f);
    SndSetGroupVolume(-1, 0.25f);
    EXPECT_FLOAT_EQ(SndGetGroupVolume(kSndGroups), 0.0f);
    // The 7s and the sample pointer are there to be overwritten: a voice outside the range reports
    // zeros and null instead of leaving the variables alone.
    int status = 7, rate = 7;
    float volume = 7;
    SoundSample* sample = s;
    SndGetVoiceInfo(32, &status, &rate, &volume, &sample);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sample, nullptr);
    SndGetVoiceInfo(-1, &status, &rate, &volume, &sample);
    EXPECT_EQ(rate, 0);
}

TEST_F(SoundSystemTest, AStaleVoiceLeavesTheNewSoundAlone)
{
    SoundSample* blip = Tone(500, 0.05);
    SoundSample* loop = Tone(700, 0.1);
    // The reference stands for one playing of the voice, not for the voice itself. The plain
    // pointer taken below stays equal after the reuse and cannot tell the two sounds apart.
    SoundVoiceRef old(SndPlay(SND_GROUP_EFFECTS, blip, 1, 1, 0, 1));
    ASSERT_NE(old.Get(), nullptr);
    SoundVoice* taken = old.Get();
    ASSERT_TRUE(wave::WaitFor([&] { return taken->Status() == SMP_DONE; }, 2.0));
    // The done voice is the first free one again.
    SoundVoice* fresh = SndPlay(SND_GROUP_EFFECTS, loop, 0, 1, 0, 1);
    ASSERT_EQ(fresh, taken);
    EXPECT_EQ(old.Get(), nullptr);
    // Ending through the old reference has to do nothing. The status and the recording both
    // confirm that the new tone plays on.
    old.End();
    double ended = Now();
    wave::Run(0.2);
    EXPECT_EQ(fresh->Status(), SMP_PLAYING);
    wave::Capture c = Stop();
    EXPECT_GT(ToneAmplitude(c, 700, ended + 0.05, ended + 0.15), 0.1);
}

TEST_F(SoundSystemTest, AnEmitterLeavingItsRangeLeavesTheVoiceItLostAlone)
{
    SoundEmitter e;
    e.SetSample(Tone(500, 0.05));
    e.SetLoops(1);
    e.SetPosition(0, 0, 10);
    SndSetListenerPositionXYZ(0, 0, 0);
    SndUpdate();
    // No update runs between here and the move out of range, so the emitter still counts as
    // playing when its voice has finished and gone to the music.
    ASSERT_EQ(e.state, SND_EMITTER_PLAYING);
    SoundVoice* v = e.Voice();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(wave::WaitFor([&] { return v->Status() == SMP_DONE; }, 2.0));
    SoundVoice* music = SndPlay(SND_GROUP_MENU, Tone(700, 0.1), 0, 1, 0, 1);
    ASSERT_EQ(music, v);
    // The listener is now 490 units away. Stopping the emitter must not end the voice it once had,
    // which would cut off the music.
    SndSetListenerPositionXYZ(0, 0, 500);
    SndUpdate();
    EXPECT_EQ(e.state, SND_EMITTER_IDLE);
    EXPECT_EQ(music->Status(), SMP_PLAYING);
}

TEST_F(SoundSystemTest, AnEmitterStartsInsideItsRangeAndStopsOutside)
{
    SoundEmitter e;
    e.SetSample(Tone(500, 0.1));
    // The second distance, 100, is the range tested below.
    e.SetDistances(10, 100);
    e.SetPosition(0, 0, 0);
    struct Step
    {
        float distance;
        int state;
    };
    // Exactly at the range the emitter keeps what it was doing, idle or playing.
    const Step steps[] = {{100, SND_EMITTER_IDLE},    {101, SND_EMITTER_IDLE}, {99, SND_EMITTER_PLAYING},
                          {100, SND_EMITTER_PLAYING}, {101, SND_EMITTER_IDLE}, {99, SND_EMITTER_PLAYING}};
    for (const Step& s : steps)
    {
        // The factors 0.6 and 0.8 form a right triangle with hypotenuse 1, so a distance of 100
        // puts the listener at 60 and 80. This tests the true distance rather than a single axis.
        SndSetListenerPositionXYZ(s.distance * 0.6f, 0, s.distance * 0.8f);
        SndUpdate();
        EXPECT_EQ(e.state, s.state) << "at " << s.distance;
        EXPECT_EQ(e.Voice() != nullptr, s.state == SND_EMITTER_PLAYING) << "at " << s.distance;
    }
}

TEST_F(SoundSystemTest, AListenerMovingTowardsASoundHearsItHigherByTheDopplerFactor)
{
    // Units per second in, metres per second out: at a tenth of the speed of sound and a doppler factor of
    // 2, a 1000 Hz tone ahead is heard at 1200 Hz.
    SoundSample* tone = Tone(1000, 0.4);
    Vec3 ahead = {0, 0, 10};
    Vec3 face = {0, 0, 1}, up = {0, 1, 0};
    // The speed of sound is 343.3 m/s, so the expected factor is 1 + 2 * 34.33 / 343.3 = 1.2.
    Vec3 towards = {0, 0, 34.33f};
    SndSetListenerPositionXYZ(0, 0, 0);
    SndSetListenerOrientation(&face, &up);
    SndSetListenerVelocity(&towards);
    SoundVoice* v = SndPlay3d(SND_GROUP_EFFECTS, tone, 1, 1, &ahead, 1, 100);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(wave::WaitFor([&] { return v->Status() == SMP_DONE; }, 2.0));
    wave::Capture c = Stop();
    double start = c.FirstLoud(0.005f);
    ASSERT_GE(start, 0.0);
    // Raised in pitch, the 0.4 s tone lasts only 0.33 s, so the window ends at 0.3 s. It holds 250
    // periods of 1000 Hz and 300 of 1200 Hz, which keeps the two readings apart.
    double shifted = ToneAmplitude(c, 1200, start + 0.05, start + 0.3);
    EXPECT_GT(shifted, 0.02);
    EXPECT_LT(ToneAmplitude(c, 1000, start + 0.05, start + 0.3), shifted / 5);
}

TEST_F(SoundSystemTest, ASampleFreedWhileItPlaysEndsItsVoiceFirst)
{
    SoundSample* s = Tone(500, 0.1);
    SoundVoice* v = SndPlay(SND_GROUP_EFFECTS, s, 0, 1, 0, 1);
    ASSERT_NE(v, nullptr);
    // The test gives up the fixture's reference itself; left in the list, the sample would be
    // released again in TearDown.
    mSamples.pop_back();
    EXPECT_EQ(s->Release(), 0);
    // The sample is gone by now, so the voice has to have dropped its pointer as well as stopped.
    EXPECT_EQ(v->sample, nullptr);
    EXPECT_NE(v->Status(), SMP_PLAYING);
    SoundSample* sample = nullptr;
    SndGetVoiceInfo(0, nullptr, nullptr, nullptr, &sample);
    EXPECT_EQ(sample, nullptr);
}

TEST(SoundSystemNoDevice, TheGameRunsSilentWithOneLogLine)
{
    // The threadsafe style starts the test program anew for the child, so sound state and settings
    // of earlier tests do not reach it, and the child's environment changes do not reach later
    // ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code and its error output. The pattern is anchored at
    // both ends and allows one log line between the brackets, so a second message would fail. A
    // failed startup returns -1, yet volumes are still remembered and an emitter can be created
    // and updated.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-back-end", 1);
            setenv("ALSOFT_CONF", "/dev/null", 1);
            std::string log = "no-device-" + std::to_string(getpid()) + ".txt";
            SlLogSetFile(log.c_str());
            SlLogSetMask(-1);
            SlLogSetOutputs(SL_LOG_TO_FILE);
            int started = SndStartup("SoundFilters\\", 32);
            SndSetGroupVolume(SND_GROUP_MENU, 0.25f);
            SoundEmitter e;
            SndUpdate();
            int silent = started == -1 && !SndIsOn() && SndGetVoiceCount() == 0 &&
                         SndGetDriver() == nullptr && SndGetGroupVolume(SND_GROUP_MENU) == 0.25f &&
                         e.state == SND_EMITTER_IDLE;
            SlLogSetFile("");
            std::string text = testfiles::ReadFile(log);
            remove(log.c_str());
            fprintf(stderr, "%s[%s]", silent ? "silent" : "not silent", text.c_str());
            exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "^silent\\[Sound: no sound driver \\([^)]*\\), the game runs silent\n\\]$");
}
} // namespace

/*
 * Tests a sound layer with the Miles (AIL) interface on top of OpenAL by measuring what it plays.
 * The fixture routes output to a capture and opens a driver; a test then starts samples or a
 * stream, lets them run, closes the driver and reads the capture. Lengths come from the first and
 * last loud moment, levels from the strength of a single frequency. Tests that play several sounds
 * give each its own pitch, so one capture can be taken apart again.
 */
#include "Mss.h"
#include "Mp3Writer.h"
#include "WaveCapture.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979;

// The amplitude of the hz component of one channel over [from, to) seconds (Goertzel).
double ToneAmplitude(const wave::Capture& c, double hz, double from, double to, int channel)
{
    // The range is cut at the end of the capture, and an empty one gives 0. from must not be
    // negative, because it becomes an unsigned index.
    size_t a = (size_t)(from * c.rate), b = std::min(c.Frames(), (size_t)(to * c.rate));
    double w = 2.0 * kPi * hz / c.rate, s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i)
    {
        // s1 and s2 hold the two previous results; the feedback makes the filter resonate at hz,
        // so that frequency builds up while others stay small.
        double s = c.At(i, channel) + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    double n = (double)(b - a);
    double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    // A sine of amplitude A over n frames yields A x n / 2, so multiplying by 2 / n gives A back.
    // Rounding can push the power slightly below zero, which the square root could not take.
    return n > 0 ? 2.0 * std::sqrt(std::max(power, 0.0)) / n : 0.0;
}

class MssTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The capture is selected before the driver opens its output.
        wave::Use();
        driver = AIL_open_digital_driver(kMssDriverRate, 16, 2, 0);
        ASSERT_NE(driver, nullptr) << AIL_last_error();
    }
    void TearDown() override { AIL_close_digital_driver(driver); }

    // Starts a 16-bit mono sample without waiting for it to end. The sound data begins after the
    // 44 bytes of the WAV header; playing those too would add a click. Pan runs from 0 for left to
    // 1 for right, with 0.5 in the middle.
    HSAMPLE Play2d(const std::vector<uint8_t>& wav, int rate, int loops, float volume, float pan)
    {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_init_sample(s, DIG_F_MONO_16, 0);
        AIL_set_sample_address(s, wav.data() + 44, (uint32_t)(wav.size() - 44));
        AIL_set_sample_playback_rate(s, rate);
        AIL_set_sample_loop_count(s, loops);
        AIL_set_sample_volume_pan(s, volume, pan);
        AIL_start_sample(s);
        return s;
    }

    // Waits up to five seconds for this one sample, so any others must end no later than it does.
    // The extra 0.05 seconds let the tail reach the capture. The driver is closed before the
    // capture is read, and nulled so that TearDown does not close it a second time.
    wave::Capture Finish(HSAMPLE s)
    {
        EXPECT_TRUE(wave::WaitFor([&] { return AIL_sample_status(s) == SMP_DONE; }, 5.0));
        wave::Run(0.05);
        AIL_close_digital_driver(driver);
        driver = nullptr;
        return wave::Read();
    }

    HDIGDRIVER driver = nullptr;
};

TEST_F(MssTest, TwoDSamplePlaysItsLengthAtItsLevelAndPan)
{
    std::vector<uint8_t> tone = wave::SineWav(441, 0.5, 0.25);
    HSAMPLE left = Play2d(tone, 22050, 1, 1.0f, 0.0f);
    EXPECT_EQ(AIL_sample_status(left), SMP_PLAYING);
    wave::Capture c = Finish(left);
    ASSERT_EQ(c.channels, 2);
    ASSERT_EQ(c.rate, 44100);
    // Times are in seconds from the start of the capture, and a negative start means that nothing
    // loud was found. The measurements below stay 0.02 seconds inside the tone to keep its edges
    // out.
    double start = c.FirstLoud(0.01f), end = c.LastLoud(0.01f);
    ASSERT_GE(start, 0.0);
    EXPECT_NEAR(end - start, 0.25, 0.01);
    // Hard left: the whole tone in the left channel, nothing in the right.
    EXPECT_NEAR(ToneAmplitude(c, 441, start + 0.02, end - 0.02, 0), 0.5, 0.05);
    EXPECT_LT(ToneAmplitude(c, 441, start + 0.02, end - 0.02, 1), 0.02);
}

TEST_F(MssTest, LoopCountAndPlaybackRateSetTheLength)
{
    struct Case
    {
        int loops;
        int rate;
        double seconds;
    };
    // Three plays of 0.1 seconds last 0.3; one play at twice the 22050 rate lasts half as long,
    // 0.05.
    const Case cases[] = {{3, 22050, 0.3}, {1, 44100, 0.05}};
    for (const Case& k : cases)
    {
        // Finish closed the driver of the round before, so the next round needs a new one.
        SetUp();
        // The wave is a temporary that is gone after this statement, so the sample must not depend
        // on the caller's memory while it plays.
        HSAMPLE s = Play2d(wave::SineWav(441, 0.5, 0.1), k.rate, k.loops, 1.0f, 0.5f);
        wave::Capture c = Finish(s);
        EXPECT_NEAR(c.LastLoud(0.01f) - c.FirstLoud(0.01f), k.seconds, 0.01)
            << k.loops << " plays at " << k.rate;
    }
}

TEST_F(MssTest, ThreeDGainFollowsTheClampedInverseDistanceLaw)
{
    // Four tones straight ahead at once, minimum distance 2 and maximum 16: gains 2/d, held at 2/16 past 16.
    struct Voice
    {
        double hz;
        float distance;
        double gain;
    };
    // The last voice lies at 40, beyond the maximum, and is held at 2/16 = 0.125.
    const Voice voices[] = {{300, 2, 1.0}, {500, 4, 0.5}, {700, 8, 0.25}, {900, 40, 0.125}};
    std::vector<std::vector<uint8_t>> tones;
    std::vector<HSAMPLE> handles;
    // At amplitude 0.4 the four gains add up to at most 0.4 x 1.875 = 0.75, so the mix does not
    // clip and distort the ratios.
    for (const Voice& v : voices)
        tones.push_back(wave::SineWav(v.hz, 0.4, 0.5));
    AIL_set_listener_3D_position(driver, 0, 0, 0);
    // The listener faces +z with +y up, so a voice at a positive z is straight ahead and equally
    // loud in both ears.
    AIL_set_listener_3D_orientation(driver, 0, 0, 1, 0, 1, 0);
    for (size_t i = 0; i < tones.size(); ++i)
    {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_init_sample(s, DIG_F_MONO_16, 0);
        AIL_set_sample_address(s, tones[i].data() + 44, (uint32_t)(tones[i].size() - 44));
        AIL_set_sample_playback_rate(s, 22050);
        // The maximum distance comes before the minimum.
        AIL_set_sample_3D_distances(s, 16.0f, 2.0f, 1);
        AIL_set_sample_3D_position(s, 0, 0, voices[i].distance);
        handles.push_back(s);
    }
    // Started together after all are set up, so that the measured stretch contains all four tones.
    for (HSAMPLE s : handles)
        AIL_start_sample(s);
    wave::Capture c = Finish(handles.back());
    double start = c.FirstLoud(0.01f);
    ASSERT_GE(start, 0.0);
    // Dividing by the voice at the minimum distance, whose gain is 1, cancels whatever level the
    // centre position gives each ear. The check below keeps that divisor away from zero.
    double nearest = ToneAmplitude(c, voices[0].hz, start + 0.05, start + 0.45, 0);
    ASSERT_GT(nearest, 0.05);
    for (const Voice& v : voices)
        EXPECT_NEAR(ToneAmplitude(c, v.hz, start + 0.05, start + 0.45, 0) / nearest, v.gain, 0.02)
            << "at " << v.distance;
}

TEST_F(MssTest, AStereoSamplePlacedIn3dPlaysAsOneMonoSound)
{
    // 300 Hz in the left channel, 500 Hz in the right; in 3-D straight ahead both reach both ears.
    const int rate = 22050, frames = rate / 2;
    std::vector<int16_t> pcm((size_t)frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        pcm[(size_t)i * 2] = (int16_t)(12000 * std::sin(2 * kPi * 300 * i / rate));
        pcm[(size_t)i * 2 + 1] = (int16_t)(12000 * std::sin(2 * kPi * 500 * i / rate));
    }
    // The sample is placed once before it starts and once while it plays, since the change from
    // stereo to mono must work in both cases.
    for (int placedWhilePlaying : {0, 1})
    {
        SetUp();
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_init_sample(s, DIG_F_STEREO_16, 0);
        // The length is in bytes, two for each 16-bit value.
        AIL_set_sample_address(s, pcm.data(), (uint32_t)(pcm.size() * 2));
        AIL_set_sample_playback_rate(s, rate);
        AIL_set_sample_3D_distances(s, 100.0f, 1.0f, 1);
        if (!placedWhilePlaying)
            AIL_set_sample_3D_position(s, 0, 0, 1);
        AIL_start_sample(s);
        if (placedWhilePlaying)
            AIL_set_sample_3D_position(s, 0, 0, 1);
        wave::Capture c = Finish(s);
        double start = c.FirstLoud(0.01f);
        ASSERT_GE(start, 0.0);
        for (int channel : {0, 1})
            for (double hz : {300.0, 500.0})
                EXPECT_GT(ToneAmplitude(c, hz, start + 0.1, start + 0.4, channel), 0.05)
                    << hz << " Hz in channel " << channel
                    << (placedWhilePlaying ? ", placed while playing" : "");
    }
}

TEST_F(MssTest, DataGivenAgainAfterNoneIsCopiedAfresh)
{
    // The same memory, rewritten between two plays, as when a sample is freed and another one loaded.
    std::vector<uint8_t> memory = wave::SineWav(300, 0.5, 0.2);
    HSAMPLE s = Play2d(memory, 22050, 1, 1.0f, 0.5f);
    // The first play must be over before its memory is rewritten.
    ASSERT_TRUE(wave::WaitFor([&] { return AIL_sample_status(s) == SMP_DONE; }, 2.0));
    // The same address and length are given again below, so they cannot tell new data from old;
    // this call in between drops the old data.
    AIL_set_sample_address(s, nullptr, 0);
    std::vector<uint8_t> other = wave::SineWav(700, 0.5, 0.2);
    // Both waves last 0.2 seconds and are equally long, so the copy fills the memory exactly.
    std::copy(other.begin(), other.end(), memory.begin());
    AIL_init_sample(s, DIG_F_MONO_16, 0);
    AIL_set_sample_address(s, memory.data() + 44, (uint32_t)(memory.size() - 44));
    AIL_set_sample_playback_rate(s, 22050);
    AIL_start_sample(s);
    wave::Capture c = Finish(s);
    // The capture holds both plays. Measuring back from the end, 0.15 seconds stay within the
    // second one.
    double end = c.LastLoud(0.01f);
    EXPECT_GT(ToneAmplitude(c, 700, end - 0.15, end - 0.02, 0), 0.1);
    EXPECT_LT(ToneAmplitude(c, 300, end - 0.15, end - 0.02, 0), 0.02);
}

TEST_F(MssTest, ListenerTakesEngineUnitsToOpenAl)
{
    // Units per millisecond become metres per second; the engine's z (forward) is OpenAL's -z.
    AIL_set_listener_3D_velocity_vector(driver, 0.01f, 0.0f, 0.002f);
    AIL_set_listener_3D_position(driver, 1.0f, 2.0f, 3.0f);
    float v[3], p[3];
    alGetListener3f(AL_VELOCITY, &v[0], &v[1], &v[2]);
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    // 0.01 units per millisecond x 1000 = 10 metres per second. Position is not scaled; just its z
    // changes sign.
    EXPECT_FLOAT_EQ(v[0], 10.0f);
    EXPECT_FLOAT_EQ(v[2], -2.0f);
    EXPECT_FLOAT_EQ(p[2], -3.0f);
}

TEST_F(MssTest, StreamLoopsAndOutlastsATwoSecondStall)
{
    std::string file = "stream-" + std::to_string(getpid()) + ".mp3";
    ASSERT_EQ(mp3::WriteSine(file, 440, 0.5, 0.4), 0);
    HSTREAM stream = AIL_open_stream(driver, file.c_str(), 0);
    ASSERT_NE(stream, nullptr) << AIL_last_error();
    // A loop count of 0 repeats without end.
    AIL_set_stream_loop_count(stream, 0);
    AIL_start_stream(stream);
    AIL_serve();
    // The caller blocks for two seconds without serving the stream.
    wave::Run(2.0);
    // The file lasts 0.4 seconds, so still playing after two seconds means it looped without being
    // served.
    EXPECT_EQ(AIL_stream_status(stream), SMP_PLAYING);
    // The condition never holds, so the wait runs its full 0.5 seconds and serves the stream each
    // time it is tested. With the stall this makes about 2.5 seconds of sound, enough for the 2.4
    // checked below.
    wave::WaitFor(
        []
        {
            AIL_serve();
            return false;
        },
        0.5);
    // The stream is closed before the driver it plays on.
    AIL_close_stream(stream);
    AIL_close_digital_driver(driver);
    driver = nullptr;
    remove(file.c_str());
    wave::Capture c = wave::Read();
    double start = c.FirstLoud(0.05f);
    ASSERT_GE(start, 0.0);
    // Six plays of the 0.4-second file and more, with no gap: every 20 ms holds the tone.
    for (double t = start + 0.02; t < start + 2.4; t += 0.02)
        ASSERT_GT(c.Rms(t, t + 0.02), 0.1) << "silent at " << t - start << " s";
}

TEST_F(MssTest, StreamThatCannotBeDecodedIsRefused)
{
    std::string file = "not-mp3-" + std::to_string(getpid()) + ".mp3";
    FILE* f = fopen(file.c_str(), "wb");
    fputs("plain text, not sound", f);
    fclose(f);
    // Both a file without MP3 data and a missing file must fail on opening, not later during
    // playback.
    EXPECT_EQ(AIL_open_stream(driver, file.c_str(), 0), nullptr);
    EXPECT_EQ(AIL_open_stream(driver, "no-such-file.mp3", 0), nullptr);
    remove(file.c_str());
}

TEST(MssNoDevice, DriverOpenFailsWithoutAnOutputDevice)
{
    // This style starts the test program again for the child, so no OpenAL state is inherited. The
    // child exits with 0 only if opening fails and a null driver yields no sample handle; its
    // error text is matched on stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, whose OpenAL finds no back end at all.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-back-end", 1);
            setenv("ALSOFT_CONF", "/dev/null", 1);
            HDIGDRIVER d = AIL_open_digital_driver(kMssDriverRate, 16, 2, 0);
            fprintf(stderr, "%s\n", AIL_last_error());
            exit(d == nullptr && AIL_allocate_sample_handle(d) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no sound output device");
}
} // namespace

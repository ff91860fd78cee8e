// The video player on videos made here: frames of known colours drawn through the engine's device and read
// back, frame timing on a test clock at two drawing rates, the end, the loop and a restart, the texture
// coordinates of a 640 x 480 video, refused files, and the sound track through the wave back end.
#include "VideoPlayer.h"
#include "FontTestSupport.h"
#include "SoundSystem.h"
#include "TestFiles.h"
#include "VideoWriter.h"
#include "WaveCapture.h"

#include <cmath>
#include <stb_image_write.h>

namespace
{
constexpr double kPi = 3.14159265358979;
// The time in seconds that the player sees. It is a global because the clock is passed as a plain
// function, which can carry no state of its own.
double gClock;

double TestClock()
{
    return gClock;
}

struct Colour
{
    uint8_t r, g, b;
};
// Two different entries are far more than 12 apart in at least one channel, so Near can tell which
// frame is on the screen.
const Colour kFrames[] = {{220, 30, 30},  {30, 200, 40},  {40, 40, 220},
                          {230, 220, 40}, {200, 40, 200}, {40, 210, 210}};
constexpr int kFrameCount = 6;

// Six flat colours at 10 frames a second, 64 x 32, with a 500 Hz tone on the sound track.
VideoSpec ColourVideo(int width = 64, int height = 32)
{
    VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.framesPerSecond = 10;
    spec.frames = kFrameCount;
    // The height is captured by value because the function object outlives this call inside the
    // returned spec. The loop takes its width from the pitch and so fills the whole row. The frame
    // number counts from 0 and indexes kFrames directly, so a spec with more than six frames needs
    // its own draw.
    spec.draw = [height](int n, uint8_t* bgra, int pitch)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < pitch / 4; ++x)
            {
                uint8_t* p = bgra + y * pitch + x * 4;
                p[0] = kFrames[n].b;
                p[1] = kFrames[n].g;
                p[2] = kFrames[n].r;
                p[3] = 255;
            }
    };
    spec.soundRate = 44100;
    spec.soundChannels = 1;
    // 44100 * 6 / 10 = 26460 samples, which is 0.6 s and as long as the pictures.
    for (int i = 0; i < spec.soundRate * kFrameCount / 10; ++i)
        spec.sound.push_back((int16_t)std::lround(12000 * std::sin(2 * kPi * 500 * i / spec.soundRate)));
    return spec;
}

// Allows 12 steps of 255 in each channel, since video coding is lossy and the colours do not come
// back exactly.
int Near(uint32_t rgb, const Colour& c)
{
    int r = (int)(rgb >> 16 & 255), g = (int)(rgb >> 8 & 255), b = (int)(rgb & 255);
    return std::abs(r - c.r) <= 12 && std::abs(g - c.g) <= 12 && std::abs(b - c.b) <= 12;
}

class VideoPlayerTest : public fonttest::FontTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(Win32HasDisplay()) << "the video tests draw: run them under Xvfb";
        FontTest::SetUp();
        // Starting away from zero catches a player that measures from the clock's zero and not
        // from its own start: it would be far past the end at once. The clock has to be set before
        // a video is opened.
        gClock = 100.0;
        BinkTestSetClock(TestClock);
    }
    void TearDown() override
    {
        // The clock function outlasts the fixture, so it is taken out again for the tests that
        // follow.
        BinkTestSetClock(nullptr);
        FontTest::TearDown();
    }
    std::string Write(const std::string& name, const VideoSpec& spec)
    {
        std::string error;
        std::string path = Path(name);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded here and shows again when the video is opened.
        EXPECT_EQ(VideoWrite(path, spec, &error), 0) << error;
        return path;
    }
    // The last frame read back, as a PNG in the test's folder for a person to look at.
    void SavePng(const std::string& name) const
    {
        std::vector<uint8_t> rgba(mPixels.size() * 4);
        for (size_t i = 0; i < mPixels.size(); ++i)
        {
            // A pixel holds red in bits 16 to 23, then green and blue, while the PNG writer wants
            // bytes in the order red, green, blue, alpha. Alpha is set to opaque.
            rgba[i * 4] = (uint8_t)(mPixels[i] >> 16);
            rgba[i * 4 + 1] = (uint8_t)(mPixels[i] >> 8);
            rgba[i * 4 + 2] = (uint8_t)mPixels[i];
            rgba[i * 4 + 3] = 255;
        }
        stbi_write_png(name.c_str(), fonttest::kScreenW, fonttest::kScreenH, 4, rgba.data(),
                       fonttest::kScreenW * 4);
    }
    // One frame with the player's picture over the whole 128 x 96 screen.
    void Show(VideoPlayer& player)
    {
        player.x0 = 0;
        player.y0 = 0;
        player.x1 = fonttest::kScreenW;
        player.y1 = fonttest::kScreenH;
        BeginFrame();
        player.Draw();
        EndFrame();
    }
};

TEST_F(VideoPlayerTest, FramesArriveInTheTextureWithTheirColoursWhenDue)
{
    VideoPlayer player;
    ASSERT_EQ(player.Open(Write("Colours.bik", ColourVideo()).c_str()), 0) << Log();
    EXPECT_EQ(player.width, 64);
    EXPECT_EQ(player.height, 32);
    for (int n = 0; n < kFrameCount; ++n)
    {
        // Frame n is due n tenths of a second after the start. The extra millisecond keeps
        // rounding from putting the clock just before that moment.
        gClock = 100.0 + n * 0.1 + 0.001;
        player.UpdateFrame();
        // Not due yet: the same frame stays.
        gClock += 0.05;
        player.UpdateFrame();
        Show(player);
        SavePng("video-frame-" + std::to_string(n + 1) + ".png");
        EXPECT_TRUE(Near(Pixel(10, 10), kFrames[n]))
            << "frame " << n + 1 << ": " << std::hex << Pixel(10, 10);
        // A second point near the opposite corner shows that the picture covers the whole
        // rectangle.
        EXPECT_TRUE(Near(Pixel(120, 90), kFrames[n]))
            << "frame " << n + 1 << ": " << std::hex << Pixel(120, 90);
        // The player reports the end as soon as the last frame is on show, not when that frame's
        // time has run out.
        EXPECT_EQ(player.IsFinished(), n == kFrameCount - 1) << "frame " << n + 1;
    }
    // The loop starts again at frame 1.
    gClock = 100.0 + kFrameCount * 0.1 + 0.001;
    player.UpdateFrame();
    Show(player);
    EXPECT_TRUE(Near(Pixel(10, 10), kFrames[0])) << std::hex << Pixel(10, 10);
    // frameCount is the number of the current frame, counted from 1, and starts over with the
    // loop.
    EXPECT_EQ(player.frameCount, 1);
}

TEST_F(VideoPlayerTest, NFramesAtFFramesASecondTakeNOverFSecondsAtAnyDrawingRate)
{
    std::string file = Write("Timing.bik", ColourVideo());
    for (double fps : {30.0, 200.0})
    {
        VideoPlayer player;
        ASSERT_EQ(player.Open(file.c_str()), 0);
        // The clock runs on between the two rates, so times are taken relative to each player's
        // own start.
        double start = gClock, finishedAt = -1, loopedAt = -1;
        // One second of drawing, enough to pass both the end and the loop at 0.6 s.
        for (int frame = 0; frame < (int)(fps * 1.0); ++frame)
        {
            int before = player.frameCount;
            player.UpdateFrame();
            if (player.IsFinished() && finishedAt < 0)
                finishedAt = gClock - start;
            // frameCount is 1 at the beginning as well, so a loop counts only after the end was
            // seen and when the number has just changed to 1.
            if (finishedAt >= 0 && loopedAt < 0 && player.frameCount == 1 && before != 1)
                loopedAt = gClock - start;
            gClock += 1.0 / fps;
        }
        // The last of the six frames shows from 0.5 s and the video starts again at 0.6 s.
        EXPECT_NEAR(finishedAt, 0.5, 1.0 / fps + 1e-6) << fps << " frames a second";
        // A change shows at the first draw after it is due, so it may be late by one drawing step:
        // about 33 ms at 30 draws a second, 5 ms at 200. The 1e-6 covers rounding in the summed
        // clock.
        EXPECT_NEAR(loopedAt, 0.6, 1.0 / fps + 1e-6) << fps << " frames a second";
    }
}

TEST_F(VideoPlayerTest, RestartGoesBackToFrameOneAndPauseHoldsTheFrame)
{
    VideoPlayer player;
    ASSERT_EQ(player.Open(Write("Restart.bik", ColourVideo()).c_str()), 0);
    for (int n = 0; n < 3; ++n)
    {
        gClock = 100.0 + n * 0.1 + 0.001;
        player.UpdateFrame();
    }
    player.Pause();
    // A second is ten frames long, so a pause that let time run would clearly move the frame
    // number.
    gClock += 1.0;
    player.UpdateFrame();
    EXPECT_EQ(player.frameCount, 3);
    player.Resume();
    player.Restart();
    // The clock has not moved since the restart, so frame 1 must be due at once.
    player.UpdateFrame();
    Show(player);
    EXPECT_TRUE(Near(Pixel(10, 10), kFrames[0])) << std::hex << Pixel(10, 10);
    EXPECT_EQ(player.frameCount, 1);
}

TEST_F(VideoPlayerTest, A640By480VideoUsesItsPartOfTheTexture)
{
    VideoSpec spec = ColourVideo(640, 480);
    spec.frames = 1;
    spec.sound.clear();
    // Green in the bottom-right corner, red elsewhere.
    spec.draw = [](int, uint8_t* bgra, int pitch)
    {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
            {
                // On the screen, where one pixel is 5 video pixels, this corner begins at (112,
                // 80).
                int corner = x >= 560 && y >= 400;
                uint8_t* p = bgra + y * pitch + x * 4;
                p[0] = 30;
                p[1] = corner ? 200 : 30;
                p[2] = corner ? 30 : 220;
                p[3] = 255;
            }
    };
    VideoPlayer player;
    ASSERT_EQ(player.Open(Write("Big.bik", spec).c_str()), 0);
    player.UpdateFrame();
    Show(player);
    SavePng("video-640x480.png");
    // Screen (124, 92) is video (620, 460) only when the right edge is u 0.625 and the bottom v 0.9375.
    EXPECT_TRUE(Near(Pixel(124, 92), Colour{30, 200, 30})) << std::hex << Pixel(124, 92);
    // Video (500, 350) lies outside the corner, so a picture drawn too small or shifted would show
    // here as well.
    EXPECT_TRUE(Near(Pixel(100, 70), Colour{220, 30, 30})) << std::hex << Pixel(100, 70);
}

TEST_F(VideoPlayerTest, FilesThatCannotBePlayedAreRefusedAndReportFinished)
{
    std::string good = Write("Good.bik", ColourVideo());
    std::string bytes = testfiles::ReadFile(good);
    testfiles::WriteFile(Path("Cut.bik"), bytes.substr(0, 400));
    testfiles::WriteFile(Path("Text.bik"), "this is not a video at all");
    // 1040 exceeds the 1024 columns of the texture, while the file itself is a valid video.
    VideoSpec wide = ColourVideo(1040, 32);
    wide.frames = 1;
    wide.sound.clear();
    std::string oversized = Write("Wide.bik", wide);
    struct Case
    {
        std::string path;
        const char* why;
    };
    const Case cases[] = {{Path("Missing.bik"), "missing"},
                          {Path("Cut.bik"), ""},
                          {Path("Text.bik"), ""},
                          {oversized, "larger than its 1024 x 512 texture"}};
    for (const Case& c : cases)
    {
        VideoPlayer player;
        EXPECT_EQ(player.Open(c.path.c_str()), -1) << c.path;
        // A refused video counts as finished, so a caller that waits for the end goes on and does
        // not hang.
        EXPECT_TRUE(player.IsFinished()) << c.path;
        EXPECT_FALSE(player.IsOpen()) << c.path;
        EXPECT_NE(Log().find("VideoPlayer: " + c.path + " is not played: "), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.why), std::string::npos) << c.path;
        // Updating and drawing a player that has no video must do nothing harmful.
        player.UpdateFrame();
        Show(player);
    }
    // None of the refused files may leave the video texture behind.
    EXPECT_EQ(I3dTexFind(kVideoTextureName), -1);
}

TEST_F(VideoPlayerTest, AVideoCutOffInTheMiddleFinishesWhereItsFramesEnd)
{
    std::string bytes = testfiles::ReadFile(Write("Whole.bik", ColourVideo()));
    testfiles::WriteFile(Path("Half.bik"), bytes.substr(0, bytes.size() / 2));
    VideoPlayer player;
    // The header and the first frames are whole, so it opens.
    ASSERT_EQ(player.Open(Path("Half.bik").c_str()), 0) << Log();
    // At most 20 steps of 0.1 s, over three times the full length. The limit keeps the test from
    // hanging when the end is not reported.
    for (int i = 0; i < 20 && !player.IsFinished(); ++i)
    {
        gClock += 0.1;
        player.UpdateFrame();
    }
    EXPECT_TRUE(player.IsFinished());
}

TEST_F(VideoPlayerTest, OpeningAgainClosesTheFirstVideo)
{
    std::string file = Write("Twice.bik", ColourVideo());
    VideoPlayer player;
    ASSERT_EQ(player.Open(file.c_str()), 0);
    ASSERT_EQ(player.Open(file.c_str()), 0);
    int videos = 0;
    // Entries can stay in the table with no references left, so only those still in use are
    // counted. A second one would mean that the first video was not closed.
    for (int i = 0; i < I3dTexTable.count; ++i)
        videos += I3dTexTable.entries[i].refCount > 0 && strcmp(I3dTexTable.entries[i].name, "VIDEO") == 0;
    EXPECT_EQ(videos, 1);
    player.Close();
    EXPECT_EQ(I3dTexFind(kVideoTextureName), -1);
}

TEST_F(VideoPlayerTest, TheSoundTrackReachesTheOutputAtTheVolumeSetBeforeOpening)
{
    // The sound output runs in real time, so the player goes back to its normal clock; the test
    // clock would stand still.
    BinkTestSetClock(nullptr);
    wave::Use();
    std::string file = Write("Tone.bik", ColourVideo());
    double levels[2] = {};
    const float volumes[2] = {1.0f, 0.5f};
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(SndStartup("SoundFilters\\", 32), 0);
        VideoPlayer player;
        player.SetVolume(volumes[run]);
        ASSERT_EQ(player.Open(file.c_str()), 0);
        wave::WaitFor(
            [&]
            {
                player.UpdateFrame();
                SndUpdate();
                return player.IsFinished() != 0;
            },
            3.0);
        // Lets sound that is still buffered reach the capture before the player is closed.
        wave::Run(0.15);
        // The player is closed before the sound system that plays its track is shut down.
        player.Close();
        SndShutdown();
        wave::Capture c = wave::Read();
        double start = c.FirstLoud(0.02f);
        ASSERT_GE(start, 0.0) << "silent at volume " << volumes[run];
        // This is the Goertzel method: a two-term recurrence that picks out the strength of the
        // 500 Hz tone alone, so clicks or noise do not count as volume.
        double w = 2 * kPi * 500 / c.rate, s1 = 0, s2 = 0;
        // The window leaves out the first 0.05 s and ends well inside the 0.6 s tone. Its 0.4 s
        // hold 200 whole periods, which keeps the measurement free of a cut-off cycle.
        size_t a = (size_t)((start + 0.05) * c.rate), b = (size_t)((start + 0.45) * c.rate);
        for (size_t i = a; i < b && i < c.Frames(); ++i)
        {
            double s = c.At(i, 0) + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // Twice the magnitude divided by the sample count gives the tone's amplitude. Rounding can
        // make the power slightly negative, so it is held at zero before the square root.
        levels[run] =
            2 * std::sqrt(std::max(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2, 0.0)) / (double)(b - a);
    }
    // The first level need only be clearly audible. The ratio carries the check, since a gain
    // common to both runs cancels out.
    EXPECT_GT(levels[0], 0.1);
    EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.05);
}
} // namespace

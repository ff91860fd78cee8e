// The video stand-in on a video written here under a name that says nothing of its format: the summary,
// frame timing on the test clock, the copy into a buffer smaller than the frame, and refused files.
#include "Bink.h"
#include "VideoWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Time in seconds as the video code sees it. It moves only when a test changes it, so no test has
// to sleep.
double gNow;

double Clock()
{
    return gNow;
}

class BinkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mFile = "bink-" + std::to_string(getpid()) + ".bik";
        VideoSpec spec;
        spec.width = 48;
        spec.height = 16;
        spec.framesPerSecond = 5;
        spec.frames = 3;
        // Frame n is grey level 60 + 60 n.
        spec.draw = [](int n, uint8_t* bgra, int pitch)
        {
            // Every fourth byte is alpha and stays 255; the others give grey 60, 120 and 180 for
            // frames 0, 1 and 2.
            for (int i = 0; i < pitch * 16; ++i)
                bgra[i] = i % 4 == 3 ? 255 : (uint8_t)(60 + 60 * n);
        };
        std::string error;
        ASSERT_EQ(VideoWrite(mFile, spec, &error), 0) << error;
        gNow = 10.0;
        BinkTestSetClock(Clock);
    }
    void TearDown() override
    {
        BinkTestSetClock(nullptr);
        remove(mFile.c_str());
    }
    std::string mFile;
};

TEST_F(BinkTest, FramesAreDueAtTheFrameRateAndWrapToFrameOne)
{
    HBINK b = BinkOpen(mFile.c_str(), 0);
    ASSERT_NE(b, nullptr) << BinkGetError();
    BINKSUMMARY s = {};
    BinkGetSummary(b, &s);
    EXPECT_EQ(s.Width, 48u);
    EXPECT_EQ(s.Height, 16u);
    EXPECT_EQ(s.TotalFrames, 3u);
    EXPECT_EQ(s.FrameRate / s.FrameRateDiv, 5u);
    std::vector<uint8_t> pixels(48 * 4 * 16);
    // At 5 frames a second the frames are 0.2 seconds apart. The fourth pass is back at the first
    // of the three frames, hence grey 60 again.
    const double due[] = {0.0, 0.2, 0.4, 0.6};
    const int grey[] = {60, 120, 180, 60};
    for (int n = 0; n < 4; ++n)
    {
        gNow = 10.0 + due[n] - 0.01;
        // The first frame is due at once, so only later ones are checked for being too early.
        if (n > 0)
            EXPECT_NE(BinkWait(b), 0) << "frame " << n;
        gNow = 10.0 + due[n] + 0.001;
        ASSERT_EQ(BinkWait(b), 0) << "frame " << n;
        ASSERT_EQ(BinkDoFrame(b), 0);
        ASSERT_EQ(BinkCopyToBuffer(b, pixels.data(), 48 * 4, 16, 0, 0, BINKSURFACE32A | BINKNOSKIP), 0);
        // Row 8, column 20 is byte (8 * 48 + 20) * 4 = 1616, and its alpha is byte 1619.
        EXPECT_NEAR(pixels[(8 * 48 + 20) * 4], grey[n], 6) << "frame " << n;
        EXPECT_EQ(pixels[(8 * 48 + 20) * 4 + 3], 255);
        BinkNextFrame(b);
    }
    // Four steps from frame 1 go 2, 3, 1, 2.
    EXPECT_EQ(b->FrameNum, 2u);
    BinkPause(b, 1);
    // The clock goes from 10.601 to 15.601. Without the shift the next frame, due at 10.8, would
    // be late; moved on by the 5 seconds paused, it is due at about 15.8 and still has to wait.
    gNow += 5.0;
    EXPECT_NE(BinkWait(b), 0);
    BinkPause(b, 0);
    EXPECT_NE(BinkWait(b), 0) << "the pause moves the schedule on";
    BinkClose(b);
}

TEST_F(BinkTest, ACopyIntoASmallerBufferWritesOnlyWhatFits)
{
    HBINK b = BinkOpen(mFile.c_str(), 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(BinkDoFrame(b), 0);
    // 16 x 8 pixels with a guard row after them.
    std::vector<uint8_t> small(16 * 4 * 9, 7);
    // The 48 x 16 frame has to be cut in both directions: the pitch of 64 bytes holds 16 pixels,
    // and 8 rows are allowed. Bytes 512 to 575 are the guard and must keep their 7.
    ASSERT_EQ(BinkCopyToBuffer(b, small.data(), 16 * 4, 8, 0, 0, BINKSURFACE32A), 0);
    EXPECT_NEAR(small[0], 60, 6);
    for (size_t i = 16 * 4 * 8; i < small.size(); ++i)
        ASSERT_EQ(small[i], 7);
    BinkClose(b);
}

TEST_F(BinkTest, AFileIsKnownByItsContentNotItsName)
{
    std::string renamed = "clip-" + std::to_string(getpid()) + ".mp3";
    ASSERT_EQ(rename(mFile.c_str(), renamed.c_str()), 0);
    HBINK b = BinkOpen(renamed.c_str(), 0);
    EXPECT_NE(b, nullptr) << BinkGetError();
    BinkClose(b);
    // TearDown removes the file under its first name, so the name has to be put back.
    rename(renamed.c_str(), mFile.c_str());
}

TEST_F(BinkTest, MissingAndUndecodableFilesAreRefused)
{
    FILE* f = fopen("not-video.bik", "wb");
    fputs("RIFF but nothing more", f);
    fclose(f);
    EXPECT_EQ(BinkOpen("no-such-video.bik", 0), nullptr);
    EXPECT_EQ(BinkOpen("not-video.bik", 0), nullptr);
    // The error text has to name the file that was refused.
    EXPECT_NE(std::string(BinkGetError()).find("not-video.bik"), std::string::npos);
    EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);
    remove("not-video.bik");
}
} // namespace

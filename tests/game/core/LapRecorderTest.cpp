// The lap recorder's sampling and lookups, its file, and the ghost's exchange of recorders.
#include "LapRecorder.h"
#include "ToolScratch.h"

#include <cmath>

namespace
{

Vec3 V(float x)
{
    // The components differ, V(1) being {1, 2, 3}, so a mixed-up axis shows in a compare.
    return Vec3{x, x + 1.0f, x + 2.0f};
}

// A lap file header with these fields and n samples of value 7.
std::string LapFile(float rate, float lapTime, int32_t count, int samples)
{
    // Three four-byte fields and 244 zero bytes make a 256-byte header, and a sample is nine
    // floats, or 36 bytes. The count field and the number of samples are separate arguments so
    // that a header can promise more, or less, than the file holds.
    std::string bytes;
    Put(&bytes, rate);
    Put(&bytes, lapTime);
    Put(&bytes, count);
    bytes.append(244, '\0');
    for (int i = 0; i < samples * 9; i++)
        Put(&bytes, 7.0f);
    return bytes;
}

} // namespace

using LapRecorderTest = ToolScratchTest;

TEST_F(LapRecorderTest, SamplesOnTheFirstCallThenEveryPeriodUpToCapacity)
{
    LapRecorder rec(3, 10.0f);
    Vec3 a = V(1), b = V(2), c = V(3);
    rec.Record(0.05f, &a, &b, &c);
    EXPECT_EQ(rec.mCount, 1) << "the countdown starts at 0";
    rec.Record(0.05f, &a, &b, &c);
    EXPECT_EQ(rec.mCount, 1);
    rec.Record(0.05f, &a, &b, &c);
    EXPECT_EQ(rec.mCount, 2) << "every second call of 0.05 s at rate 10";
    // At rate 10 this step spans fifty periods, but a call carries one set of vectors and so has
    // only one sample to add.
    rec.Record(5.0f, &a, &b, &c);
    EXPECT_EQ(rec.mCount, 3) << "a long step still adds one sample";
    float before = rec.mCountdown;
    rec.Record(1.0f, &a, &b, &c);
    EXPECT_EQ(rec.mCount, 3) << "full";
    EXPECT_NE(rec.mCountdown, before) << "the countdown goes on at capacity";
}

TEST_F(LapRecorderTest, LookupsClampTimeAndInterpolateBetweenSamples)
{
    LapRecorder rec(10, 10.0f);
    LapSample out;
    // With no samples there is nothing to clamp to, so the lookups answer null and false.
    EXPECT_EQ(rec.SampleAt(0.0f), nullptr);
    EXPECT_FALSE(rec.Interpolate(0.0f, &out));
    // Each step is one full period, so the samples stand at 0, 0.1 and 0.2 s with v[0].x = 0, 10
    // and 20, and v[2].x running the opposite way.
    for (int i = 0; i < 3; i++)
    {
        Vec3 a = V(10.0f * i), b = V(0), c = V(-10.0f * i);
        rec.Record(0.1f, &a, &b, &c);
    }
    ASSERT_EQ(rec.mCount, 3);
    struct Case
    {
        float t;
        float sampleX; // v[0].x of SampleAt
        float lerpX;   // v[0].x of Interpolate
    };
    // SampleAt takes the sample at or before the time, while Interpolate blends it with the next:
    // 0.15 s is halfway between samples 1 and 2, giving 10 and 15. Times before the first sample
    // or after the last get that end sample from both.
    const Case cases[] = {{-1.0f, 0, 0},   {0.0f, 0, 0},   {0.05f, 0, 5},
                          {0.15f, 10, 15}, {0.2f, 20, 20}, {99.0f, 20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        ASSERT_NE(rec.SampleAt(c.t), nullptr);
        EXPECT_FLOAT_EQ(rec.SampleAt(c.t)->v[0].x, c.sampleX);
        ASSERT_TRUE(rec.Interpolate(c.t, &out));
        EXPECT_NEAR(out.v[0].x, c.lerpX, 1e-3f);
        EXPECT_NEAR(out.v[2].x, -c.lerpX, 1e-3f);
    }
}

TEST_F(LapRecorderTest, FileRoundTripKeepsRateTimeAndSamples)
{
    LapRecorder rec(50, 20.0f);
    for (int i = 0; i < 5; i++)
    {
        Vec3 a = V((float)i), b = V(2.0f * i), c = V(3.0f * i);
        rec.Record(0.05f, &a, &b, &c);
    }
    rec.SetLapTime(61.5f);
    ASSERT_EQ(rec.Save(Path("lap.bin").c_str()), 0);
    // The size follows the five samples taken, not the capacity of 50.
    EXPECT_EQ(testfiles::ReadFile(Path("lap.bin")).size(), 256u + 5 * 36);
    LapRecorder back;
    ASSERT_EQ(back.Load(Path("lap.bin").c_str()), 0);
    EXPECT_EQ(back.mCount, 5);
    EXPECT_FLOAT_EQ(back.mSampleRate, 20.0f);
    EXPECT_FLOAT_EQ(back.mSamplePeriod, 0.05f);
    EXPECT_FLOAT_EQ(back.mLapTime, 61.5f);
    // 0.2 s * 20 is sample 4, whose second vector is V(8) = {8, 9, 10}.
    EXPECT_FLOAT_EQ(back.SampleAt(0.2f)->v[1].z, 8.0f + 2.0f);
}

TEST_F(LapRecorderTest, HostileHeadersAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The huge count times 36 bytes does not fit in 32 bits, so a size worked out in that width
    // would wrap to a small one. A rate that is not a number compares false with everything, so a
    // check for rate <= 0 alone would let it through.
    const Case cases[] = {
        {"negative count", LapFile(10, 5, -1, 0)},
        {"huge count", LapFile(10, 5, 0x7FFFFFFF, 1)},
        {"file shorter than count", LapFile(10, 5, 3, 2)},
        {"rate 0", LapFile(0, 5, 1, 1)},
        {"negative rate", LapFile(-10, 5, 1, 1)},
        {"rate not a number", LapFile(std::nanf(""), 5, 1, 1)},
        {"short header", std::string(100, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testfiles::WriteFile(Path("bad.bin"), c.bytes);
        LapRecorder rec(4, 10.0f);
        Vec3 a = V(1);
        // Gives a refused file something to damage: Load has to finish its checks before it
        // changes the count or the rate.
        rec.Record(0.1f, &a, &a, &a);
        EXPECT_EQ(rec.Load(Path("bad.bin").c_str()), -1);
        EXPECT_EQ(rec.mCount, 1);
        EXPECT_FLOAT_EQ(rec.mSampleRate, 10.0f);
    }
    LapRecorder rec;
    EXPECT_EQ(rec.Load(Path("missing.bin").c_str()), -1);
    // The header counts 2 samples and the file holds 3; the header decides.
    testfiles::WriteFile(Path("ok.bin"), LapFile(10, 5, 2, 3));
    EXPECT_EQ(rec.Load(Path("ok.bin").c_str()), 0) << "extra bytes after the samples are ignored";
    EXPECT_EQ(rec.mCount, 2);
}

TEST_F(LapRecorderTest, GhostKeepsTheFasterLapAndStoresItInItsFolder)
{
    // The ghost swaps its recorders by pointer instead of copying samples: the one that recorded a
    // kept lap becomes mBest. Comparing with first therefore tells whether an exchange took place.
    LapGhost ghost(mFolder.c_str());
    EXPECT_EQ(std::string(ghost.FilePath()), mFolder + "lapfile.bin");
    Vec3 a = V(1);
    LapRecorder* first = ghost.mRecording;
    ghost.Record(0.1f, &a, &a, &a);
    // One second would beat every later time in this test, so a first mark that counted would
    // show; it only rewinds the recorder.
    ghost.LapMark(1.0f);
    EXPECT_EQ(ghost.mRecording, first) << "the first mark never exchanges";
    EXPECT_EQ(ghost.mRecording->mCount, 0) << "rewound";
    ghost.Record(0.1f, &a, &a, &a);
    ghost.LapMark(30.0f);
    EXPECT_EQ(ghost.mBest, first);
    EXPECT_FLOAT_EQ(ghost.mBest->mLapTime, 30.0f);
    EXPECT_EQ(ghost.mBest->mCount, 1);
    ghost.Record(0.1f, &a, &a, &a);
    ghost.LapMark(40.0f);
    EXPECT_EQ(ghost.mBest, first) << "a slower lap is not kept";
    // 20 s beats the best of 30 s, so an offered lap is exchanged just as a marked one is.
    ghost.OfferLap(20.0f);
    EXPECT_NE(ghost.mBest, first);
    EXPECT_FLOAT_EQ(ghost.mBest->mLapTime, 20.0f);

    ghost.LoadBest();
    EXPECT_EQ(ghost.mFileBestTime, kLapTimeNone) << "no file yet";
    // SaveBest weighs this time against mFileBestTime, which stands at kLapTimeNone while there is
    // no file, so the lap is written.
    ghost.mBest->SetLapTime(20.0f);
    ghost.SaveBest();
    ASSERT_TRUE(testfiles::Exists(ghost.FilePath()));
    LapGhost again(mFolder.c_str());
    again.LoadBest();
    EXPECT_FLOAT_EQ(again.mFileBestTime, 20.0f);
    again.mBest->SetLapTime(25.0f);
    // Removing the file first makes its absence afterwards prove that nothing was written. The 20
    // s to beat is still held in mFileBestTime from the load.
    remove(again.FilePath());
    again.SaveBest();
    EXPECT_FALSE(testfiles::Exists(again.FilePath())) << "a slower lap than the file's is not saved";
}

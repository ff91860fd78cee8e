/*
 * Samples three points at a fixed rate into a store of limited size, reads them back by time, and
 * keeps the fastest lap. LapGhost owns two recorders and swaps their pointers when a lap beats the
 * best, so no samples are copied between them. During a lap Record fills mRecording; LapMark then
 * judges the lap and rewinds the recorder for the next one. LoadBest notes the time held on disk,
 * and SaveBest writes only a lap that beats it.
 */
#include "LapRecorder.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlStr.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int kDefaultCapacity = 4000;
constexpr float kDefaultRate = 10.0f;
constexpr int kSampleFloats = 9;
constexpr int kSampleBytes = kSampleFloats * 4;

// The head of a lap file, copied byte for byte from memory. Samples start at kLapFileHeaderSize,
// and the bytes between are written as zeros.
struct LapFileHeader
{
    float sampleRate;
    float lapTime;
    int count;
};

void PutSample(unsigned char* out, const LapSample* s)
{
    memcpy(out, s->v, kSampleBytes);
}

} // namespace

static_assert(sizeof(LapSample) == kSampleBytes, "a lap sample is nine floats");

LapRecorder::LapRecorder() : LapRecorder(kDefaultCapacity, kDefaultRate) {}

LapRecorder::LapRecorder(int capacity) : LapRecorder(capacity, kDefaultRate) {}

LapRecorder::LapRecorder(int capacity, float rate) : mSamples(nullptr), mWrite(nullptr)
{
    Init(capacity, rate);
}

LapRecorder::~LapRecorder()
{
    SlFree(mSamples);
}

void LapRecorder::Init(int capacity, float rate)
{
    SlFree(mSamples);
    mSamples = nullptr;
    mCapacity = 0;
    mSampleRate = rate > 0.0f ? rate : kDefaultRate;
    mSamplePeriod = 1.0f / mSampleRate;
    Reserve(capacity);
}

int LapRecorder::Reserve(int capacity)
{
    if (capacity > mCapacity || !mSamples)
    {
        if (capacity < 1)
            capacity = 1;
        // The old block is freed only once the new one exists, so a failed allocation keeps the
        // old store and its capacity, though Rewind still drops the lap in it.
        LapSample* store = static_cast<LapSample*>(SlMalloc(sizeof(LapSample) * (size_t)capacity));
        if (!store)
        {
            Rewind();
            return -1;
        }
        SlMemZero(store, sizeof(LapSample) * (size_t)capacity);
        SlFree(mSamples);
        mSamples = store;
        mCapacity = capacity;
    }
    Rewind();
    return 0;
}

void LapRecorder::Rewind()
{
    mWrite = mSamples;
    mCount = 0;
    mCountdown = 0.0f;
    mLapTime = kLapTimeNone;
}

void LapRecorder::Record(float dt, const Vec3* a, const Vec3* b, const Vec3* c)
{
    mCountdown -= dt;
    if (mCountdown >= 0.0f)
        return;
    // Adding the period keeps the remainder, so the rate does not drift. With a period of 0.1 and
    // dt 0.03 the countdown runs -0.03 (sample, back to 0.07), 0.04, 0.01, -0.02 (sample, back to
    // 0.08). One call stores at most one sample, and a full store drops it.
    mCountdown += mSamplePeriod;
    if (mCount >= mCapacity || !mSamples)
        return;
    mWrite->v[0] = *a;
    mWrite->v[1] = *b;
    mWrite->v[2] = *c;
    mWrite++;
    mCount++;
}

// Callers check for an empty recorder first, since a count of 0 can give -1 here. The negated test
// also sends a NaN to sample 0.
int LapRecorder::SampleIndex(float t) const
{
    float i = t / mSamplePeriod;
    if (!(i > 0.0f))
        return 0;
    if (i >= (float)mCount)
        return mCount - 1;
    return (int)i;
}

const LapSample* LapRecorder::SampleAt(float t) const
{
    if (mCount <= 0)
        return nullptr;
    return &mSamples[SampleIndex(t)];
}

bool LapRecorder::Interpolate(float t, LapSample* out) const
{
    if (mCount <= 0)
        return false;
    int i = SampleIndex(t);
    // The last sample has no successor to blend with. Otherwise, with a period of 0.1, t = 0.25
    // gives i = 2 and f = 0.5, halfway between samples 2 and 3.
    if (i >= mCount - 1)
    {
        *out = mSamples[mCount - 1];
        return true;
    }
    float f = (t - mSamplePeriod * (float)i) / mSamplePeriod;
    if (f < 0.0f)
        f = 0.0f;
    for (int k = 0; k < 3; k++)
        Vec3Lerp(&mSamples[i].v[k], &mSamples[i + 1].v[k], f, &out->v[k]);
    return true;
}

void LapRecorder::Clear()
{
    if (mSamples)
        SlMemZero(mSamples, sizeof(LapSample) * (size_t)mCapacity);
}

int LapRecorder::Save(const char* path) const
{
    size_t size = (size_t)kLapFileHeaderSize + (size_t)mCount * kSampleBytes;
    unsigned char* image = static_cast<unsigned char*>(SlMalloc(size));
    if (!image)
        return -1;
    SlMemZero(image, size);
    LapFileHeader header = {mSampleRate, mLapTime, mCount};
    memcpy(image, &header, sizeof(header));
    for (int i = 0; i < mCount; i++)
        PutSample(image + kLapFileHeaderSize + (size_t)i * kSampleBytes, &mSamples[i]);
    int file = SlFileOpen(path, SL_FILE_WRITE);
    int written = file >= 0 ? SlFileWrite(file, image, (int)size) : -1;
    if (file >= 0)
        SlFileClose(file);
    SlFree(image);
    // A short write is removed, so that no truncated lap stays behind. If the open failed, nothing
    // is deleted.
    if (written != (int)size)
    {
        SlLog(SL_LOG_GENERAL, "LapRecorder: could not write %s\n", path);
        if (file >= 0)
            SlFileDelete(path);
        return -1;
    }
    return 0;
}

int LapRecorder::Load(const char* path)
{
    void* data = nullptr;
    int size = SlFileLoadQuiet(&data, path, 0);
    if (size < 0)
        return -1;
    LapFileHeader header = {};
    int valid = size >= kLapFileHeaderSize;
    if (valid)
    {
        memcpy(&header, data, sizeof(header));
        // Dividing the length avoids multiplying an unchecked count: 3856 bytes leave 3600 after
        // the header, room for at most 100 samples.
        valid = std::isfinite(header.sampleRate) && header.sampleRate > 0.0f && header.count >= 0 &&
                header.count <= (size - kLapFileHeaderSize) / kSampleBytes;
    }
    if (!valid)
    {
        SlLog(SL_LOG_WARNING, "LapRecorder: %s is not a lap file\n", path);
        SlFree(data);
        return -1;
    }
    // Reserve rewinds the recorder, so it runs after the header check and before the fields are
    // set.
    if (Reserve(header.count) != 0)
    {
        SlFree(data);
        return -1;
    }
    mSampleRate = header.sampleRate;
    mSamplePeriod = 1.0f / mSampleRate;
    mCountdown = 0.0f;
    memcpy(mSamples, (const unsigned char*)data + kLapFileHeaderSize, (size_t)header.count * kSampleBytes);
    mCount = header.count;
    mWrite = mSamples + mCount;
    mLapTime = header.lapTime;
    SlFree(data);
    return 0;
}

LapGhost::LapGhost(const char* folder)
    : mRecording(new LapRecorder()), mBest(new LapRecorder()), mFileBestTime(kLapTimeNone), mStarted(0)
{
    mFilePath[0] = 0;
    // No separator is added here, so folder has to end with its own. An empty path turns LoadBest
    // and SaveBest off.
    if (SlStrCopy(mFilePath, folder, sizeof(mFilePath)) != 0 ||
        SlStrAppend(mFilePath, kLapFileName, sizeof(mFilePath)) != 0)
    {
        SlLog(SL_LOG_WARNING, "LapGhost: the folder %s is too long for the lap file\n", folder);
        mFilePath[0] = 0;
    }
}

LapGhost::~LapGhost()
{
    delete mRecording;
    delete mBest;
}

void LapGhost::Record(float dt, const Vec3* a, const Vec3* b, const Vec3* c)
{
    mRecording->Record(dt, a, b, c);
}

// An empty best holds kLapTimeNone, so any lower time wins; an equal time or a NaN does not.
void LapGhost::Exchange(float lapTime)
{
    if (!(lapTime < mBest->mLapTime))
        return;
    LapRecorder* former = mBest;
    mBest = mRecording;
    mBest->mLapTime = lapTime;
    mRecording = former;
}

void LapGhost::LapMark(float lapTime)
{
    // The first mark only starts the timing: its lapTime is ignored and whatever was recorded
    // before it is dropped.
    if (!mStarted)
    {
        mStarted = 1;
        mRecording->Rewind();
        return;
    }
    Exchange(lapTime);
    mRecording->Rewind();
}

// Unlike LapMark this does not rewind, so after a swap mRecording still holds the former best
// until the next mark.
void LapGhost::OfferLap(float lapTime)
{
    Exchange(lapTime);
}

void LapGhost::LoadBest()
{
    if (mFilePath[0] && mBest->Load(mFilePath) == 0)
        mFileBestTime = mBest->mLapTime;
    else
        mFileBestTime = kLapTimeNone;
}

void LapGhost::SaveBest()
{
    if (mFilePath[0] && mBest->mLapTime < mFileBestTime)
        mBest->Save(mFilePath);
}

// A lap ghost: positions sampled at a fixed rate over a lap, the best lap kept and stored in the lap file.
#pragma once

#include "Vec3.h"

#include <cfloat>

constexpr int kLapFileHeaderSize = 256;
constexpr const char* kLapFileName = "lapfile.bin";
constexpr float kLapTimeNone = FLT_MAX;

struct LapSample
{
    Vec3 v[3];
};

class LapRecorder
{
  public:
    LapRecorder();
    explicit LapRecorder(int capacity);
    LapRecorder(int capacity, float rate);
    ~LapRecorder();
    LapRecorder(const LapRecorder&) = delete;
    LapRecorder& operator=(const LapRecorder&) = delete;

    void Init(int capacity, float rate);
    // Grows the store to capacity entries (never shrinks), then rewinds. -1 without memory.
    int Reserve(int capacity);
    void Rewind();
    void Record(float dt, const Vec3* a, const Vec3* b, const Vec3* c);
    // NULL when empty; times before 0 give the first sample, after the last the last one.
    const LapSample* SampleAt(float t) const;
    // false when empty.
    bool Interpolate(float t, LapSample* out) const;
    void SetLapTime(float lapTime) { mLapTime = lapTime; }
    void Clear();
    // 0, or -1 when the file cannot be written.
    int Save(const char* path) const;
    // 0, or -1 (nothing changed) for a file that cannot be read or whose header does not match its length.
    int Load(const char* path);

    float mSampleRate;
    float mCountdown;
    float mSamplePeriod;
    int mCapacity;
    int mCount;
    float mLapTime;
    LapSample* mSamples;
    LapSample* mWrite;

  private:
    int SampleIndex(float t) const;
};

// Two recorders trading roles: the lap being recorded and the best lap so far.
class LapGhost
{
  public:
    // folder: where the lap file lives (the save folder).
    explicit LapGhost(const char* folder);
    ~LapGhost();
    LapGhost(const LapGhost&) = delete;
    LapGhost& operator=(const LapGhost&) = delete;

    void Record(float dt, const Vec3* a, const Vec3* b, const Vec3* c);
    void LapMark(float lapTime);
    void OfferLap(float lapTime);
    void LoadBest();
    void SaveBest();
    const char* FilePath() const { return mFilePath; }

    LapRecorder* mRecording;
    LapRecorder* mBest;
    float mFileBestTime;
    int mStarted;

  private:
    void Exchange(float lapTime);

    char mFilePath[260];
};

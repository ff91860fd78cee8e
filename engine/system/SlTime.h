// The millisecond clock on the performance counter, and the frame timer.
#pragma once

#include <cstdint>

constexpr int SL_TIMER_SCALE_ONE = 1024;
constexpr uint32_t SL_TIMER_MAX_DELTA_DEFAULT = 1000;

struct SlTimer
{
    int scale; // in 1/SL_TIMER_SCALE_ONE
    int reserved0;
    int skip; // the next update produces no game time
    int pauseCount;
    uint32_t lastTime; // low word of SlTimeMs at the last update
    uint32_t realDelta;
    int frameCount;
    uint32_t gameTotal;
    uint32_t gameDelta; // real milliseconds of this frame, 0 when paused or skipped
    float gameDeltaSec;
    int gameFrameCount;
    int reserved1;
    uint32_t scaledTotal;
    uint32_t scaledDelta; // clamped to maxDelta, then scaled
    float scaledDeltaSec;
    uint32_t maxDelta;
};

void SlTimeInit();
uint64_t SlTimeMs();
float SlTimeSeconds();

// Replaces the performance counter by a clock giving milliseconds (tests); NULL restores the counter.
typedef uint64_t (*SlTimeSourceFn)();
void SlTimeSetSource(SlTimeSourceFn fn);

// Freed with SlFree; NULL without memory.
SlTimer* SlTimerCreate();
void SlTimerReset(SlTimer* timer);
void SlTimerUpdate(SlTimer* timer);
void SlTimerSetScale(SlTimer* timer, int scale);
int SlTimerGetScale(const SlTimer* timer);
void SlTimerSetMaxDelta(SlTimer* timer, uint32_t ms);
// A pause also skips the first frame after the matching resume.
void SlTimerPause(SlTimer* timer);
void SlTimerResume(SlTimer* timer);
void SlTimerSkip(SlTimer* timer);

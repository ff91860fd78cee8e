/*
 * Turns performance counter ticks into milliseconds and seconds, and derives the game time of each
 * frame from them. SlTimerUpdate measures the real time since the previous update, then either
 * clears the frame's game deltas, when paused or skipping, or advances the totals. The tick
 * factors and the replacement source are shared by the whole process, so a source set once drives
 * every timer.
 */
#include "SlTime.h"

#include "SlMem.h"
#include "Win32.h"

namespace
{
int64_t gTicksPerMs;
float gSecondsPerTick;
SlTimeSourceFn gSource;

// Until SlTimeInit has run, the clock starts itself rather than divide by zero.
void EnsureInit()
{
    if (!gTicksPerMs)
        SlTimeInit();
}

int64_t Counter()
{
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

void ClearFrame(SlTimer* timer)
{
    timer->gameDelta = 0;
    timer->gameDeltaSec = 0.0f;
    timer->scaledDelta = 0;
    timer->scaledDeltaSec = 0.0f;
}

void AdvanceFrame(SlTimer* timer)
{
    timer->gameDelta = timer->realDelta;
    timer->gameTotal += timer->gameDelta;
    timer->gameDeltaSec = timer->gameDelta * 0.001f;
    ++timer->gameFrameCount;
    // Only scaled time is clamped; gameDelta keeps a long frame whole. Half a unit is added to
    // round to nearest: 33 ms at scale 512 gives (16896 + 512) / 1024 = 17.
    uint64_t step = timer->realDelta < timer->maxDelta ? timer->realDelta : timer->maxDelta;
    uint64_t scale = timer->scale > 0 ? (uint64_t)timer->scale : 0;
    timer->scaledDelta = (uint32_t)((step * scale + SL_TIMER_SCALE_ONE / 2) / SL_TIMER_SCALE_ONE);
    timer->scaledTotal += timer->scaledDelta;
    timer->scaledDeltaSec = timer->scaledDelta * 0.001f;
}
} // namespace

void SlTimeInit()
{
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    int64_t ticks = frequency.QuadPart / 1000;
    // The floor of 1 matters twice: SlTimeMs divides by this value, and EnsureInit takes 0 to mean
    // not initialised.
    gTicksPerMs = ticks > 0 ? ticks : 1;
    gSecondsPerTick = frequency.QuadPart > 0 ? (float)(1.0 / frequency.QuadPart) : 0.001f;
}

uint64_t SlTimeMs()
{
    if (gSource)
        return gSource();
    EnsureInit();
    return (uint64_t)(Counter() / gTicksPerMs);
}

float SlTimeSeconds()
{
    if (gSource)
        return (float)(gSource() * 0.001);
    EnsureInit();
    return (float)((double)Counter() * gSecondsPerTick);
}

void SlTimeSetSource(SlTimeSourceFn fn)
{
    gSource = fn;
}

SlTimer* SlTimerCreate()
{
    SlTimer* timer = (SlTimer*)SlMalloc(sizeof(SlTimer));
    if (!timer)
        return nullptr;
    SlTimerReset(timer);
    return timer;
}

void SlTimerReset(SlTimer* timer)
{
    *timer = SlTimer{};
    timer->scale = SL_TIMER_SCALE_ONE;
    timer->maxDelta = SL_TIMER_MAX_DELTA_DEFAULT;
    timer->lastTime = (uint32_t)SlTimeMs();
}

void SlTimerUpdate(SlTimer* timer)
{
    uint32_t now = (uint32_t)SlTimeMs();
    // Unsigned subtraction survives the wrap of the low word: from 0xFFFFFFF0 to 0x10 is 32 ms.
    timer->realDelta = now - timer->lastTime;
    timer->lastTime = now;
    ++timer->frameCount;
    if (timer->pauseCount > 0)
    {
        ClearFrame(timer);
        return;
    }
    if (timer->skip)
    {
        ClearFrame(timer);
        // Several pending skips cost one frame together. Paused updates return earlier and leave
        // the count alone, so the skip from SlTimerPause is still there after the resume.
        timer->skip = 0;
        return;
    }
    AdvanceFrame(timer);
}

void SlTimerSetScale(SlTimer* timer, int scale)
{
    timer->scale = scale;
}

int SlTimerGetScale(const SlTimer* timer)
{
    return timer->scale;
}

void SlTimerSetMaxDelta(SlTimer* timer, uint32_t ms)
{
    timer->maxDelta = ms;
}

void SlTimerPause(SlTimer* timer)
{
    ++timer->pauseCount;
    ++timer->skip;
}

// A resume without a pause must not leave the count negative, or the next pause would not pause.
void SlTimerResume(SlTimer* timer)
{
    if (timer->pauseCount > 0)
        --timer->pauseCount;
}

void SlTimerSkip(SlTimer* timer)
{
    ++timer->skip;
}

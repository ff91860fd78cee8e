/*
 * Turns a fixed table of short clips into video files. Each clip's length sets both its frame
 * count and its number of sound samples, so picture and tone end together. SampleVideoWrite
 * computes the whole tone up front but hands the picture over as a callback that paints one frame
 * at a time.
 */
#include "SampleVideos.h"

#include "VideoWriter.h"

#include <cmath>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFramesPerSecond = 15;
constexpr int kBarWidth = 48;
constexpr int kSoundRate = 22050;
constexpr float kToneLevel = 6000.0f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kTwoPi = 6.2831853f;

const SampleVideo kVideos[] = {
    {"Video\\IntroLogos.bik", 0x1F6F2F, 3.0f, 262.0f}, {"Video\\Attractor1.bik", 0x2F4F8F, 4.0f, 330.0f},
    {"Video\\Interview.bik", 0x7F5F2F, 3.0f, 392.0f},  {"Video\\Tribute.bik", 0x6F2F5F, 3.0f, 294.0f},
    {"Video\\Credits.bik", 0x2F2F2F, 4.0f, 220.0f},
};
constexpr int kVideoCount = sizeof(kVideos) / sizeof(kVideos[0]);

void DrawFrame(const SampleVideo& v, int frame, int frames, uint8_t* bgra, int pitch)
{
    // Dividing by frames - 1 puts the bar flush right on the last frame: with 45 frames, frame 22
    // gives 592 * 22 / 44 = 296 and frame 44 gives 592. A single frame divides by 1 instead of 0.
    int bar = (kWidth - kBarWidth) * frame / (frames > 1 ? frames - 1 : 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            int lit = x >= bar && x < bar + kBarWidth;
            uint8_t* p = bgra + y * pitch + x * 4;
            p[0] = lit ? 240 : (uint8_t)(v.colour & 255);
            p[1] = lit ? 240 : (uint8_t)(v.colour >> 8 & 255);
            p[2] = lit ? 240 : (uint8_t)(v.colour >> 16 & 255);
            p[3] = 255;
        }
}

std::vector<int16_t> Tone(const SampleVideo& v)
{
    std::vector<int16_t> pcm((size_t)(v.seconds * kSoundRate));
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        float t = (float)i / kSoundRate;
        // The nearer end of the clip sets the fade, so the tone rises from silence and sinks back
        // without a click. At 0.15 s the factor is 0.5, a peak of 3000.
        float fade = std::fmin(1.0f, std::fmin(t, v.seconds - t) / kFadeSeconds);
        pcm[i] = (int16_t)(kToneLevel * fade * std::sin(kTwoPi * v.toneHz * t));
    }
    return pcm;
}
} // namespace

int SampleVideoCount()
{
    return kVideoCount;
}

// An index out of range gives the first clip.
const SampleVideo& SampleVideoAt(int i)
{
    return kVideos[i < 0 || i >= kVideoCount ? 0 : i];
}

int SampleVideoWrite(const SampleVideo& video, const std::string& path, std::string* error)
{
    VideoSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = kFramesPerSecond;
    spec.frames = (int)(video.seconds * kFramesPerSecond);
    int frames = spec.frames;
    // The callback refers to the caller's video, which must outlive its use, but holds its own
    // copy of the frame count.
    spec.draw = [&video, frames](int n, uint8_t* bgra, int pitch)
    { DrawFrame(video, n, frames, bgra, pitch); };
    spec.sound = Tone(video);
    spec.soundRate = kSoundRate;
    spec.soundChannels = 1;
    return VideoWrite(path, spec, error);
}

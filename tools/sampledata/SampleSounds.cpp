#include "SampleSounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr float kTwoPi = 6.2831853f;
constexpr float kLevel = 16000.0f;
// Fades at the ends of the tones, so that they start and stop without a click.
constexpr float kFadeSeconds = 0.01f;
constexpr int kEngineHarmonics = 6;
constexpr float kStarterChopHz = 8.0f;
constexpr int kMetalPartials = 4;
constexpr float kMetalRatios[kMetalPartials] = {1.0f, 1.59f, 2.63f, 3.91f};

const SampleSound kSounds[] = {
    {"Sound\\MenuPress.wav", SAMPLE_CLICK, 1200, 0.06f},
    {"Sound\\MenuRelease.wav", SAMPLE_CLICK, 800, 0.05f},
    {"Sound\\MenuLocked.wav", SAMPLE_BUZZ, 140, 0.22f},
    {"Sound\\MenuItem.wav", SAMPLE_CLICK, 1800, 0.03f},
    {"Sound\\StartBeep220.wav", SAMPLE_TONE, 220, 0.4f},
    {"Sound\\StartBeep440.wav", SAMPLE_TONE, 440, 0.6f},
    // Whole cycles: 40 Hz over 1 s and 180 Hz chopped 8 times a second over 0.5 s.
    {"Sound\\Mixdown.wav", SAMPLE_ENGINE, 40, 1.0f},
    {"Sound\\Crank.wav", SAMPLE_STARTER, 180, 0.5f},
    {"Sound\\VsMetal1.wav", SAMPLE_METAL, 620, 0.35f},
    {"Sound\\HitGround1.wav", SAMPLE_THUD, 0, 0.3f},
    {"Sound\\ShiftUp.wav", SAMPLE_CLUNK, 260, 0.12f},
    {"Sound\\ShiftDown.wav", SAMPLE_CLUNK, 180, 0.12f},
    // The sample tracks' ambience, a low hum that the track's "Sound" loops.
    {"Sound\\Ambience.wav", SAMPLE_TONE, 110, 2.0f},
};
constexpr int kSoundCount = sizeof(kSounds) / sizeof(kSounds[0]);

// A fixed sequence, so that every build writes the same files.
struct Noise
{
    uint32_t state = 0x2545F491u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return (float)(state >> 8) / (float)(1u << 23) - 1.0f;
    }
};

float Fade(float t, float seconds)
{
    return std::fmin(1.0f, std::fmin(t, seconds - t) / kFadeSeconds);
}

float Sample(const SampleSound& s, float t, Noise* noise, float* low)
{
    const float phase = kTwoPi * s.hz * t;
    switch (s.kind)
    {
    case SAMPLE_TONE:
        return std::sin(phase) * Fade(t, s.seconds);
    case SAMPLE_CLICK:
        return std::sin(phase) * std::exp(-t * 60.0f) * Fade(t, s.seconds);
    case SAMPLE_BUZZ:
        return (std::sin(phase) >= 0 ? 0.5f : -0.5f) * Fade(t, s.seconds);
    case SAMPLE_ENGINE:
    {
        float v = 0;
        for (int k = 1; k <= kEngineHarmonics; ++k)
            v += std::sin(k * phase + k * 0.7f) / k;
        float firing = 0.6f + 0.4f * std::pow(0.5f + 0.5f * std::cos(phase), 4.0f);
        return 0.5f * v * firing + 0.05f * noise->Next();
    }
    case SAMPLE_STARTER:
    {
        float chop = 0.5f + 0.5f * std::cos(kTwoPi * kStarterChopHz * t);
        return (0.4f * std::sin(phase) + 0.2f * std::sin(2 * phase)) * (0.3f + 0.7f * chop) +
               0.05f * noise->Next();
    }
    case SAMPLE_METAL:
    {
        float v = 0.5f * noise->Next() * std::exp(-t * 40.0f);
        for (int k = 0; k < kMetalPartials; ++k)
            v += 0.25f * std::sin(phase * kMetalRatios[k]) * std::exp(-t * (8.0f + 4.0f * k));
        return v * Fade(t + kFadeSeconds, s.seconds);
    }
    case SAMPLE_THUD:
        *low += 0.08f * (noise->Next() - *low);
        return 3.0f * *low * std::exp(-t * 18.0f) * Fade(t + kFadeSeconds, s.seconds);
    case SAMPLE_CLUNK:
    {
        float falling = std::sin(phase * (1.0f - 2.0f * t));
        return (0.5f * noise->Next() * std::exp(-t * 70.0f) + 0.5f * falling * std::exp(-t * 30.0f)) *
               Fade(t + kFadeSeconds, s.seconds);
    }
    }
    return 0;
}

std::vector<int16_t> Synthesise(const SampleSound& s)
{
    std::vector<int16_t> pcm((size_t)std::lround(s.seconds * kSampleSoundRate));
    Noise noise;
    float low = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        float v = kLevel * Sample(s, (float)i / kSampleSoundRate, &noise, &low);
        pcm[i] = (int16_t)std::lround(std::fmax(-32767.0f, std::fmin(32767.0f, v)));
    }
    return pcm;
}

void Put16(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>* out, const char* tag)
{
    out->insert(out->end(), tag, tag + 4);
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm)
{
    constexpr uint32_t kFmtBytes = 16, kPcm = 1, kChannels = 1, kBits = 16;
    const uint32_t data = (uint32_t)pcm.size() * 2;
    std::vector<uint8_t> out;
    PutTag(&out, "RIFF");
    Put32(&out, 4 + 8 + kFmtBytes + 8 + data);
    PutTag(&out, "WAVE");
    PutTag(&out, "fmt ");
    Put32(&out, kFmtBytes);
    Put16(&out, kPcm);
    Put16(&out, kChannels);
    Put32(&out, kSampleSoundRate);
    Put32(&out, kSampleSoundRate * kChannels * kBits / 8);
    Put16(&out, kChannels * kBits / 8);
    Put16(&out, kBits);
    PutTag(&out, "data");
    Put32(&out, data);
    for (int16_t v : pcm)
        Put16(&out, (uint16_t)v);
    return out;
}
} // namespace

int SampleSoundCount()
{
    return kSoundCount;
}

const SampleSound& SampleSoundAt(int i)
{
    return kSounds[i < 0 || i >= kSoundCount ? 0 : i];
}

int SampleSoundWrite(const SampleSound& sound, const std::string& path, std::string* error)
{
    std::vector<uint8_t> wav = WavFile(Synthesise(sound));
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
    {
        *error = "cannot write " + path;
        return -1;
    }
    size_t written = fwrite(wav.data(), 1, wav.size(), f);
    if (fclose(f) != 0 || written != wav.size())
    {
        remove(path.c_str());
        *error = "cannot write " + path;
        return -1;
    }
    return 0;
}

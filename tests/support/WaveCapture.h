// Sound tests play through OpenAL Soft's wave-file back end: a config file named by ALSOFT_CONF sends the
// output of every device this process opens to one WAV file, which the test reads back after closing the
// device. Use() must come before the first OpenAL call of the process.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wave
{
constexpr int kRate = 44100;

inline std::string OutputPath()
{
    return "wave-output-" + std::to_string(getpid()) + ".wav";
}

inline std::string ConfigPath()
{
    return "wave-output-" + std::to_string(getpid()) + ".conf";
}

inline void RemoveFiles()
{
    remove(OutputPath().c_str());
    remove(ConfigPath().c_str());
}

// The back end's configuration with its output going to the file at path (Use() points this process at it;
// a test can hand it to another process).
inline std::string ConfigText(const std::string& path)
{
    char text[1024];
    snprintf(
        text, sizeof text,
        "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = %d\nhrtf = false\n"
        "output-limiter = false\ndither = false\nstereo-mode = speakers\n[wave]\nfile = %s\n",
        kRate, path.c_str());
    return text;
}

// Points OpenAL Soft at the wave back end: 16-bit stereo at 44100 Hz, no HRTF, limiter or dither, so that
// what a test reads is what was mixed.
inline void Use()
{
    static int done = 0;
    if (done++)
        return;
    std::string conf = ConfigPath();
    FILE* f = fopen(conf.c_str(), "w");
    if (!f)
        return;
    fputs(ConfigText(OutputPath()).c_str(), f);
    fclose(f);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    atexit(RemoveFiles);
}

struct Capture
{
    int rate = 0;
    int channels = 0;
    // Interleaved, -1 .. 1.
    std::vector<float> samples;

    size_t Frames() const { return channels ? samples.size() / (size_t)channels : 0; }
    float At(size_t frame, int channel) const { return samples[frame * (size_t)channels + (size_t)channel]; }
    // Root mean square of one channel (-1: both) over [from, to) seconds.
    float Rms(double from, double to, int channel = -1) const
    {
        size_t a = (size_t)std::max(0.0, from * rate),
               b = std::min(Frames(), (size_t)std::max(0.0, to * rate));
        double sum = 0;
        size_t n = 0;
        for (size_t i = a; i < b; ++i)
            for (int c = 0; c < channels; ++c)
                if (channel < 0 || channel == c)
                {
                    sum += (double)At(i, c) * At(i, c);
                    ++n;
                }
        return n ? (float)std::sqrt(sum / (double)n) : 0.0f;
    }
    // Seconds of the first and one past the last frame louder than level on any channel; -1 when silent.
    double FirstLoud(float level) const
    {
        for (size_t i = 0; i < Frames(); ++i)
            for (int c = 0; c < channels; ++c)
                if (std::fabs(At(i, c)) > level)
                    return (double)i / rate;
        return -1;
    }
    double LastLoud(float level) const
    {
        for (size_t i = Frames(); i-- > 0;)
            for (int c = 0; c < channels; ++c)
                if (std::fabs(At(i, c)) > level)
                    return (double)(i + 1) / rate;
        return -1;
    }
};

inline uint32_t Le32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The output of the last device, read after it was closed: 16-bit or float PCM; the data chunk runs to the
// end of the file whatever its header says.
inline Capture ReadFile(const std::string& path)
{
    Capture out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    fclose(f);
    int bits = 0;
    size_t at = 12;
    while (bytes.size() >= 12 && at + 8 <= bytes.size())
    {
        const uint8_t* chunk = &bytes[at];
        uint32_t size = Le32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0 && at + 24 <= bytes.size())
        {
            out.channels = chunk[10] | chunk[11] << 8;
            out.rate = (int)Le32(chunk + 12);
            bits = chunk[22] | chunk[23] << 8;
        }
        if (memcmp(chunk, "data", 4) == 0)
        {
            for (size_t i = at + 8; bits == 16 && i + 2 <= bytes.size(); i += 2)
                out.samples.push_back((float)(int16_t)(bytes[i] | bytes[i + 1] << 8) / 32768.0f);
            for (size_t i = at + 8; bits == 32 && i + 4 <= bytes.size(); i += 4)
            {
                float v;
                memcpy(&v, &bytes[i], 4);
                out.samples.push_back(v);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    out.samples.resize(out.Frames() * (size_t)out.channels);
    return out;
}

inline Capture Read()
{
    return ReadFile(OutputPath());
}

// Polls done until it answers true or seconds pass; the answer.
template <typename Done> bool WaitFor(Done done, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lets the output run for a while (the mixer writes in real time).
inline void Run(double seconds)
{
    WaitFor([] { return false; }, seconds);
}

// 16-bit PCM WAV of a sine: amplitude 0..1 on each of channels, seconds long at rate.
inline std::vector<uint8_t> SineWav(double hz, double amplitude, double seconds, int channels = 1,
                                    int rate = 22050)
{
    uint32_t frames = (uint32_t)(seconds * rate);
    uint32_t data = frames * (uint32_t)channels * 2;
    std::vector<uint8_t> w(44 + data);
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            w[at + i] = (uint8_t)(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint32_t v)
    {
        w[at] = (uint8_t)v;
        w[at + 1] = (uint8_t)(v >> 8);
    };
    memcpy(&w[0], "RIFF", 4);
    put32(4, 36 + data);
    memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, (uint32_t)channels);
    put32(24, (uint32_t)rate);
    put32(28, (uint32_t)rate * (uint32_t)channels * 2);
    put16(32, (uint32_t)channels * 2);
    put16(34, 16);
    memcpy(&w[36], "data", 4);
    put32(40, data);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            put16(
                44 + ((size_t)i * channels + c) * 2,
                (uint16_t)(int16_t)std::lround(32767.0 * amplitude * std::sin(6.283185307 * hz * i / rate)));
    return w;
}
} // namespace wave

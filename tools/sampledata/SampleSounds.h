// The sample data's sounds: short 16-bit mono PCM WAV files synthesised here (menu clicks, the start beeps,
// the engine and starter loops, impacts and gear shifts).
#pragma once

#include <string>

enum SampleSoundKind
{
    // A sine tone of hz with a short fade in and out.
    SAMPLE_TONE,
    // A click: a sine of hz that dies away fast.
    SAMPLE_CLICK,
    // A buzz: a square wave of hz.
    SAMPLE_BUZZ,
    // An engine loop: harmonics of hz pulsed at the firing rate, whole cycles so that it loops seamlessly.
    SAMPLE_ENGINE,
    // A starter loop: a whine of hz chopped by the compression strokes, whole cycles as well.
    SAMPLE_STARTER,
    // An impact: a noise burst with ringing partials from hz upwards, dying away.
    SAMPLE_METAL,
    // A thud: low-passed noise dying away.
    SAMPLE_THUD,
    // A gear change: a short clunk of noise over a falling tone from hz.
    SAMPLE_CLUNK,
};

struct SampleSound
{
    // The data name, '\' separated.
    const char* file;
    SampleSoundKind kind;
    float hz;
    float seconds;
};

constexpr int kSampleSoundRate = 22050;

int SampleSoundCount();
const SampleSound& SampleSoundAt(int i);

// path is a host path. 0, or -1 with the reason in *error.
int SampleSoundWrite(const SampleSound& sound, const std::string& path, std::string* error);

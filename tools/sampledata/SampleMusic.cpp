#include "SampleMusic.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kRate = 22050;
constexpr int kBitrate = 64;
constexpr float kSeconds = 4.0f;
constexpr float kBaseHz = 220.0f;
constexpr float kLevel = 9000.0f;
constexpr float kDecayPerSecond = 6.0f;
constexpr float kTwoPi = 6.2831853f;

const int kStomp[] = {0, 4, 7, 12, 7, 4};
const int kRun[] = {0, 3, 7, 10, 12, 10, 7, 3};
const int kBlues[] = {0, 3, 5, 6, 7, 10};
const int kMenuA[] = {0, 7, 12, 7};
const int kMenuB[] = {5, 9, 12, 9};
const int kMenuC[] = {2, 5, 9, 14};

const SampleTune kTunes[] = {
    {"YardStomp.mp3", kStomp, 6, 0.25f}, {"DitchRun.mp3", kRun, 8, 0.2f},
    {"ShedBlues.mp3", kBlues, 6, 0.4f},  {"Ravenswood.mp3", kMenuA, 4, 0.5f},
    {"MyDogBlue.mp3", kMenuB, 4, 0.5f},  {"Breakaway.mp3", kMenuC, 4, 0.3f},
};
constexpr int kTuneCount = sizeof(kTunes) / sizeof(kTunes[0]);

std::vector<short> Synthesise(const SampleTune& tune)
{
    std::vector<short> pcm((size_t)(kSeconds * kRate));
    int beat = (int)(tune.beatSeconds * kRate);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        int note = tune.notes[(i / beat) % tune.numNotes];
        float t = (float)(i % beat) / kRate;
        float hz = kBaseHz * std::pow(2.0f, note / 12.0f);
        float envelope = std::exp(-kDecayPerSecond * t);
        pcm[i] = (short)(kLevel * envelope * std::sin(kTwoPi * hz * t));
    }
    return pcm;
}

int Encode(const std::vector<short>& pcm, std::vector<unsigned char>* mp3)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return -1;
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kBitrate);
    int result = -1;
    if (lame_init_params(lame) >= 0)
    {
        // The buffer size LAME asks for: 1.25 x samples + 7200.
        mp3->resize(pcm.size() * 5 / 4 + 7200);
        int n = lame_encode_buffer(lame, const_cast<short*>(pcm.data()), nullptr, (int)pcm.size(),
                                   mp3->data(), (int)mp3->size());
        int tail = n >= 0 ? lame_encode_flush(lame, mp3->data() + n, (int)mp3->size() - n) : -1;
        if (n >= 0 && tail >= 0)
        {
            mp3->resize((size_t)(n + tail));
            result = 0;
        }
    }
    lame_close(lame);
    return result;
}
} // namespace

int SampleTuneCount()
{
    return kTuneCount;
}

const SampleTune& SampleTuneAt(int i)
{
    return kTunes[i < 0 || i >= kTuneCount ? 0 : i];
}

int SampleTuneWrite(const SampleTune& tune, const std::string& path, std::string* error)
{
    std::vector<unsigned char> mp3;
    if (Encode(Synthesise(tune), &mp3) != 0)
    {
        *error = "LAME could not encode " + std::string(tune.file);
        return -1;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
    {
        *error = "cannot write " + path;
        return -1;
    }
    size_t written = fwrite(mp3.data(), 1, mp3.size(), f);
    if (fclose(f) != 0 || written != mp3.size())
    {
        remove(path.c_str());
        *error = "cannot write " + path;
        return -1;
    }
    return 0;
}

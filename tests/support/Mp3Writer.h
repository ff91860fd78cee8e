// MP3 files for the sound tests, encoded with LAME (link mp3lame).
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mp3
{
// A sine of hz at amplitude (0..1) for seconds at 44100 Hz; stereo puts it in channel `only` (0 left,
// 1 right) or, with only -1, in both. 0, or -1 when it cannot be written.
inline int WriteSine(const std::string& path, double hz, double amplitude, double seconds, int stereo = 0,
                     int only = -1)
{
    const int rate = 44100;
    size_t frames = (size_t)(seconds * rate);
    std::vector<short> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        short v = (short)std::lround(32767.0 * amplitude * std::sin(6.283185307 * hz * (double)i / rate));
        left[i] = only == 1 ? 0 : v;
        right[i] = only == 0 ? 0 : v;
    }
    lame_global_flags* lame = lame_init();
    if (!lame)
        return -1;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, stereo ? 2 : 1);
    lame_set_mode(lame, stereo ? STEREO : MONO);
    lame_set_brate(lame, 128);
    std::vector<unsigned char> out(frames * 5 / 4 + 7200);
    int n = lame_init_params(lame) < 0
                ? -1
                : lame_encode_buffer(lame, left.data(), stereo ? right.data() : nullptr, (int)frames,
                                     out.data(), (int)out.size());
    int tail = n >= 0 ? lame_encode_flush(lame, out.data() + n, (int)out.size() - n) : -1;
    if (n >= 0 && tail >= 0)
    {
        // The tag that tells the decoder the encoder's delay and padding, for gapless loops.
        out.resize((size_t)(n + tail));
        std::vector<unsigned char> tag(2880);
        size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
        if (tagSize > 0 && tagSize <= out.size())
            std::copy(tag.begin(), tag.begin() + (long)tagSize, out.begin());
    }
    lame_close(lame);
    FILE* f = n >= 0 && tail >= 0 ? fopen(path.c_str(), "wb") : nullptr;
    if (!f)
        return -1;
    size_t written = fwrite(out.data(), 1, out.size(), f);
    return fclose(f) == 0 && written == out.size() ? 0 : -1;
}
} // namespace mp3

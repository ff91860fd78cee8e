// Reads the header of a RIFF WAV file held in memory. The file is untrusted: every chunk is bounded by the
// block, a "fmt " chunk is required, and only PCM of 8 or 16 bits in one or two channels is taken.
#pragma once

#include <cstdint>

struct SndWavInfo
{
    // The sound library's sample format (DIG_F_MONO_8 .. DIG_F_STEREO_16).
    int format;
    int channels;
    int bits;
    int rate;
    // Inside the block; whole frames only.
    const uint8_t* data;
    int dataLength;
};

// 0 with *info filled, or -1 with *reason naming what is wrong.
int SndParseWav(const void* block, int size, SndWavInfo* info, const char** reason);

// Writes short videos that the video stand-in plays: MPEG-4 part 2 pictures with 16-bit PCM sound in an
// AVI container, whatever the file's name says. For the sample data and the tests; the game never writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VideoSpec
{
    int width;
    int height;
    int framesPerSecond;
    int frames;
    // Fills frame n (from 0) as BGRA rows of pitch bytes.
    std::function<void(int frame, uint8_t* bgra, int pitch)> draw;
    // Interleaved 16-bit sound at soundRate with soundChannels; none when empty.
    std::vector<int16_t> sound;
    int soundRate = 44100;
    int soundChannels = 1;
};

// 0, or -1 with the reason in *error.
int VideoWrite(const std::string& path, const VideoSpec& spec, std::string* error);

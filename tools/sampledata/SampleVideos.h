// The sample data's videos, under the names the screens play: short clips drawn here (a coloured field with
// a bar sweeping across it) with a soft tone, written by the video writer in a codec FFmpeg both encodes and
// decodes.
#pragma once

#include <string>

struct SampleVideo
{
    // The data name, '\' separated.
    const char* file;
    // The field's colour, 0xRRGGBB.
    unsigned colour;
    float seconds;
    float toneHz;
};

int SampleVideoCount();
const SampleVideo& SampleVideoAt(int i);

// path is a host path. 0, or -1 with the reason in *error.
int SampleVideoWrite(const SampleVideo& video, const std::string& path, std::string* error);

// The sample data's images: the jerseys' plain-coloured textures, written as TGA by the engine's own
// writer.
#pragma once

#include <string>

struct SampleJersey
{
    const char* file;
    unsigned char rgb[3];
};

int SampleJerseyCount();
const SampleJersey& SampleJerseyAt(int i);

// path is a host path. 0, or -1 with the reason in *error.
int SampleJerseyWrite(const SampleJersey& jersey, const std::string& path, std::string* error);

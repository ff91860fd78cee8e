// The sample data's images: terrain height maps and the jerseys' plain-coloured textures, written as TGA
// by the engine's own writer.
#pragma once

#include <string>

struct SampleHeightMap
{
    // The terrain's "mapName"; the file is this + " elevation.tga".
    const char* mapName;
    // The grid has cells x cells squares, (cells + 1)^2 heights.
    int cells;
    // Heights in grey levels: a rim round a dished course with this many humps along it.
    int humps;
};

struct SampleJersey
{
    const char* file;
    unsigned char rgb[3];
};

int SampleHeightMapCount();
const SampleHeightMap& SampleHeightMapAt(int i);
int SampleJerseyCount();
const SampleJersey& SampleJerseyAt(int i);

// path is a host path. 0, or -1 with the reason in *error.
int SampleHeightMapWrite(const SampleHeightMap& map, const std::string& path, std::string* error);
int SampleJerseyWrite(const SampleJersey& jersey, const std::string& path, std::string* error);

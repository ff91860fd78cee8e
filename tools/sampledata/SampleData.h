// Builds the program folder's data tree: the hand-written text sources copied as they are, plus the
// fonts, height maps, images, models, sounds and music made here. The tree is assembled beside the target and
// swapped in whole, so a failed build leaves the previous tree untouched.
#pragma once

#include <string>

// Marks a tree this tool made; a folder without it is never replaced.
constexpr const char* kSampleDataMarker = ".sampledata";
constexpr const char* kSampleDataDefaultTypefaces = "/usr/share/fonts/truetype/dejavu";

struct SampleDataOptions
{
    // The data/ folder of the sources.
    std::string sourceDir;
    // The "Data" folder to build.
    std::string outDir;
    std::string typefaceDir = kSampleDataDefaultTypefaces;
};

// The host path of a data name ('\' separated) under folder.
std::string SampleDataHostPath(const std::string& folder, const char* name);

// 0, or -1 with the reason in *error.
int SampleDataBuild(const SampleDataOptions& options, std::string* error);

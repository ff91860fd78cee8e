// Short synthesised tunes for the music list and the menus, encoded as MP3 with LAME.
#pragma once

#include <string>

struct SampleTune
{
    // File name in "Music\".
    const char* file;
    // Semitones above A3 of the notes played in turn, looped for the tune's length.
    const int* notes;
    int numNotes;
    float beatSeconds;
};

int SampleTuneCount();
const SampleTune& SampleTuneAt(int i);

// Writes a few seconds of the tune to path (a host path). 0, or -1 with the reason in *error.
int SampleTuneWrite(const SampleTune& tune, const std::string& path, std::string* error);

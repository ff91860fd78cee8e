// A sound read whole from a WAV file and shared by its base name: "Sound\MenuPress.wav" and a file of the
// same name in another folder are one sample, MENUPRESS.
#pragma once

#include "NamedResource.h"

class SoundSample : public NamedResource
{
  public:
    SoundSample() = default;
    // Ends the voices that play it, then frees the file.
    ~SoundSample() override;

    int channels = 1;
    int bits = 16;
    int rate = 44100;
    int dataLength = 0;
    int reserved[2] = {};
    // The sound library's sample format (DIG_F_*).
    int format = 0;
    void* fileData = nullptr;
    void* data = nullptr;
};

// The sample of path, loaded on first use; NULL (with a log line naming the file) when it is missing or not
// a WAV the sound system plays. Release it once per successful call.
SoundSample* SndLoadSample(const char* path);
// The head of the list of loaded samples.
NamedResource** SndSampleList();

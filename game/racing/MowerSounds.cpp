/*
 * Holds one shared table of the mowers' samples, filled by a load, emptied by a release and read
 * by index.
 */
#include "MowerSounds.h"

#include "DataPath.h"
#include "SoundSample.h"

namespace
{
SoundSample* gSounds[MOWER_SOUND_COUNT];
} // namespace

void MowerSoundsLoad(const char* dataFolder)
{
    // Lets go of samples from an earlier load before their slots are overwritten.
    MowerSoundsRelease();
    DataPath path;
    path.SetDir(dataFolder);
    for (int i = 0; i < MOWER_SOUND_COUNT; ++i)
    {
        path.SetFile(kMowerSoundFiles[i]);
        gSounds[i] = SndLoadSample(path.Path());
    }
}

void MowerSoundsRelease()
{
    for (SoundSample*& s : gSounds)
    {
        if (s)
            s->Release();
        // Cleared so that a second release does nothing.
        s = nullptr;
    }
}

SoundSample* MowerSoundGet(int sound)
{
    return sound >= 0 && sound < MOWER_SOUND_COUNT ? gSounds[sound] : nullptr;
}

/*
 * Moves music through two stream slots: the current track, rising to the target volume, and the
 * one before it, falling to silence. MusicPlay and MusicFadeOut shift the current stream into the
 * fading slot; MusicUpdate, called with the elapsed seconds, does the ramping and deletes a stream
 * that has faded out. The slots own their streams, so a slot is emptied before it is filled again.
 */
#include "MusicPlayer.h"

#include "SlStr.h"
#include "SlSystem.h"
#include "SoundStream.h"

#include <new>
#include <strings.h>

namespace
{
struct MusicState
{
    SoundStream* current;
    SoundStream* fading;
    char currentName[SL_PATH_SIZE];
    float currentVolume;
    float fadingVolume;
    float targetVolume;
    float fadeRate;
};

MusicState gMusic = {nullptr, nullptr, "", 0.0f, 0.0f, kMusicDefaultVolume, kMusicFadeRate};

void CloseStream(SoundStream** s)
{
    delete *s;
    *s = nullptr;
}

int IsCurrent(const char* file)
{
    // The stored name outlives its stream, because stopping and fading out do not clear it; the
    // stream pointer therefore has to be tested too, or a stopped track could not be played again.
    return gMusic.current && file && strcasecmp(gMusic.currentName, file) == 0;
}

SoundStream* OpenStream(const char* file)
{
    SoundStream* s = new (std::nothrow) SoundStream();
    if (s)
        s->Open(file);
    return s;
}

void CurrentToFading()
{
    // There is room for one fading stream. An older one is cut off here, since overwriting its
    // pointer would leak it.
    CloseStream(&gMusic.fading);
    gMusic.fading = gMusic.current;
    // From a target of 0.5 at a rate of 1 per second the fade lasts half a second.
    gMusic.fadingVolume = gMusic.targetVolume;
    gMusic.current = nullptr;
}
} // namespace

void MusicInit() {}

void MusicShutdown()
{
    MusicStop();
}

int MusicPlay(const char* file)
{
    if (!file || IsCurrent(file))
        return 0;
    CloseStream(&gMusic.fading);
    if (gMusic.current)
        CurrentToFading();
    gMusic.current = OpenStream(file);
    if (gMusic.current)
    {
        gMusic.current->Start();
        // The new stream begins silent, in step with currentVolume below, and MusicUpdate raises
        // both.
        gMusic.current->SetVolume(0.0f);
    }
    gMusic.currentVolume = 0.0f;
    SlStrCopy(gMusic.currentName, file, sizeof gMusic.currentName);
    return 0;
}

int MusicOpenTrack(const char* file)
{
    if (!file)
        return 0;
    if (IsCurrent(file))
        return 1;
    CloseStream(&gMusic.current);
    gMusic.current = OpenStream(file);
    SlStrCopy(gMusic.currentName, file, sizeof gMusic.currentName);
    return 0;
}

void MusicFadeOut()
{
    if (gMusic.current)
        CurrentToFading();
}

void MusicSetVolume(float v)
{
    if (gMusic.current)
        gMusic.current->SetVolume(v);
    gMusic.targetVolume = v;
}

void MusicStop()
{
    CloseStream(&gMusic.current);
    CloseStream(&gMusic.fading);
}

void MusicUpdate(float dt)
{
    if (gMusic.fading)
    {
        gMusic.fadingVolume -= gMusic.fadeRate * dt;
        if (gMusic.fadingVolume <= 0.0f)
            CloseStream(&gMusic.fading);
        else
            gMusic.fading->SetVolume(gMusic.fadingVolume);
    }
    if (gMusic.current && gMusic.currentVolume < gMusic.targetVolume)
    {
        gMusic.currentVolume += gMusic.fadeRate * dt;
        // The last step is cut to the target: 0.49 plus 0.02 becomes 0.5, after which the test
        // above ends the ramp.
        if (gMusic.currentVolume > gMusic.targetVolume)
            gMusic.currentVolume = gMusic.targetVolume;
        gMusic.current->SetVolume(gMusic.currentVolume);
    }
}

int MusicIsPlaying()
{
    return gMusic.current != nullptr;
}

int MusicIsFading()
{
    return gMusic.fading != nullptr;
}

float MusicCurrentVolume()
{
    return gMusic.currentVolume;
}

float MusicFadingVolume()
{
    return gMusic.fadingVolume;
}

float MusicTargetVolume()
{
    return gMusic.targetVolume;
}

const char* MusicCurrentName()
{
    return gMusic.currentName;
}

// What the driver, its sample handles and its streams share inside the stand-in.
#pragma once

#include "Mss.h"

#include <AL/al.h>
#include <AL/alc.h>

struct MssSample
{
    HDIGDRIVER driver;
    ALuint source;
    // The copy of the sample data the source plays, and what it was made from.
    ALuint buffer;
    const void* copiedFrom;
    uint32_t copiedLength;
    int copiedFormat;
    int copiedMono;
    const void* address;
    uint32_t length;
    int format;
    int rate;
    int loops;
    float volume;
    float pan;
    int is3d;
    float position[3];
    float minDist, maxDist;
    // Queued PCM (AIL_load_sample_buffer).
    ALuint queue[kMssSampleBuffers];
    int queued[kMssSampleBuffers];
    int queueMode;
    int queuePlaying;
};

struct MssDriver
{
    ALCdevice* device;
    ALCcontext* context;
};

// The one open driver, or NULL.
HDIGDRIVER MssCurrentDriver();
void MssSampleApplyGain(HSAMPLE s);
// Buffer mode: unqueues what has played and restarts a starved source.
void MssSampleServe(HSAMPLE s);
void MssSamplesServe();
void MssStreamsServe();
void MssStreamsCloseAll();
void MssSamplesReleaseAll();
void MssSetError(const char* text);

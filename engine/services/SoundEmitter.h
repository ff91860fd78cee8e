// A positional sound that the sound system starts when the listener comes within its range (maxDist) and
// ends when the listener leaves it. Emitters link themselves into one list, newest first.
#pragma once

#include "SoundSystem.h"
#include "Vec3.h"

class SoundSample;

enum SoundEmitterState
{
    SND_EMITTER_PLAYING = 1,
    SND_EMITTER_IDLE = 2,
};

class SoundEmitter
{
  public:
    SoundEmitter();
    ~SoundEmitter();
    SoundEmitter(const SoundEmitter&) = delete;
    SoundEmitter& operator=(const SoundEmitter&) = delete;

    void SetSample(SoundSample* s);
    void SetLoops(int n);
    void SetVolume(float v);
    void SetRate(float factor);
    void SetPosition(const Vec3* p);
    void SetPosition(float x, float y, float z);
    void SetDistances(float minDist, float maxDist);
    // One step of the range test against the listener.
    void Tick(const Vec3* listener);
    // The voice while it still plays this emitter's sound.
    SoundVoice* Voice() const { return voice.Get(); }

    SoundVoiceRef voice;
    SoundSample* sample = nullptr;
    int loops = 0;
    float rate = 1.0f;
    float volume = 1.0f;
    float minDist = 10.0f;
    float maxDist = 100.0f;
    Vec3 position = {0, 0, 0};
    Vec3 reserved = {0, 0, 0};
    int group = SND_GROUP_AMBIENT;
    int state = SND_EMITTER_IDLE;
    SoundEmitter* next = nullptr;
};

// The newest emitter (the list follows next), NULL without one.
SoundEmitter* SoundEmittersFirst();
void SoundEmittersTick(const Vec3* listener);
// The voices are gone (sound shut down): every emitter goes idle.
void SoundEmittersForgetVoices();

// The sound system: a fixed pool of voices on the sound library's one digital driver, playing samples in
// 2-D (volume and pan) or placed in 3-D around the listener, with sixteen volume groups. Every call does
// nothing (and answers NULL or 0) while sound is off, so the game runs silent when no driver opens.
#pragma once

#include "Mat4.h"
#include "Mss.h"
#include "Vec3.h"

#include <cstdint>

class SoundSample;

constexpr int kSndGroups = 16;
constexpr int kSndDriverBits = 16;
constexpr int kSndDriverChannels = 2;
constexpr float kSndDopplerFactor = 2.0f;
// The distances every new sample gets.
constexpr float kSndDefaultMaxDist = 100.0f;
constexpr float kSndDefaultMinDist = 8.0f;

// The game's groups.
enum SoundGroup
{
    SND_GROUP_AMBIENT = 0,
    SND_GROUP_MENU = 2,
    SND_GROUP_ENGINE = 8,
    SND_GROUP_EFFECTS = 10,
};

class SoundVoice
{
  public:
    void SetSample(SoundSample* s);
    void SetLoops(int n);
    // v before the group's volume.
    void SetVolume(float v);
    // -1 left .. 1 right.
    void SetPan(float p);
    float GetPan() const { return pan * 2.0f - 1.0f; }
    // A factor of the sample's own rate.
    void SetRate(float factor);
    void SetRateHz(int hz);
    int GetRate() const;
    void SetPosition(const Vec3* p);
    void SetPosition(float x, float y, float z);
    void SetDistances(float minDist, float maxDist);
    void Start();
    void Stop();
    void Resume();
    void End();
    int Status() const;
    void SetGroup(int g);

    SoundSample* sample = nullptr;
    HSAMPLE handle = nullptr;
    int group = 0;
    float volume = 1.0f;
    // The library's pan, 0..1.
    float pan = 0.5f;
    // Counts the plays the voice was taken for; see SoundVoiceRef.
    uint32_t generation = 0;
};

// A voice kept beyond the call that played it. Once the voice has been taken for another sound the
// reference answers NULL, so its holder never stops or changes the new sound.
class SoundVoiceRef
{
  public:
    SoundVoiceRef() = default;
    explicit SoundVoiceRef(SoundVoice* v) : mVoice(v), mGeneration(v ? v->generation : 0) {}
    SoundVoice* Get() const;
    void Forget() { mVoice = nullptr; }
    // Ends the voice when it is still this reference's, then forgets it.
    void End();

  private:
    SoundVoice* mVoice = nullptr;
    uint32_t mGeneration = 0;
};

int SndStartup(const char* redistDir, int voiceCount);
void SndShutdown();
int SndIsOn();
// The emitter tick and the streams' feeding, once per frame.
void SndUpdate();
// The streams' feeding alone, for long loads between frames (the loading progress handler).
void SndServe();
void SndSetMasterVolume(float v);
void SndEndAllVoices();
// Ends every voice that plays s (a sample about to be freed).
void SndEndVoicesOf(const SoundSample* s);
int SndGetVoiceCount();
// Zeros for an index outside the pool or while sound is off.
void SndGetVoiceInfo(int index, int* status, int* rate, float* volume, SoundSample** sample);
// Groups outside 0..15 are ignored (volume 0 is answered for them).
void SndSetGroupVolume(int group, float v);
float SndGetGroupVolume(int group);

void SndSetListenerPosition(const Vec3* p);
void SndSetListenerPositionXYZ(float x, float y, float z);
// Units per second.
void SndSetListenerVelocity(const Vec3* v);
void SndSetListenerVelocityXYZ(float x, float y, float z);
void SndSetListenerOrientation(const Vec3* face, const Vec3* up);
void SndSetListenerMatrix(const Mat4* m);
const Vec3* SndGetListenerPosition();

// NULL when no voice is free, the sample is NULL, the group is not one of the sixteen or sound is off.
SoundVoice* SndPlay(int group, SoundSample* sample, int loops, float volume, float pan, float rateFactor);
SoundVoice* SndPlay3d(int group, SoundSample* sample, int loops, float volume, const Vec3* position,
                      float minDist, float maxDist);

// The driver the video player's sound goes through, NULL while sound is off.
HDIGDRIVER SndGetDriver();

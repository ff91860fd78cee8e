/*
 * Keeps a fixed pool of voices and the listener's state in gSnd and plays samples on that pool.
 * SndStartup opens the driver and fills the pool; SndPlay and SndPlay3d then take the first free
 * voice through TakeVoice, which binds the sample, and set its parameters before starting it. The
 * library gets a voice's own volume multiplied by its group's, so a change to a group is sent
 * again to the voices playing in it. Voices are reused, and the generation raised at each take
 * lets a SoundVoiceRef notice that its voice has moved on.
 */
#include "SoundSystem.h"

#include "SlLog.h"
#include "SlMem.h"
#include "SoundEmitter.h"
#include "SoundSample.h"

#include <cstring>
#include <new>

namespace
{
struct SoundState
{
    int soundOn;
    HDIGDRIVER driver;
    int voiceCount;
    SoundVoice* voices;
    float groupVolume[kSndGroups];
    Vec3 listenerPosition;
};

// The sixteen ones are written out because elements left out of the list would start at 0, which
// is silence.
SoundState gSnd = {0, nullptr, 0, nullptr, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0}};

int ValidGroup(int group)
{
    return group >= 0 && group < kSndGroups;
}

float GroupVolume(int group)
{
    return ValidGroup(group) ? gSnd.groupVolume[group] : 0.0f;
}

// A voice that was stopped but not ended is not free by this test, so it stays reserved for a
// later Resume.
int IsFree(const SoundVoice& v)
{
    int status = v.Status();
    return status == SMP_FREE || status == SMP_DONE;
}

SoundVoice* TakeVoice(int group, SoundSample* sample)
{
    if (!gSnd.soundOn || !sample)
        return nullptr;
    if (!ValidGroup(group))
    {
        SlLog(SL_LOG_WARNING, "SndPlay: no sound group %d\n", group);
        return nullptr;
    }
    for (int i = 0; i < gSnd.voiceCount; ++i)
        if (IsFree(gSnd.voices[i]))
        {
            SoundVoice* v = &gSnd.voices[i];
            // Raising the generation makes SoundVoiceRef objects from earlier plays of this voice
            // answer NULL from here on.
            ++v->generation;
            v->group = group;
            v->SetSample(sample);
            return v;
        }
    // A full pool refuses the new sound; no playing voice is cut short for it.
    return nullptr;
}
} // namespace

// Binding a sample resets pan, rate and distances, so the callers set their own values after it.
void SoundVoice::SetSample(SoundSample* s)
{
    sample = s;
    if (!handle || !s)
        return;
    AIL_init_sample(handle, s->format, 0);
    AIL_set_sample_address(handle, s->data, (uint32_t)s->dataLength);
    AIL_set_sample_playback_rate(handle, s->rate);
    AIL_set_sample_3D_distances(handle, kSndDefaultMaxDist, kSndDefaultMinDist, 1);
    pan = 0.5f;
}

void SoundVoice::SetLoops(int n)
{
    if (handle)
        AIL_set_sample_loop_count(handle, n);
}

// volume keeps the value from before the group's factor, so it can be applied again when the group
// changes: 0.5 in a group at 0.4 sends 0.2 and still stores 0.5.
void SoundVoice::SetVolume(float v)
{
    volume = v;
    if (handle)
        AIL_set_sample_volume_pan(handle, v * GroupVolume(group), pan);
}

void SoundVoice::SetPan(float p)
{
    // Maps -1..1 onto the library's 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. GetPan is the
    // inverse.
    pan = p * 0.5f + 0.5f;
    if (handle)
        AIL_set_sample_volume_pan(handle, volume * GroupVolume(group), pan);
}

void SoundVoice::SetRate(float factor)
{
    // The factor applies to the sample's rate and not to the current one, so repeated calls do not
    // compound: 1.5 on a 22050 Hz sample is 33075 each time.
    if (handle && sample)
        AIL_set_sample_playback_rate(handle, (int)((float)sample->rate * factor));
}

void SoundVoice::SetRateHz(int hz)
{
    if (handle)
        AIL_set_sample_playback_rate(handle, hz);
}

int SoundVoice::GetRate() const
{
    return handle ? AIL_sample_playback_rate(handle) : 0;
}

void SoundVoice::SetPosition(const Vec3* p)
{
    if (p)
        SetPosition(p->x, p->y, p->z);
}

void SoundVoice::SetPosition(float x, float y, float z)
{
    if (handle)
        AIL_set_sample_3D_position(handle, x, y, z);
}

void SoundVoice::SetDistances(float minDist, float maxDist)
{
    // The library call takes the maximum before the minimum, the reverse of this method's
    // parameters.
    if (handle)
        AIL_set_sample_3D_distances(handle, maxDist, minDist, 1);
}

void SoundVoice::Start()
{
    if (handle)
        AIL_start_sample(handle);
}

void SoundVoice::Stop()
{
    if (handle)
        AIL_stop_sample(handle);
}

void SoundVoice::Resume()
{
    if (handle)
        AIL_resume_sample(handle);
}

void SoundVoice::End()
{
    if (handle)
        AIL_end_sample(handle);
}

int SoundVoice::Status() const
{
    return handle ? AIL_sample_status(handle) : SMP_FREE;
}

void SoundVoice::SetGroup(int g)
{
    if (ValidGroup(g))
        group = g;
}

SoundVoice* SoundVoiceRef::Get() const
{
    // soundOn is tested before the voice is read, because SndShutdown deletes the pool that mVoice
    // points into. A voice that has ended but has not been taken again is still returned.
    if (!mVoice || !gSnd.soundOn || mVoice->generation != mGeneration)
        return nullptr;
    return mVoice;
}

void SoundVoiceRef::End()
{
    if (SoundVoice* v = Get())
        v->End();
    mVoice = nullptr;
}

int SndStartup(const char* redistDir, int voiceCount)
{
    if (gSnd.soundOn)
        return 0;
    AIL_set_redist_directory(redistDir);
    AIL_startup();
    gSnd.driver = AIL_open_digital_driver(kMssDriverRate, kSndDriverBits, kSndDriverChannels, 0);
    gSnd.voices = gSnd.driver && voiceCount > 0 ? new (std::nothrow) SoundVoice[voiceCount] : nullptr;
    // A missing driver, a voiceCount of zero or less and a failed allocation all leave voices null
    // and end here.
    if (!gSnd.voices)
    {
        SlLog(SL_LOG_GENERAL, "Sound: no sound driver (%s), the game runs silent\n", AIL_last_error());
        AIL_shutdown();
        gSnd.driver = nullptr;
        return -1;
    }
    gSnd.voiceCount = voiceCount;
    for (int i = 0; i < voiceCount; ++i)
    {
        gSnd.voices[i].handle = AIL_allocate_sample_handle(gSnd.driver);
        AIL_init_sample(gSnd.voices[i].handle, DIG_F_MONO_16, 0);
    }
    AIL_set_3D_doppler_factor(gSnd.driver, kSndDopplerFactor);
    // Group volumes set before startup are replaced by 1 here.
    for (float& v : gSnd.groupVolume)
        v = 1.0f;
    // Set last, since SndGetDriver and the calls that test this flag use the driver as soon as it
    // is set.
    gSnd.soundOn = 1;
    return 0;
}

void SndShutdown()
{
    if (!gSnd.soundOn)
        return;
    // The voices are ended and their handles released while the pool and the driver still exist.
    // voiceCount then drops to 0, which keeps the pool loops that do not test soundOn from
    // running.
    SndEndAllVoices();
    for (int i = 0; i < gSnd.voiceCount; ++i)
        AIL_release_sample_handle(gSnd.voices[i].handle);
    delete[] gSnd.voices;
    gSnd.voices = nullptr;
    gSnd.voiceCount = 0;
    SoundEmittersForgetVoices();
    AIL_shutdown();
    gSnd.driver = nullptr;
    gSnd.soundOn = 0;
}

int SndIsOn()
{
    return gSnd.soundOn;
}

HDIGDRIVER SndGetDriver()
{
    return gSnd.soundOn ? gSnd.driver : nullptr;
}

void SndUpdate()
{
    if (!gSnd.soundOn)
        return;
    SndServe();
    // The emitters are given the position last set, so a move of the listener counts in this tick
    // only if it was set before SndUpdate.
    SoundEmittersTick(&gSnd.listenerPosition);
}

void SndServe()
{
    if (gSnd.soundOn)
        AIL_serve();
}

void SndSetMasterVolume(float v)
{
    if (gSnd.soundOn)
        AIL_set_digital_master_volume_level(gSnd.driver, v);
}

void SndEndAllVoices()
{
    for (int i = 0; i < gSnd.voiceCount; ++i)
        gSnd.voices[i].End();
}

void SndEndVoicesOf(const SoundSample* s)
{
    // A voice keeps its sample pointer after the sound ends, so finished voices match too. Both
    // that pointer and the address held by the library must go, or they would lead into the freed
    // file.
    for (int i = 0; i < gSnd.voiceCount; ++i)
        if (gSnd.voices[i].sample == s)
        {
            gSnd.voices[i].End();
            gSnd.voices[i].sample = nullptr;
            AIL_init_sample(gSnd.voices[i].handle, DIG_F_MONO_16, 0);
            AIL_set_sample_address(gSnd.voices[i].handle, nullptr, 0);
        }
}

int SndGetVoiceCount()
{
    return gSnd.voiceCount;
}

// Each output pointer may be null when the caller does not need that value.
void SndGetVoiceInfo(int index, int* status, int* rate, float* volume, SoundSample** sample)
{
    int valid = gSnd.soundOn && index >= 0 && index < gSnd.voiceCount;
    const SoundVoice* v = valid ? &gSnd.voices[index] : nullptr;
    if (status)
        *status = v ? v->Status() : 0;
    if (rate)
        *rate = v ? v->GetRate() : 0;
    if (volume)
        *volume = v ? v->volume : 0.0f;
    if (sample)
        *sample = v ? v->sample : nullptr;
}

void SndSetGroupVolume(int group, float v)
{
    if (!ValidGroup(group))
        return;
    gSnd.groupVolume[group] = v;
    for (int i = 0; i < gSnd.voiceCount; ++i)
    {
        SoundVoice& voice = gSnd.voices[i];
        // Passing the stored volume back through SetVolume multiplies it by the new group level.
        // Voices that are not playing pick up the level at their next SetVolume.
        if (voice.group == group && voice.Status() == SMP_PLAYING)
            voice.SetVolume(voice.volume);
    }
}

float SndGetGroupVolume(int group)
{
    return GroupVolume(group);
}

void SndSetListenerPosition(const Vec3* p)
{
    if (p)
        SndSetListenerPositionXYZ(p->x, p->y, p->z);
}

void SndSetListenerPositionXYZ(float x, float y, float z)
{
    if (!gSnd.soundOn)
        return;
    gSnd.listenerPosition = {x, y, z};
    AIL_set_listener_3D_position(gSnd.driver, x, y, z);
}

void SndSetListenerVelocity(const Vec3* v)
{
    if (v)
        SndSetListenerVelocityXYZ(v->x, v->y, v->z);
}

void SndSetListenerVelocityXYZ(float x, float y, float z)
{
    // Converts units per second to units per millisecond: 20 becomes 0.02.
    const float perMs = 0.001f;
    if (gSnd.soundOn)
        AIL_set_listener_3D_velocity_vector(gSnd.driver, x * perMs, y * perMs, z * perMs);
}

void SndSetListenerOrientation(const Vec3* face, const Vec3* up)
{
    if (gSnd.soundOn && face && up)
        AIL_set_listener_3D_orientation(gSnd.driver, face->x, face->y, face->z, up->x, up->y, up->z);
}

void SndSetListenerMatrix(const Mat4* m)
{
    if (!m)
        return;
    // Row 2 of the matrix is taken as the facing direction and row 1 as up.
    Vec3 face = {m->m[2][0], m->m[2][1], m->m[2][2]};
    Vec3 up = {m->m[1][0], m->m[1][1], m->m[1][2]};
    SndSetListenerOrientation(&face, &up);
}

const Vec3* SndGetListenerPosition()
{
    // Points at the live state, so the values change with the next call that sets the position.
    return &gSnd.listenerPosition;
}

SoundVoice* SndPlay(int group, SoundSample* sample, int loops, float volume, float pan, float rateFactor)
{
    SoundVoice* v = TakeVoice(group, sample);
    if (!v)
        return nullptr;
    v->SetLoops(loops);
    // pan is written directly because SetVolume sends volume and pan together. It has to follow
    // TakeVoice, which centres it.
    v->pan = pan * 0.5f + 0.5f;
    v->SetVolume(volume);
    v->SetRate(rateFactor);
    v->Start();
    return v;
}

SoundVoice* SndPlay3d(int group, SoundSample* sample, int loops, float volume, const Vec3* position,
                      float minDist, float maxDist)
{
    SoundVoice* v = TakeVoice(group, sample);
    if (!v)
        return nullptr;
    v->SetLoops(loops);
    v->SetVolume(volume);
    v->SetPosition(position);
    // Replaces the default distances that SetSample gave the voice.
    v->SetDistances(minDist, maxDist);
    v->Start();
    return v;
}

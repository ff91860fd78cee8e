/*
 * Keeps positional sounds on one global list and starts or ends their voices as the listener
 * crosses their range. The setters store a value for the next start and also pass it to a voice
 * that is still playing. Constructing an emitter links it and destroying it unlinks it, so none
 * may be destroyed while the list is being walked.
 */
#include "SoundEmitter.h"

namespace
{
SoundEmitter* gEmitters;

float DistanceSq(const Vec3& a, const Vec3* b)
{
    float dx = a.x - b->x, dy = a.y - b->y, dz = a.z - b->z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

SoundEmitter::SoundEmitter()
{
    next = gEmitters;
    gEmitters = this;
}

SoundEmitter::~SoundEmitter()
{
    // Once unlinked, the emitter gets no more ticks that could end its voice, so it is ended here.
    voice.End();
    for (SoundEmitter** at = &gEmitters; *at; at = &(*at)->next)
        if (*at == this)
        {
            *at = next;
            break;
        }
}

void SoundEmitter::SetSample(SoundSample* s)
{
    sample = s;
    if (SoundVoice* v = voice.Get())
        v->SetSample(s);
}

void SoundEmitter::SetLoops(int n)
{
    loops = n;
    if (SoundVoice* v = voice.Get())
        v->SetLoops(n);
}

void SoundEmitter::SetVolume(float v)
{
    volume = v;
    if (SoundVoice* playing = voice.Get())
        playing->SetVolume(v);
}

void SoundEmitter::SetRate(float factor)
{
    rate = factor;
    if (SoundVoice* v = voice.Get())
        v->SetRate(factor);
}

void SoundEmitter::SetPosition(const Vec3* p)
{
    if (p)
        SetPosition(p->x, p->y, p->z);
}

void SoundEmitter::SetPosition(float x, float y, float z)
{
    position = {x, y, z};
    if (SoundVoice* v = voice.Get())
        v->SetPosition(x, y, z);
}

void SoundEmitter::SetDistances(float minDistance, float maxDistance)
{
    minDist = minDistance;
    maxDist = maxDistance;
    if (SoundVoice* v = voice.Get())
        v->SetDistances(minDistance, maxDistance);
}

void SoundEmitter::Tick(const Vec3* listener)
{
    float d = DistanceSq(position, listener);
    // Squared distances are compared, which spares a square root. With maxDist 100, an offset of
    // 60, 80, 0 gives 10000 on both sides: exactly on the edge a sound neither starts nor ends.
    float range = maxDist * maxDist;
    if (state == SND_EMITTER_IDLE && d < range)
    {
        SoundVoice* v = SndPlay(group, sample, loops, volume, 0.0f, rate);
        // Without a voice the emitter stays idle and tries again on the next tick.
        if (!v)
            return;
        v->SetPosition(&position);
        v->SetDistances(minDist, maxDist);
        voice = SoundVoiceRef(v);
        // The state stays at playing even when the sound finishes by itself, so it starts again
        // only after the listener has left the range and come back.
        state = SND_EMITTER_PLAYING;
    }
    else if (state == SND_EMITTER_PLAYING && d > range)
    {
        voice.End();
        state = SND_EMITTER_IDLE;
    }
}

SoundEmitter* SoundEmittersFirst()
{
    return gEmitters;
}

void SoundEmittersTick(const Vec3* listener)
{
    for (SoundEmitter* e = gEmitters; e; e = e->next)
        e->Tick(listener);
}

void SoundEmittersForgetVoices()
{
    for (SoundEmitter* e = gEmitters; e; e = e->next)
    {
        // The reference is dropped with Forget, not End, because there is no voice left to end.
        // Going idle lets the next tick in range start a new one.
        e->voice.Forget();
        e->state = SND_EMITTER_IDLE;
    }
}

// A sample handle is an OpenAL source. A 2-D sample is relative to the listener with its pan as position
// and no roll-off; a 3-D one is placed in the world with the clamped inverse-distance law. OpenAL places
// only mono buffers, so a stereo sample started in 3-D plays a mono copy. Buffers hold the data at a fixed
// rate and the playback rate becomes the pitch.
#include "MssInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Sample data is uploaded as if recorded at this rate, so a rate change needs only a new pitch and
// no new upload.
constexpr int kBufferRate = kMssDriverRate;
// More plays than this are queued as this many.
constexpr int kMaxQueuedLoops = 256;
// OpenAL needs a positive pitch, so a playback rate of zero or below ends up at this limit.
constexpr float kMinPitch = 1.0f / 256.0f;
constexpr float kMaxPitch = 255.0f;

// Holds the live handles. Valid searches it without following the pointer, so a released handle is
// refused instead of read.
std::vector<HSAMPLE> gSamples;

int Channels(int format)
{
    return format == DIG_F_STEREO_8 || format == DIG_F_STEREO_16 ? 2 : 1;
}

int BytesPerValue(int format)
{
    return format == DIG_F_MONO_16 || format == DIG_F_STEREO_16 ? 2 : 1;
}

ALenum AlFormat(int format, int mono)
{
    int bits16 = BytesPerValue(format) == 2;
    if (mono || Channels(format) == 1)
        return bits16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    return bits16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
}

int Valid(HSAMPLE s)
{
    return s && std::find(gSamples.begin(), gSamples.end(), s) != gSamples.end();
}

// Averages the two channels of each frame into one.
std::vector<uint8_t> Downmix(const uint8_t* data, uint32_t frames, int bytes)
{
    std::vector<uint8_t> out((size_t)frames * bytes);
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (bytes == 2)
        {
            // The copies through memcpy allow data at any alignment. The sum is made in int: 30000
            // and 20000 give 50000, too large for 16 bits, before halving to 25000.
            int16_t l, r;
            memcpy(&l, data + i * 4, 2);
            memcpy(&r, data + i * 4 + 2, 2);
            int16_t m = (int16_t)(((int)l + (int)r) / 2);
            memcpy(&out[(size_t)i * 2], &m, 2);
        }
        else
            out[i] = (uint8_t)(((int)data[i * 2] + (int)data[i * 2 + 1]) / 2);
    }
    return out;
}

// OpenAL refuses to change the buffer of a playing source, so the stop comes first. Buffer 0
// empties the whole queue, which is why each slot is then marked free.
void DetachBuffers(HSAMPLE s)
{
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, 0);
    s->queuePlaying = 0;
    for (int& q : s->queued)
        q = 0;
}

void ForgetCopy(HSAMPLE s)
{
    // A buffer still attached to a source cannot be deleted, so it is detached first.
    DetachBuffers(s);
    if (s->buffer)
        alDeleteBuffers(1, &s->buffer);
    s->buffer = 0;
    s->copiedFrom = nullptr;
    s->copiedLength = 0;
}

// Returns 0 when the buffer is ready. The caller must have detached it, as OpenAL does not refill
// a buffer in use.
int UploadCopy(HSAMPLE s, int mono)
{
    // The copy is reused if address, length, format and channel choice match. The contents are not
    // compared, so memory that gets new data needs a null address set in between.
    if (s->buffer && s->copiedFrom == s->address && s->copiedLength == s->length &&
        s->copiedFormat == s->format && s->copiedMono == mono)
        return 0;
    int frameBytes = Channels(s->format) * BytesPerValue(s->format);
    // A partial frame at the end is dropped: 1003 bytes of 16-bit stereo are 250 frames, or 1000
    // bytes. Less than one frame counts as no data.
    uint32_t frames = s->length / (uint32_t)frameBytes;
    if (!s->address || frames == 0)
        return -1;
    if (!s->buffer)
        alGenBuffers(1, &s->buffer);
    const uint8_t* data = static_cast<const uint8_t*>(s->address);
    if (mono && Channels(s->format) == 2)
    {
        std::vector<uint8_t> m = Downmix(data, frames, BytesPerValue(s->format));
        alBufferData(s->buffer, AlFormat(s->format, 1), m.data(), (ALsizei)m.size(), kBufferRate);
    }
    else
        alBufferData(s->buffer, AlFormat(s->format, mono), data, (ALsizei)(frames * frameBytes), kBufferRate);
    if (alGetError() != AL_NO_ERROR)
        return -1;
    s->copiedFrom = s->address;
    s->copiedLength = s->length;
    s->copiedFormat = s->format;
    s->copiedMono = mono;
    return 0;
}

void ApplyPlacement(HSAMPLE s)
{
    if (s->is3d)
    {
        alSourcei(s->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s->source, AL_POSITION, s->position[0], s->position[1], -s->position[2]);
        alSourcef(s->source, AL_REFERENCE_DISTANCE, s->minDist);
        alSourcef(s->source, AL_MAX_DISTANCE, s->maxDist);
        alSourcef(s->source, AL_ROLLOFF_FACTOR, 1.0f);
        return;
    }
    // Pan becomes a point on the unit half circle ahead of the listener. Pan 0.5 gives x 0 and z
    // -1, straight ahead; pan 0 gives x -1, fully left; 0.75 gives x 0.5 and z about -0.87.
    float x = std::clamp(s->pan * 2.0f - 1.0f, -1.0f, 1.0f);
    alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s->source, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
    // Without roll-off the distance does not affect loudness, so the volume comes from the gain
    // alone.
    alSourcef(s->source, AL_ROLLOFF_FACTOR, 0.0f);
}

void ApplyPitch(HSAMPLE s)
{
    // Queued buffers are uploaded at their own rate and need no correction. Other samples are
    // scaled: 22050 Hz gives a pitch of 0.5.
    float pitch = s->queueMode ? 1.0f : (float)s->rate / (float)kBufferRate;
    alSourcef(s->source, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
}

// The uploaded copy is kept, so setting the same data again after an init does not upload it
// again.
void Reset(HSAMPLE s, int format)
{
    DetachBuffers(s);
    // Rewinding after the stop puts the source in its initial state, which AIL_sample_status
    // reports as SMP_FREE instead of SMP_DONE.
    alSourceRewind(s->source);
    // An unknown format falls back to 16-bit mono.
    s->format = format >= DIG_F_MONO_8 && format <= DIG_F_STEREO_16 ? format : DIG_F_MONO_16;
    s->address = nullptr;
    s->length = 0;
    s->rate = kBufferRate;
    s->loops = 1;
    s->volume = 1.0f;
    s->pan = 0.5f;
    s->is3d = 0;
    s->position[0] = s->position[1] = s->position[2] = 0.0f;
    s->minDist = 1.0f;
    s->maxDist = 100.0f;
    s->queueMode = 0;
    alSourcei(s->source, AL_LOOPING, AL_FALSE);
    MssSampleApplyGain(s);
    ApplyPlacement(s);
    ApplyPitch(s);
}

// Leaves gSamples alone so that MssSamplesReleaseAll can walk the list while freeing; callers drop
// the pointer themselves.
void FreeSample(HSAMPLE s)
{
    DetachBuffers(s);
    alDeleteSources(1, &s->source);
    if (s->buffer)
        alDeleteBuffers(1, &s->buffer);
    for (ALuint& b : s->queue)
        if (b)
            alDeleteBuffers(1, &b);
    delete s;
}

int FreeQueueSlot(HSAMPLE s)
{
    for (int i = 0; i < kMssSampleBuffers; ++i)
        if (!s->queued[i])
            return i;
    return -1;
}
// A stereo sample placed in 3-D while it plays goes on from where it was as its mono copy.
void RestartMono(HSAMPLE s)
{
    ALint offset = 0;
    // Read before the restart, which detaches the buffers and loses the position. The offset
    // counts frames, so it means the same place in the mono copy.
    alGetSourcei(s->source, AL_SAMPLE_OFFSET, &offset);
    AIL_start_sample(s);
    alSourcei(s->source, AL_SAMPLE_OFFSET, offset);
}

} // namespace

void MssSampleApplyGain(HSAMPLE s)
{
    alSourcef(s->source, AL_GAIN, std::max(s->volume, 0.0f));
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    if (!driver || driver != MssCurrentDriver())
        return nullptr;
    // The empty parentheses zero the fields, and a buffer id of 0 means not created yet.
    HSAMPLE s = new MssSample();
    // Clears an earlier error, so the check below speaks only of this source.
    alGetError();
    alGenSources(1, &s->source);
    if (alGetError() != AL_NO_ERROR)
    {
        MssSetError("no more sound sources");
        delete s;
        return nullptr;
    }
    s->driver = driver;
    gSamples.push_back(s);
    Reset(s, DIG_F_MONO_16);
    return s;
}

void AIL_release_sample_handle(HSAMPLE s)
{
    if (!Valid(s))
        return;
    gSamples.erase(std::find(gSamples.begin(), gSamples.end(), s));
    FreeSample(s);
}

void MssSamplesReleaseAll()
{
    for (HSAMPLE s : gSamples)
        FreeSample(s);
    gSamples.clear();
}

void AIL_init_sample(HSAMPLE s, int format, uint32_t)
{
    if (Valid(s))
        Reset(s, format);
}

int AIL_set_sample_address(HSAMPLE s, const void* data, uint32_t length)
{
    if (!Valid(s))
        return 0;
    // Only the pointer is stored. The data is read at the start, and again if a playing stereo
    // sample moves to 3-D and needs its mono copy, so it must stay valid until then.
    s->address = data;
    s->length = length;
    // No data: the memory behind the copy is going away, so a later sample at the same address is new.
    if (!data)
        ForgetCopy(s);
    return 1;
}

void AIL_set_sample_playback_rate(HSAMPLE s, int hz)
{
    if (!Valid(s))
        return;
    s->rate = hz;
    ApplyPitch(s);
}

int AIL_sample_playback_rate(HSAMPLE s)
{
    return Valid(s) ? s->rate : 0;
}

void AIL_set_sample_3D_distances(HSAMPLE s, float maxDist, float minDist, int)
{
    if (!Valid(s))
        return;
    // The limits keep the reference distance above zero and the maximum no smaller than it.
    s->minDist = std::max(minDist, 0.0001f);
    s->maxDist = std::max(maxDist, s->minDist);
    if (s->is3d)
        ApplyPlacement(s);
}

void AIL_set_sample_loop_count(HSAMPLE s, int loops)
{
    if (Valid(s))
        s->loops = std::max(loops, 0);
}

void AIL_set_sample_volume_pan(HSAMPLE s, float volume, float pan)
{
    if (!Valid(s))
        return;
    s->volume = volume;
    s->pan = pan;
    MssSampleApplyGain(s);
    // A 3-D sample takes its position from the world, so its pan is stored without moving the
    // source.
    if (!s->is3d)
        ApplyPlacement(s);
}

void AIL_set_sample_3D_position(HSAMPLE s, float x, float y, float z)
{
    if (!Valid(s))
        return;
    // Must be worked out before is3d is set, since it asks whether the sample was 2-D with a
    // stereo copy until now.
    int wasStereo = !s->is3d && s->buffer && !s->copiedMono && Channels(s->copiedFormat) == 2;
    s->is3d = 1;
    s->position[0] = x;
    s->position[1] = y;
    s->position[2] = z;
    ApplyPlacement(s);
    if (wasStereo && AIL_sample_status(s) == SMP_PLAYING)
        RestartMono(s);
}

void AIL_start_sample(HSAMPLE s)
{
    // A handle in queue mode is started by AIL_load_sample_buffer, so this call leaves it alone.
    if (!Valid(s) || s->queueMode)
        return;
    DetachBuffers(s);
    if (UploadCopy(s, s->is3d) != 0)
        return;
    if (s->loops == 0)
    {
        // OpenAL looping has no count, so it serves endless play only. A finite count queues the
        // same buffer that many times: 3 loops make three entries that share one copy.
        alSourcei(s->source, AL_LOOPING, AL_TRUE);
        alSourcei(s->source, AL_BUFFER, (ALint)s->buffer);
    }
    else
    {
        alSourcei(s->source, AL_LOOPING, AL_FALSE);
        for (int i = 0; i < std::min(s->loops, kMaxQueuedLoops); ++i)
            alSourceQueueBuffers(s->source, 1, &s->buffer);
    }
    ApplyPlacement(s);
    ApplyPitch(s);
    alSourcePlay(s->source);
}

// Pauses rather than stops, so the position is kept for AIL_resume_sample. A source that is not
// playing is left as it is.
void AIL_stop_sample(HSAMPLE s)
{
    ALint state = 0;
    if (Valid(s) && (alGetSourcei(s->source, AL_SOURCE_STATE, &state), state == AL_PLAYING))
        alSourcePause(s->source);
}

void AIL_resume_sample(HSAMPLE s)
{
    ALint state = 0;
    if (Valid(s) && (alGetSourcei(s->source, AL_SOURCE_STATE, &state), state == AL_PAUSED))
        alSourcePlay(s->source);
}

void AIL_end_sample(HSAMPLE s)
{
    if (!Valid(s))
        return;
    // The buffers stay attached, and the status becomes SMP_DONE. Resume has no effect afterwards,
    // as it acts on a paused source.
    alSourceStop(s->source);
    s->queuePlaying = 0;
}

int AIL_sample_status(HSAMPLE s)
{
    if (!Valid(s))
        return SMP_FREE;
    ALint state = AL_INITIAL;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    // A queue can run dry between two serves, so the stopped source still counts as playing until
    // MssSampleServe finds the queue empty.
    if (s->queueMode && s->queuePlaying && state != AL_PAUSED)
        return SMP_PLAYING;
    switch (state)
    {
    case AL_PLAYING:
        return SMP_PLAYING;
    case AL_PAUSED:
        return SMP_STOPPED;
    case AL_STOPPED:
        return SMP_DONE;
    default:
        return SMP_FREE;
    }
}

// Played buffers must leave the queue before a restart, because playing a stopped source begins at
// the head of the queue and would repeat them.
void MssSampleServe(HSAMPLE s)
{
    ALint processed = 0;
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0)
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(s->source, 1, &b);
        // OpenAL returns a buffer id, so the slot is found by matching it and can then be filled
        // again.
        for (int i = 0; i < kMssSampleBuffers; ++i)
            if (s->queue[i] == b)
                s->queued[i] = 0;
    }
    ALint state = 0, queued = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    // A paused source is not restarted, so AIL_stop_sample holds even while the queue is served.
    if (s->queuePlaying && queued > 0 && state != AL_PLAYING && state != AL_PAUSED)
        alSourcePlay(s->source);
    if (queued == 0)
        s->queuePlaying = 0;
}

int AIL_sample_buffer_ready(HSAMPLE s)
{
    if (!Valid(s))
        return -1;
    // The first call turns the handle to queue mode and drops what it was playing. It stays so
    // until AIL_init_sample resets it.
    if (!s->queueMode)
    {
        DetachBuffers(s);
        s->queueMode = 1;
        alSourcei(s->source, AL_LOOPING, AL_FALSE);
        ApplyPitch(s);
    }
    // Frees the slots already played, so a full queue shows a free index as soon as one buffer has
    // finished.
    MssSampleServe(s);
    return FreeQueueSlot(s);
}

void AIL_load_sample_buffer(HSAMPLE s, int index, const void* data, uint32_t length)
{
    // The index must come from AIL_sample_buffer_ready and still be free, since a buffer in the
    // queue cannot be refilled. Other calls are ignored without an error.
    if (!Valid(s) || !s->queueMode || index < 0 || index >= kMssSampleBuffers || s->queued[index])
        return;
    int frameBytes = Channels(s->format) * BytesPerValue(s->format);
    // Cuts to whole frames: 4099 bytes of 16-bit stereo become 4096.
    uint32_t bytes = length / (uint32_t)frameBytes * (uint32_t)frameBytes;
    if (!data || bytes == 0 || s->rate <= 0)
        return;
    if (!s->queue[index])
        alGenBuffers(1, &s->queue[index]);
    // The rate is fixed in the buffer at this moment, so a later rate change affects the buffers
    // loaded after it.
    alBufferData(s->queue[index], AlFormat(s->format, 0), data, (ALsizei)bytes, s->rate);
    alSourceQueueBuffers(s->source, 1, &s->queue[index]);
    s->queued[index] = 1;
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    // The first buffer, or one that arrives after the queue ran dry, starts the source. A paused
    // source just gains the buffer.
    if (state != AL_PLAYING && state != AL_PAUSED)
        alSourcePlay(s->source);
    s->queuePlaying = 1;
}

void MssSamplesServe()
{
    // Samples outside queue mode hold all their data from the start and need no serving.
    for (HSAMPLE s : gSamples)
        if (s->queueMode)
            MssSampleServe(s);
}

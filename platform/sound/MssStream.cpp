// An MP3 stream decodes with mpg123 into the queued buffers of its own sample handle. The queue holds
// several seconds, so a long frame or a blocking load between two serves does not starve it; a stream
// loops by seeking back to its start inside the chunk being filled, without a gap.
#include "MssInternal.h"

#include <mpg123.h>

#include <cstdio>

#include <algorithm>
#include <vector>

namespace
{
constexpr float kChunkSeconds = 0.5f;

struct StreamState
{
    HSAMPLE sample;
    mpg123_handle* decoder;
    int channels;
    long rate;
    int loops;
    int playsLeft;
    int started;
    int ended;
    std::vector<int16_t> chunk;
};

std::vector<StreamState*> gStreams;
int gDecoderReady;

StreamState* Find(HSTREAM stream)
{
    StreamState* s = reinterpret_cast<StreamState*>(stream);
    return s && std::find(gStreams.begin(), gStreams.end(), s) != gStreams.end() ? s : nullptr;
}

mpg123_handle* OpenDecoder(const char* file, long* rate, int* channels)
{
    if (!gDecoderReady)
        gDecoderReady = mpg123_init() == MPG123_OK ? 1 : -1;
    if (gDecoderReady < 0)
        return nullptr;
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder)
        return nullptr;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    int encoding = 0;
    if (mpg123_open(decoder, file) != MPG123_OK ||
        mpg123_getformat(decoder, rate, channels, &encoding) != MPG123_OK || *rate <= 0 || *channels < 1 ||
        *channels > 2)
    {
        mpg123_delete(decoder);
        return nullptr;
    }
    mpg123_format_none(decoder);
    mpg123_format(decoder, *rate, *channels, MPG123_ENC_SIGNED_16);
    return decoder;
}

// Fills the chunk from the decoder, going back to the start at the end while plays are left. The number
// of bytes written.
size_t Decode(StreamState* s)
{
    size_t want = s->chunk.size() * sizeof(int16_t);
    unsigned char* out = reinterpret_cast<unsigned char*>(s->chunk.data());
    size_t filled = 0;
    int restarts = 0;
    while (filled < want && !s->ended)
    {
        size_t got = 0;
        int result = mpg123_read(s->decoder, out + filled, want - filled, &got);
        filled += got;
        if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && got > 0))
            continue;
        int atEnd = result == MPG123_DONE || (result == MPG123_OK && got == 0);
        // A file that ends without a single sample would loop forever.
        if (!atEnd || restarts > 1 || (s->loops != 0 && --s->playsLeft <= 0))
        {
            s->ended = 1;
            break;
        }
        restarts += got == 0 && filled == 0;
        mpg123_seek(s->decoder, 0, SEEK_SET);
    }
    return filled;
}

void Feed(StreamState* s)
{
    int slot;
    while (s->started && !s->ended && (slot = AIL_sample_buffer_ready(s->sample)) >= 0)
    {
        size_t bytes = Decode(s);
        if (bytes > 0)
            AIL_load_sample_buffer(s->sample, slot, s->chunk.data(), (uint32_t)bytes);
    }
}

void Close(StreamState* s)
{
    AIL_release_sample_handle(s->sample);
    mpg123_close(s->decoder);
    mpg123_delete(s->decoder);
    delete s;
}
} // namespace

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* file, int)
{
    if (!driver || driver != MssCurrentDriver() || !file)
        return nullptr;
    long rate = 0;
    int channels = 0;
    mpg123_handle* decoder = OpenDecoder(file, &rate, &channels);
    if (!decoder)
    {
        MssSetError("the stream cannot be opened or decoded");
        return nullptr;
    }
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    if (!sample)
    {
        mpg123_delete(decoder);
        return nullptr;
    }
    AIL_init_sample(sample, channels == 2 ? DIG_F_STEREO_16 : DIG_F_MONO_16, 0);
    AIL_set_sample_playback_rate(sample, (int)rate);
    StreamState* s = new StreamState();
    s->sample = sample;
    s->decoder = decoder;
    s->channels = channels;
    s->rate = rate;
    s->loops = 1;
    s->playsLeft = 1;
    s->chunk.resize((size_t)(rate * kChunkSeconds) * (size_t)channels);
    gStreams.push_back(s);
    return reinterpret_cast<HSTREAM>(s);
}

void AIL_close_stream(HSTREAM stream)
{
    StreamState* s = Find(stream);
    if (!s)
        return;
    gStreams.erase(std::find(gStreams.begin(), gStreams.end(), s));
    Close(s);
}

void MssStreamsCloseAll()
{
    for (StreamState* s : gStreams)
        Close(s);
    gStreams.clear();
}

void AIL_start_stream(HSTREAM stream)
{
    StreamState* s = Find(stream);
    if (!s)
        return;
    AIL_end_sample(s->sample);
    mpg123_seek(s->decoder, 0, SEEK_SET);
    s->playsLeft = s->loops;
    s->ended = 0;
    s->started = 1;
    Feed(s);
}

void AIL_pause_stream(HSTREAM stream, int pause)
{
    StreamState* s = Find(stream);
    if (!s)
        return;
    if (pause)
        AIL_stop_sample(s->sample);
    else
        AIL_resume_sample(s->sample);
}

void AIL_set_stream_loop_count(HSTREAM stream, int loops)
{
    StreamState* s = Find(stream);
    if (!s)
        return;
    s->loops = std::max(loops, 0);
    s->playsLeft = s->loops;
}

int AIL_stream_status(HSTREAM stream)
{
    StreamState* s = Find(stream);
    if (!s || !s->started)
        return SMP_DONE;
    return AIL_sample_status(s->sample);
}

HSAMPLE AIL_stream_sample_handle(HSTREAM stream)
{
    StreamState* s = Find(stream);
    return s ? s->sample : nullptr;
}

void MssStreamsServe()
{
    for (StreamState* s : gStreams)
        Feed(s);
}

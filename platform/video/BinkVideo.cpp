// A video is an FFmpeg demuxer with a video decoder, a scaler to BGRA and, when the file has sound, an audio
// decoder whose samples, resampled to 16-bit stereo, are queued on a sample handle of the sound driver.
// Frame n (from 1) is due (n - 1) / frame rate seconds after the start; a pause moves the start on.
#include "Bink.h"

#include "Mss.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Everything one open video owns; FreeState releases it. It is created zeroed, so a half-opened
// state can be freed too.
struct BinkState
{
    AVFormatContext* format;
    AVCodecContext* video;
    AVCodecContext* audio;
    int videoIndex;
    int audioIndex;
    SwsContext* scaler;
    SwrContext* resampler;
    AVFrame* frame;
    AVFrame* audioFrame;
    AVPacket* packet;
    // 1 while frame holds the picture of the current FrameNum, so that BinkDoFrame does not decode
    // past it.
    int haveFrame;
    // 1 once the file has no more packets and the decoder was told to give out what it holds;
    // Rewind clears it.
    int atEnd;
    // The clock time at which frame 1 is due. Pauses and loops move it, so BinkWait needs no other
    // correction.
    double start;
    double pausedAt;
    int paused;
    HSAMPLE sound;
    int soundOn;
    float volume;
    // Interleaved stereo samples decoded but not yet given to the driver; they gather here while
    // no buffer is free.
    std::vector<int16_t> pendingSound;
};

namespace
{
constexpr int kSoundRate = kMssDriverRate;
constexpr int kSoundChannels = 2;
constexpr int kFullVolume = 32768;
constexpr double kDefaultFrameRate = 25.0;
constexpr size_t kProbeBytes = 65536;

char gError[256] = "";
// Read only when a video is opened: without a driver at that moment the video stays silent, and a
// later change does not reach it.
HDIGDRIVER gDriver;
double (*gClock)();

double RealClock()
{
    using namespace std::chrono;
    // A steady clock, so that setting the system time does not make frames jump or stall.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Now()
{
    return gClock ? gClock() : RealClock();
}

int SetError(const char* file, const char* text)
{
    snprintf(gError, sizeof gError, "%s: %s", file ? file : "(no file)", text);
    return -1;
}

double FrameSeconds(const BINK* b)
{
    // 30000 / 1001 gives about 0.0334 seconds. FrameRate() makes sure that neither number is 0.
    return (double)b->FrameRateDiv / (double)b->FrameRate;
}

AVCodecContext* OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c)
        return nullptr;
    // Freeing also sets c to null, so a decoder that fails to open is returned as null.
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}

// Works at any stage of opening, as the FFmpeg calls accept null members. The BINK that points to
// the state is deleted by BinkClose.
void FreeState(BinkState* s)
{
    if (s->sound)
        AIL_release_sample_handle(s->sound);
    sws_freeContext(s->scaler);
    swr_free(&s->resampler);
    av_frame_free(&s->frame);
    av_frame_free(&s->audioFrame);
    av_packet_free(&s->packet);
    avcodec_free_context(&s->video);
    avcodec_free_context(&s->audio);
    avformat_close_input(&s->format);
    delete s;
}

void QueueSound(BinkState* s)
{
    if (!s->sound || !s->soundOn || s->pendingSound.empty())
        return;
    // With no free buffer the samples stay in pendingSound and go out with a later frame.
    int slot = AIL_sample_buffer_ready(s->sound);
    if (slot < 0)
        return;
    // The size is in bytes, two for each 16-bit sample.
    AIL_load_sample_buffer(s->sound, slot, s->pendingSound.data(), (uint32_t)(s->pendingSound.size() * 2));
    s->pendingSound.clear();
}

void ResampleAudio(BinkState* s)
{
    AVFrame* f = s->audioFrame;
    // The most samples per channel that can come out: those the resampler still holds plus the new
    // ones, at the output rate and rounded up. 1024 samples at half the output rate, with none
    // held, need room for 2048.
    int room = (int)av_rescale_rnd(swr_get_delay(s->resampler, f->sample_rate) + f->nb_samples, kSoundRate,
                                   f->sample_rate, AV_ROUND_UP);
    size_t at = s->pendingSound.size();
    s->pendingSound.resize(at + (size_t)room * kSoundChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(s->pendingSound.data() + at);
    int got = swr_convert(s->resampler, &out, room, (const uint8_t**)f->extended_data, f->nb_samples);
    // Cuts the buffer back to what was written; a negative result, an error, adds nothing.
    s->pendingSound.resize(at + (size_t)std::max(got, 0) * kSoundChannels);
}

void DecodeAudio(BinkState* s, const AVPacket* packet)
{
    // While the sound is off its packets are dropped here, so pendingSound does not grow with
    // samples that nobody takes.
    if (!s->audio || !s->resampler || !s->soundOn || avcodec_send_packet(s->audio, packet) < 0)
        return;
    while (avcodec_receive_frame(s->audio, s->audioFrame) == 0)
        ResampleAudio(s);
}

// The next decoded video frame into s->frame; -1 when the file has no more.
int DecodeVideo(BinkState* s)
{
    // Asks the decoder first and reads a packet only when it wants more input, since one packet
    // may give no frame yet or several. Sound packets met on the way are decoded at once, which
    // keeps the sound moving along with the pictures.
    for (;;)
    {
        int r = avcodec_receive_frame(s->video, s->frame);
        if (r == 0)
            return 0;
        // EAGAIN asks for another packet; any other error, or a request after the end of the file,
        // means there are no more frames.
        if (r != AVERROR(EAGAIN) || s->atEnd)
            return -1;
        if (av_read_frame(s->format, s->packet) < 0)
        {
            s->atEnd = 1;
            // The null packet makes the decoder give out the frames it held back for reordering;
            // without it the last ones would be lost.
            avcodec_send_packet(s->video, nullptr);
            continue;
        }
        // The result is not checked: a packet the decoder refuses is passed over and the loop goes
        // on with the next.
        if (s->packet->stream_index == s->videoIndex)
            avcodec_send_packet(s->video, s->packet);
        else if (s->packet->stream_index == s->audioIndex)
            DecodeAudio(s, s->packet);
        av_packet_unref(s->packet);
    }
}

// Goes back to the file's start. The flush drops frames of the old position and also ends the
// draining that follows the last packet; without it the decoder would give no more frames.
// FrameNum and start are left to the caller.
void Rewind(BinkState* s)
{
    av_seek_frame(s->format, -1, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(s->video);
    if (s->audio)
        avcodec_flush_buffers(s->audio);
    s->atEnd = 0;
    s->haveFrame = 0;
}

// Counts the video packets when the container does not say how many frames it has.
uint32_t CountFrames(BinkState* s)
{
    AVStream* stream = s->format->streams[s->videoIndex];
    if (stream->nb_frames > 0)
        return (uint32_t)stream->nb_frames;
    uint32_t n = 0;
    // This reads the file to its end, hence the Rewind below before anything is decoded.
    while (av_read_frame(s->format, s->packet) >= 0)
    {
        n += s->packet->stream_index == s->videoIndex;
        av_packet_unref(s->packet);
    }
    Rewind(s);
    return n;
}

void FrameRate(AVStream* stream, BINK* b)
{
    // The average rate is preferred, then the stream's base rate, then 25 / 1 when neither is
    // usable.
    AVRational r = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        r = AVRational{(int)kDefaultFrameRate, 1};
    b->FrameRate = (uint32_t)r.num;
    b->FrameRateDiv = (uint32_t)r.den;
}

void OpenSound(BinkState* s)
{
    // Without sound s->audio stays null, and DecodeAudio then ignores the sound packets.
    if (s->audioIndex < 0 || !gDriver)
        return;
    s->audio = OpenDecoder(s->format->streams[s->audioIndex]);
    if (!s->audio)
        return;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&s->resampler, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &s->audio->ch_layout,
                            s->audio->sample_fmt, s->audio->sample_rate, 0, nullptr) < 0 ||
        swr_init(s->resampler) < 0)
    {
        // Sets the resampler to null, which DecodeAudio checks, so the video plays on silently
        // although its audio decoder is open.
        swr_free(&s->resampler);
        return;
    }
    s->sound = AIL_allocate_sample_handle(gDriver);
    AIL_init_sample(s->sound, DIG_F_STEREO_16, 0);
    AIL_set_sample_playback_rate(s->sound, kSoundRate);
    s->soundOn = s->sound != nullptr;
}

// The container the file's first bytes show, whatever its name ends with.
const AVInputFormat* ProbeContent(const char* file)
{
    FILE* f = fopen(file, "rb");
    if (!f)
        return nullptr;
    // The zeroed padding after the read bytes is required by FFmpeg, whose probes may read a
    // little past the end.
    std::vector<uint8_t> head(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
    size_t n = fread(head.data(), 1, kProbeBytes, f);
    fclose(f);
    AVProbeData probe = {"", head.data(), (int)n, nullptr};
    int score = 0;
    return n > 0 ? av_probe_input_format2(&probe, 1, &score) : nullptr;
}

int OpenStreams(BinkState* s, const char* file)
{
    const AVInputFormat* container = ProbeContent(file);
    // On failure FFmpeg frees the context and leaves s->format null, so FreeState can still run.
    if (!container || avformat_open_input(&s->format, file, container, nullptr) < 0)
        return SetError(file, "the file is missing or not a video");
    if (avformat_find_stream_info(s->format, nullptr) < 0)
        return SetError(file, "the file's streams cannot be read");
    s->videoIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    s->audioIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (s->videoIndex < 0 || !(s->video = OpenDecoder(s->format->streams[s->videoIndex])))
        return SetError(file, "there is no video that can be decoded");
    s->frame = av_frame_alloc();
    s->audioFrame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->frame || !s->audioFrame || !s->packet)
        return SetError(file, "out of memory");
    // Returns nothing on purpose of the result: sound that cannot be opened does not stop the
    // video from opening.
    OpenSound(s);
    return 0;
}
} // namespace

void* BinkOpenMiles(uintptr_t driver)
{
    return reinterpret_cast<void*>(driver);
}

int BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param)
{
    gDriver = open ? static_cast<HDIGDRIVER>(open(param)) : nullptr;
    return 1;
}

const char* BinkGetError()
{
    return gError;
}

void BinkTestSetClock(double (*now)())
{
    gClock = now;
}

HBINK BinkOpen(const char* file, uint32_t)
{
    BinkState* s = new BinkState();
    // 0 is a valid stream index, so "none" has to be -1.
    s->videoIndex = s->audioIndex = -1;
    s->volume = 1.0f;
    if (!file || OpenStreams(s, file) != 0)
    {
        FreeState(s);
        return nullptr;
    }
    BINK* b = new BINK();
    b->state = s;
    b->Width = (uint32_t)s->video->width;
    b->Height = (uint32_t)s->video->height;
    FrameRate(s->format->streams[s->videoIndex], b);
    b->NumTracks = s->audioIndex >= 0 ? 1 : 0;
    // Must come before the first DecodeVideo: counting may read the whole file and rewind, which
    // would throw away a decoded frame.
    b->Frames = CountFrames(s);
    b->FrameNum = 1;
    // The first frame proves the file decodes.
    if (b->Frames == 0 || b->Width == 0 || b->Height == 0 || DecodeVideo(s) != 0)
    {
        SetError(file, "no frame can be decoded");
        // Frees the state along with b, so s must not be used after it.
        BinkClose(b);
        return nullptr;
    }
    // Frame 1 is already decoded; without this mark the first BinkDoFrame would go on to the
    // second picture.
    s->haveFrame = 1;
    s->start = Now();
    return b;
}

void BinkClose(HBINK bink)
{
    if (!bink)
        return;
    FreeState(bink->state);
    delete bink;
}

void BinkGetSummary(HBINK bink, BINKSUMMARY* summary)
{
    if (!bink || !summary)
        return;
    *summary = {bink->Width, bink->Height, bink->Frames, bink->FrameRate, bink->FrameRateDiv};
}

int BinkWait(HBINK bink)
{
    if (!bink || bink->state->paused)
        return 1;
    // At 25 frames a second frame 1 is due at start and frame 26 one second later. A frame that is
    // late counts as due at once.
    return Now() < bink->state->start + (bink->FrameNum - 1) * FrameSeconds(bink);
}

int BinkDoFrame(HBINK bink)
{
    if (!bink)
        return -1;
    BinkState* s = bink->state;
    // A frame in hand is used again, so a second call for the same FrameNum does not advance the
    // video. After a failure haveFrame is 0 and BinkCopyToBuffer refuses to copy.
    int result = s->haveFrame || DecodeVideo(s) == 0 ? 0 : -1;
    s->haveFrame = result == 0;
    // Done even when decoding failed, so that sound already decoded still goes out.
    QueueSound(s);
    return result;
}

int BinkCopyToBuffer(HBINK bink, void* dest, int pitch, uint32_t height, uint32_t, uint32_t, uint32_t)
{
    if (!bink || !dest || pitch < 4 || !bink->state->haveFrame)
        return -1;
    BinkState* s = bink->state;
    AVFrame* f = s->frame;
    // A pitch of 2048 bytes holds 512 pixels, so a 640 wide frame is cut to 512.
    int w = std::min(f->width, pitch / 4);
    int h = std::min(f->height, (int)height);
    // Keeps the scaler from the last call and makes a new one only when the frame's size or pixel
    // format has changed.
    s->scaler = sws_getCachedContext(s->scaler, f->width, f->height, (AVPixelFormat)f->format, f->width,
                                     f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!s->scaler)
        return -1;
    // The scaler writes full rows and all of them, so it may write straight to dest only when the
    // whole frame fits.
    if (w == f->width && h == f->height)
    {
        uint8_t* rows[4] = {static_cast<uint8_t*>(dest), nullptr, nullptr, nullptr};
        int pitches[4] = {pitch, 0, 0, 0};
        sws_scale(s->scaler, f->data, f->linesize, 0, f->height, rows, pitches);
        return 0;
    }
    // Larger than the buffer: convert whole, copy what fits.
    std::vector<uint8_t> whole((size_t)f->width * f->height * 4);
    uint8_t* rows[4] = {whole.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {f->width * 4, 0, 0, 0};
    sws_scale(s->scaler, f->data, f->linesize, 0, f->height, rows, pitches);
    for (int y = 0; y < h; ++y)
        std::copy_n(&whole[(size_t)y * f->width * 4], (size_t)w * 4,
                    static_cast<uint8_t*>(dest) + (size_t)y * pitch);
    return 0;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink)
        return;
    BinkState* s = bink->state;
    s->haveFrame = 0;
    if (++bink->FrameNum <= bink->Frames)
        return;
    bink->FrameNum = 1;
    // Moves on by the video's whole length and not to Now(), so a late frame does not shift the
    // next round: 100 frames at 25 a second add 4 seconds.
    s->start += bink->Frames * FrameSeconds(bink);
    Rewind(s);
}

void BinkGoto(HBINK bink, uint32_t frame, int)
{
    // Only a jump to frame 1 is carried out; any other number leaves the video where it is.
    if (!bink || frame != 1)
        return;
    Rewind(bink->state);
    bink->FrameNum = 1;
    bink->state->start = Now();
    // Samples decoded before the jump belong to the old position.
    bink->state->pendingSound.clear();
}

int BinkPause(HBINK bink, int pause)
{
    if (!bink)
        return 0;
    BinkState* s = bink->state;
    // Only a change of state acts: a second pause would overwrite pausedAt and lose the time
    // already paused.
    if (pause && !s->paused)
    {
        s->pausedAt = Now();
        AIL_stop_sample(s->sound);
    }
    else if (!pause && s->paused)
    {
        // Paused at 10 and resumed at 13, start moves 3 seconds later, so the current frame is due
        // as long after the resume as it was after the pause.
        s->start += Now() - s->pausedAt;
        AIL_resume_sample(s->sound);
    }
    s->paused = pause ? 1 : 0;
    return s->paused;
}

void BinkSetVolume(HBINK bink, uint32_t, int volume)
{
    if (!bink)
        return;
    // Out-of-range volumes are clamped; 16384 becomes 0.5.
    bink->state->volume = (float)std::clamp(volume, 0, kFullVolume) / (float)kFullVolume;
    AIL_set_sample_volume_pan(bink->state->sound, bink->state->volume, 0.5f);
}

int BinkSetSoundOnOff(HBINK bink, int on)
{
    if (!bink || !bink->state->sound)
        return 0;
    BinkState* s = bink->state;
    // The pictures go on while the sound is off. Switched on again, it continues with the packets
    // read from then on.
    s->soundOn = on ? 1 : 0;
    if (!on)
    {
        AIL_end_sample(s->sound);
        s->pendingSound.clear();
    }
    return s->soundOn;
}

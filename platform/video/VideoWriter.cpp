/*
 * Writes a whole AVI file in one call: MPEG-4 pictures from a draw callback and, when samples are
 * given, 16-bit PCM sound. VideoWrite checks the request, sets up the encoders and their streams,
 * opens the file, then writes the header, all pictures, all sound and the trailer. The streams
 * must be complete before the header, which describes them. Pictures and sound share one frame and
 * one packet in Writer, and both pass through Drain on the way to the file. Writer's destructor
 * releases everything on success and failure alike.
 */
#include "VideoWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace
{
constexpr int kSoundFrame = 1024;
// Fine quantisation, so that flat colours come back within a few levels.
constexpr int kQuality = 2;

struct Writer
{
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int headerWritten = 0;

    // Members not yet set are null, which these calls accept. The file is closed before the format
    // context is freed, as it is reached through it.
    ~Writer()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out && !(out->oformat->flags & AVFMT_NOFILE))
            avio_closep(&out->pb);
        avformat_free_context(out);
    }
};

int Fail(std::string* error, const std::string& text)
{
    *error = text;
    return -1;
}

// Writes every packet the encoder has ready. The loop also ends when the encoder wants more input
// or is finished, and neither is an error.
int Drain(Writer& w, AVCodecContext* c, AVStream* stream)
{
    while (avcodec_receive_packet(c, w.packet) == 0)
    {
        // The encoder counts in its own time base, while the muxer may have chosen another for the
        // stream when the header was written.
        av_packet_rescale_ts(w.packet, c->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so it needs no unref before
        // the next round.
        if (av_interleaved_write_frame(w.out, w.packet) < 0)
            return -1;
    }
    return 0;
}

int OpenVideo(Writer& w, const VideoSpec& spec)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec || !(w.videoStream = avformat_new_stream(w.out, nullptr)) ||
        !(w.video = avcodec_alloc_context3(codec)))
        return -1;
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->time_base = AVRational{1, spec.framesPerSecond};
    w.video->framerate = AVRational{spec.framesPerSecond, 1};
    // Every picture is a key frame, so each decodes without its neighbours; with no B-frames they
    // also leave the encoder in order.
    w.video->gop_size = 1;
    w.video->max_b_frames = 0;
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * kQuality;
    // Some containers keep the codec's headers apart from the packets. The flag only counts when
    // set before the encoder is opened.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER)
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    w.videoStream->time_base = w.video->time_base;
    if (avcodec_open2(w.video, codec, nullptr) < 0)
        return -1;
    // Copied after opening, because only then has the encoder filled in its header data.
    return avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0 ? -1 : 0;
}

int OpenAudio(Writer& w, const VideoSpec& spec)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec || !(w.audioStream = avformat_new_stream(w.out, nullptr)) ||
        !(w.audio = avcodec_alloc_context3(codec)))
        return -1;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = spec.soundRate;
    av_channel_layout_default(&w.audio->ch_layout, spec.soundChannels);
    // One tick is one sample per channel, so a time stamp is simply a position in the sound.
    w.audio->time_base = AVRational{1, spec.soundRate};
    w.audioStream->time_base = w.audio->time_base;
    if (avcodec_open2(w.audio, codec, nullptr) < 0)
        return -1;
    return avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0 ? -1 : 0;
}

int WritePictures(Writer& w, const VideoSpec& spec)
{
    // One buffer serves all pictures, so draw finds the previous picture in it, and zeros the
    // first time.
    std::vector<uint8_t> bgra((size_t)spec.width * spec.height * 4);
    w.scaler = sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width, spec.height,
                              AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!w.scaler)
        return -1;
    for (int n = 0; n < spec.frames; ++n)
    {
        spec.draw(n, bgra.data(), spec.width * 4);
        // The encoder may still hold the last picture's buffer, so each picture gets a new one.
        // The unref also clears the format and size, which is why they are set again.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_YUV420P;
        w.frame->width = spec.width;
        w.frame->height = spec.height;
        if (av_frame_get_buffer(w.frame, 0) < 0)
            return -1;
        const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int pitch[4] = {spec.width * 4, 0, 0, 0};
        sws_scale(w.scaler, src, pitch, 0, spec.height, w.frame->data, w.frame->linesize);
        // Counted in frames: picture 50 at 25 a second is shown at 2 seconds.
        w.frame->pts = n;
        if (avcodec_send_frame(w.video, w.frame) < 0 || Drain(w, w.video, w.videoStream) != 0)
            return -1;
    }
    // The null frame ends the stream, and the last Drain collects what the encoder still holds.
    avcodec_send_frame(w.video, nullptr);
    return Drain(w, w.video, w.videoStream);
}

int WriteSound(Writer& w, const VideoSpec& spec)
{
    // Samples per channel; an incomplete group at the end is dropped, so 5 samples in stereo make
    // 2.
    size_t frames = spec.sound.size() / (size_t)spec.soundChannels;
    for (size_t at = 0; at < frames; at += kSoundFrame)
    {
        // The last block may be shorter: 2500 are sent as 1024, 1024 and 452.
        int n = (int)std::min((size_t)kSoundFrame, frames - at);
        av_frame_unref(w.frame);
        w.frame->format = AV_SAMPLE_FMT_S16;
        w.frame->sample_rate = spec.soundRate;
        w.frame->nb_samples = n;
        av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
        if (av_frame_get_buffer(w.frame, 0) < 0)
            return -1;
        std::copy_n(&spec.sound[at * spec.soundChannels], (size_t)n * spec.soundChannels,
                    reinterpret_cast<int16_t*>(w.frame->data[0]));
        w.frame->pts = (int64_t)at;
        if (avcodec_send_frame(w.audio, w.frame) < 0 || Drain(w, w.audio, w.audioStream) != 0)
            return -1;
    }
    avcodec_send_frame(w.audio, nullptr);
    return Drain(w, w.audio, w.audioStream);
}
} // namespace

int VideoWrite(const std::string& path, const VideoSpec& spec, std::string* error)
{
    // YUV420P stores colour at half the width and height, hence the even sizes.
    if (spec.width <= 0 || spec.height <= 0 || spec.width % 2 || spec.height % 2 || spec.frames <= 0 ||
        spec.framesPerSecond <= 0 || !spec.draw)
        return Fail(error, "a video needs an even size, frames, a frame rate and a picture");
    Writer w;
    if (avformat_alloc_output_context2(&w.out, nullptr, "avi", path.c_str()) < 0 || !w.out)
        return Fail(error, "the AVI writer is missing");
    if (OpenVideo(w, spec) != 0)
        return Fail(error, "the MPEG-4 encoder cannot be opened");
    if (!spec.sound.empty() && OpenAudio(w, spec) != 0)
        return Fail(error, "the PCM encoder cannot be opened");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.frame || !w.packet || avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write " + path);
    if (avformat_write_header(w.out, nullptr) < 0)
        return Fail(error, "cannot write the header of " + path);
    if (WritePictures(w, spec) != 0 || (w.audio && WriteSound(w, spec) != 0))
        return Fail(error, "cannot encode " + path);
    // The trailer also writes out packets still queued for interleaving and completes the AVI's
    // index, so its failure fails the whole call.
    return av_write_trailer(w.out) < 0 ? Fail(error, "cannot finish " + path) : 0;
}

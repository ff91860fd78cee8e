/*
 * Finds the format and the sample data of a WAV file by walking its chunks, and copies nothing:
 * the result points into the caller's block. SndParseWav checks the file header, hands each "fmt "
 * chunk to ReadFmt and remembers the first "data" chunk. The data length is trimmed only after the
 * walk, so the two chunks may come in either order.
 */
#include "SoundWav.h"

#include <cstring>

namespace
{
constexpr int kRiffHeader = 12;
constexpr int kChunkHeader = 8;
constexpr int kFmtMinimum = 16;
constexpr int kWavePcm = 1;
constexpr int kMaxRate = 384000;

int Refuse(const char** reason, const char* text)
{
    *reason = text;
    return -1;
}

uint32_t Le32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int Le16(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

int ReadFmt(const uint8_t* p, uint32_t size, SndWavInfo* info, const char** reason)
{
    if (size < kFmtMinimum)
        return Refuse(reason, "the \"fmt \" chunk is too short");
    if (Le16(p) != kWavePcm)
        return Refuse(reason, "the sound is not PCM");
    info->channels = Le16(p + 2);
    info->rate = (int)Le32(p + 4);
    info->bits = Le16(p + 14);
    if (info->channels < 1 || info->channels > 2)
        return Refuse(reason, "only mono and stereo sounds are played");
    if (info->bits != 8 && info->bits != 16)
        return Refuse(reason, "only 8- and 16-bit sounds are played");
    if (info->rate <= 0 || info->rate > kMaxRate)
        return Refuse(reason, "the sample rate is out of range");
    // Mono 8-bit gives 0, mono 16-bit 1, stereo 8-bit 2 and stereo 16-bit 3.
    info->format = (info->channels == 2 ? 2 : 0) + (info->bits == 16 ? 1 : 0);
    return 0;
}
} // namespace

int SndParseWav(const void* block, int size, SndWavInfo* info, const char** reason)
{
    static const char* unused;
    // Gives Refuse somewhere to write when the caller passes no reason.
    reason = reason ? reason : &unused;
    memset(info, 0, sizeof *info);
    const uint8_t* file = static_cast<const uint8_t*>(block);
    if (!file || size < kRiffHeader || memcmp(file, "RIFF", 4) != 0 || memcmp(file + 8, "WAVE", 4) != 0)
        return Refuse(reason, "not a RIFF WAVE file");
    int haveFmt = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint32_t at = kRiffHeader;
    uint32_t end = (uint32_t)size;
    // at never passes end, so the unsigned subtraction cannot wrap.
    while (end - at >= kChunkHeader)
    {
        const uint8_t* chunk = file + at;
        uint32_t chunkSize = Le32(chunk + 4);
        uint32_t room = end - at - kChunkHeader;
        // A chunk that claims more than the block holds is cut to what is there, so a truncated
        // file still gives its remaining data.
        if (chunkSize > room)
            chunkSize = room;
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            if (ReadFmt(chunk + kChunkHeader, chunkSize, info, reason) != 0)
                return -1;
            haveFmt = 1;
        }
        else if (memcmp(chunk, "data", 4) == 0 && !data)
        {
            data = chunk + kChunkHeader;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even length: a size of 5 steps 8 + 5 + 1 = 14 bytes. The pad
        // byte may be absent at the end of the block, which the next test catches.
        uint32_t step = kChunkHeader + chunkSize + (chunkSize & 1);
        if (step > end - at)
            break;
        at += step;
    }
    if (!haveFmt)
        return Refuse(reason, "there is no \"fmt \" chunk");
    int frameBytes = info->channels * info->bits / 8;
    // ReadFmt admitted only formats of 1, 2 or 4 bytes a frame, so the divisor is not zero. With
    // 16-bit stereo, 1003 bytes become 1000.
    dataSize -= dataSize % (uint32_t)frameBytes;
    if (!data || dataSize == 0)
        return Refuse(reason, "there is no sample data");
    info->data = data;
    info->dataLength = (int)dataSize;
    return 0;
}

/*
 * Loads WAV files into samples shared by base name. SndLoadSample first looks for a linked sample
 * and adds a reference to it; otherwise it reads the whole file, and Create parses the block and
 * links a new sample. That sample owns the block from then on and frees it when destroyed.
 */
#include "SoundSample.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPath.h"
#include "SlPathMap.h"
#include "SoundSystem.h"
#include "SoundWav.h"

#include <new>

namespace
{
NamedResource* gSamples;

SoundSample* Create(const char* key, const char* path, void* block, int size)
{
    SndWavInfo info;
    const char* reason = "";
    // Parsing comes before the allocation, so a refused file leaves no sample to undo.
    if (SndParseWav(block, size, &info, &reason) != 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "SndLoadSample: %s is refused: %s\n",
              SlPathForMessage(path, shown, sizeof shown), reason);
        return nullptr;
    }
    SoundSample* s = new (std::nothrow) SoundSample();
    if (!s)
        return nullptr;
    s->format = info.format;
    s->channels = info.channels;
    s->bits = info.bits;
    s->rate = info.rate;
    s->data = const_cast<uint8_t*>(info.data);
    s->dataLength = info.dataLength;
    s->size = size;
    s->fileData = block;
    s->SetName(key);
    s->Link(&gSamples);
    return s;
}
} // namespace

SoundSample::~SoundSample()
{
    // Voices of this sample must end before its memory is freed.
    SndEndVoicesOf(this);
    SlFree(fileData);
}

NamedResource** SndSampleList()
{
    return &gSamples;
}

SoundSample* SndLoadSample(const char* path)
{
    if (!path)
        return nullptr;
    char key[SL_PATH_SIZE];
    // The folder plays no part in the key: a path whose base name is already loaded gets that
    // sample, and its own file is not read.
    SlPathGetBaseName(path, key);
    if (NamedResource* found = NamedResource::FindAddRef(key, &gSamples))
        return static_cast<SoundSample*>(found);
    void* block = nullptr;
    int size = SlFileLoad(&block, path, 0);
    if (size <= 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "SndLoadSample: %s is refused: %s\n",
              SlPathForMessage(path, shown, sizeof shown),
              size == 0 ? "the file is empty" : "the file cannot be read");
        SlFree(block);
        return nullptr;
    }
    SoundSample* s = Create(key, path, block, size);
    // Create takes over the block only when it succeeds; after a failure it still belongs to this
    // function.
    if (!s)
        SlFree(block);
    return s;
}

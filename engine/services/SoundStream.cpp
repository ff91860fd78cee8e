/*
 * Plays one music file through a library stream whose handle is null until Open succeeds and again
 * after Close, so the other calls test it first.
 */
#include "SoundStream.h"

#include "SlLog.h"
#include "SlPathMap.h"
#include "SoundSystem.h"

int SoundStream::Open(const char* file)
{
    Close();
    HDIGDRIVER driver = SndGetDriver();
    if (!driver || !file)
        return -1;
    char host[SL_HOST_PATH_SIZE];
    if (SlPathToHost(file, host, sizeof host) == 0)
        handle = AIL_open_stream(driver, host, 0);
    // Close cleared handle above, so a path that cannot be converted and a stream that fails to
    // open both arrive here as null.
    if (!handle)
    {
        SlLog(SL_LOG_GENERAL, "SoundStream: %s cannot be played: %s\n", file, AIL_last_error());
        return -1;
    }
    AIL_set_stream_loop_count(handle, 0);
    return 0;
}

void SoundStream::Start()
{
    if (handle)
        AIL_start_stream(handle);
}

void SoundStream::SetLoops(int n)
{
    if (handle)
        AIL_set_stream_loop_count(handle, n);
}

void SoundStream::SetVolume(float v)
{
    if (handle)
        AIL_set_sample_volume_pan(AIL_stream_sample_handle(handle), v, pan);
}

void SoundStream::Close()
{
    if (handle)
        AIL_close_stream(handle);
    handle = nullptr;
}

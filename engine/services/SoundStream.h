// A music stream of the sound library: an MP3 file played from disk. Every call does nothing while sound
// is off.
#pragma once

#include "Mss.h"

class SoundStream
{
  public:
    SoundStream() = default;
    ~SoundStream() { Close(); }
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Opens file (a data path), looping endlessly, not started. 0, or -1 (logged).
    int Open(const char* file);
    void Start();
    // 0 loops endlessly.
    void SetLoops(int n);
    void SetVolume(float v);
    void Close();
    int IsOpen() const { return handle != nullptr; }

    HSTREAM handle = nullptr;
    float pan = 0.5f;
};

// Plays a video file into the 1024 x 512 texture "Video" and draws it as a screen rectangle; its sound goes
// through the sound system's driver. The owner calls UpdateFrame and Draw once per frame.
#pragma once

#include "Bink.h"
#include "I3dTexTable.h"

#include <cstdint>

constexpr int kVideoTextureWidth = 1024;
constexpr int kVideoTextureHeight = 512;
constexpr const char* kVideoTextureName = "Video";
constexpr int kVideoFullVolume = 32767;

class VideoPlayer
{
  public:
    VideoPlayer();
    explicit VideoPlayer(const char* file);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // file is a data path. An open video is closed first. 0, or -1 (logged) for a file that cannot be
    // played or is larger than the texture; a refused video reports finished.
    int Open(const char* file);
    void Close();
    void UpdateFrame();
    void Draw();
    int IsFinished() const { return finished; }
    int IsOpen() const { return bink != nullptr; }
    void Restart();
    void Pause();
    void Resume();
    void SetVolume(float v);
    void Reset();

    HBINK bink = nullptr;
    I3dTexture texture = I3D_TEX_NONE;
    int reserved[2] = {};
    int width = 0;
    int height = 0;
    int frameCount = 0;
    uint8_t finished = 0;
    float x0 = 0, y0 = 0, x1 = 100, y1 = 100;
    int flag = 1;
    float volume = 1.0f;

  private:
    void CopyFrame();
    void Refuse(const char* file, const char* why);
};

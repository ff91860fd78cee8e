// "Movie": a video drawn across the menu's whole width, centred vertically by its height.
#pragma once

#include "Ctl3Base.h"
#include "SlSystem.h"

class VideoPlayer;

constexpr float kMovieWidth = 640.0f;
constexpr float kMovieCentreY = 240.0f;

class Movie : public EntClassOf<Movie, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Movie";
    static constexpr int kPropertyCount = 10;
    static void DeclareProperties(VarDb* db);

    ~Movie() override;
    int OnCreate(Ent* node) override;
    // Opens the video named by the class data folder and the file field.
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    void Resume() override;

    // 1 when the video has ended or none is open.
    int IsFinished() const;
    void Restart();
    void Pause();
    void SetVolume(float volume);
    // Where the video is drawn, from its height at Start (0 when none opened).
    void GetRect(float* left, float* top, float* right, float* bottom) const;

    char mFile[SL_PATH_SIZE] = {};
    float uvLeft = 0.0f, uvTop = 0.0f, uvRight = 1.0f, uvBottom = 1.0f;
    VideoPlayer* mPlayer = nullptr;
    uint8_t mFlag = 1;
    float mVolume = 1.0f;

  private:
    float mVideoHeight = 0.0f;
};

// The track-loading page: the track's picture and description, a summary of the coming race and the
// scrolling strip, while the track world is built and the racers spawned; it goes on to the race intro once
// the track reports itself loaded.
#pragma once

#include "Menu3Base.h"

class StaticGraphic;
class StaticText;

constexpr int kLoadingWorldBuildFrame = 2;
// The intro never opens before this many updates.
constexpr int kLoadingWorldMinFrames = 4;
constexpr int kLoadingWorldSummarySize = 512;
// A wait for the track's load flag longer than this is logged once.
constexpr float kLoadingWorldLongWait = 10.0f;

class MenuLoadingWorld : public MenuClassOf<MenuLoadingWorld>
{
  public:
    static constexpr char kClassName[] = "MenuLoadingWorld";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent*) override { return 1; }

    int mFrames = 0;
    StaticGraphic* mRightImage = nullptr;
    StaticGraphic* mStrip = nullptr;
    char16_t mSummary[kLoadingWorldSummarySize] = {};

  private:
    void FormatSummary();
    // 1 when the screen was replaced.
    int BuildWorld();

    float mWaited = 0.0f;
    uint8_t mWaitLogged = 0;
};

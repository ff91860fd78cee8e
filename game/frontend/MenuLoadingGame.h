// The title picture with the scrolling grass strip while the game data loads, inside one frame of this
// screen; the progress handler draws the frames meanwhile.
#pragma once

#include "Menu3Base.h"

class StaticGraphic;

// The two updates before the load let the screen draw itself first.
constexpr int kLoadingGameLoadFrame = 3;

class MenuLoadingGame : public MenuClassOf<MenuLoadingGame>
{
  public:
    static constexpr char kClassName[] = "MenuLoadingGame";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    StaticGraphic* mBackground = nullptr;
    StaticGraphic* mStrip = nullptr;
    int mFrames = 0;
};

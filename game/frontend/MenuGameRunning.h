// The empty screen that is current while a race runs: Esc or Start opens the pause menu.
#pragma once

#include "Menu3Base.h"

constexpr int kGameRunningPauseKey = 1;

class MenuGameRunning : public MenuClassOf<MenuGameRunning>
{
  public:
    static constexpr char kClassName[] = "MenuGameRunning";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;
};

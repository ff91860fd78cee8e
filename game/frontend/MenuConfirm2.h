// The pause menu's question before quitting or restarting the race.
#pragma once

#include "Menu3Base.h"

enum Confirm2Button
{
    CONFIRM2_YES = 0,
    CONFIRM2_NO = 1,
};

class MenuConfirm2 : public MenuClassOf<MenuConfirm2>
{
  public:
    static constexpr char kClassName[] = "MenuConfirm2";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;
};

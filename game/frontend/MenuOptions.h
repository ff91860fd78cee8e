// "MenuOptions": the options hub of the main menu and the pause menu, leading to the video, sound and
// vibration options, with the switch for the start-up hardware dialog.
#pragma once

#include "Menu3Base.h"

class MenuOptions : public MenuClassOf<MenuOptions>
{
  public:
    static constexpr char kClassName[] = "MenuOptions";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int HandleEvent(SlInputEvent* e) override;
    void SetSavedFocus(int id) override;
    int GetSavedFocus() override;
};

// The main menu opens the options: not from the pause menu, the focus on "Video".
void MenuOptionsOpenedFromMain();
// The pause menu sets 1 before it opens the options; while it is set the option screens leave the race
// visible (no right-hand picture) and back on the options returns to the pause menu.
void MenuOptionsSetFromPause(int fromPause);
int MenuOptionsFromPause();
// The right-hand picture of the option screens: none while they were opened from the pause menu.
const char* MenuOptionsRightImage();

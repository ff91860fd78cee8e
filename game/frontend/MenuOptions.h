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

// The main menu opens the options: not from the pause menu (RaceSetOptionsFromPause), the focus on "Video".
void MenuOptionsOpenedFromMain();
// The pause menu opens the options: the pause flag set and the remembered entry forgotten before the screen
// is built, so that it opens on its first entry rather than the one last left from the main menu.
void MenuOptionsOpenFromPause();
// The right-hand picture of the option screens: none while the pause menu opened them, so that the race
// stays visible.
const char* MenuOptionsRightImage();

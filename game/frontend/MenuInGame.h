// The pause menu: the world stopped and the race silenced behind a frame with Resume, Quit Race, Restart
// Race and Options.
#pragma once

#include "Menu3Base.h"

enum InGameEntry
{
    INGAME_OPTIONS = 0,
    INGAME_QUIT = 1,
    INGAME_RESUME = 2,
    INGAME_RESTART = 3,
    // No control has this id; an event that names it ends the program.
    INGAME_EXIT = 4,
};

class MenuInGame : public MenuClassOf<MenuInGame>
{
  public:
    static constexpr char kClassName[] = "MenuInGame";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;
    // Back to the race, with the race's volumes restored.
    void ResumeRace();
};

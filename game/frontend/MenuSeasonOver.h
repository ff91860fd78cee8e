// Shown when the season is complete: "Reset Season" starts a new one, back returns to the circuit.
#pragma once

#include "Menu3Base.h"

class Profile;

constexpr int kSeasonOverTextSize = 1024;

class MenuSeasonOver : public MenuClassOf<MenuSeasonOver>
{
  public:
    static constexpr char kClassName[] = "MenuSeasonOver";

    int OnCreate(Ent* node) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;

    char16_t mText[kSeasonOverTextSize] = {};
    Profile* mProfile = nullptr;
};

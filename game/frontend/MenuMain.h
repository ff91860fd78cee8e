// The main menu: six entries along the menu arc, and the watch for button codes on the first pad.
#pragma once

#include "Menu3Base.h"

constexpr int kMainMenuEntries = 6;

class MenuMain : public MenuClassOf<MenuMain>
{
  public:
    static constexpr char kClassName[] = "MenuMain";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
    void SetSavedFocus(int id) override;
    int GetSavedFocus() override;

    // The entry the menu comes back with; -1 for the first.
    static void ResetSavedFocus();
};

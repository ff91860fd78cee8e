// The greeting of a player without a profile: accept opens the name keyboard.
#pragma once

#include "Menu3Base.h"

class MenuFirstProfile : public MenuClassOf<MenuFirstProfile>
{
  public:
    static constexpr char kClassName[] = "MenuFirstProfile";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

// With more than a few units of free space: saving on and the name keyboard; else "MenuNoSaveSpace".
void OpenKeyboardForNewProfile(bool fromTitle);

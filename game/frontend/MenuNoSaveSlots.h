// Tells the player that every profile slot is taken.
#pragma once

#include "Menu3Base.h"

class MenuNoSaveSlots : public MenuClassOf<MenuNoSaveSlots>
{
  public:
    static constexpr char kClassName[] = "MenuNoSaveSlots";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

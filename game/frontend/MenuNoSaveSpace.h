// Tells the player that the save storage is full; the player may go on without saving.
#pragma once

#include "Menu3Base.h"

enum NoSaveSpaceControl
{
    NO_SAVE_SPACE_CONTINUE = 0,
    NO_SAVE_SPACE_FREE = 1,
};

class MenuNoSaveSpace : public MenuClassOf<MenuNoSaveSpace>
{
  public:
    static constexpr char kClassName[] = "MenuNoSaveSpace";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    int mFreeSpace = 0;
};

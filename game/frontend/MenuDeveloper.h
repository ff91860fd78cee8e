// "MenuDeveloper": the developer's overlay menu over any screen, with switches for the wire frame, the
// player count, the status display, the head-up display and the entity viewport 0 follows; "Done" closes it.
#pragma once

#include "Menu3Base.h"

class MenuDeveloper : public MenuClassOf<MenuDeveloper>
{
  public:
    static constexpr char kClassName[] = "MenuDeveloper";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

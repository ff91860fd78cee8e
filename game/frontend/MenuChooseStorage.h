// The storage device list. There are no devices to choose here: any device button passes on to the next
// screen.
#pragma once

#include "Menu3Base.h"

constexpr int kStorageDevices = 9;

class MenuChooseStorage : public MenuClassOf<MenuChooseStorage>
{
  public:
    static constexpr char kClassName[] = "MenuChooseStorage";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

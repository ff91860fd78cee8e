// The warning picture shown for a few seconds after the logos; Start or accept skips it.
#pragma once

#include "Menu3Base.h"

constexpr float kWarningSeconds = 5.0f;
constexpr const char* kWarningPicture = "Menu\\Warning.dds";

class MenuWarning : public MenuClassOf<MenuWarning>
{
  public:
    static constexpr char kClassName[] = "MenuWarning";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    Ctl3Base* mPicture = nullptr;
};

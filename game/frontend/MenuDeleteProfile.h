// Asks whether the profile chosen on the profile list is to be deleted.
#pragma once

#include "Menu3Base.h"

enum DeleteProfileControl
{
    DELETE_PROFILE_YES = 1,
    DELETE_PROFILE_NO = 2,
};

class MenuDeleteProfile : public MenuClassOf<MenuDeleteProfile>
{
  public:
    static constexpr char kClassName[] = "MenuDeleteProfile";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

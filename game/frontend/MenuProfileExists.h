// Asks whether a saved profile of the typed name is to be overwritten.
#pragma once

#include "Menu3Base.h"

enum ProfileExistsControl
{
    PROFILE_EXISTS_YES = 0,
    PROFILE_EXISTS_NO = 1,
};

class MenuProfileExists : public MenuClassOf<MenuProfileExists>
{
  public:
    static constexpr char kClassName[] = "MenuProfileExists";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

// The old confirmation screen: "Yes" goes to its next screen, "No" to its back screen. It is laid out in the
// old unit coordinates (-1..1) rather than the 640 x 480 screen and answers every event itself, so its own
// buttons never see input; nothing opens it.
#pragma once

#include "Menu3Base.h"

enum ConfirmButton
{
    CONFIRM_YES = 0,
    CONFIRM_NO = 1,
};

class MenuConfirm : public MenuClassOf<MenuConfirm>
{
  public:
    static constexpr char kClassName[] = "MenuConfirm";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
};

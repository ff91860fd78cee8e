// Asks for a pad that a player uses but that is no longer connected, with the world stopped; it goes on to
// its next screen once every pad in use is back.
#pragma once

#include "Menu3Base.h"

class StaticTextBox;

constexpr int kInsertControllerMessageSize = 256;

class MenuInsertController : public MenuClassOf<MenuInsertController>
{
  public:
    static constexpr char kClassName[] = "MenuInsertController";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent*) override { return 1; }
    void Resume();

    // The first pad in use that is not connected, -1 when there is none.
    static int MissingPad();

    StaticTextBox* mBox = nullptr;
    char16_t mMessage[kInsertControllerMessageSize] = {};
};

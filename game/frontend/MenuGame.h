// "MenuGame": which head-up display elements each display mode (full, half, clean) shows, as a grid of
// boxes over profile 0's three masks. "Accept" writes the boxes into the masks, back keeps the masks as
// they were, the centre button sets the default masks.
#pragma once

#include "Menu3Base.h"

#include <cstdint>

class Checkbox;
class Profile;

constexpr int kGameHudRows = 4;
constexpr int kGameHudModes = 3;

class MenuGame : public MenuClassOf<MenuGame>
{
  public:
    static constexpr char kClassName[] = "MenuGame";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    // Rows speedometer, lap info, time info, racer list; columns full, half, clean.
    Checkbox* mBoxes[kGameHudRows][kGameHudModes] = {};
    uint32_t mOpenedMasks[kGameHudModes] = {};

  private:
    void LinkGrid(Ctl3Base* accept);
    void TickFromMasks();
    void MasksFromBoxes();
};

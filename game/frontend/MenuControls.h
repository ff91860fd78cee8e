// "MenuControls": the pad vibration of the players' profiles: the intensity of all four pads, and the
// switches for engine and menu vibration. Back puts back what the screen opened with, the centre button
// the defaults.
#pragma once

#include "Menu3Base.h"

#include <cstdint>

class Profile;

class MenuControls : public MenuClassOf<MenuControls>
{
  public:
    static constexpr char kClassName[] = "MenuControls";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    float mOpenedIntensity = 0.0f;
    float mOpenedSecond = 0.0f;
    uint8_t mOpenedEngine = 0;
    uint8_t mOpenedMenu = 0;

  private:
    void ShowValues();
};

// The intensity into all four profiles, and each pad's rumble strength from its profile.
void MenuControlsApplyIntensity(float v);

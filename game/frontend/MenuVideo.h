// "MenuVideo": profile 0's picture and detail options. Brightness and contrast reach the display while
// their sliders move; back puts back the values the screen opened with, the centre button the defaults.
#pragma once

#include "Menu3Base.h"

class Profile;

// The snapshot's order.
enum VideoOption
{
    VIDEO_BRIGHTNESS = 0,
    VIDEO_CONTRAST,
    VIDEO_GAMMA,
    VIDEO_OBJECT_DISTANCE,
    VIDEO_TERRAIN_QUALITY,
    VIDEO_DRAW_DUST,
    VIDEO_DRAW_CLOUDS,
    VIDEO_SPEEDOMETER,
    VIDEO_UNITS,
    VIDEO_OPTIONS
};

class MenuVideo : public MenuClassOf<MenuVideo>
{
  public:
    static constexpr char kClassName[] = "MenuVideo";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int HandleEvent(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    float mSnapshot[VIDEO_OPTIONS] = {};
};

// Profile p's brightness, contrast and gamma to the display.
void MenuVideoApplyDisplay(const Profile* p);

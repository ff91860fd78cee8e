// "MenuSound": the five volumes of profile 0, each applied while its slider moves; back puts back the
// volumes the screen opened with, the centre button restores the defaults.
#pragma once

#include "Menu3Base.h"

class Profile;

constexpr int kSoundOptionVolumes = 5;

class MenuSoundOptions : public MenuClassOf<MenuSoundOptions>
{
  public:
    static constexpr char kClassName[] = "MenuSound";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int HandleEvent(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    // Master, engine, music, effects, menu, as the screen opened.
    float mSnapshot[kSoundOptionVolumes] = {};
};

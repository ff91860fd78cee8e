// The attract-mode video the title screen falls back to; any Start or accept returns to the title.
#pragma once

#include "Menu3Base.h"

class Movie;
class TextButton;

constexpr const char* kAttractVideo = "Video\\Attractor1.bik";
constexpr float kAttractVolume = 0.3f;

class MenuAttractor : public MenuClassOf<MenuAttractor>
{
  public:
    static constexpr char kClassName[] = "MenuAttractor";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;

    Movie* mMovie = nullptr;
    TextButton* mPrompt = nullptr;
};

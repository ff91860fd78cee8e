// The maker's logo video, the first screen of the game; it leads to the warning.
#pragma once

#include "Menu3Base.h"

class Movie;

constexpr const char* kLogoVideo = "Video\\IntroLogos.bik";
constexpr float kLogoVolume = 0.6f;

class MenuKx : public MenuClassOf<MenuKx>
{
  public:
    static constexpr char kClassName[] = "MenuKx";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;

    Movie* mMovie = nullptr;
};

// A full-screen video control on node, started; shared by the logo and attract screens.
Movie* MakeScreenMovie(Ent* node, const char* file, float volume);

// "MenuMovie": plays the chosen video full screen, with pause and restart; back leads to the screen that
// opened it.
#pragma once

#include "Menu3Base.h"

#include <cstdint>

class Movie;

constexpr float kMovieScreenVolume = 0.7f;

// The video the next "MenuMovie" plays, a data path; a name that does not fit is cut.
void MenuMovieSetFile(const char* file);
const char* MenuMovieFile();

class MenuMovie : public MenuClassOf<MenuMovie>
{
  public:
    static constexpr char kClassName[] = "MenuMovie";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    Movie* mMovie = nullptr;
    uint8_t mPaused = 0;
};

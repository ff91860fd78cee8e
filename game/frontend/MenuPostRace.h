// The first player's result of the race just finished: place, fastest lap, records and brags; accept leads
// to the finishing order.
#pragma once

#include "Menu3Base.h"

struct RacerSlot;

constexpr int kPostRaceTextSize = 512;

class MenuPostRace : public MenuClassOf<MenuPostRace>
{
  public:
    static constexpr char kClassName[] = "MenuPostRace";

    int OnCreate(Ent* node) override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;

    // The result text of slot (the first local player) in a race of racers racers, cut to size.
    static void FormatResult(char16_t* out, int size, const RacerSlot& slot, int racers);

    char16_t mResult[kPostRaceTextSize] = {};
};

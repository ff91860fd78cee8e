// The season's next race: as a points race, or as a practice run while practice runs are left.
#pragma once

#include "Menu3Base.h"

class Profile;

enum NextRaceButton
{
    NEXT_RACE_POINTS = 0,
    NEXT_RACE_PRACTICE = 1,
};

constexpr int kNextRaceHelpSize = 1024;

class MenuNextRace : public MenuClassOf<MenuNextRace>
{
  public:
    static constexpr char kClassName[] = "MenuNextRace";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    char16_t mPointsHelp[kNextRaceHelpSize] = {};
    char16_t mPracticeHelp[kNextRaceHelpSize] = {};
    // The profile's next race names no track: the screen leaves on its first update.
    uint8_t mNoTrack = 0;

  private:
    void LeaveWithoutTrack();
};

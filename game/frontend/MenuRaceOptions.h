// The options of a free or split-screen race: racers, starting grid position and laps, kept in the main
// profile.
#pragma once

#include "Menu3Base.h"

class IntSpinner;
class Profile;

enum RaceOptionsSpinner
{
    RACE_OPTION_RACERS = 0,
    RACE_OPTION_GRID = 1,
    RACE_OPTION_LAPS = 2,
};

struct RaceOptionValues
{
    int racers;
    int grid;
    int laps;
};

// The spinners' values from the profile's stored options, each held to its spinner's range: racers from
// the local players to 8, grid position (from 1) up to the racers, laps from 1 (0 for a developer) to 20.
RaceOptionValues RaceOptionsFromProfile(const Profile& p, int localPlayers, int developer);
void RaceOptionsToProfile(const RaceOptionValues& values, Profile* p);

class MenuRaceOptions : public MenuClassOf<MenuRaceOptions>
{
  public:
    static constexpr char kClassName[] = "MenuRaceOptions";
    static constexpr int kPropertyCount = 12;

    int OnCreate(Ent* node) override;
    int HandleEvent(SlInputEvent* e) override;

    IntSpinner* mRacers = nullptr;
    IntSpinner* mGrid = nullptr;
    IntSpinner* mLaps = nullptr;
    Profile* mProfile = nullptr;

  private:
    void WriteBack();
    void RacersChanged();
    int Accept();
};

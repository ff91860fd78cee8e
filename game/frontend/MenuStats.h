// "MenuStats": the main profile's season points and bragging rights, and the season's next race.
#pragma once

#include "Menu3Base.h"

class Profile;
class TrackList;

constexpr int kStatsTextSize = 2048;

// The statistics text of the profile: "Season Complete!" when its next race is over or names no track of
// the list, else the next track's name.
void StatsText(const Profile* profile, const TrackList* tracks, char16_t* out, size_t size);

class MenuStats : public MenuClassOf<MenuStats>
{
  public:
    static constexpr char kClassName[] = "MenuStats";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    char16_t mText[kStatsTextSize] = {};
    Profile* mProfile = nullptr;
};

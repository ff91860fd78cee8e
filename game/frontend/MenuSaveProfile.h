// The one-second "AUTOSAVE..." page: saves the first player's profile when saving is enabled (a failed save
// is told to the player), then opens its next screen.
#pragma once

#include "Menu3Base.h"

constexpr float kSaveProfileSeconds = 1.0f;
constexpr int kSaveProfileStatusSize = 256;
// Where a save page opened without a next screen leads.
constexpr const char* kSaveProfileFallbackMenu = "MenuMain";

class MenuSaveProfile : public MenuClassOf<MenuSaveProfile>
{
  public:
    static constexpr char kClassName[] = "MenuSaveProfile";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;

    float mTimeLeft = kSaveProfileSeconds;
    char16_t mStatus[kSaveProfileStatusSize] = {};
};

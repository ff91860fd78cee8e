// Creates the profile named on the keyboard: asks first when one of that name exists, refuses a name that
// cannot be a folder name, and shows its status for a second before the main menu.
#pragma once

#include "Menu3Base.h"
#include "SaveStorage.h"

constexpr float kNewProfileSeconds = 1.0f;
constexpr int kNewProfileStatusSize = 256;

class MenuNewProfile : public MenuClassOf<MenuNewProfile>
{
  public:
    static constexpr char kClassName[] = "MenuNewProfile";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent*) override { return 1; }

    float mTimeLeft = kNewProfileSeconds;
    uint8_t mTested = 0;
    char16_t mStatus[kNewProfileStatusSize] = {};

  private:
    // The screen to go to once the profile is made (or its save failed).
    const char* CreateProfile();

    char16_t mName[kSaveNameSize] = {};
    uint8_t mRefused = 0;
};

// The keyboard's text made into a profile name: trailing blanks and dots taken off, cut to size. 0, or -1
// when what is left cannot name a save folder.
int MenuProfileNameFromText(const char16_t* text, char16_t* name, int size);

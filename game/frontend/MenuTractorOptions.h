// The driving options of the player being set up: the two lean sensitivities, the transmission and the
// rear brakes, with an undo on back and a reset to the defaults.
#pragma once

#include "Menu3Base.h"

#include <cstdint>

class MultiState;
class Profile;
class Slider;

enum TractorOptionsControl
{
    TRACTOR_OPTION_LEAN_FRONT = 1,
    TRACTOR_OPTION_LEAN_SIDE = 2,
    TRACTOR_OPTION_TRANSMISSION = 3,
    TRACTOR_OPTION_REAR_BRAKES = 4,
};

constexpr float kTractorDefaultLean = 0.5f;

// The four options as the screen shows them: each held to its control's range.
struct TractorOptionValues
{
    float leanFront;
    float leanSide;
    uint8_t automatic;
    uint8_t rearBrakeLock;
};

TractorOptionValues TractorOptionsOf(const Profile& p);
void TractorOptionsApply(const TractorOptionValues& values, Profile* p);

class MenuTractorOptions : public MenuClassOf<MenuTractorOptions>
{
  public:
    static constexpr char kClassName[] = "MenuTractorOptions";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    TractorOptionValues mSnapshot = {};
    Slider* mLeanFront = nullptr;
    Slider* mLeanSide = nullptr;
    MultiState* mTransmission = nullptr;
    MultiState* mRearBrakes = nullptr;

  private:
    void MakeControls(Ent* node);
    void Show(const TractorOptionValues& values);
    void Reset();
    void Changed(int id);
};

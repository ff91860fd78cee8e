// The mower set-up hub: the seven part choosers, the driving options, the guest's name in split-screen
// races and the start of the race. It always leaves through the names its opener gave it, which survive
// the visits of its sub-screens.
#pragma once

#include "Menu3Base.h"

class Profile;

enum TractorSetupEntry
{
    TRACTOR_SETUP_ACTION = 0,
    TRACTOR_SETUP_FIRST_PART = 1,
    TRACTOR_SETUP_OPTIONS = 8,
    TRACTOR_SETUP_NAME = 9,
    TRACTOR_SETUP_ENTRIES = 10,
};

// Pad 0's held bits of the brag bonus (Start and the left shoulder, nothing else), its key (U) and amount.
constexpr uint32_t kTractorBonusPadBits = 0x12000;
constexpr int kTractorBonusKey = 0x16;
constexpr int kTractorBonusBrags = 100;

class MenuTractorSetup : public MenuClassOf<MenuTractorSetup>
{
  public:
    static constexpr char kClassName[] = "MenuTractorSetup";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;
    void SetSavedFocus(int id) override;
    int GetSavedFocus() override;

    // Into this screen's own name and the saved one the set-up leaves by; NULL is empty.
    void SetNextMenu(const char* name);
    void SetBackMenu(const char* name);

    static const char* SavedNextMenu();
    static const char* SavedBackMenu();
    static int SavedFocus();
    static void ResetSavedFocus();
    static int KeyboardReturn();

  private:
    void TakeKeyboardName();
    void MakeEntries(Ent* node);
    int Leave(const char* menu);
    void OpenNameKeyboard();
};

// The Game's set-up player held to 0..3, its profile, and the local players (at least 1).
int MenuSetupPlayer();
Profile* MenuSetupProfile();
int MenuLocalPlayers();
// The brag bonus: 1 when the event earns it (see kTractorBonusPadBits); profile 0 then gains it.
int TractorBragBonus(const SlInputEvent* e);

// Opens the set-up afresh for player: back leads to back, continue to next.
Menu3Base* MenuOpenTractorSetup(int player, const char* back, const char* next);

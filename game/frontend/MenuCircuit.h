// The season circuit's menu: the next race, the trophy den and the statistics.
#pragma once

#include "Menu3Base.h"

class Profile;

enum CircuitEntry
{
    CIRCUIT_STATS = 0,
    CIRCUIT_TROPHY_DEN = 1,
    CIRCUIT_NEXT_RACE = 2,
    CIRCUIT_ENTRIES = 3,
};

constexpr int kCircuitHelpSize = 256;

class MenuCircuit : public MenuClassOf<MenuCircuit>
{
  public:
    static constexpr char kClassName[] = "MenuCircuit";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    Profile* mProfile = nullptr;
    char16_t mHelp[CIRCUIT_ENTRIES][kCircuitHelpSize] = {};
};

// The results table: one numbered row per racer, filled by finishing place with the racer's name, race
// time and best lap; local players in yellow.
#pragma once

#include "Menu3Base.h"
#include "RacerSlot.h"

#include <cstdint>

class TextFont;

constexpr int kFinishOrderNameSize = 32;
constexpr uint32_t kFinishOrderComputerColor = 0xFFC0C0C0;
constexpr uint32_t kFinishOrderLocalColor = 0xFFFFFF00;

struct FinishOrderRow
{
    uint8_t filled;
    uint8_t local;
    char16_t name[kFinishOrderNameSize];
    float raceTime;
    float bestLap;
};

class MenuFinishOrder : public MenuClassOf<MenuFinishOrder>
{
  public:
    static constexpr char kClassName[] = "MenuFinishOrder";

    int OnCreate(Ent* node) override;
    int Render() override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;

    // The rows of the race's racers by finishing place; rows holds kRacerSlots. A slot whose racer entity
    // is gone, or whose place falls outside the rows, fills none. The number of rows.
    static int CollectRows(FinishOrderRow* rows);

  private:
    void DrawHeadings(TextFont* font, float y) const;
    void DrawRows(TextFont* font, const FinishOrderRow* rows, int count, float y1) const;
};

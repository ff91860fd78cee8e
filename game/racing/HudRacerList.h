// "HudRacerList": the live standings at the viewport's bottom left, the owner's name in yellow; names
// slide to their new rows when the order changes.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "RacerSlot.h"
#include "SpringSmoother.h"

class TextFont;

constexpr float kHudListSmoothTime = 0.2f;
constexpr float kHudListLineBase = 300.0f;
constexpr uint32_t kHudListColour = 0xFFCFCFCF;
constexpr uint32_t kHudListOwnColour = 0xFFCFCF00;

class HudRacerList : public EntClassOf<HudRacerList, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "HudRacerList";
    static constexpr uint32_t kClassFlags = 0;
    static constexpr int kPropertyCount = 3;

    static void DeclareProperties(VarDb* db);
    static void SetFont(TextFont* font);
    // Line i at (line height - 2) x i + 300.
    static void BuildLineTable();
    static float LineOffset(int i);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override { return 1; }
    int RenderOverlay() override;

    // The count held to the smoothers.
    int Rows() const;
    // The racer's name of slot i, or NULL for an empty slot.
    const char16_t* RacerName(int i) const;
    // The mower that owns the list (its parent), or NULL.
    Obj3Base* Owner() const;

    int32_t mCount = 0;
    uint8_t mVisible = 1;
    RacerSlot* mSlots = nullptr;
    SpringSmoother mRows[kRacerSlots];
};

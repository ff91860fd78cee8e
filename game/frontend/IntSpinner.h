// "IntSpinner": an integer between a minimum and a maximum that wraps round, with its name as the label.
#pragma once

#include "Ctl3Base.h"

constexpr float kIntSpinnerValueOffset = 100.0f;

class IntSpinner : public EntClassOf<IntSpinner, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "IntSpinner";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;

    // Each steps by one, wrapping at the ends, with the press sound and {id, 2}.
    void Increment();
    void Decrement();

    int mMinimum = 1;
    int mMaximum = 10;
    int mValue = 5;
    float mValueOffset = kIntSpinnerValueOffset;
};

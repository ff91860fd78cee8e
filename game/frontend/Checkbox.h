// "Checkbox": a box drawn as "O", with an "X" over it when ticked, and its label beside it.
#pragma once

#include "Ctl3Base.h"

constexpr float kCheckboxLabelGap = 10.0f;

class Checkbox : public EntClassOf<Checkbox, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Checkbox";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;
    // The label gap becomes the width of two blanks in the font.
    void SetFont(TextFont* font) override;
    // Flips the tick, posts {id, 0}, press sound, release rumble.
    void Toggle();

    uint8_t mTicked = 0;
    float mLabelGap = kCheckboxLabelGap;

  private:
    int PadInput(SlInputEvent* e, int* answer);
};

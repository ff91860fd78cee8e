// "TextButton": a pressable text; the accept button, its hot key or its hot pad bits press it.
#pragma once

#include "Ctl3Base.h"

class TextButton : public EntClassOf<TextButton, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "TextButton";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;
};

// "StaticText": one line of text in its own colour, or a text kept elsewhere by the screen.
#pragma once

#include "Ctl3Base.h"

constexpr uint32_t kStaticTextColor = 0xFFF0F0F0;

class StaticText : public EntClassOf<StaticText, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "StaticText";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 1, 0); }

    int Render() override;
    // p points at the ARGB colour.
    int SetColor(void* p) override;
    void SetColor(uint32_t argb) { mColor = argb; }

    uint32_t mColor = kStaticTextColor;
};

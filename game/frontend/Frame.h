// "Frame": a plain coloured box centred on its position; focused, the accept button activates it.
#pragma once

#include "Ctl3Base.h"

class Frame : public EntClassOf<Frame, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Frame";
    static constexpr int kPropertyCount = 6;
    static void DeclareProperties(VarDb* db);

    Frame();

    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    int OnInput(SlInputEvent* e) override;
    int SetColor(void* p) override;

    uint32_t mColor = 0xFFFFFFFF;
    int mUntextured = 0;
};

// "Callback": hooks a screen's own drawing or timing code into its control tree.
#pragma once

#include "Ctl3Base.h"

using CallbackRenderFunction = int (*)(Ctl3Base* control);
using CallbackUpdateFunction = int (*)(float dt);

class Callback : public EntClassOf<Callback, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Callback";

    // The function's answer; 1 while unset.
    int Update(float dt, int timeMs) override;
    int Render() override;

    CallbackRenderFunction mRenderFunction = nullptr;
    CallbackUpdateFunction mUpdateFunction = nullptr;
};

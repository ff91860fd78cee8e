// "Highlight": advances and draws the focus underline; the standard page makes it its last control.
#pragma once

#include "Ctl3Base.h"

class Highlight : public EntClassOf<Highlight, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "Highlight";

    int Update(float dt, int timeMs) override;
    int Render() override;
};

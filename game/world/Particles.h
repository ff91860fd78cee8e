// "Particles": the node of the world skeleton at whose place in the render walk the particle sprites of
// the frame are drawn.
#pragma once

#include "EntClassOf.h"
#include "Obj3Base.h"

class Particles : public EntClassOf<Particles, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Particles";

    ~Particles() override;

    // Draws the frame's sprite batch here when FlushEnabled. Answers 1.
    int Render() override;

    // 1 when the class's render bit is set: the sprite batch is then drawn at this node.
    static int FlushEnabled();
};

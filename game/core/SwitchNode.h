// "SwitchNode": a grouping node whose mFlags pass bits (OBJ_FLAG_RENDER, _UPDATE, _FIXED_STEP,
// _POST_UPDATE, all set at creation) switch that pass on or off for its whole subtree, because the pruned
// walks descend only below nodes that answer 1.
#pragma once

#include "EntClassOf.h"

class SwitchNode : public EntClassOf<SwitchNode, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "SwitchNode";

    ~SwitchNode() override;

    int Update(float dt, int timeMs) override;
    int FixedStep(float step) override;
    int PostUpdate(float dt, int timeMs) override;
    int Render() override;
    // Radial effects never reach the subtree.
    int ApplyRadialEffect(void* p) override;

  private:
    int PassOn(uint32_t bit) const { return (mFlags & bit) ? 1 : 0; }
};

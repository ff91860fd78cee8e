/*
 * Answers the update, fixed-step, post-update and render passes from their mFlags bits, doing no
 * work of its own.
 */
#include "SwitchNode.h"

SwitchNode::~SwitchNode() = default;

int SwitchNode::Update(float, int)
{
    return PassOn(OBJ_FLAG_UPDATE);
}

int SwitchNode::FixedStep(float)
{
    return PassOn(OBJ_FLAG_FIXED_STEP);
}

int SwitchNode::PostUpdate(float, int)
{
    return PassOn(OBJ_FLAG_POST_UPDATE);
}

int SwitchNode::Render()
{
    return PassOn(OBJ_FLAG_RENDER);
}

int SwitchNode::ApplyRadialEffect(void*)
{
    return 0;
}

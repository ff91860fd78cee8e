/*
 * Sets target and value alike, leaving no distance to follow.
 */
#include "ValueSmoother.h"

void ValueSmoother::Reset(float v)
{
    mTarget = v;
    mValue = v;
}

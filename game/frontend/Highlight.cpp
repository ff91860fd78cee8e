/*
 * Leaves timing to the base class and drawing to the shared focus code, with no state of its own.
 */
#include "Highlight.h"

#include "MenuFocus.h"

int Highlight::Update(float dt, int timeMs)
{
    return Ctl3Base::Update(dt, timeMs);
}

int Highlight::Render()
{
    DrawFocusHighlight();
    return 1;
}

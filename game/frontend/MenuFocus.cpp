/*
 * Keeps the front end's one focused control and four springs, one for each edge of the underline's
 * rectangle. Callers set the targets, UpdateFocusHighlight moves the values towards them and
 * DrawFocusHighlight reads them. All of this is shared between screens, so an underline switched
 * off by one stays off until it is enabled again.
 */
#include "MenuFocus.h"

#include "Ctl3Base.h"
#include "MenuDraw.h"
#include "MenuSound.h"
#include "SpringSmoother.h"

namespace
{
enum Edge
{
    EDGE_LEFT,
    EDGE_TOP,
    EDGE_RIGHT,
    EDGE_BOTTOM,
    EDGES,
};

Ctl3Base* gFocused = nullptr;
SpringSmoother gEdges[EDGES];
int gUnderlineOn = 1;
} // namespace

void SetFocusedControl(Ctl3Base* control)
{
    // The old control is blurred before the new one is focused, even when both are the same. Since
    // Blur goes through the stored pointer, a control must give up the focus before it is
    // destroyed.
    if (gFocused)
        gFocused->Blur();
    gFocused = control;
    if (gFocused)
        gFocused->Focus();
}

void MoveFocusToControl(Ctl3Base* control)
{
    MenuPlaySound(MENU_SOUND_ITEM);
    SetFocusedControl(control);
}

Ctl3Base* GetFocusedControl()
{
    return gFocused;
}

void SetFocusHighlightTarget(float left, float top, float right, float bottom)
{
    gEdges[EDGE_LEFT].SetTarget(left);
    gEdges[EDGE_TOP].SetTarget(top);
    gEdges[EDGE_RIGHT].SetTarget(right);
    gEdges[EDGE_BOTTOM].SetTarget(bottom);
}

void GetFocusHighlight(float* edges)
{
    for (int i = 0; i < EDGES; ++i)
        edges[i] = gEdges[i].GetValue();
}

void SnapFocusHighlight()
{
    for (SpringSmoother& edge : gEdges)
        edge.Reset(edge.GetTarget());
}

void SetFocusHighlightSmoothTime(float seconds)
{
    for (SpringSmoother& edge : gEdges)
        edge.SetSmoothTime(seconds);
}

void EnableFocusHighlight(int on)
{
    gUnderlineOn = on ? 1 : 0;
}

int IsFocusHighlightEnabled()
{
    return gUnderlineOn;
}

void UpdateFocusHighlight(float dt)
{
    // While off, the springs stand still and resume from the same values later.
    if (!gUnderlineOn)
        return;
    for (SpringSmoother& edge : gEdges)
        edge.Update(dt);
}

void DrawFocusHighlight()
{
    if (!gUnderlineOn)
        return;
    // The top edge is not needed here: with the bottom at 300 the bar covers 300 to 302.
    float bottom = gEdges[EDGE_BOTTOM].GetValue();
    MenuDrawBox(gEdges[EDGE_LEFT].GetValue(), bottom, gEdges[EDGE_RIGHT].GetValue(),
                bottom + kFocusUnderlineThickness, 0.0f, kFocusUnderlineColor);
}

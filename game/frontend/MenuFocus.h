// The one focused control of the front end and the focus underline that glides under it.
#pragma once

#include <cstdint>

class Ctl3Base;

constexpr float kFocusUnderlineSmoothTime = 0.5f;
constexpr uint32_t kFocusUnderlineColor = 0x90FFFFFF;
constexpr float kFocusUnderlineThickness = 2.0f;

// Blurs the control that has the focus, then focuses control (NULL: none).
void SetFocusedControl(Ctl3Base* control);
// The item sound, then SetFocusedControl: every navigation step.
void MoveFocusToControl(Ctl3Base* control);
Ctl3Base* GetFocusedControl();

void SetFocusHighlightTarget(float left, float top, float right, float bottom);
// Each edge's smoothed value: left, top, right, bottom.
void GetFocusHighlight(float* edges);
// Puts the four edges at rest on their targets.
void SnapFocusHighlight();
void SetFocusHighlightSmoothTime(float seconds);
void EnableFocusHighlight(int on);
int IsFocusHighlightEnabled();
// Advances the four edges while the underline is on.
void UpdateFocusHighlight(float dt);
// A bar under the smoothed rectangle, from its bottom edge 2 units down.
void DrawFocusHighlight();

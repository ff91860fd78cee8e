// The animated rider of the profile chooser: the rider model set with one instance, a random idle cycle,
// a slow sway, and the jersey of the selected profile; drawn in the right part of the screen.
#pragma once

class Ctl3Base;

constexpr const char* kRiderPreviewSet = "Models\\Rider\\Rider.ini";
constexpr int kRiderIdleFirst = 9;
constexpr int kRiderIdleLast = 10;
constexpr float kRiderBlendSeconds = 1.0f;

// 0, or -1 (logged) when the model set cannot be loaded; the preview then draws nothing.
int RiderPreviewStart(const char* dataFolder);
void RiderPreviewStop();
void RiderPreviewUpdate(float dt);
// -1 for the rider's own texture.
void RiderPreviewSetJersey(int texture);
// The "Callback" render function.
int RiderPreviewRender(Ctl3Base* control);

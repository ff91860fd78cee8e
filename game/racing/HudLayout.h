// Where the head-up display's panels sit in a racer's viewport: one scale for the viewport and a margin
// per edge, the screen's title-safe margin on an edge that lies at the screen's edge and a few pixels on
// an inner edge of a split screen.
#pragma once

constexpr float kHudScaleFull = 1.0f;
constexpr float kHudScaleSplit = 0.75f;
constexpr float kHudInnerMargin = 4.0f;
// A viewport edge this close to the screen's edge counts as on it.
constexpr int kHudEdgeSlack = 10;

struct HudScreen
{
    int x, y, width, height; // the viewport
    int screenWidth, screenHeight;
    float safeLeft, safeTop;
};

struct HudLayout
{
    float k;
    float left, top, right, bottom;
    int width, height; // the viewport's size
};

HudLayout HudLayoutFor(const HudScreen& s);
// The current viewport on the current screen.
HudScreen HudCurrentScreen();
HudLayout HudCurrentLayout();

// The banner: a six-row drawing in blue block letters with a small face, drawn in eleven print steps.
#pragma once

#include "ConsoleWriter.h"

struct PrintStep
{
    const char* text;
    short x;
    short y;
    int colour;
};

constexpr int BANNER_BLUE = FOREGROUND_BLUE | FOREGROUND_INTENSITY;
constexpr int BANNER_RED = FOREGROUND_RED | FOREGROUND_INTENSITY;
constexpr int BANNER_MAGENTA = FOREGROUND_RED | FOREGROUND_BLUE;
constexpr int BANNER_GREY = CONSOLE_ORDINARY_COLOUR;
constexpr int BANNER_STEP_COUNT = 11;

extern const PrintStep gBannerSteps[BANNER_STEP_COUNT];

// Results of the console calls are not examined: a failing call does not stop the drawing.
void PrintAt(ConsoleWriter& console, const char* text, short x, short y, int colour);
void DrawBanner(ConsoleWriter& console);

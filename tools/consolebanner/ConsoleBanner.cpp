#include "ConsoleBanner.h"

const PrintStep gBannerSteps[BANNER_STEP_COUNT] = {
    {"  ____ ______  _______  ______", 0, 0, BANNER_BLUE},
    {"_(", 0, 1, BANNER_BLUE},
    {"^", 2, 1, BANNER_RED},
    {".", 3, 1, BANNER_MAGENTA},
    {"^", 4, 1, BANNER_RED},
    {" )\\____ \\_\\_____ \\_|     \\  _______", 5, 1, BANNER_BLUE},
    {"|      | __/  /_| __/  /_     _\\/_     /_", 0, 2, BANNER_BLUE},
    {"|      |_\\      \\ \\      \\     \\/        \\", 0, 3, BANNER_BLUE},
    {"|_____  /_\\      \\_\\      \\____||         \\", 0, 4, BANNER_BLUE},
    {"      \\/   \\______\\ \\______\\    |__________\\", 0, 5, BANNER_BLUE},
    // Restores the ordinary colour and leaves the cursor below the drawing.
    {"", 0, 6, BANNER_GREY},
};

void PrintAt(ConsoleWriter& console, const char* text, short x, short y, int colour)
{
    console.SetTextAttribute(colour);
    console.SetCursorPosition(x, y);
    console.Write(text);
    // The text must be out before the next step moves the cursor.
    console.Flush();
}

void DrawBanner(ConsoleWriter& console)
{
    for (const PrintStep& step : gBannerSteps)
        PrintAt(console, step.text, step.x, step.y, step.colour);
}

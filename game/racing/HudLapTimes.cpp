/*
 * Draws two times, the lap's and the race's, in a panel against the right edge of the viewport.
 * The times are plain fields filled from outside, and RenderOverlay formats them anew at each draw
 * through FormatTime. The font is shared by all objects of the class, and without one nothing is
 * drawn.
 */
#include "HudLapTimes.h"

#include "HudCanvas.h"
#include "HudLayout.h"
#include "HudParts.h"
#include "RaceTime.h"

namespace
{
TextFont* gFont = nullptr;
constexpr float kPanelWidth = 120.0f;
constexpr float kPanelHeight = 44.0f;
constexpr float kTextInset = 20.0f;
constexpr float kTextTop = 2.0f;
constexpr float kLineStep = 22.0f;
} // namespace

void HudLapTimes::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudLapTimes::mPos), kHudPanelDefaultX, kHudPanelDefaultY);
}

void HudLapTimes::SetFont(TextFont* font)
{
    gFont = font;
}

void HudLapTimes::FormatTime(const char* label, float seconds, char16_t* out, int size)
{
    int hours, minutes, secs, hundredths;
    RaceTimeSplit(seconds, &hours, &minutes, &secs, &hundredths);
    // The hours that RaceTimeSplit returns are left out of the text.
    HudFormat(out, size, "%s %02i:%02i.%02i", label, minutes, secs, hundredths);
}

int HudLapTimes::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudLapTimes::RenderOverlay()
{
    if (!mVisible || !gFont)
        return 1;
    HudLayout l = HudCurrentLayout();
    HudCanvas* canvas = HudGetCanvas();
    canvas->PixelProjection(l.width, l.height);
    const float k = l.k;
    const float w = kPanelWidth * k;
    // The panel hangs from the right margin: a viewport 640 wide with a margin of 4 and k = 1
    // gives x = 640 - 120 - 4 = 516.
    const float x = (float)l.width - w - l.right;
    const float y = l.top;
    HudDrawPanelMirrored(x, y, x + w, y + kPanelHeight * k, x + w - kHudBarWidth, kHudClearColour,
                         kHudBandColour, kHudBarColour);
    char16_t line[kHudTextSize];
    FormatTime("LT", mLapTime, line, kHudTextSize);
    canvas->Text(gFont, x + kTextInset * k, y + kTextTop, k, kHudTextColour, TEXT_ALIGN_LEFT, line);
    // The buffer is used again here, so Text must be done with the first line when it returns.
    FormatTime("RT", mRaceTime, line, kHudTextSize);
    canvas->Text(gFont, x + kTextInset * k, y + kTextTop + kLineStep * k, k, kHudTextColour, TEXT_ALIGN_LEFT,
                 line);
    return 1;
}

/*
 * Draws a panel with two lines of text and a blinking badge. GameEvent records the go signal and
 * the finish, Update runs the badge's clocks, and RenderOverlay turns that state, with the lap and
 * position fields written from outside, into text and sprites. The font and the atlas are shared
 * by all objects of the class: ClsInit loads the atlas, ClsShutdown releases it, and nothing is
 * drawn until SetFont has given a font.
 */
#include "HudLapInfo.h"

#include "EntMsg.h"
#include "HudCanvas.h"
#include "HudLayout.h"
#include "HudParts.h"

#include <cmath>

namespace
{
TextFont* gFont = nullptr;
int gAtlas = -1;
constexpr float kPanelWidth = 120.0f;
constexpr float kPanelHeight = 44.0f;
constexpr float kTextInset = 7.0f;
constexpr float kTextTop = 2.0f;
constexpr float kLineStep = 22.0f;
constexpr float kBadgeTop = 34.0f;
constexpr float kBadgeWidth = 60.0f;
constexpr float kBadgeHeight = 40.0f;
// Indexed by HudBadge, so the order has to follow the enum: finished 0, go 1, final lap 2.
const HudUv kBadges[] = {kHudBadgeFinished, kHudBadgeGo, kHudBadgeFinalLap};
} // namespace

void HudLapInfo::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudLapInfo::mPos), kHudPanelDefaultX, kHudPanelDefaultY);
}

int HudLapInfo::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    HudReleaseTexture(&gAtlas);
    gAtlas = HudLoadAtlas(DataFolder());
    return 0;
}

void HudLapInfo::ClsShutdown()
{
    HudReleaseTexture(&gAtlas);
    EntClassOf::ClsShutdown();
}

void HudLapInfo::SetFont(TextFont* font)
{
    gFont = font;
}

int HudLapInfo::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudLapInfo::GameEvent(int kind, int)
{
    if (kind == GE_COUNTDOWN_GO)
    {
        mHighlight = 1;
        mBadgeTimer = kHudBadgeTime;
        // Restarting the clock makes the badge begin in its lit half second.
        mBadgeClock = 0;
    }
    else if (kind == GE_RACER_FINISHED)
        mFinished = 1;
    return 1;
}

int HudLapInfo::Update(float dt, int)
{
    if (mHighlight)
    {
        mBadgeTimer -= dt;
        if (mBadgeTimer <= 0)
            mHighlight = 0;
    }
    mBadgeClock += dt;
    return 1;
}

// The order of the tests is the priority: go hides the others until its 12 seconds are over, then
// a finish hides the final lap.
int HudLapInfo::Badge() const
{
    if (mHighlight)
        return HUD_BADGE_GO;
    if (mFinished)
        return HUD_BADGE_FINISHED;
    if (mLap == mNumLaps)
        return HUD_BADGE_FINAL_LAP;
    return HUD_BADGE_NONE;
}

int HudLapInfo::BadgeLit() const
{
    // At a clock of 0.4 the product 0.8 truncates to 0 and the badge is lit; at 0.7 it gives 1 and
    // the badge is dark.
    return ((int)std::trunc(2.0f * mBadgeClock)) % 2 == 0;
}

void HudLapInfo::FirstLine(char16_t* out, int size) const
{
    // A lap of 0 or less is shown as lap 1.
    if (mLap <= 0)
        HudFormat(out, size, "LAP:  1 / %2i", mNumLaps);
    else
        HudFormat(out, size, "LAP: %2i / %2i", mLap, mNumLaps);
}

// Positions and counts are printed as numbers: up to twelve racers take two digits.
void HudLapInfo::SecondLine(char16_t* out, int size) const
{
    if (mPractice)
    {
        const char16_t* text = HudUiText(HUD_TEXT_PRACTICE);
        int i = 0;
        for (; i < size - 1 && text[i]; ++i)
            out[i] = text[i];
        out[i] = 0;
        return;
    }
    // mPosition counts from 0, so the leader prints as 1.
    HudFormat(out, size, "POS: %i / %i", mPosition + 1, mNumRacers);
}

void HudLapInfo::DrawBadge(float x, float y)
{
    int badge = Badge();
    if (badge == HUD_BADGE_NONE || !BadgeLit())
        return;
    const HudUv& uv = kBadges[badge];
    HudSprite s = HudMakeSprite(x, y, x + kBadgeWidth, y + kBadgeHeight, &uv.u0, gAtlas, kHudBadgeFactor);
    HudGetCanvas()->Sprite(s);
}

int HudLapInfo::RenderOverlay()
{
    if (!mVisible || !gFont)
        return 1;
    HudLayout l = HudCurrentLayout();
    HudCanvas* canvas = HudGetCanvas();
    canvas->PixelProjection(l.width, l.height);
    // The panel, the text and the line step scale with k, while the insets, the bar and the badge
    // stay in pixels: at 0.75 the second line starts 2 + 16.5 = 18.5 below the top.
    const float k = l.k;
    const float x = l.left;
    const float y = l.top;
    HudDrawPanel(x, y, x + kPanelWidth * k, y + kPanelHeight * k, x + kHudBarWidth, kHudBarColour,
                 kHudBandColour, kHudClearColour);
    char16_t line[kHudTextSize];
    FirstLine(line, kHudTextSize);
    canvas->Text(gFont, x + kTextInset, y + kTextTop, k, kHudTextColour, TEXT_ALIGN_LEFT, line);
    SecondLine(line, kHudTextSize);
    canvas->Text(gFont, x + kTextInset, y + kTextTop + kLineStep * k, k, kHudTextColour, TEXT_ALIGN_LEFT,
                 line);
    DrawBadge(x + kTextInset, y + kBadgeTop);
    return 1;
}

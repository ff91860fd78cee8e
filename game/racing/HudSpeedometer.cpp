/*
 * Shows speed and gear at the bottom right of the viewport, as a dial with a needle or as a
 * digital panel, and the words of the start countdown. Start sets the defaults, loads the atlas
 * and derives the dial's sizes from it, so it must run before the dial is drawn. The speed is
 * written from outside, SetGear prepares the letter and the marker's place, and GameEvent starts a
 * word whose timer Update runs down. RenderOverlay picks dial or panel and then draws the word.
 * The fonts are shared by the class, while each object holds its own texture handle.
 */
#include "HudSpeedometer.h"

#include "EntMsg.h"
#include "HudCanvas.h"
#include "HudLayout.h"
#include "I3dTexTable.h"
#include "Mat4.h"

#include <cmath>
#include <cstddef>

namespace
{
TextFont* gFont = nullptr;
TextFont* gTitleFont = nullptr;
constexpr int kPropertyFlags = 3;
constexpr float kTwoPi = 6.28319f;
constexpr float kDigitalWidth = 120.0f;
constexpr float kDigitalHeight = 32.0f;
constexpr float kDigitsRight = 40.0f;
constexpr float kDigitsLift = 4.0f;
constexpr float kUnitGap = 4.0f;
constexpr float kUnitDrop = 12.0f;
constexpr float kUnitScale = 0.6f;
constexpr float kLetterStep = 48.0f;
// The pivot and the reach are in pixels and don't follow the atlas's size as the fractions below
// do. An atlas 512 wide would make the dial 124.9 wide, with 63 close to its middle.
constexpr float kDialPivotX = 63.0f;
constexpr float kDialPivotY = 55.0f;
constexpr float kNeedleReach = 54.0f;
// Fractions of the atlas: the dial, the needle and the gear marker.
constexpr float kDialWidth = 0.244f;
constexpr float kDialHeight = 0.508f;
constexpr float kNeedleWidth = 0.027f;
constexpr float kNeedleHeight = 0.238f;
constexpr float kMarkerWidth = 0.051f;
constexpr float kMarkerHeight = 0.101f;
constexpr float kCountdownY = 200.0f;
constexpr float kCountdownGrowth = 3.0f;

struct GearPlace
{
    int gear;
    char16_t letter;
    float x;
};

// Gear -2 is the drive train's neutral on the way to reverse: no letter.
constexpr GearPlace kGearPlaces[] = {
    {0, u'N', 54.0f}, {1, u'1', 76.0f}, {2, u'2', 95.0f}, {-1, u'R', 32.0f}, {-2, 0, 54.0f}};
// A gear that isn't in the table shows a question mark, with the marker where gear 0 has it.
constexpr GearPlace kUnknownGear = {0, u'?', 54.0f};

// Gives 0 for a handle outside the table. The sizes that Start derives are then 0 as well, and the
// dial's sprites have no extent.
float TexSize(int texture, int height)
{
    if (texture < 0 || !I3dTexTable.entries || texture >= I3dTexTable.count)
        return 0.0f;
    const I3dTexEntry& e = I3dTexTable.entries[texture];
    return (float)(height ? e.height : e.width);
}
} // namespace

void HudSpeedometer::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudSpeedometer::mPos), kHudDialDefaultX, kHudDialDefaultY);
    VarDbAddFloat(db, "angleStart", EntFieldOffset(&HudSpeedometer::mAngleOffset), 0, 0, kTwoPi,
                  kPropertyFlags);
    VarDbAddFloat(db, "maxAngle", EntFieldOffset(&HudSpeedometer::mSweep), 0, 0, kTwoPi, kPropertyFlags);
    VarDbAddFloat(db, "needleTexOffset", EntFieldOffset(&HudSpeedometer::mNeedleTexOffset), 0, 0, 3,
                  kPropertyFlags);
    VarDbAddFloat(db, "needleScreenOffset", EntFieldOffset(&HudSpeedometer::mNeedleScreenOffset), 0, 0, 3,
                  kPropertyFlags);
}

void HudSpeedometer::SetFonts(TextFont* font, TextFont* title)
{
    gFont = font;
    gTitleFont = title;
}

int HudSpeedometer::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudSpeedometer::Start()
{
    Ent3Base::Start();
    mStartAngle = 0;
    mSweep = kHudSweep;
    mAngleOffset = kHudAngleOffset;
    mMinSpeed = 0;
    mFullScaleMph = kHudFullScaleMph;
    mFullScaleKph = kHudFullScaleKph;
    mNeedleTexOffset = 0.065f;
    mNeedleScreenOffset = 0.04f;
    mSpeed = 0;
    mCountdownTimer = 0;
    mCountdownWord = HUD_WORD_NONE;
    SetGear(0);
    HudReleaseTexture(&mTexture);
    mTexture = HudLoadAtlas(DataFolder());
    const float w = TexSize(mTexture, 0), h = TexSize(mTexture, 1);
    mDialSize[0] = w * kDialWidth;
    mDialSize[1] = h * kDialHeight;
    mNeedleSize[0] = w * kNeedleWidth;
    mNeedleSize[1] = h * kNeedleHeight;
    // The rectangle is laid out with the needle's pivot at the origin, so that DrawDial can rotate
    // it in place. An atlas 256 high would make the needle 60.9 long, with y from -54 to 6.9.
    mNeedleRect[0] = -mNeedleSize[0] / 2;
    mNeedleRect[1] = -kNeedleReach;
    mNeedleRect[2] = mNeedleSize[0] / 2;
    mNeedleRect[3] = mNeedleSize[1] - kNeedleReach;
    mMarkerSize[0] = w * kMarkerWidth;
    mMarkerSize[1] = h * kMarkerHeight;
    UpdateTransform();
    return 1;
}

// Only a texture this speedometer loaded is given back: one destroyed before its start holds none.
int HudSpeedometer::Destroy()
{
    HudReleaseTexture(&mTexture);
    return Ent3Base::Destroy();
}

int HudSpeedometer::GameEvent(int kind, int)
{
    // Other events give -1 and leave a running word alone.
    int word = kind == GE_COUNTDOWN_1    ? HUD_WORD_READY
               : kind == GE_COUNTDOWN_2  ? HUD_WORD_SET
               : kind == GE_COUNTDOWN_GO ? HUD_WORD_MOW
                                         : -1;
    if (word >= 0)
    {
        mCountdownWord = word;
        mCountdownTimer = 1.0f;
    }
    return 1;
}

int HudSpeedometer::Update(float dt, int)
{
    if (mCountdownTimer > 0)
        mCountdownTimer -= dt;
    return 1;
}

void HudSpeedometer::SetGear(int gear)
{
    GearPlace place = kUnknownGear;
    for (const GearPlace& p : kGearPlaces)
        if (p.gear == gear)
            place = p;
    mGear = gear;
    // Letter 0 leaves an empty string, so gear -2 draws no letter while mGear still holds the real
    // gear.
    mGearLetter[0] = place.letter;
    mGearLetter[1] = 0;
    mGearX = place.x;
}

// mSweep is the needle's end angle, not an amount added to the start: from angle 0 and speed 0,
// with mSweep 4 and a full scale of 80, a speed of 20 gives t = 0.25 and an angle of 1. mSpeed is
// used without mUnitFactor, so the full scales are in the unit of mSpeed.
float HudSpeedometer::NeedleAngle() const
{
    float full = mMetric ? mFullScaleKph : mFullScaleMph;
    float t = full > mMinSpeed ? (mSpeed - mMinSpeed) / (full - mMinSpeed) : 0.0f;
    // The negated test also sends a NaN to the start angle.
    if (!(t > 0))
        return mStartAngle;
    if (t >= 1)
        return mSweep;
    return mStartAngle + t * (mSweep - mStartAngle);
}

int HudSpeedometer::ShownSpeed() const
{
    // Cut, not rounded: 29.9 shows as 29.
    return (int)std::trunc(mUnitFactor * mSpeed);
}

void HudSpeedometer::DrawDigital(float x, float y)
{
    HudLayout l = HudCurrentLayout();
    HudCanvas* canvas = HudGetCanvas();
    const float k = l.k;
    HudDrawPanelMirrored(x, y, x + kDigitalWidth * k, y + kDigitalHeight * k,
                         x + kDigitalWidth * k - kHudBarWidth, kHudClearColour, kHudBandColour,
                         kHudBarColour);
    char16_t digits[kHudTextSize];
    HudFormat(digits, kHudTextSize, "%i", ShownSpeed());
    // The digits end at this edge, so the unit and the gear letter keep their places as the number
    // grows. At k = 0.75 the edge is x + 30 and the unit's top is y - 4 + 9 = y + 5.
    const float right = x + kDigitsRight * k;
    canvas->Text(gFont, right, y - kDigitsLift, k, kHudTextColour, TEXT_ALIGN_RIGHT, digits);
    const float small = kUnitScale * k;
    const float unitY = y - kDigitsLift + kUnitDrop * k;
    canvas->Text(gFont, right + kUnitGap, unitY, small, kHudTextColour, TEXT_ALIGN_LEFT,
                 HudUiText(mMetric ? HUD_TEXT_KPH : HUD_TEXT_MPH));
    canvas->Text(gFont, right + kUnitGap + kLetterStep * k, unitY, small, kHudTextColour, TEXT_ALIGN_LEFT,
                 mGearLetter);
}

void HudSpeedometer::DrawDial(float x, float y)
{
    HudCanvas* canvas = HudGetCanvas();
    const HudUv& face = mMetric ? kHudFaceKph : kHudFaceMph;
    HudSprite s = HudMakeSprite(x, y, x + mDialSize[0], y + mDialSize[1], &face.u0, mTexture, kHudWhite);
    s.pointFilter = 1;
    canvas->Sprite(s);
    HudSprite needle = HudMakeSprite(mNeedleRect[0], mNeedleRect[1], mNeedleRect[2], mNeedleRect[3],
                                     &kHudNeedle.u0, mTexture, kHudWhite);
    Mat4InitIdentity(&needle.world);
    Mat4RotateZ(&needle.world, NeedleAngle() + mAngleOffset);
    // Written into the translation row after the rotation, so that the pivot's place is not itself
    // rotated.
    needle.world.m[3][0] = x + kDialPivotX;
    needle.world.m[3][1] = y + kDialPivotY;
    canvas->Sprite(needle);
    const float mx = x + mGearX, my = y + mGearY;
    HudSprite marker =
        HudMakeSprite(mx - mMarkerSize[0] / 2, my - mMarkerSize[1] / 2, mx + mMarkerSize[0] / 2,
                      my + mMarkerSize[1] / 2, &kHudGearMarker.u0, mTexture, kHudWhite);
    canvas->Sprite(marker);
}

void HudSpeedometer::DrawCountdown()
{
    // Indexed by the HUD_WORD values, so the order has to follow them.
    static const int kWords[] = {HUD_TEXT_READY, HUD_TEXT_SET, HUD_TEXT_MOW};
    if (mCountdownTimer <= 0 || mCountdownWord < 0 || mCountdownWord >= HUD_WORD_NONE)
        return;
    HudCanvas* canvas = HudGetCanvas();
    canvas->PixelProjection(kHudScreenWidth, kHudScreenHeight);
    // The timer runs from 1 to 0 and fades and shrinks the word together: 0.5 gives alpha 127,
    // colour 0x7FFFFFFF and scale 1.5. A timer above 1 could push alpha past its eight bits in the
    // shift.
    uint32_t alpha = (uint32_t)std::trunc(mCountdownTimer * 255.0f);
    uint32_t colour = (alpha << 24) | 0x00FFFFFF;
    canvas->Text(gTitleFont, kHudScreenWidth / 2, kCountdownY, kCountdownGrowth * mCountdownTimer, colour,
                 TEXT_ALIGN_CENTRE, HudUiText(kWords[mCountdownWord]));
}

int HudSpeedometer::RenderOverlay()
{
    if (mVisible)
    {
        HudLayout l = HudCurrentLayout();
        HudGetCanvas()->PixelProjection(l.width, l.height);
        const int small = l.height < kHudSmallViewport;
        const float k = small ? kHudScaleSplit : kHudScaleFull;
        // The dial isn't scaled by k, so a low viewport gets the panel even when mDigital is off.
        if (mDigital || small)
            DrawDigital((float)l.width - kDigitalWidth * k - l.right,
                        (float)l.height - kDigitalHeight * k - l.bottom);
        else
            DrawDial((float)l.width - mDialSize[0] - l.right, (float)l.height - mDialSize[1] - l.bottom);
    }
    // Stands outside the mVisible test, so the countdown shows with the speedometer hidden. It
    // comes last because it switches to the 640 by 480 projection.
    DrawCountdown();
    return 1;
}

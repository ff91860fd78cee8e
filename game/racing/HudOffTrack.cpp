/*
 * Shows a warning text, a countdown digit and a turning arrow, each switched by mOffTrackTime.
 * That time, the racer's position and axis and the reset point come from outside; Update only
 * advances the arrow's smoother. RenderOverlay sets the smoother's target, so the arrow starts
 * towards a new heading at the Update that follows. The font and the atlas are shared by the whole
 * class.
 */
#include "HudOffTrack.h"

#include "HudCanvas.h"
#include "HudParts.h"
#include "I3dMath.h"
#include "Mat4.h"

#include <cmath>

namespace
{
TextFont* gFont = nullptr;
int gAtlas = -1;
constexpr float kWarningY = 160.0f;
constexpr float kCountdownY = 200.0f;
constexpr float kArrowTilt = 1.186804f;
constexpr float kArrowScale = 0.25f;
constexpr float kArrowLift = 0.34f;

// Lit during the first half of every second.
int Blink(float t)
{
    return ((int)std::trunc(2.0f * t)) % 2 == 0;
}
} // namespace

void HudOffTrack::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudOffTrack::mPos), kHudPanelDefaultX, kHudPanelDefaultY);
}

int HudOffTrack::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    HudReleaseTexture(&gAtlas);
    gAtlas = HudLoadAtlas(DataFolder());
    return 0;
}

void HudOffTrack::ClsShutdown()
{
    HudReleaseTexture(&gAtlas);
    EntClassOf::ClsShutdown();
}

void HudOffTrack::SetFont(TextFont* font)
{
    gFont = font;
}

HudOffTrack::HudOffTrack()
{
    mArrow.SetSmoothTime(kHudArrowSmoothCreate);
}

int HudOffTrack::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudOffTrack::Start()
{
    Ent3Base::Start();
    mOffTrackTime = 0;
    mWarningDelay = kHudWarningDelay;
    mCountdownDelay = kHudCountdownDelay;
    mCountdownLength = kHudCountdownLength;
    mArrow.SetSmoothTime(kHudArrowSmoothStart);
    return 1;
}

int HudOffTrack::Update(float dt, int)
{
    mArrow.Update(dt);
    return 1;
}

// Wrapped on the short arc, so that the smoothed arrow never turns the long way round.
float HudOffTrack::ArrowAngle(const Vec3& racer, const Vec3& forward, const Vec3& reset)
{
    // Both headings lie in the xz plane and height is ignored. With a = 3.0 and f = -3.0 the
    // difference 6.0 becomes 6.0 - 6.283 = -0.283.
    float a = std::atan2(reset.z - racer.z, reset.x - racer.x);
    float f = std::atan2(forward.z, forward.x);
    float d = a - f;
    while (d > I3D_PI)
        d -= 2 * I3D_PI;
    while (d <= -I3D_PI)
        d += 2 * I3D_PI;
    return d;
}

int HudOffTrack::WarningShown() const
{
    return mOffTrackTime > mWarningDelay && Blink(mOffTrackTime);
}

int HudOffTrack::CountdownDigit() const
{
    if (mOffTrackTime <= mCountdownDelay)
        return -1;
    // With the default delays, 8.5 s leaves 4.5, which truncates to 4 and shows as 5. Truncation
    // goes towards zero, so the digit is 1 for times between 12 and 14 s.
    int n = (int)std::trunc(mCountdownLength - (mOffTrackTime - mCountdownDelay));
    return n >= 0 ? n + 1 : -1;
}

// Steady between the warning delay and the countdown delay, 2 to 8 s by default, then blinking in
// step with the warning.
int HudOffTrack::ArrowShown() const
{
    if (mOffTrackTime > mCountdownDelay)
        return Blink(mOffTrackTime);
    return mOffTrackTime > mWarningDelay;
}

void HudOffTrack::DrawArrow()
{
    HudCanvas* canvas = HudGetCanvas();
    canvas->UnitProjection();
    HudSprite s = HudMakeSprite(-0.5f, 0.5f, 0.5f, -0.5f, &kHudOffTrackArrow.u0, gAtlas, kHudWhite);
    s.mode = HUD_SPRITE_FACTOR_COLOUR;
    Mat4InitIdentity(&s.world);
    Mat4RotateZ(&s.world, mArrow.GetValue());
    Mat4RotateX(&s.world, kArrowTilt);
    Mat4 scale = {};
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = kArrowScale;
    // The matrix starts zeroed, so without this 1 it would not be a proper scale and translation.
    scale.m[3][3] = 1;
    scale.m[3][1] = kArrowLift;
    Mat4Multiply(&s.world, &scale, &s.world);
    canvas->Sprite(s);
}

int HudOffTrack::RenderOverlay()
{
    if (!mVisible)
        return 1;
    HudCanvas* canvas = HudGetCanvas();
    canvas->PixelProjection(kHudScreenWidth, kHudScreenHeight);
    if (WarningShown())
        canvas->Text(gFont, kHudScreenWidth / 2, kWarningY, 1.0f, kHudWhite, TEXT_ALIGN_CENTRE,
                     HudUiText(HUD_TEXT_WRONG_WAY));
    int digit = CountdownDigit();
    if (digit >= 0)
    {
        // One character holds digits up to 9, so mCountdownLength must not be above 9.
        char16_t text[2] = {(char16_t)(u'0' + digit), 0};
        canvas->Text(gFont, kHudScreenWidth / 2, kCountdownY, 1.0f, kHudWhite, TEXT_ALIGN_CENTRE, text);
    }
    // Set even while the arrow is hidden, so that the smoother is already following the heading
    // when the arrow appears.
    mArrow.SetTarget(ArrowAngle(mRacerPos, mRacerForward, mResetPoint));
    // Drawn last, because DrawArrow replaces the pixel projection that the texts need.
    if (ArrowShown())
        DrawArrow();
    return 1;
}

// What the mower puts over its viewport: the head-up display children chosen by the HUD mode's mask, or
// the developer's readout; and the developer keys.
#include "Buggy1.h"

#include "DInput.h"
#include "Game.h"
#include "HudCanvas.h"
#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudParts.h"
#include "HudRacerList.h"
#include "HudSpeedometer.h"
#include "ModelInstance.h"
#include "MowerPresentation.h"
#include "MowerTuning.h"
#include "PhysObject.h"
#include "Profile.h"
#include "SlController.h"
#include "SlInput.h"
#include "TextFont.h"
#include "TrackZone.h"
#include "TweakCursor.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace
{
constexpr int kDeveloperHudMode = 3;
constexpr uint32_t kReadoutColour = 0xFFFFFF00;
constexpr uint32_t kReadoutSelected = 0xFFFF0000;
constexpr float kReadoutX = 8.0f;
constexpr float kReadoutY = 8.0f;
constexpr int kReadoutLine = 128;
constexpr int kFlagRacing = 1;
constexpr int kFlagHeld = 2;

// The pen of the developer readout: Line draws at y and then moves it down by one line of the
// font.
struct Readout
{
    TextFont* font;
    float y;
};

// The attribute lets the compiler check the arguments against the format, which is parameter 3
// with its values from 4 on.
void Line(Readout* r, uint32_t colour, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats in plain characters first and then widens the text for the canvas. A line longer than
// 127 characters is cut.
void Line(Readout* r, uint32_t colour, const char* format, ...)
{
    char narrow[kReadoutLine];
    va_list args;
    va_start(args, format);
    vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    char16_t text[kReadoutLine];
    HudFormat(text, kReadoutLine, "%s", narrow);
    // The formats end in a newline, but each call draws a single line, so the text is ended there.
    for (char16_t* c = text; *c; ++c)
        if (*c == u'\n')
            *c = 0;
    HudGetCanvas()->Text(r->font, kReadoutX, r->y, 1.0f, colour, TEXT_ALIGN_LEFT, text);
    r->y += r->font ? r->font->lineAdvance : 0.0f;
}

} // namespace

// Copies the mower's state into the panels and makes visible those whose bit is set in mask. It
// only ever switches panels on; RenderOverlay hides them all beforehand.
void Buggy1::FeedHud(uint32_t mask)
{
    // The off-track panel does not depend on the mask: it is fed whenever the mower has a current
    // zone, so no HUD mode hides the warning.
    if (TrackZone* zone = CurrentZone())
        if (HudOffTrack* off = HudChild<HudOffTrack>(MOWER_HUD_OFF_TRACK))
        {
            TrackZone* next = NextZone(zone);
            off->mOffTrackTime = mOffTrackTime;
            // Without a next zone the panel keeps the reset point it had.
            if (next)
                next->GetResetPoint(&off->mResetPoint);
            off->mRacerPos = mPos;
            // The third row of the rotation is the mower's forward direction in the world.
            off->mRacerForward = {mRotation.m[2][0], mRotation.m[2][1], mRotation.m[2][2]};
            off->mVisible = 1;
        }
    HudSpeedometer* speed = HudChild<HudSpeedometer>(MOWER_HUD_SPEEDOMETER);
    if (speed && (mask & kHudSpeedometer))
    {
        speed->mSpeed = mDrive.mSpeed;
        speed->SetGear(mDrive.mGearbox.mCurrent);
        speed->mDigital = mProfile ? mProfile->mDigitalSpeedometer : 0;
        speed->mMetric = mProfile ? mProfile->mMetricUnits : 0;
        // The factor has to change together with mMetric, or the dial would show one unit's number
        // under the other's label.
        speed->mUnitFactor = speed->mMetric ? kHudKphFactor : kHudMphFactor;
        speed->mVisible = 1;
    }
    HudLapInfo* info = HudChild<HudLapInfo>(MOWER_HUD_LAP_INFO);
    if (info && (mask & kHudLapInfo))
    {
        info->mLap = mLaps;
        info->mPosition = mPosition;
        info->mVisible = 1;
    }
    HudLapTimes* times = HudChild<HudLapTimes>(MOWER_HUD_LAP_TIMES);
    if (times && (mask & kHudLapTimes))
    {
        times->mLapTime = mLapTime;
        times->mRaceTime = mRaceTime;
        times->mVisible = 1;
    }
    HudRacerList* list = HudChild<HudRacerList>(MOWER_HUD_RACER_LIST);
    if (list && (mask & kHudRacerList))
        list->mVisible = 1;
}

// Hides every panel first, so one that the last mode showed does not linger after a mode change or
// when the HUD is switched off. Returns 0 when the world draws no HUD, else 1.
int Buggy1::RenderOverlay()
{
    if (HudLapInfo* o = HudChild<HudLapInfo>(MOWER_HUD_LAP_INFO))
        o->mVisible = 0;
    if (HudLapTimes* o = HudChild<HudLapTimes>(MOWER_HUD_LAP_TIMES))
        o->mVisible = 0;
    if (HudOffTrack* o = HudChild<HudOffTrack>(MOWER_HUD_OFF_TRACK))
        o->mVisible = 0;
    if (HudSpeedometer* o = HudChild<HudSpeedometer>(MOWER_HUD_SPEEDOMETER))
        o->mVisible = 0;
    if (HudRacerList* o = HudChild<HudRacerList>(MOWER_HUD_RACER_LIST))
        o->mVisible = 0;
    Game* game = Game::Instance();
    if (game && !game->mWorld.drawHud)
        return 0;
    // The range test also guards the mask array, which is indexed by the mode. Without a profile
    // the mask is 0, leaving only the off-track panel.
    if (mHudMode >= 0 && mHudMode < kDeveloperHudMode)
        FeedHud(mProfile ? mProfile->mHudMask[mHudMode] : 0);
    else if (mHudMode == kDeveloperHudMode)
        DrawDeveloperReadout();
    // Set for both kinds of mode; the readout also sets it itself, because its lines are drawn
    // before this point.
    HudGetCanvas()->PixelProjection(kHudScreenWidth, kHudScreenHeight);
    return 1;
}

// Prints the mower's live values from top to bottom. The tweak list in the middle takes as many
// lines as the cursor has entries, so what follows it moves down.
void Buggy1::DrawDeveloperReadout()
{
    Game* game = Game::Instance();
    Readout r = {game ? game->mFontDebug : TextFont::GetCurrent(), kReadoutY};
    HudGetCanvas()->PixelProjection(kHudScreenWidth, kHudScreenHeight);
    const float* slip = mDrive.mWheelSlip;
    const float speed = mDrive.mSpeed;
    // The MU2 line works out the rear grip from the tuning and the slip instead of reading the
    // wheels. With a grip of 2, a slip factor of 0.5 and a slip of 0.2 it shows 2 - 2 x 0.5 x 0.2
    // = 1.8.
    const float rearMu2 = gMowerTuning.mRearMu2;
    const Vec3& d = ImpactStats();
    Line(&r, kReadoutColour, "RollFrictState: %i\n", mDrive.mRollState);
    Line(&r, kReadoutColour, "RR mu2: %f\n", mWheels[MOWER_WHEEL_RR] ? mWheels[MOWER_WHEEL_RR]->mMu2 : 0.0f);
    Line(&r, kReadoutColour, "RPM: %i\n", (int)mDrive.mRpm);
    Line(&r, kReadoutColour, "MPS:%5.2f\n", speed);
    Line(&r, kReadoutColour, "MPH: %5.2f\n", speed * kHudMphFactor);
    Line(&r, kReadoutColour, "Slip[FL]=%6.4f    Slip[FR]=%6.4f\n", slip[MOWER_WHEEL_FL],
         slip[MOWER_WHEEL_FR]);
    Line(&r, kReadoutColour, "Slip[RL]=%6.4f    Slip[RR]=%6.4f\n", slip[MOWER_WHEEL_RL],
         slip[MOWER_WHEEL_RR]);
    Line(&r, kReadoutColour, "MU2[RL]=%6.4f     MU2[RR]=%6.4f\n",
         rearMu2 - rearMu2 * gMowerTuning.mSlipFact * std::fabs(slip[MOWER_WHEEL_RL]),
         rearMu2 - rearMu2 * gMowerTuning.mSlipFact * std::fabs(slip[MOWER_WHEEL_RR]));
    Line(&r, kReadoutColour, "deltaVMax  x=%6.4f  y=%6.4f z=%6.4f\n", d.x, d.y, d.z);
    TrackZone* zone = CurrentZone();
    if (zone)
        Line(&r, kReadoutColour, "ZONE: %s\n", zone->mName);
    else
        Line(&r, kReadoutColour, "ZONE: NONE\n");
    Line(&r, kReadoutColour, "Heading: %2f\n", mHeading);
    // The entry that the minus and equals keys would change is drawn in the selected colour.
    for (int i = 0; i < gTweakCursor.GetCount(); ++i)
        Line(&r, i == gTweakCursor.GetIndex() ? kReadoutSelected : kReadoutColour, "%s: %5f\n",
             gTweakCursor.GetName(i), gTweakCursor.GetValue(i));
    Line(&r, kReadoutColour, "Steer: %2f\n", mDrive.mControls.mSteer.GetValue());
    Line(&r, kReadoutColour, "Cur Wpt : %s\n", mWaypointName ? mWaypointName : "");
    Line(&r, kReadoutColour, "AI State: %i\n", mAiState);
    Line(&r, kReadoutColour, "Throttle: %2f\n", mDrive.mControls.mThrottle.GetValue());
    Line(&r, kReadoutColour, "Brake: %2f\n", mDrive.mControls.mBrake.GetValue());
    Line(&r, kReadoutColour, "Flag State: %i\n", mFlagState);
}

// Takes the events of local mowers only: the state of the mower's own pad, and key presses when
// the developer rule is on. It returns 1 in every case.
int Buggy1::OnInput(SlInputEvent* ev)
{
    if (!ev || !mLocal)
        return 1;
    // The event carries the pad state as a pointer and only that pointer is kept, so the state it
    // points to must live on until the mower reads it.
    if (ev->type == SL_PADSTATE && ev->b == mPad && mPad >= 0 && ev->a)
        mPadState = reinterpret_cast<SlController*>(ev->a);
    else if (ev->type == SL_KEYDOWN && Rules().developer)
        DeveloperKey((int)ev->a);
    return 1;
}

void Buggy1::ZeroVelocities()
{
    const Vec3 zero = {0, 0, 0};
    // Every body is stopped, not just the chassis, since one left moving would pull the others
    // along through its joint. Bodies that were not made are skipped.
    for (PhysObject* o : {mChassis, mRider, mWheels[0], mWheels[1], mWheels[2], mWheels[3]})
        if (o)
        {
            o->SetLinearVel(&zero);
            o->SetAngularVel(&zero);
        }
}

// Rebuilds the mower from a preset on the spot. The new bodies start where the spec puts them, so
// they are brought to rest and then moved to the mower's present place. An unknown preset keeps
// the present spec but still rebuilds.
void Buggy1::UsePreset(int preset)
{
    // The preset is copied, so later changes to this mower's spec leave the preset as it was.
    if (MowerSpec* spec = MowerSpecPreset(preset))
        mSpec = *spec;
    mSpecInUse = &mSpec;
    CreateBodies();
    ZeroVelocities();
    Place(&mRotation, &mPos);
}

void Buggy1::DeveloperKey(int key)
{
    const int shift = SlKeyDown(DIK_LSHIFT);
    switch (key)
    {
    case DIK_1:
    case DIK_2:
    case DIK_3:
    case DIK_4:
        // The key codes of 1 to 4 follow one another, so the difference is the preset index 0 to
        // 3.
        UsePreset(key - DIK_1);
        break;
    case DIK_MINUS:
        shift ? gTweakCursor.DecreaseMore() : gTweakCursor.Decrease();
        break;
    case DIK_EQUALS:
        shift ? gTweakCursor.IncreaseMore() : gTweakCursor.Increase();
        break;
    case DIK_LBRACKET:
        gTweakCursor.Prev();
        break;
    case DIK_RBRACKET:
        gTweakCursor.Next();
        break;
    case DIK_W:
        if (mRiderInstance)
        {
            static int waving = 0;
            waving = !waving;
            if (waving)
                mRiderInstance->BlendCycle(RIDER_CYCLE_WAVE, kMowerWaveWeight, kMowerWaveDelay);
            else
                mRiderInstance->ClearCycle(RIDER_CYCLE_WAVE, kMowerWaveDelay);
        }
        break;
    case DIK_T:
        mDrive.mAutomatic = !mDrive.mAutomatic;
        break;
    case DIK_I:
        mIsAI = !mIsAI;
        // The driver starts afresh on each switch, so no state from before the change steers the
        // mower.
        AiReset();
        break;
    case DIK_O:
        // A static of the drive train, so this key changes every mower, as does the steering
        // differential below.
        DriveTrain::sChassisReaction = !DriveTrain::sChassisReaction;
        break;
    case DIK_P:
        ZeroVelocities();
        break;
    case DIK_D:
        DriveTrain::sSteerDifferential = !DriveTrain::sSteerDifferential;
        break;
    case DIK_F:
        // Held is 2, the same number as kAiStopFlag. Any state other than racing goes to racing,
        // so a second press always gets out of a state this key did not set.
        mFlagState = mFlagState == kFlagRacing ? kFlagHeld : kFlagRacing;
        break;
    case DIK_G:
        mDrawBodies = !mDrawBodies;
        break;
    case DIK_J:
    case DIK_K:
        if (mRiderInstance)
            mRiderInstance->ExecuteAction(key == DIK_J ? RIDER_ACTION_HIT_BACK : RIDER_ACTION_HIT_FRONT, 1.0f,
                                          false);
        break;
    case DIK_L:
        mLane = !mLane;
        // The lanes are 0 and 1, and the other lane must stay the opposite: going from 0 to 1
        // leaves mOtherLane at 0.
        mOtherLane = !mLane;
        break;
    case DIK_V:
        // RiderSwitch returns a reference, so this flips the switch itself; while it is off,
        // UpdateRider leaves the rider's animation standing still.
        RiderSwitch() = !RiderSwitch();
        break;
    default:
        break;
    }
}

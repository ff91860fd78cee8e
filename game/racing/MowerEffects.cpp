// What the mower sounds and feels like, the dust behind it, its rider's lean and knocks, and the head-up
// display children it makes.
#include "Buggy1.h"

#include "Game.h"
#include "HudLapInfo.h"
#include "HudLapTimes.h"
#include "HudOffTrack.h"
#include "HudRacerList.h"
#include "HudSpeedometer.h"
#include "ModelInstance.h"
#include "MowerPresentation.h"
#include "MowerSounds.h"
#include "PhysObject.h"
#include "Profile.h"
#include "Rumble.h"
#include "TrackList.h"

#include <cmath>

namespace
{
struct HudPlacement
{
    const char* className;
    float x, y;
};

// Row i makes HUD child i, so the rows must stay in the order of the MOWER_HUD indices.
constexpr HudPlacement kHudPlacements[MOWER_HUD_COUNT] = {
    {HudLapInfo::kClassName, -0.9f, 0.9f},   {HudLapTimes::kClassName, -0.9f, 0.9f},
    {HudOffTrack::kClassName, 0.0f, 0.5f},   {HudSpeedometer::kClassName, 0.58f, -0.56f},
    {HudRacerList::kClassName, -0.9f, 0.9f},
};
// The mower's off-track display warns at once and counts down from one second on.
constexpr float kOffTrackWarning = 0.0f;
constexpr float kOffTrackCountdown = 1.0f;
constexpr float kOffTrackLength = 5.0f;
constexpr float kLandingPulse[3] = {0.5f, 0.2f, 0.2f};
constexpr float kImpactPulse[3] = {0.7f, 1.0f, 0.4f};

// The fonts belong to the display classes, not to one panel, so each mower that makes a HUD sets
// them again for all.
void SetHudFonts(Game* game)
{
    HudLapInfo::SetFont(game->mFontSmall);
    HudLapTimes::SetFont(game->mFontSmall);
    HudRacerList::SetFont(game->mFontSmall);
    HudOffTrack::SetFont(game->mFontLarge);
    HudSpeedometer::SetFonts(game->mFontLarge, game->mFontTitle);
}

// Turns an offset in the mower's own axes into a world point: it is rotated first and then moved
// by the position, so sound and spray points turn with the mower.
Vec3 LocalPoint(const Mat4& rotation, const Vec3& pos, const Vec3& local)
{
    Vec3 out;
    Mat4TransformVector(&local, &rotation, &out);
    return {pos.x + out.x, pos.y + out.y, pos.z + out.z};
}
} // namespace

// Returns child as a T, or NULL unless it is still the entity this mower made. The serial lookup
// comes before the pointer is followed, because a freed entity must not be read. The proc then
// proves the class, which makes the cast valid, and the parent proves that it still hangs on this
// mower.
template <class T> T* Buggy1::HudChild(int child) const
{
    Ent* e = child >= 0 && child < MOWER_HUD_COUNT ? mHud[child] : nullptr;
    if (!e || EntFindSerial(mHudSerials[child]) != e || e->dead || e->proc != &T::Proc || e->parent != mNode)
        return nullptr;
    return static_cast<T*>(static_cast<Obj3Base*>(e->object));
}

// The template's body is only in this file, so each type used from another file, such as the
// overlay code, has to be instantiated here.
template HudLapInfo* Buggy1::HudChild<HudLapInfo>(int) const;
template HudLapTimes* Buggy1::HudChild<HudLapTimes>(int) const;
template HudOffTrack* Buggy1::HudChild<HudOffTrack>(int) const;
template HudSpeedometer* Buggy1::HudChild<HudSpeedometer>(int) const;
template HudRacerList* Buggy1::HudChild<HudRacerList>(int) const;

// One set of maxima for the whole program: every mower's UpdateImpacts raises it and the developer
// readout shows it.
Vec3& Buggy1::ImpactStats()
{
    static Vec3 stats = {0, 0, 0};
    return stats;
}

// Makes the panels in steps whose order counts: fonts, entities with their places, the race's
// numbers, then the Start message, so a panel already has its numbers when it starts. Without a
// node every child is NULL, and HudChild then skips it.
void Buggy1::CreateHud()
{
    Game* game = Game::Instance();
    if (game)
        SetHudFonts(game);
    for (int i = 0; i < MOWER_HUD_COUNT; ++i)
    {
        mHud[i] = mNode ? EntCreate(kHudPlacements[i].className, mNode, 0, nullptr, nullptr) : nullptr;
        mHudSerials[i] = mHud[i] ? mHud[i]->serial : 0;
        if (Obj3Base* o = mHud[i] ? static_cast<Obj3Base*>(mHud[i]->object) : nullptr)
        {
            Vec3 p = {kHudPlacements[i].x, kHudPlacements[i].y, 0};
            o->SetPos(&p);
        }
    }
    const int racers = game ? game->mNumRacers : 0;
    if (HudLapInfo* info = HudChild<HudLapInfo>(MOWER_HUD_LAP_INFO))
    {
        // The shared rules take the race's laps at the mowers' first update, after the panels are made.
        info->mNumLaps = game ? game->mNumLaps : Rules().numLaps;
        info->mNumRacers = racers;
        info->mPractice = game && game->mGameMode == GM_PRACTICE;
    }
    if (HudRacerList* list = HudChild<HudRacerList>(MOWER_HUD_RACER_LIST))
    {
        list->mCount = racers;
        list->mSlots = game ? game->mRacers : nullptr;
    }
    // The off-track times below are written after Start, so they stand whatever the panel does on
    // starting.
    for (Ent* e : mHud)
        if (e)
            EntSend(e, EntMsg::Start);
    if (HudOffTrack* off = HudChild<HudOffTrack>(MOWER_HUD_OFF_TRACK))
    {
        off->mWarningDelay = kOffTrackWarning;
        off->mCountdownDelay = kOffTrackCountdown;
        off->mCountdownLength = kOffTrackLength;
    }
}

void Buggy1::CreateSprays()
{
    Game* game = Game::Instance();
    // The track's dust colour goes to all the sprays; without a game or a track the default is
    // used.
    uint32_t dust = game && game->mTrack ? game->mTrack->dustColor : kTrackDefaultDustColor;
    for (int i = 0; i < MOWER_SPRAY_COUNT; ++i)
    {
        Vec3 at = mPos;
        if (i == MOWER_SPRAY_SMOKE)
            at.y -= kMowerSmokeDrop;
        mSprays[i] = mNode ? MowerSprayCreate(mNode, i, at, dust) : nullptr;
        mSpraySerials[i] = mSprays[i] ? mSprays[i]->serial : 0;
    }
}

// A spray can be freed without the mower being told. Looking up its serial shows that without
// reading the old pointer, and the slot is emptied so nothing uses it later.
void Buggy1::ForgetFreedSprays()
{
    for (int i = 0; i < MOWER_SPRAY_COUNT; ++i)
        if (mSprays[i] && EntFindSerial(mSpraySerials[i]) != mSprays[i])
            mSprays[i] = nullptr;
}

// Volume and rate follow the smoothed throttle each frame.
void Buggy1::UpdateEngineSound()
{
    SoundVoice* v = mEngineVoice.Get();
    if (!v)
        return;
    MowerEngineTone tone = MowerEngineToneFor(mDrive.mControls.mThrottle.GetValue());
    v->SetVolume(tone.volume);
    v->SetRate(tone.rate);
    Game* game = Game::Instance();
    // With two or more local players there is more than one listener's view, so a local mower's
    // engine sound is not moved along with it; the other mowers' sounds still are.
    if (mLocal && game && game->mNumCurLocalPlayers >= 2)
        return;
    Vec3 at = LocalPoint(mRotation, mPos, kMowerEnginePoint);
    v->SetPosition(&at);
}

// One sound for the frame however many wheels came down in it.
void Buggy1::UpdateLanding()
{
    for (int i = 0; i < kMowerWheelCount; ++i)
    {
        // A landing is a wheel that touches now and did not before, so mTouchedPrev must still
        // hold the earlier contacts when this runs.
        if (!mWheels[i] || !mWheels[i]->mTouched || mTouchedPrev[i])
            continue;
        PlaySound(MowerSoundGet(MOWER_SOUND_LANDING), kMowerLandingVolume, &mPos);
        if (mLocal && mPad >= 0)
            RumblePulse(mPad, kLandingPulse[0], kLandingPulse[1], kLandingPulse[2]);
        break;
    }
}

void Buggy1::UpdateSprays()
{
    // A mower without a profile draws its dust; only a profile can switch it off.
    const int dust = !mProfile || mProfile->mDrawDust;
    if (!dust)
    {
        for (Ent* spray : mSprays)
            MowerSpraySet(spray, "rate", 0);
        return;
    }
    // The smoke trail keeps its last rate while the wheel is off the ground: a hop does not cut it off.
    MowerSpraySet(mSprays[MOWER_SPRAY_LEFT_CLODS], "rate", 0);
    MowerSpraySet(mSprays[MOWER_SPRAY_RIGHT_CLODS], "rate", 0);
    PhysObject* rl = mWheels[MOWER_WHEEL_RL];
    PhysObject* rr = mWheels[MOWER_WHEEL_RR];
    // The right rear wheel alone drives the smoke. The axle lies along x, so the x part of its own
    // angular velocity is the rolling spin.
    if (rr && rr->mTouched)
    {
        Vec3 spin;
        rr->GetLocalAngularVel(&spin);
        MowerSprayPlace(mSprays[MOWER_SPRAY_SMOKE], LocalPoint(mRotation, mPos, kMowerSmokePoint));
        MowerSpraySet(mSprays[MOWER_SPRAY_SMOKE], "rate", MowerSmokeRateForSpin(spin.x));
    }
    const struct
    {
        PhysObject* wheel;
        int kind;
        float slip;
        Vec3 point;
    } clods[2] = {{rl, MOWER_SPRAY_LEFT_CLODS, mDrive.mWheelSlip[MOWER_WHEEL_RL], kMowerLeftClodPoint},
                  {rr, MOWER_SPRAY_RIGHT_CLODS, mDrive.mWheelSlip[MOWER_WHEEL_RR], kMowerRightClodPoint}};
    for (const auto& c : clods)
    {
        // Both clod rates were set to 0 above, so a wheel in the air or without positive slip
        // throws nothing this frame. Written this way, the test also rejects a slip that is not a
        // number.
        if (!c.wheel || !c.wheel->mTouched || !(c.slip > 0))
            continue;
        MowerClodSettings s = MowerClodsForSlip(c.slip);
        MowerSprayPlace(mSprays[c.kind], LocalPoint(mRotation, mPos, c.point));
        MowerSpraySet(mSprays[c.kind], "rate", s.rate);
        MowerSpraySet(mSprays[c.kind], "speedMin", s.speedMin);
        MowerSpraySet(mSprays[c.kind], "speedMax", s.speedMax);
    }
}

void Buggy1::UpdateRumble()
{
    if (!mLocal || mPad < 0 || mController < 0 || !mProfile)
        return;
    MowerRumbleInput in = {mProfile->mEngineVibration != 0, mRaceStarted, mDrive.mEngineRunning,
                           mDrive.mSpeed, mDrive.mControls.mThrottle.GetValue()};
    float low, high;
    // When MowerRumbleFor returns 0 the motors are left alone and low and high are not used.
    if (MowerRumbleFor(in, &low, &high))
        RumbleSetMotors(mPad, low, high);
}

// Blends three cycles each frame: one for the sideways lean, one upright and one for the fore and
// aft lean. The delays are 0 because the lean values are smoothed already and a second easing
// would lag behind the steering.
void Buggy1::UpdateRider(float dt)
{
    if (!RiderSwitch() || !mRiderInstance)
        return;
    MowerLeanWeights w =
        MowerLeanFor(mDrive.mControls.mLeanSide.GetValue(), mDrive.mControls.mLeanFwd.GetValue());
    mRiderInstance->BlendCycle(w.sideCycle, w.side, 0.0f);
    mRiderInstance->BlendCycle(RIDER_CYCLE_UPRIGHT, w.upright, 0.0f);
    mRiderInstance->BlendCycle(w.foreCycle, w.fore, 0.0f);
    mRiderInstance->Update(dt);
}

// A frame without a time step measures nothing: dividing by it would fake a knock.
void Buggy1::UpdateImpacts(float dt)
{
    if (!mChassis || !(dt > 0))
        return;
    Vec3 v, a;
    mChassis->GetLocalLinearVel(&v);
    int hit = MowerImpactTest(mPrevLocalVel, v, dt, &a);
    // Stored before the cooldown return, so the first test after a cooldown compares two
    // neighbouring frames and not the speed from before the last knock.
    mPrevLocalVel = v;
    Vec3& stats = ImpactStats();
    stats = {std::fmax(stats.x, a.x), std::fmax(stats.y, a.y), std::fmax(stats.z, a.z)};
    // The cooldown keeps one crash from setting off a knock on every frame. The frame in which it
    // runs out still returns, so a new knock counts from the next one; the maxima above are kept
    // up throughout.
    if (mImpactCooldown > 0)
    {
        mImpactCooldown -= dt;
        return;
    }
    if (!hit)
        return;
    if (mRiderInstance)
        mRiderInstance->ExecuteAction(a.x >= 0 ? RIDER_ACTION_HIT_FRONT : RIDER_ACTION_HIT_BACK, 1.0f, false);
    PlaySound(MowerSoundGet(MOWER_SOUND_IMPACT), kMowerImpactVolume, &mPos);
    if (mLocal && mPad >= 0)
        RumblePulse(mPad, kImpactPulse[0], kImpactPulse[1], kImpactPulse[2]);
    mImpactCooldown = kMowerImpactCooldown;
}

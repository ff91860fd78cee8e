/*
 * Steers a Buggy1 along two linked waypoint lanes and works its pedals and gears. AiUpdate first
 * moves to the next waypoint if the previous update asked for it through mAdvance, then looks for
 * nearby racers, then lets the current state choose the steering. Gear, throttle and brake follow
 * from the state and the distances just measured, and AiApply smooths the results into
 * mDrive.mControls. mSteerOut, mThrottleOut and mBrakeOut carry the wishes between these steps,
 * and mSkill, which drifts around mAggro, shifts the speeds the driver accepts. A broken waypoint
 * chain ends in AI_OFF, which centres the steering and brakes.
 */
#include "MowerAi.h"
#include "Buggy1.h"
#include "EntSearch.h"
#include "PhysConstants.h"
#include "PhysObject.h"
#include "RacerList.h"
#include "SlLog.h"
#include "SlRand.h"
#include "Waypoint.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr char kNoWaypointName[] = "";

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

float Cube(float v)
{
    return v * v * v;
}

// Squared, and without the height: compare it with kAiCornerSegment2, not with kAiCornerSegment.
float GroundDistance2(const Vec3& a, const Vec3& b)
{
    float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Blend(const Vec3& a, const Vec3& b, float t)
{
    return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t};
}

// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
float SafeAcos(float c)
{
    if (c > 1)
        return 0;
    if (c < -1)
        return std::numbers::pi_v<float>;
    return std::acos(c);
}

// The ground direction a -> b, or 0 when the points coincide in the ground plane.
int GroundDirection(const Vec3& a, const Vec3& b, Vec3* out)
{
    Vec3 d = {b.x - a.x, 0, b.z - a.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(len > 0) || !std::isfinite(len))
        return 0;
    *out = {d.x / len, 0, d.z / len};
    return 1;
}

// The turn at b between a -> b and b -> c; 0 when either leg has no direction.
float TurnAngle(const Waypoint* a, const Waypoint* b, const Waypoint* c)
{
    Vec3 in, out;
    if (!GroundDirection(a->mPos, b->mPos, &in) || !GroundDirection(b->mPos, c->mPos, &out))
        return 0;
    return SafeAcos(Dot(in, out));
}

const char* NameOf(const Waypoint* w)
{
    return w ? w->mName : kNoWaypointName;
}
} // namespace

// The signed ground angle from forward to the target, positive to the right. With forward +z and
// right +x, a target at (10, 0, 10) from the mower gives +0.785 and one at (-10, 0, 10) gives
// -0.785. The length is held at kAiTiny or more so that a target on the spot does not divide by
// zero; it then yields pi/2.
float Buggy1::Bearing(const Vec3& from, const Vec3& forward, const Vec3& right, const Vec3& to,
                      float* distance)
{
    Vec3 d = {to.x - from.x, 0, to.z - from.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(len >= kAiTiny))
        len = kAiTiny;
    if (distance)
        *distance = len;
    d = {d.x / len, 0, d.z / len};
    float angle = SafeAcos(Dot(forward, d));
    return Dot(right, d) < 0 ? -angle : angle;
}

// Slides from the straight speed to the tight one as the corner grows, and stays at the tight one
// once corner * kAiCornerWeight reaches 1. Skill moves both ends by the same amount, so the gap
// between them is constant.
float Buggy1::AiTargetSpeed(float skill, float corner)
{
    const float s = skill * kAiSpeedSkill;
    const float straight = s + kAiSpeedStraight;
    const float tight = s + kAiSpeedTight;
    return straight - (straight - tight) * std::fmin(corner * kAiCornerWeight, 1.0f);
}

// The distance at which a waypoint counts as reached. It grows with speed, so a fast mower turns
// to the next one earlier.
float Buggy1::AiReach() const
{
    return std::fmax(kAiReachMin, kAiReachSpeed * mDrive.mSpeed);
}

float Buggy1::MaxSteer() const
{
    return mSpec.mMaxSteer > 0 ? mSpec.mMaxSteer : kMowerDefaultMaxSteer;
}

// The angle becomes a share of full lock and is then cubed, which keeps the sign and softens small
// corrections: half lock gives 0.125, full lock 1.
void Buggy1::SetSteerOut(float a)
{
    const float m = MaxSteer();
    a = Clamp(a, -m, m);
    if (a > -kAiSteerDeadZone && a < kAiSteerDeadZone)
        a = 0;
    mSteerOut = Cube(a / m);
}

// An angle to the right is clamped to 0, so the result lies in -1..0 and a left turn cannot be
// steered the other way.
void Buggy1::SetSteerLeftOnly(float a)
{
    const float m = MaxSteer();
    mSteerOut = Cube(Clamp(a, -m, 0) / m);
}

void Buggy1::SetSteerRightOnly(float a)
{
    const float m = MaxSteer();
    mSteerOut = Cube(Clamp(a, 0, m) / m);
}

void Buggy1::AiResetOutputs()
{
    mSteerOut = mThrottleOut = mBrakeOut = 0;
    mAiThrottle.SetTarget(0);
    mAiBrake.SetTarget(0);
    mAiSteer.SetTarget(0);
    mAiThrottle.SetSmoothTime(kAiPedalSmoothTime);
    mAiBrake.SetSmoothTime(kAiPedalSmoothTime);
    mAiSteer.SetSmoothTime(kAiSteerSmoothTime);
    // With no earlier distance to compare, the first measured one counts as getting nearer in
    // AiTurn.
    mTargetDist = mPrevTargetDist = FLT_MAX;
    mPrevPosition = mPosition;
}

void Buggy1::AiReset()
{
    if (mRaceStarted)
        AiReacquire();
    else
        AiFullReset();
}

// Puts the driver at the start waypoint in AI_WAIT. The gate's parity picks the lane: gate 3
// drives lane 1 with lane 0 as the other, gate 2 the reverse. Both waypoints begin at the same
// point and part at the first advance, through their own lane's link.
void Buggy1::AiFullReset()
{
    const int odd = mGate & 1;
    mLane = odd ? 1 : 0;
    mOtherLane = odd ? 0 : 1;
    if (FindStartWaypoint(&mWaypoint))
        mAiState = AI_WAIT;
    else
    {
        SlLog(1, "ERROR: No waypoint named WptStart has been created.  Turning off AI.\n");
        mAiState = AI_OFF;
    }
    mOtherWaypoint = mWaypoint;
    mWaypointName = NameOf(mWaypoint);
    mOtherWaypointName = NameOf(mOtherWaypoint);
    mAiThrottle.Reset(0);
    mAiBrake.Reset(0);
    mAiSteer.Reset(0);
    AiResetOutputs();
    mAheadMower = mSideMower = nullptr;
    mAvoiding = mSlowDown = 0;
    mAvoidSteer = 0;
    mBumpTimer = 0;
    mSpinCount = 0;
    mLaneChange = 0;
    mLaneChangeTime = 0;
    mLaneBlend = 0;
    mLaneTimer = kAiLaneTimerStart;
    // Starters from a valid gate begin in a lane change with a random blend, which spreads the
    // field between the lanes. The timer is staggered by gate, so their skill changes do not fall
    // due together.
    if (mGate >= 0 && mGate < kMowerStartGates)
    {
        mLaneTimer = kAiLaneTimerStart + kAiLaneTimerGateStep * mGate;
        mLaneChange = 1;
        mLaneChangeTime = mAggro * kAiSpreadTimeSkill + kAiSpreadTimeBase;
        mLaneBlend = SlRandFloatRange(0, kAiSpreadBlendMax);
    }
    mSkill = mAggro;
    // The first update then steps from the start waypoint to the one after it, even while still
    // waiting.
    mAdvance = 1;
}

// Looks through the direct children of the lane's entity. Unlike the other distance tests here,
// height counts, so a track passing above or below is less likely to be picked.
Waypoint* Buggy1::NearestLaneWaypoint(int lane)
{
    if (!mNode || lane < 0 || lane > 1)
        return nullptr;
    Ent* line = EntFindName(EntRoot(mNode), kAiLaneNames[lane]);
    if (!line)
        return nullptr;
    Waypoint* best = nullptr;
    float bestD2 = FLT_MAX;
    for (Ent* e = line->firstChild; e; e = e->next)
    {
        Waypoint* w = Waypoint::FromNode(e);
        if (!w)
            continue;
        Vec3 d = Sub(w->mPos, mPos);
        float d2 = Dot(d, d);
        if (!best || d2 < bestD2)
        {
            best = w;
            bestD2 = d2;
        }
    }
    return best;
}

// Resumes from the nearest waypoint q of the lane. The dot product tells whether the mower is
// still short of q as seen along q to r: with q at z = 0 and r at z = 10, a mower at z = -3 gives
// -30 and aims for q, while one at z = 4 gives 40 and aims for r.
void Buggy1::AiReacquire()
{
    Waypoint* q = NearestLaneWaypoint(mLane);
    Waypoint* r = q ? q->GetLink(mLane) : nullptr;
    if (!r)
    {
        SlLog(1, "ERROR: No waypoint has been found.  Turning off AI.\n");
        mAiState = AI_OFF;
        mWaypoint = mOtherWaypoint = nullptr;
    }
    else if (Dot(Sub(r->mPos, q->mPos), Sub(mPos, q->mPos)) < 0)
    {
        mWaypoint = q;
        Waypoint* other = NearestLaneWaypoint(mOtherLane);
        Waypoint* joint = q->GetLink(0);
        // The other lane's nearest waypoint is accepted if it shares link 0 with q; otherwise the
        // two lanes could run out of step.
        mOtherWaypoint = other && joint && other->GetLink(0) == joint ? other : nullptr;
        mAiState = AI_REACQUIRE;
    }
    else
    {
        mWaypoint = r;
        mOtherWaypoint = q->GetLink(mOtherLane);
        mAiState = AI_REACQUIRE;
    }
    // Blending needs the other lane; without it the change would turn the driver off.
    if (!mOtherWaypoint)
        mLaneChange = 0;
    mWaypointName = NameOf(mWaypoint);
    mOtherWaypointName = NameOf(mOtherWaypoint);
    AiResetOutputs();
}

// Moves both lanes one link on. A missing link in the own lane returns before either waypoint has
// changed. If the other lane was lost, it is picked up again from the own waypoint's link.
int Buggy1::AiAdvance()
{
    Waypoint* next = mWaypoint ? mWaypoint->GetLink(mLane) : nullptr;
    if (!next)
    {
        SlLog(1, "ERROR: Waypoint Increment Failed!\n");
        mAiState = AI_OFF;
        return -1;
    }
    Waypoint* from = mOtherWaypoint ? mOtherWaypoint : mWaypoint;
    mOtherWaypoint = from->GetLink(mOtherLane);
    mWaypoint = next;
    mWaypointName = NameOf(mWaypoint);
    mOtherWaypointName = NameOf(mOtherWaypoint);
    // The distance to the old waypoint must not be compared with that to the new one.
    mTargetDist = FLT_MAX;
    return 0;
}

// Adds up the turns ahead for as long as the waypoints stay close together, so a bend made of two
// turns of 0.5 rad counts as 1.0. The turns are unsigned: a left and a right add up instead of
// cancelling. The depth limit and the return to the starting point stop the walk on a closed lane.
float Buggy1::CornerSeverity(Waypoint* a, Waypoint* b) const
{
    Waypoint* const start = a;
    float sum = 0;
    for (int depth = 0; depth < kAiCornerMaxDepth && a && b; ++depth)
    {
        Waypoint* c = b->GetLink(mLane);
        if (!c)
            break;
        sum += TurnAngle(a, b, c);
        Waypoint* d = c->GetLink(mLane);
        if (!d || GroundDistance2(c->mPos, d->mPos) > kAiCornerSegment2)
            break;
        a = b;
        b = c;
        if (a == start)
            break;
    }
    return sum;
}

// Drops the pointers to w and renews the names, so neither refers to it any more. Losing mWaypoint
// turns the driver off at the next AiFollow or AiTurn, unless AiReacquire finds a new one first.
void Buggy1::AiForgetWaypoint(const Waypoint* w)
{
    if (mWaypoint == w)
        mWaypoint = nullptr;
    if (mOtherWaypoint == w)
        mOtherWaypoint = nullptr;
    mWaypointName = NameOf(mWaypoint);
    mOtherWaypointName = NameOf(mOtherWaypoint);
}

int Buggy1::AiTargetInfo()
{
    Waypoint* next = mWaypoint ? mWaypoint->GetLink(mLane) : nullptr;
    if (!next)
        return -1;
    Vec3 t1 = mWaypoint->mPos;
    Vec3 t2 = next->mPos;
    // During a lane change the targets lie between the lanes: with mLaneBlend 0.25, the own point
    // at x = 0 and the other at x = 8, the driver aims at x = 2. This needs both the other
    // waypoint and its link, or the call fails before any result is written.
    if (mLaneChange)
    {
        Waypoint* otherNext = mOtherWaypoint ? mOtherWaypoint->GetLink(mOtherLane) : nullptr;
        if (!otherNext)
            return -1;
        t1 = Blend(t1, mOtherWaypoint->mPos, mLaneBlend);
        t2 = Blend(t2, otherNext->mPos, mLaneBlend);
    }
    mSegmentLength = std::sqrt(GroundDistance2(t1, t2));
    const Vec3& f = mDrive.mForwardFlat;
    const Vec3& r = mDrive.mRightFlat;
    mTargetAngle = Bearing(mPos, f, r, t1, &mTargetDist);
    mNextAngle = Bearing(mPos, f, r, t2, nullptr);
    mCorner = mSegmentLength > kAiCornerSegment ? 0 : CornerSeverity(mWaypoint, next);
    return 0;
}

void Buggy1::AiSpinCheck()
{
    const float speed = mDrive.mSpeed;
    const float spin = mChassis ? mChassis->GetAngularSpeed() : 0;
    // The speed test comes first, so the division cannot meet a mower at rest.
    if (speed >= kAiSpinSpeed && spin / speed > kAiSpinRatio)
        mSpinCount += 1;
    else
        mSpinCount = 0;
    if (mSpinCount > kAiSpinFrames)
    {
        // Restarting at 1 asks for another kAiSpinFrames spinning updates before the next
        // slowdown.
        mSpinCount = 1;
        mSlowDown = 1;
    }
}

void Buggy1::AiScanTraffic()
{
    const float range = std::fmax(kAiScanMin, kAiScanSpeed * mDrive.mSpeed);
    mAheadMower = mSideMower = nullptr;
    mAheadDist = mSideDist = range;
    for (int i = 0; i < RacerList::Count(); ++i)
    {
        Buggy1* other = RacerList::Get(i);
        if (!other || other == this)
            continue;
        float d = std::sqrt(GroundDistance2(mPos, other->mPos));
        if (!(d < range) || !(d > 0) || other->mPos.y < mPos.y - kAiScanBelow)
            continue;
        const float c = Dot(Sub(other->mPos, mPos), mDrive.mForwardFlat) / d;
        // The cone ahead narrows with distance, so it covers about the same width: at twice
        // kAiConeWidth its half-angle has tangent 0.5, about 27 degrees, if kAiConeMaxTan allows
        // that much.
        const float k = std::fmax(std::fmin(kAiConeWidth / d, kAiConeMaxTan), 0.0f);
        if (c > std::cos(std::atan(k)) && d < mAheadDist)
        {
            mAheadMower = other;
            mAheadDist = d;
        }
        if (c > 0 && c < kAiSideCos && d < mSideDist)
        {
            mSideMower = other;
            mSideDist = d;
        }
    }
}

// Reacts when the gap would close within kAiAheadTime or is already short. The brake grows as
// contact nears: 0.25 s inside kAiAheadTime asks for 0.25, up to kAiBrakeFull.
void Buggy1::AiReactAhead()
{
    Buggy1* other = mAheadMower;
    const Vec3& f = mDrive.mForwardFlat;
    const Vec3 rel = Sub(other->mPos, mPos);
    const float v = Dot(Sub(mDrive.mVelocity, other->mDrive.mVelocity), f);
    const float df = Dot(rel, f);
    const float dr = Dot(rel, mDrive.mRightFlat);
    if (!((v > 0 && kAiAheadTime * v > df) || df <= kAiAheadNear))
        return;
    const float t = v > kAiTiny ? df / v : df * kAiHuge;
    mSlowDown = 1;
    mBrakeOut = Clamp(kAiAheadTime - t, 0, kAiBrakeFull);
    // With another mower alongside, swerving could hit it, so braking has to do.
    if (mSideMower)
        return;
    mAvoiding = 1;
    mAvoidSteer = MaxSteer() * mBrakeOut;
    if (dr > 0)
        mAvoidSteer = -mAvoidSteer;
    // mLane stays as it is: the change bends the target towards the other lane until
    // mLaneChangeTime runs out, and then the driver returns to its own.
    if (df < kAiLaneChangeNear && !mLaneChange)
    {
        mLaneChange = 1;
        mLaneBlend = kAiLaneChangeBlend;
        mLaneChangeTime = mSkill * kAiLaneChangeSkill + kAiLaneChangeBase;
        SlLog(1, "Execute lane change.\n");
    }
}

// vl and ol share a sign when the two are closing in sideways, and their ratio is the inverse of
// the time to contact. A mower 2 to the right approached at 1 gives 0.5, and the steering goes
// left by kAiSideGain * 0.5, within kAiSideMaxSteer.
void Buggy1::AiReactSide()
{
    Buggy1* other = mSideMower;
    if (!(mSideDist < kAiSideNear))
        return;
    const Vec3& r = mDrive.mRightFlat;
    const float vl = Dot(Sub(mDrive.mVelocity, other->mDrive.mVelocity), r);
    const float ol = Dot(Sub(other->mPos, mPos), r);
    float ratio;
    if (std::fabs(ol) > kAiTiny)
        ratio = vl / ol;
    else
        ratio = ol < 0 ? -vl * kAiHuge : vl * kAiHuge;
    const float e = Clamp(kAiSideGain * ratio, -kAiSideMaxSteer, kAiSideMaxSteer);
    if (ol >= -kAiSideOffset && ol < 0 && vl < 0)
    {
        mAvoidSteer = e;
        mAvoiding = 1;
    }
    else if (ol > 0 && ol <= kAiSideOffset && vl > 0)
    {
        mAvoidSteer = -e;
        mAvoiding = 1;
    }
}

int Buggy1::AiFlagState() const
{
    return mFlagState == kAiStopFlag ? AI_FLAG : AI_FOLLOW;
}

void Buggy1::AiFollow()
{
    mPrevTargetDist = mTargetDist;
    if (AiTargetInfo() < 0)
    {
        mAiState = AI_OFF;
        return;
    }
    const float reach = AiReach();
    const float speed = mDrive.mSpeed;
    if (reach < mTargetDist)
    {
        // mAvoidSteer outlives the update, so it is cleared when neither reaction has set it this
        // time.
        if (!mAvoiding)
            mAvoidSteer = 0;
        SetSteerOut(mAvoidSteer + mTargetAngle);
        mAiState = AiFlagState();
        return;
    }
    SetSteerOut(mAvoidSteer);
    mAdvance = 1;
    // Waypoint reached. Where a short segment follows, the sign of mNextAngle picks the turn
    // state, provided the mower is fast enough to need one.
    if (mSegmentLength < kAiCornerSegment)
    {
        if (mNextAngle > 0 && speed > kAiTurnSpeed)
            mAiState = AI_TURN_RIGHT;
        else if (mNextAngle < 0 && speed > kAiTurnSpeed)
            mAiState = AI_TURN_LEFT;
        else
            mAiState = AiFlagState();
        return;
    }
    if (mFlagState == kAiStopFlag && speed < kAiTurnSpeed)
    {
        mAiState = AI_FLAG;
        mLane = 0;
        return;
    }
    mAiState = AI_FOLLOW;
}

// Holds a one-sided steer towards the point after the waypoint until the waypoint is passed or
// leaves the bearing window. The right turn ends as soon as the mower is within reach or stops
// getting nearer; the left turn lasts until both are so.
void Buggy1::AiTurn(int right)
{
    mPrevTargetDist = mTargetDist;
    if (AiTargetInfo() < 0)
    {
        mAiState = AI_OFF;
        return;
    }
    if (!mAvoiding)
        mAvoidSteer = 0;
    const float reach = AiReach();
    const int onBearing = mTargetAngle > -kAiTurnBearing && mTargetAngle < kAiTurnBearing;
    const int nearing = mTargetDist < mPrevTargetDist;
    const int outside = reach < mTargetDist;
    if (right ? (outside && nearing && onBearing) : ((outside || nearing) && onBearing))
    {
        // Avoidance that pulls against the turn is dropped, and avoidance into the turn is added.
        if (right)
            SetSteerRightOnly(mAvoidSteer >= 0 ? mAvoidSteer + mNextAngle : mNextAngle);
        else
            SetSteerLeftOnly(mAvoidSteer > 0 ? mNextAngle : mAvoidSteer + mNextAngle);
        return;
    }
    mSlowDown = 0;
    mAdvance = 1;
    mAiSteer.SetTarget(mAvoidSteer);
    // On a short segment the state stays in the turn, so a bend of several waypoints is taken as
    // one.
    if (mSegmentLength > kAiCornerSegment)
    {
        mAiState = AI_FOLLOW;
        SetSteerOut(mNextAngle);
    }
}

void Buggy1::AiGearAndThrottle()
{
    Gearbox& box = mDrive.mGearbox;
    const float speed = mDrive.mSpeed;
    if (mAiState == AI_OFF)
    {
        box.Reset();
        mThrottleOut = 0;
        return;
    }
    // The stop flag is ignored in the turn states.
    const int flagged = (mAiState == AI_FOLLOW || mAiState == AI_FLAG) && mFlagState == kAiStopFlag;
    int chosen = 0;
    float x = 0;
    switch (box.mTarget)
    {
    case GEAR_REVERSE:
    case GEAR_NEUTRAL:
        box.ShiftUp();
        break;
    case GEAR_FIRST:
        if (!flagged && speed > kAiFirstGearUpSpeed)
            box.ShiftUp();
        x = flagged ? kAiThrottleFlag : kAiThrottleFull;
        chosen = 1;
        break;
    case GEAR_SECOND:
        if (speed < kAiSecondGearDownSpeed)
            box.ShiftDown();
        x = flagged ? kAiThrottleFlag : mSecondGearThrottle;
        chosen = 1;
        break;
    }
    // Out of reverse or neutral the throttle keeps its last value while the gearbox shifts up.
    if (!chosen)
        return;
    mThrottleOut = x;
    const float reach = AiReach();
    if (mAiState == AI_FOLLOW && mSegmentLength < kAiCornerSegment && AiApproachingFast(reach))
        mThrottleOut = 0;
    else if (mAiState == AI_FLAG && speed > kAiFlagSpeed)
        mThrottleOut = 0;
}

// True between one and two reaches from the waypoint: with a reach of 6 it can hold at 9 but not
// at 13.
int Buggy1::AiApproachingFast(float reach) const
{
    return reach < mTargetDist && mTargetDist < 2 * reach && AiTargetSpeed(mSkill, mCorner) < mDrive.mSpeed;
}

void Buggy1::AiBrake()
{
    const float speed = mDrive.mSpeed;
    switch (mAiState)
    {
    case AI_FOLLOW:
        if (mSegmentLength < kAiCornerSegment)
        {
            // With mSlowDown set and no fast approach, mBrakeOut keeps its value, such as the
            // graded one from AiReactAhead. AiBrake must therefore run after the traffic
            // reactions.
            if (AiApproachingFast(AiReach()))
                mBrakeOut = kAiBrakeFull;
            else if (!mSlowDown)
                mBrakeOut = 0;
        }
        else
            mBrakeOut = mSlowDown ? kAiBrakeFull : 0;
        return;
    case AI_TURN_LEFT:
    case AI_TURN_RIGHT:
        mBrakeOut = AiTargetSpeed(mSkill, mCorner) < speed || mSlowDown ? kAiBrakeFull : 0;
        return;
    case AI_FLAG:
        mBrakeOut = speed > kAiFlagSpeed ? kAiBrakeFull : 0;
        return;
    case AI_OFF:
        mBrakeOut = kAiBrakeFull;
        return;
    }
}

void Buggy1::AiApply(float dt)
{
    mAiSteer.SetTarget(mSteerOut);
    mAiBrake.SetTarget(mBrakeOut);
    mAiThrottle.SetTarget(mThrottleOut);
    mAiSteer.Update(dt);
    mAiBrake.Update(dt);
    mAiThrottle.Update(dt);
    MowerControls& c = mDrive.mControls;
    c.mSteer.SetTarget(mAiSteer.GetValue());
    c.mBrake.SetTarget(mAiBrake.GetValue());
    c.mThrottle.SetTarget(mAiThrottle.GetValue());
    AiAdjustSkill(dt);
    mSecondGearThrottle = kAiSecondThrottleSkill * mSkill + kAiSecondThrottleBase;
}

void Buggy1::AiAdjustSkill(float dt)
{
    mLaneTimer -= dt;
    if (mDrive.mSpeed > (mAggro + 1) * kAiCapSkill + kAiCapBase)
        mSlowDown = 1;
    // A contact is used once: mPartner is cleared below, and the regular adjustment is left out
    // for this update. A PHYS_CAT_BUMP partner lowers the skill, a chassis raises it, and the
    // timer is pushed back so that a lasting contact does not change it at each update.
    PhysObject* b = mChassis ? mChassis->mPartner : nullptr;
    if (b)
    {
        mSlowDown = 1;
        const uint32_t cat = b->mCategoryBits;
        if (cat == PHYS_CAT_BUMP || cat == PHYS_CAT_CHASSIS)
        {
            mBumpTimer = kAiBumpTime;
            if (mLaneTimer < kAiBumpLaneTimer)
            {
                mSkill += cat == PHYS_CAT_BUMP ? -kAiBumpSkill : kAiBumpSkill;
                mLaneTimer += kAiBumpLaneDelay;
            }
        }
        mChassis->mPartner = nullptr;
        mSkill = Clamp(mSkill, -1, 1);
        return;
    }
    mBumpTimer -= dt;
    if (mBumpTimer > 0)
        mSlowDown = 1;
    if (mLaneTimer >= 0)
        return;
    mLaneTimer += kAiAdjustPeriod;
    // A smaller mPosition than at the last check raises the skill. An unchanged one moves it up or
    // down at random, with mAggro setting the odds: 0.5 puts the threshold at 0.75. A larger one
    // is just noted.
    if (mPosition < mPrevPosition)
    {
        mSkill += kAiAdjustSkill;
        mPrevPosition = mPosition;
    }
    else if (mPosition == mPrevPosition)
        mSkill += SlRandFloat(1) < (mAggro + 1) / 2 ? kAiAdjustSkill : -kAiAdjustSkill;
    else
        mPrevPosition = mPosition;
    // The pull draws the skill back to mAggro, so a run of gains or losses does not carry it off
    // for good.
    mSkill += (mAggro - mSkill) * kAiAdjustPull;
    mSkill = Clamp(mSkill, -1, 1);
}

void Buggy1::AiUpdate(float dt)
{
    if (mChassis)
        mChassis->Enable();
    if (mLaneChange)
    {
        mLaneChangeTime -= dt;
        if (mLaneChangeTime < 0)
        {
            mLaneChange = 0;
            SlLog(1, "Exit lane change.\n");
        }
    }
    // This comes before the state's work, so the targets are measured against the new waypoint.
    if (mAdvance)
    {
        mAdvance = 0;
        AiAdvance();
    }
    // Cleared before the spin check and the traffic reactions, which set them anew for this
    // update's steering and braking.
    mAvoiding = 0;
    mSlowDown = 0;
    AiSpinCheck();
    AiScanTraffic();
    if (mAheadMower)
        AiReactAhead();
    if (mSideMower)
        AiReactSide();
    switch (mAiState)
    {
    case AI_WAIT:
        if (mDrive.mEngineRunning)
        {
            mDrive.mGearbox.Reset();
            mDrive.mGearbox.ShiftUp();
            mAiState = AI_FOLLOW;
        }
        AiApply(dt);
        return;
    // Lasts a single update: the controls are applied as they stand, and steering begins with the
    // next one.
    case AI_REACQUIRE:
        mAiState = AiFlagState();
        AiApply(dt);
        return;
    case AI_FOLLOW:
    case AI_FLAG:
        AiFollow();
        break;
    case AI_TURN_LEFT:
        AiTurn(0);
        break;
    case AI_TURN_RIGHT:
        AiTurn(1);
        break;
    case AI_OFF:
        SetSteerOut(0);
        break;
    }
    AiGearAndThrottle();
    AiBrake();
    AiApply(dt);
}

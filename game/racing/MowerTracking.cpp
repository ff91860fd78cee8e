/*
 * Follows a mower round the track by its zones and derives laps, race order and resets from that.
 * TrackZones compares the position with the current zone and its successor: entering the successor
 * moves the mower on, and crosses the lap line if its id is 0, while staying outside both for too
 * long calls Respawn. The current zone is a cached pointer that CurrentZone drops once its node is
 * gone, so ask that method before using the zone. GetProgressKey packs laps, zone and distance
 * into one number, and StuckCheck only reports to its caller.
 */
#include "Buggy1.h"
#include "EntSearch.h"
#include "PhysObject.h"
#include "RacerList.h"
#include "SlLog.h"
#include "TrackZone.h"

#include <cmath>

const char* const kTrackZoneStateNames[TZS_COUNT] = {"TZS_NOCURRENT", "TZS_INCURRENT", "TZS_INNEXT",
                                                     "TZS_OUTOFZONE"};

namespace
{
constexpr char kZonesName[] = "Track0Zones";

struct ZonesLookup
{
    Ent* node;
    Ent* root;
    uint64_t freedCount;
};
ZonesLookup gZonesLookup = {};

int gWarnedZoneId = 0;

TrackZone* FirstZoneFrom(Ent* e)
{
    for (; e; e = e->next)
        if (TrackZone* zone = TrackZone::FromNode(e))
            return zone;
    return nullptr;
}

float Distance2(const Vec3& a, const Vec3& b)
{
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int Normalise(Vec3* v)
{
    float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // The negated test makes a NaN length fail too. On failure v is left as it was.
    if (!(len > kDriveMinDirLength) || !std::isfinite(len))
        return -1;
    v->x /= len;
    v->y /= len;
    v->z /= len;
    return 0;
}

Vec3 HeadingForward(float heading)
{
    // Heading 0 faces +z and a quarter turn faces +x, which matches the atan2 in Respawn.
    return {std::sin(heading), 0, std::cos(heading)};
}
} // namespace

// Looked up by name once while no node is freed: every mower asks for it several times a step.
Ent* Buggy1::ZonesNode()
{
    if (!mNode)
        return nullptr;
    Ent* root = EntRoot(mNode);
    ZonesLookup& z = gZonesLookup;
    // The freed count is compared before node->dead is read, since after a free the cached pointer
    // may dangle. A failed lookup leaves node null and is repeated on the next call.
    if (z.node && z.root == root && z.freedCount == EntFreedCount() && !z.node->dead)
        return z.node;
    z.node = EntFindName(root, kZonesName);
    z.root = root;
    z.freedCount = EntFreedCount();
    return z.node;
}

// The zone's node is found by the serial taken with the zone, never read through the zone, which may be
// gone.
int Buggy1::CurrentZoneIsInChain()
{
    Ent* zones = ZonesNode();
    Ent* node = EntFindSerial(mCurrentZoneSerial);
    return mCurrentZone && zones && node && node->parent == zones &&
           TrackZone::FromNode(node) == mCurrentZone;
}

// Pointer and serial have to change together, or CurrentZoneIsInChain would look up the wrong node
// and the zone would be dropped.
void Buggy1::SetCurrentZone(TrackZone* zone)
{
    mCurrentZone = zone;
    mCurrentZoneSerial = zone && zone->mNode ? zone->mNode->serial : 0;
}

TrackZone* Buggy1::CurrentZone()
{
    if (mCurrentZone && !CurrentZoneIsInChain())
    {
        SetCurrentZone(nullptr);
        mZoneState = TZS_NOCURRENT;
    }
    return mCurrentZone;
}

TrackZone* Buggy1::NextZone(TrackZone* zone)
{
    if (!zone || !zone->mNode)
        return nullptr;
    TrackZone* next = FirstZoneFrom(zone->mNode->next);
    if (next)
        return next;
    // Past the last zone the search wraps to the first child, so a lone zone is its own successor.
    Ent* parent = zone->mNode->parent;
    return parent ? FirstZoneFrom(parent->firstChild) : nullptr;
}

TrackZone* Buggy1::FirstZoneAt(float x, float z)
{
    Ent* zones = ZonesNode();
    if (!zones)
        return nullptr;
    for (Ent* e = zones->firstChild; e; e = e->next)
    {
        TrackZone* zone = TrackZone::FromNode(e);
        if (zone && zone->ContainsXZ(x, z))
            return zone;
    }
    return nullptr;
}

void Buggy1::TrackZones(float dt)
{
    if (Rules().ignoreZones)
    {
        mOffTrackTime = 0;
        return;
    }
    const float x = mPos.x, z = mPos.z;
    TrackZone* current = CurrentZone();
    if (!current)
    {
        mOffTrackTime = 0;
        // Without a zone the mower takes the first one that contains it, and no lap is counted
        // even if its id is 0.
        SetCurrentZone(FirstZoneAt(x, z));
        mZoneState = mCurrentZone ? TZS_INCURRENT : TZS_NOCURRENT;
        return;
    }
    if (current->ContainsXZ(x, z))
    {
        mOffTrackTime = 0;
        mZoneState = TZS_INCURRENT;
        return;
    }
    // Only the direct successor is accepted: a mower that skips ahead or drives back is off track
    // until it reaches the current zone or the next one.
    TrackZone* next = NextZone(current);
    if (next && next->ContainsXZ(x, z))
    {
        SetCurrentZone(next);
        mOffTrackTime = 0;
        mZoneState = TZS_INNEXT;
        if (next->mId == 0)
            CrossLapLine();
        return;
    }
    mZoneState = TZS_OUTOFZONE;
    mOffTrackTime += dt;
    if (mOffTrackTime > kMowerOffTrackLimit)
        Respawn();
}

void Buggy1::CrossLapLine()
{
    mLastLap = mLapTime;
    // The first crossing starts lap 1 and sets no best time, because the run up to the line was no
    // full lap.
    if (mLaps == 0)
    {
        mBestLap = 0;
        mLapTime = 0;
        mLaps = 1;
        return;
    }
    // The first full lap is taken as it is, since mBestLap is still 0 and no time would beat it.
    // Laps of 42 and 40 s leave 42, then 40.
    if (mLaps == 1 || mLapTime < mBestLap)
        mBestLap = mLapTime;
    mLapTime = 0;
    mLaps += 1;
}

void Buggy1::LapTiming(float dt)
{
    mLapTime += dt;
    // mLaps is the number of the lap being driven, so in a 3-lap race this clock stops at the
    // fourth crossing, when it becomes 4.
    if (mLaps <= Rules().numLaps)
        mRaceTime += dt;
}

// The key grows with laps and zone id and shrinks with the squared distance to the next zone, so a
// larger key means further ahead. The limits bound how far id and distance can shift it.
int64_t Buggy1::ProgressKey(int laps, int zoneId, float distance2)
{
    if (zoneId > kMowerKeyMaxZoneId && !gWarnedZoneId)
    {
        SlLog(1, "Track zone id %d above %d: ordered as %d\n", zoneId, kMowerKeyMaxZoneId,
              kMowerKeyMaxZoneId);
        gWarnedZoneId = 1;
    }
    int64_t id = zoneId < 0 ? 0 : zoneId > kMowerKeyMaxZoneId ? kMowerKeyMaxZoneId : zoneId;
    float d2 = distance2;
    // NaN fails this comparison as well and counts as farthest away, while a negative value counts
    // as 0.
    if (!(d2 >= 0))
        d2 = std::isnan(d2) ? kMowerKeyMaxDistance2 : 0;
    if (d2 > kMowerKeyMaxDistance2)
        d2 = kMowerKeyMaxDistance2;
    int64_t l = laps < 0 ? 0 : laps;
    return (l * kMowerKeyLapFactor + id + kMowerKeyZoneBase) * kMowerKeyScale - static_cast<int64_t>(d2);
}

int64_t Buggy1::GetProgressKey()
{
    TrackZone* current = CurrentZone();
    if (!current)
        return 0;
    TrackZone* next = NextZone(current);
    float d2 = next ? Distance2(mPos, next->mPos) : 0;
    return ProgressKey(mLaps, current->mId, d2);
}

// Runs three countdowns, each refilled as soon as its condition no longer holds. Returns 1 in the
// step in which one falls below 0; that one is refilled, mTouched is cleared, and the checks after
// it are skipped for the step.
int Buggy1::StuckCheck(float dt)
{
    if (!mChassis)
        return 0;
    Vec3 up;
    mChassis->GetAxisY(&up);
    if (up.y < 0)
    {
        mStuckFlipped -= dt;
        if (mStuckFlipped < 0)
        {
            mStuckFlipped = kMowerStuckFlippedTime;
            mChassis->mTouched = 0;
            return 1;
        }
    }
    else
        mStuckFlipped = kMowerStuckFlippedTime;
    const float speed = mChassis->GetSpeed();
    const float throttle = mDrive.mControls.mThrottle.GetValue();
    const float brake = mDrive.mControls.mBrake.GetValue();
    if (speed < kMowerStuckSpeed && throttle < kMowerStuckThrottle && mChassis->mTouched)
    {
        mStuckPushing -= dt;
        if (mStuckPushing < 0)
        {
            mStuckPushing = kMowerStuckPushingTime;
            mChassis->mTouched = 0;
            return 1;
        }
    }
    else
        mStuckPushing = kMowerStuckPushingTime;
    if (speed < kMowerStuckSpeed && brake > kMowerStuckBrake)
    {
        mStuckReversing -= dt;
        if (mStuckReversing < 0)
        {
            mStuckReversing = kMowerStuckReversingTime;
            mChassis->mTouched = 0;
            return 1;
        }
    }
    else
        mStuckReversing = kMowerStuckReversingTime;
    return 0;
}

// Tries p, then points ever further back along the heading, and returns the index of the first
// with no other mower too near in x and z. The result 0 also covers the case that all are taken,
// when out is p itself. The height stays that of p.
int Buggy1::FindFreeSpot(const Vec3* p, float heading, Vec3* out) const
{
    const Vec3 f = HeadingForward(heading);
    for (int k = 0; k < kMowerSpotCandidates; ++k)
    {
        const float back = k * kMowerSpotStep;
        Vec3 c = {p->x - back * f.x, p->y, p->z - back * f.z};
        int free = 1;
        for (int i = 0; free && i < RacerList::Count(); ++i)
        {
            Buggy1* other = RacerList::Get(i);
            if (!other || other == this)
                continue;
            Vec3 at = other->mPos;
            if (other->mChassis)
                other->mChassis->GetPosition(&at);
            float dx = at.x - c.x, dz = at.z - c.z;
            free = dx * dx + dz * dz >= kMowerSpotClearance2;
        }
        if (free)
        {
            *out = c;
            return k;
        }
    }
    *out = *p;
    return 0;
}

// Takes the slope from the heights on either side of the point and stays straight up if a sample
// fails. at and out must be different vectors, because out is written before at is read.
void Buggy1::GroundNormal(const Vec3* at, Vec3* out)
{
    *out = {0, 1, 0};
    float x0, x1, z0, z1;
    const float s = kMowerNormalSpan;
    if (TerrainHeight(at->x - s, at->z, &x0) || TerrainHeight(at->x + s, at->z, &x1) ||
        TerrainHeight(at->x, at->z - s, &z0) || TerrainHeight(at->x, at->z + s, &z1))
        return;
    Vec3 n = {-(x1 - x0) / (2 * s), 1, -(z1 - z0) / (2 * s)};
    if (Normalise(&n) == 0)
        *out = n;
}

// Puts the mower at rest at its current zone's reset point, or lifts it where it is when it has no
// zone. Laps and current zone are kept, so the race goes on from there.
void Buggy1::Respawn()
{
    if (mFlagState == 0)
        return;
    Vec3 p = mPos;
    float heading = mChassis ? std::atan2(mRotation.m[2][0], mRotation.m[2][2]) : mHeading;
    TrackZone* zone = CurrentZone();
    float h;
    if (zone)
    {
        zone->GetResetPoint(&p);
        heading = zone->GetYaw();
        if (zone->mAgl && TerrainHeight(p.x, p.z, &h) == 0)
            p.y = h;
        p.y += kMowerRespawnLift;
        Vec3 spot;
        FindFreeSpot(&p, heading, &spot);
        p = spot;
    }
    else if (TerrainHeight(p.x, p.z, &h) == 0)
        p.y = h + kMowerRespawnLift;
    else
        p.y += kMowerRespawnLift;
    Vec3 n;
    GroundNormal(&p, &n);
    Vec3 f = HeadingForward(heading);
    // Right is up x forward, and forward is then right x up, so the mower keeps its heading but
    // tilts with the slope. The fallback is the level right vector for the heading.
    Vec3 r = Cross(n, f);
    if (Normalise(&r) != 0)
        r = {std::cos(heading), 0, -std::sin(heading)};
    Vec3 forward = Cross(r, n);
    Normalise(&forward);
    Mat4 rotation;
    Mat4FromAxes(&rotation, &r, &n, &forward);
    mPhysGroup.ZeroVelocities();
    Place(&rotation, &p);
    mRotation = rotation;
    mPos = p;
    mHeading = heading;
    if (mChassis)
        mChassis->Enable();
    mPrevLocalVel = {0, 0, 0};
    // The rig would otherwise glide from where the mower was and pass through it: it starts behind the
    // mower again, as at the start of a race.
    PlaceCamera();
    AiReset();
    ResetStuckTimers();
    mOffTrackTime = 0;
    mRespawns += 1;
}

/*
 * Turns a finished race into profile changes and holds the small rules around a race.
 * RaceBookResults pays brags to slot 0, then, for a track with a usable uuid outside multiplayer,
 * updates the lap record; a points race also books race time, trophies and points and may step the
 * season. The profile is changed in place and marked dirty, but not saved here. The rest assigns
 * grid slots, orders racers by weight, starts or ends a season and picks music.
 */
#include "RacerSlot.h"

#include "Profile.h"
#include "TrackList.h"

#include <algorithm>

namespace
{
int ClampCount(int count)
{
    return std::clamp(count, 0, kRacerSlots);
}

int ValidUuid(const TrackInfo* track)
{
    return track && track->uuid >= 0 && track->uuid < kProfileTrackCount;
}

// The fastest lap of the race so far: racers still out count with the laps they have driven, so a player who
// finishes first is not robbed of the mark by racers behind, and a racer without a lap counts for nothing.
void MarkFastestLap(RacerSlot* slot, const RacerSlot* slots, const float* lapsSoFar, int count)
{
    // A slot without a lap starts at 0 and stays there. Only a strictly faster lap clears the
    // flag, so a tie keeps it.
    slot->fastestLap = slot->bestLap > 0;
    for (int i = 0; i < ClampCount(count); ++i)
    {
        float lap = slots[i].finished || !lapsSoFar ? slots[i].bestLap : lapsSoFar[i];
        if (&slots[i] != slot && lap > 0 && lap < slot->bestLap)
            slot->fastestLap = 0;
    }
}

// A slot booked before its racer completed a lap has no lap time: it never replaces a record.
void BookBestLap(Profile* profile, RacerSlot* slot, const RacerSlot* slots, const float* lapsSoFar, int count,
                 int uuid)
{
    MarkFastestLap(slot, slots, lapsSoFar, count);
    slot->newRecord = 0;
    float& best = profile->mBestLap[uuid];
    // Zero means no record yet, and no positive lap is below it, so it needs its own test.
    if (slot->bestLap > 0 && (best == 0 || best > slot->bestLap))
    {
        best = slot->bestLap;
        profile->MarkDirty();
        slot->newRecord = 1;
    }
    slot->resultFlag = 0;
}

void BookBestRace(Profile* profile, const RacerSlot* slot, int uuid)
{
    float& best = profile->mBestRace[uuid];
    // A slot that has not finished may still hold kRaceNoTime, which is positive and would be
    // booked as a first record.
    if (slot->finished && slot->raceTime > 0 && (best == 0 || best > slot->raceTime))
    {
        best = slot->raceTime;
        profile->MarkDirty();
    }
}

void BookSeasonPoints(Profile* profile, const RacerSlot* slot, int uuid)
{
    int points = kRaceFinishBonus;
    static const int kPlacePoints[3] = {kRacePointsFirst, kRacePointsSecond, kRacePointsThird};
    static const uint8_t kTrophy[3] = {kProfileTrophyFirst, kProfileTrophySecond, kProfileTrophyThird};
    // First place earns 150 + 1500 = 1650 points. A place outside 0 to 2, including the initial
    // -1, earns the 150 alone and no trophy.
    if (slot->place >= 0 && slot->place < 3)
    {
        points += kPlacePoints[slot->place];
        profile->mTrophies[uuid] |= kTrophy[slot->place];
    }
    profile->mSeasonPoints += points;
    profile->mTrackPoints += points;
    profile->MarkDirty();
}

void FinishSeason(Profile* profile)
{
    profile->mFinalPoints = profile->mSeasonPoints;
    profile->mBestSeasonPoints = std::max(profile->mBestSeasonPoints, profile->mSeasonPoints);
    profile->mNextRace = kProfileSeasonOver;
}

// A next race that names no track of the list ends the season rather than pointing past it.
void StepSeason(Profile* profile, const TrackList* list)
{
    // The test is strict: 500 points stay on the track. From zero, one third place (650) moves on,
    // while lower finishes at 150 each need four races (600).
    if (profile->mTrackPoints <= kRaceSeasonStep)
        return;
    const TrackInfo* next = list && profile->mNextRace >= 0 ? list->Find(profile->mNextRace) : nullptr;
    if (!next || next->lastInSeason)
        FinishSeason(profile);
    else
        profile->mNextRace += 1;
    profile->mPracticesLeft = kRacePracticesPerTrack;
    profile->mTrackPoints = 0;
    profile->MarkDirty();
}
} // namespace

void RacerSlot::Reset()
{
    // The assignment below puts back the default of each field, so the grid slot has to be carried
    // across it.
    int32_t grid = gridSlot;
    *this = RacerSlot();
    gridSlot = grid;
}

void RaceAssignGrid(RacerSlot* slots, int count, int g)
{
    count = ClampCount(count);
    if (count == 0)
        return;
    g = std::clamp(g, 0, kRaceGridSlots - 1);
    slots[0].gridSlot = g;
    int next = 0;
    for (int j = 1; j < count; ++j)
    {
        // Steps over the slot already given to slot 0: with g = 2 and count = 4 the grid becomes
        // 2, 0, 1, 3.
        if (next == g)
            ++next;
        slots[j].gridSlot = next++;
    }
}

void RaceSortOrder(const RacerSlot* slots, int count, int* order)
{
    count = ClampCount(count);
    for (int i = 0; i < count; ++i)
    {
        int j = i;
        // Insertion sort; the strict comparison keeps ties in slot order. Weights 5, 9, 9 give the
        // order 1, 2, 0.
        for (; j > 0 && slots[order[j - 1]].weight < slots[i].weight; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
}

int RaceBrags(int mode, int place)
{
    static const int kPlaceBrags[3] = {kRaceBragsFirst, kRaceBragsSecond, kRaceBragsThird};
    if (mode == GM_POINTS)
        return place >= 0 && place < 3 ? kPlaceBrags[place] : kRaceBragsOther;
    return mode == GM_PRACTICE ? kRaceBragsPractice : 0;
}

void RaceBookResults(Profile* profile, RacerSlot* slots, int count, int mode, const TrackInfo* track,
                     const TrackList* list, const float* lapsSoFar)
{
    if (!profile || !slots)
        return;
    RacerSlot* slot = &slots[0];
    slot->brags = RaceBrags(mode, slot->place);
    profile->mBragsTotal += slot->brags;
    profile->mBragsLeft += slot->brags;
    profile->MarkDirty();
    // The uuid indexes the profile's per-track arrays, so nothing below may run without a valid
    // one. Brags are already paid by then.
    if (!ValidUuid(track) || mode == GM_MULTI)
        return;
    int uuid = track->uuid;
    if (mode == GM_POINTS)
    {
        profile->mTrackOpen[uuid] = 1;
        BookBestLap(profile, slot, slots, lapsSoFar, count, uuid);
        BookBestRace(profile, slot, uuid);
        BookSeasonPoints(profile, slot, uuid);
        // Must follow BookSeasonPoints, because it tests the track points that this race has just
        // raised.
        StepSeason(profile, list);
        return;
    }
    if (mode == GM_PRACTICE)
        profile->mPracticesLeft = std::max(profile->mPracticesLeft - 1, 0);
    BookBestLap(profile, slot, slots, lapsSoFar, count, uuid);
}

void RaceStartNewSeason(Profile* profile)
{
    if (!profile)
        return;
    profile->mNextRace = 0;
    profile->mPracticesLeft = kRacePracticesPerTrack;
    profile->mSeasonPoints = 0;
    profile->mTrackPoints = 0;
    profile->MarkDirty();
}

void RaceEndSeason(Profile* profile)
{
    if (!profile)
        return;
    FinishSeason(profile);
    profile->MarkDirty();
}

int RacePickMusic(int count, int last, int random)
{
    if (count <= 0)
        return -1;
    int n = random;
    // Stepping past last can reach count, which wraps to 0: with count 5, last 4 and random 4, the
    // result is 0.
    if (n == last)
        n += 1;
    return n >= count ? 0 : n;
}

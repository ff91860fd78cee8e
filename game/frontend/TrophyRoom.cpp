/*
 * Maps a stop of the trophy room to its camera place, its neighbours, the trophy model and the
 * caption. The functions keep no state: the caller holds the stop number and passes it in. Profile
 * bits come from TrophyBitsOf and go to TrophyModelName and TrophyPlaceText, which test them in
 * the same order, so model and caption agree.
 */
#include "TrophyRoom.h"

#include "Profile.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"

#include <cstdio>

namespace
{
constexpr int kFirstPlaceText = 236;
constexpr int kSecondPlaceText = 237;
constexpr int kThirdPlaceText = 238;
constexpr int kEmptyText = 54;
constexpr float kFacingIn = 1.5708f;
constexpr float kFacingOut = -1.5708f;
constexpr float kFacingBack = 3.1416f;

// The row index is the stop number, so rows must not be reordered. A missing row would not fail to
// compile but leave a stop of zeros at the end.
const TrophyStop kStops[kTrophyStopCount] = {
    {{3.244f, 2.568f, -2.519f}, {4.026f, 1.376f, -3.181f}, 0},
    {{-3.267f, 1.353f, 0.009f}, {-0.081f, 0.697f, 0.022f}, kFacingIn},
    {{-3.267f, 1.353f, 0.331f}, {-0.081f, 0.697f, 0.799f}, kFacingIn},
    {{-2.654f, 1.353f, 0.896f}, {-0.081f, 0.699f, 1.511f}, kFacingIn},
    {{-2.654f, 1.353f, 1.501f}, {-0.081f, 0.697f, 2.196f}, kFacingIn},
    {{-1.987f, 2.185f, 1.499f}, {-4.635f, 1.882f, 3.163f}, kFacingOut},
    {{-2.368f, 2.185f, 1.775f}, {-4.638f, 1.879f, 2.620f}, kFacingOut},
    {{-1.918f, 2.185f, 1.348f}, {-4.640f, 1.882f, 2.103f}, kFacingOut},
    {{-2.368f, 2.157f, 1.185f}, {-4.823f, 1.834f, 1.368f}, kFacingOut},
    {{-2.103f, 2.157f, 0.925f}, {-4.822f, 1.834f, 0.733f}, kFacingOut},
    {{-2.368f, 1.766f, 1.030f}, {-4.811f, 0.848f, 1.022f}, kFacingOut},
    {{-3.310f, 2.161f, 0.035f}, {-4.568f, 1.319f, -2.068f}, kFacingBack},
    {{-3.319f, 2.161f, -0.660f}, {-4.341f, 1.781f, -3.268f}, kFacingBack},
    {{-3.432f, 2.161f, -0.666f}, {-3.492f, 1.781f, -3.269f}, kFacingBack},
    {{-3.005f, 2.161f, -0.666f}, {-2.674f, 1.781f, -3.268f}, kFacingBack},
    {{2.152f, 1.667f, -2.252f}, {2.845f, 1.089f, -3.010f}, 0},
    {{2.926f, 1.968f, -1.469f}, {6.184f, 2.030f, -2.507f}, 0},
    {{2.318f, 2.359f, -1.600f}, {5.807f, 0.761f, -0.578f}, kFacingIn},
    {{3.988f, 0.826f, -1.157f}, {2.746f, 0.697f, 0.667f}, 0},
};
} // namespace

const TrophyStop& TrophyStopAt(int stop)
{
    // A stop out of range falls back to the overview.
    return kStops[stop < 0 || stop >= kTrophyStopCount ? 0 : stop];
}

int TrophyStopBefore(int stop)
{
    // Stop 1 goes to 18, and so does the overview, which stepping never returns to. Both step
    // functions expect a stop from 0 to 18.
    return stop - 1 < kTrophyFirstStop ? kTrophyStopCount - 1 : stop - 1;
}

int TrophyStopAfter(int stop)
{
    return stop + 1 >= kTrophyStopCount ? kTrophyFirstStop : stop + 1;
}

uint8_t TrophyBitsOf(const Profile* profile, int uuid)
{
    if (!profile || uuid < 0 || uuid >= kProfileTrackCount)
        return 0;
    return profile->mTrophies[uuid];
}

int TrophyModelName(uint8_t bits, int stop, char* out, size_t size)
{
    if (!out || size == 0)
        return -1;
    out[0] = '\0';
    // The best place wins when several bits are set. Only the first-place model depends on the
    // stop: stop 7 gives a name ending in Trophy1st007.MD3.
    if (bits & kProfileTrophyFirst)
        snprintf(out, size, kTrophyFirstModel, stop);
    else if (bits & kProfileTrophySecond)
        snprintf(out, size, "%s", kTrophySecondModel);
    else if (bits & kProfileTrophyThird)
        snprintf(out, size, "%s", kTrophyThirdModel);
    return out[0] ? 0 : -1;
}

const char16_t* TrophyPlaceText(uint8_t bits)
{
    if (bits & kProfileTrophyFirst)
        return UiText[kFirstPlaceText];
    if (bits & kProfileTrophySecond)
        return UiText[kSecondPlaceText];
    if (bits & kProfileTrophyThird)
        return UiText[kThirdPlaceText];
    return UiText[kEmptyText];
}

void TrophyCaption(const TrackList* tracks, const Profile* profile, int stop, char16_t* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Emptied first, so each early return below leaves a valid empty caption.
    out[0] = u'\0';
    const TrackInfo* track = tracks && stop > 0 ? tracks->Find(stop - 1) : nullptr;
    if (!track)
        return;
    // The list position picks the track, but its uuid picks the trophy bits, so the two need not
    // match. Without a profile the bits are 0 and the place is the text for none.
    Utf16Format(out, size, u"%s\n%s", track->name, TrophyPlaceText(TrophyBitsOf(profile, track->uuid)));
}

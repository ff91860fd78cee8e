// One player's record: name, options, season progress, records, unlocked and chosen parts, brags. It is
// stored as "Profile.dat", a fixed little-endian image of kProfileFileSize bytes, in the save container
// of its name.
#pragma once

#include "PartKind.h"

#include <cstdint>

constexpr int kProfileFileSize = 2628;
constexpr int kProfileVersion = 3;
constexpr int kProfileNameSize = 22;
constexpr int kProfileTrackCount = 200;
constexpr int kProfileMaxRacers = 8;
constexpr int kProfileMaxLaps = 20;
constexpr int kProfileCameraModes = 3;
constexpr int kProfilePracticesPerTrack = 3;
constexpr int kProfileSeasonOver = -1;
constexpr const char* kProfileFileName = "Profile.dat";

// Trophy bits per track.
constexpr uint8_t kProfileTrophyFirst = 1;
constexpr uint8_t kProfileTrophySecond = 2;
constexpr uint8_t kProfileTrophyThird = 4;

// Head-up display mask bits.
constexpr uint32_t kHudSpeedometer = 2;
constexpr uint32_t kHudRacerList = 4;
constexpr uint32_t kHudLapTimes = 8;
constexpr uint32_t kHudLapInfo = 16;
// The masks of a new profile and of the game options' reset.
constexpr uint32_t kHudFullDefault = 0xFFFFFFFF;
constexpr uint32_t kHudSplitDefault = kHudLapTimes | kHudLapInfo;
constexpr uint32_t kHudCleanDefault = 0;

class Profile
{
  public:
    Profile();

    void SetDefaults();
    // The stored fields into dst; both profiles then count as saved.
    void CopyTo(Profile* dst);
    // Writes the profile into its container when it has changes and a name (0 without either). The file is
    // replaced as a whole, so a failed save leaves the old one. 0, or -1 (logged, still dirty).
    int Save();
    // Save, over a stored profile whose name differs from this one's only in letter case: the player chose
    // to overwrite it. Its folder then takes this profile's spelling.
    int SaveOver();
    // Save, and a failure told to the player in a message box that names the profile's file.
    int SaveOrTell();
    // 0 when the container of name holds a file of kProfileFileSize bytes and version kProfileVersion;
    // every field is then checked and held to its range, and the profile is named after its folder (not
    // after the name in the file), so that it is saved back there. -1 (logged, the record unchanged)
    // otherwise, also for a folder name of kProfileNameSize units or more.
    int Load(const char16_t* name);
    void UnlockEverything();

    // The image of the stored fields; out holds kProfileFileSize bytes.
    void Encode(uint8_t* out) const;
    // A checked image into the record: 0, or -1 (record unchanged) for another version.
    int Decode(const uint8_t* image);
    // Holds the chosen parts and the next race to what the data offers (counts per PartKind, the number of
    // tracks in the season list).
    void ClampToData(const int partCounts[PART_KIND_COUNT], int trackCount);

    // Cut to kProfileNameSize - 1 units; marks the profile changed. 0, or -1 when cut.
    int SetName(const char16_t* name);
    void MarkDirty() { mDirty = 1; }
    int IsDirty() const { return mDirty; }

    char16_t mName[kProfileNameSize];
    int32_t mGridPosition;
    int32_t mRacers;
    int32_t mLaps;
    float mMusicVolume;
    float mEffectsVolume;
    float mMasterVolume;
    // Kept in the file; nothing reads it.
    float mSpareVolume;
    float mEngineVolume;
    float mMenuVolume;
    float mBrightness;
    float mContrast;
    float mGamma;
    float mDrawDistance;
    float mObjectDetail;
    float mTerrainDetail;
    uint8_t mDrawDust;
    uint8_t mDrawClouds;
    int32_t mCameraMode;
    float mVibration;
    float mVibration2;
    uint8_t mEngineVibration;
    uint8_t mMenuVibration;
    uint8_t mRearBrakeLock;
    float mLeanSide;
    float mLeanFront;
    // Full screen, split screen, clean.
    uint32_t mHudMask[3];
    uint8_t mDigitalSpeedometer;
    uint8_t mMetricUnits;
    // Indexed by track uuid.
    uint8_t mTrackOpen[kProfileTrackCount];
    uint8_t mTrophies[kProfileTrackCount];
    uint8_t mUnlocked[PART_KIND_COUNT][kPartKindItemMax];
    // Track list position of the next points race, or kProfileSeasonOver.
    int32_t mNextRace;
    int32_t mPracticesLeft;
    // Seconds by track uuid; 0 = none.
    float mBestLap[kProfileTrackCount];
    float mBestRace[kProfileTrackCount];
    int32_t mSeasonPoints;
    int32_t mTrackPoints;
    int32_t mFinalPoints;
    int32_t mBestSeasonPoints;
    int32_t mBragsTotal;
    int32_t mBragsLeft;
    int32_t mChosen[PART_KIND_COUNT];
    int32_t mAutomatic;

  private:
    void Validate();
    int SaveInto(int over);

    uint8_t mDirty;
};

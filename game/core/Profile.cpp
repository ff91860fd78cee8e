/*
 * Turns a profile into a fixed-size byte image and back, repairs what it reads, and keeps the
 * image as a file in a save folder found by the profile's name. One field table serves both
 * directions: saving runs it with a writer over a zeroed image, loading with a reader into a
 * temporary that is checked before it replaces the live record. mDirty ties the steps together: a
 * save does nothing while it is 0, and a successful save or load clears it. SetName and
 * UnlockEverything raise it here; code that writes fields directly must raise it itself.
 */
#include "Profile.h"

#include "DataProblem.h"
#include "SaveStorage.h"
#include "SlLog.h"
#include "SlStr.h"
#include "Utf16Text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The version sits right behind the last field of the table, mAutomatic, at 2620 with four bytes.
constexpr int kVersionOffset = 2624;
constexpr uint8_t kTrophyBits = kProfileTrophyFirst | kProfileTrophySecond | kProfileTrophyThird;
// A new profile opens the tracks of uuid 0 and 1; the season opens the others as it reaches them.
constexpr int kOpenTracksAtStart = 2;

// Entry 0 belongs to track 1, so UnlockEverything stores each value one index higher and leaves
// track 0 alone.
constexpr float kUnlockedBestLaps[] = {13.16f, 50.89f, 81.8f, 94.4f,  19.37f, 98, 109,    30.9f, 48.5f,
                                       26.7f,  119,    60,    29.81f, 19.72f, 94, 26.23f, 89,    36.04f};
constexpr int kUnlockedBragsLeft = 73;
constexpr int kUnlockedBragsTotal = 720;
constexpr int kUnlockedFinalPoints = 24500;
constexpr int kUnlockedBestSeason = 26000;
constexpr int kUnlockedSeasonPoints = 24500;

uint32_t Get32(const uint8_t* p)
{
    // Built byte by byte, lowest first, so the file reads the same on any host: 01 02 00 00 gives
    // 513. The top byte is cast before the shift because a value of 128 or more would not fit a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

// Moves fields between the record and the image.
class ImageWriter
{
  public:
    explicit ImageWriter(uint8_t* image) : mImage(image) {}
    // Taking const references lets the same field table run over the const Profile that Encode
    // passes.
    void I32(int at, const int32_t& v) { Put32(mImage + at, static_cast<uint32_t>(v)); }
    void U32(int at, const uint32_t& v) { Put32(mImage + at, v); }
    void F32(int at, const float& v)
    {
        // The bit pattern is copied unchanged, so a NaN survives the trip and is left for Validate
        // to replace.
        uint32_t bits;
        memcpy(&bits, &v, sizeof(bits));
        Put32(mImage + at, bits);
    }
    void Byte(int at, const uint8_t& v) { mImage[at] = v; }
    void Bytes(int at, const uint8_t* v, int n) { memcpy(mImage + at, v, n); }
    void Floats(int at, const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(at + 4 * i, v[i]);
    }
    void Text(int at, const char16_t* v, int n)
    {
        // All n units are written, low byte first, including the terminator and whatever follows
        // it.
        for (int i = 0; i < n; ++i)
        {
            mImage[at + 2 * i] = v[i] & 0xFF;
            mImage[at + 2 * i + 1] = v[i] >> 8;
        }
    }

  private:
    uint8_t* mImage;
};

// Mirrors ImageWriter method for method with the same argument order; TransferFields compiles
// against either, so a new kind of field needs a method in both.
class ImageReader
{
  public:
    explicit ImageReader(const uint8_t* image) : mImage(image) {}
    void I32(int at, int32_t& v) { v = static_cast<int32_t>(Get32(mImage + at)); }
    void U32(int at, uint32_t& v) { v = Get32(mImage + at); }
    void F32(int at, float& v)
    {
        uint32_t bits = Get32(mImage + at);
        memcpy(&v, &bits, sizeof(v));
    }
    void Byte(int at, uint8_t& v) { v = mImage[at]; }
    void Bytes(int at, uint8_t* v, int n) { memcpy(v, mImage + at, n); }
    void Floats(int at, float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(at + 4 * i, v[i]);
    }
    void Text(int at, char16_t* v, int n)
    {
        for (int i = 0; i < n; ++i)
            v[i] = static_cast<char16_t>(mImage[at + 2 * i] | (mImage[at + 2 * i + 1] << 8));
    }

  private:
    const uint8_t* mImage;
};

// The numbers are the byte offsets of the file; the bytes between these fields stay 0.
template <class Io, class P> void TransferFields(Io& io, P& p)
{
    // The next field starts at 108, which leaves room for 22 two-byte units, terminator included.
    io.Text(64, p.mName, kProfileNameSize);
    io.I32(108, p.mGridPosition);
    io.I32(112, p.mRacers);
    io.I32(120, p.mLaps);
    io.F32(128, p.mMusicVolume);
    io.F32(132, p.mEffectsVolume);
    io.F32(136, p.mMasterVolume);
    io.F32(140, p.mSpareVolume);
    io.F32(144, p.mEngineVolume);
    io.F32(148, p.mMenuVolume);
    io.F32(152, p.mBrightness);
    io.F32(156, p.mContrast);
    io.F32(160, p.mGamma);
    io.F32(164, p.mDrawDistance);
    io.F32(168, p.mObjectDetail);
    io.F32(172, p.mTerrainDetail);
    io.Byte(176, p.mDrawDust);
    io.Byte(177, p.mDrawClouds);
    io.I32(180, p.mCameraMode);
    io.F32(184, p.mVibration);
    io.F32(188, p.mVibration2);
    io.Byte(192, p.mEngineVibration);
    io.Byte(193, p.mMenuVibration);
    io.Byte(194, p.mRearBrakeLock);
    io.F32(196, p.mLeanSide);
    io.F32(200, p.mLeanFront);
    io.U32(204, p.mHudMask[0]);
    io.U32(208, p.mHudMask[1]);
    io.U32(212, p.mHudMask[2]);
    io.Byte(216, p.mDigitalSpeedometer);
    io.Byte(217, p.mMetricUnits);
    // The offsets here and below leave 200 entries for each per-track array: 218 to 418 in bytes,
    // 768 to 1568 in floats. A larger track count would run into the next field.
    io.Bytes(218, p.mTrackOpen, kProfileTrackCount);
    io.Bytes(418, p.mTrophies, kProfileTrackCount);
    // Seven kinds of 20 flags take 140 bytes and end at 758; the next field starts at 760.
    io.Bytes(618, &p.mUnlocked[0][0], PART_KIND_COUNT * kPartKindItemMax);
    io.I32(760, p.mNextRace);
    io.I32(764, p.mPracticesLeft);
    io.Floats(768, p.mBestLap, kProfileTrackCount);
    io.Floats(1568, p.mBestRace, kProfileTrackCount);
    io.I32(2568, p.mSeasonPoints);
    io.I32(2572, p.mTrackPoints);
    io.I32(2576, p.mFinalPoints);
    io.I32(2580, p.mBestSeasonPoints);
    io.I32(2584, p.mBragsTotal);
    io.I32(2588, p.mBragsLeft);
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        io.I32(2592 + 4 * kind, p.mChosen[kind]);
    io.I32(2620, p.mAutomatic);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A fraction 0..1; not a number: the default.
void HoldUnit(float* v, float def)
{
    // Infinities take the default too, not the nearer limit. The test must come first, since a NaN
    // fails both comparisons below and would pass through.
    if (!std::isfinite(*v))
        *v = def;
    *v = *v < 0 ? 0 : *v > 1 ? 1 : *v;
}

void HoldFlag(uint8_t* v)
{
    *v = *v ? 1 : 0;
}

void HoldTime(float* v)
{
    if (!std::isfinite(*v) || *v < 0)
        *v = 0;
}

void HoldCount(int32_t* v)
{
    if (*v < 0)
        *v = 0;
}

// The name as UTF-8 for log lines.
const char* NameForLog(const char16_t* name, char* out, size_t size)
{
    // Null is replaced before the conversion, and a failed conversion leaves a placeholder, so
    // callers can print the result without checking.
    if (Utf16ToUtf8(out, size, name ? name : u"") != 0)
        snprintf(out, size, "(unreadable name)");
    return out;
}
} // namespace

// mDirty needs a value before the body runs, because SetDefaults reads it and puts it back.
Profile::Profile() : mDirty(0)
{
    SetDefaults();
}

void Profile::SetDefaults()
{
    uint8_t dirty = mDirty;
    // Clears the whole object, so Profile must stay plain data without virtual functions or owning
    // members. Fields not assigned below, such as trophies, times and points, start at 0.
    memset(static_cast<void*>(this), 0, sizeof(*this));
    mDirty = dirty;
    mGridPosition = 2;
    mRacers = 5;
    mLaps = 3;
    mMusicVolume = 0.5f;
    mEffectsVolume = 0.8f;
    mMasterVolume = 1.0f;
    mSpareVolume = 0.8f;
    mEngineVolume = 0.7f;
    mMenuVolume = 0.8f;
    mBrightness = mContrast = mGamma = 0.5f;
    mDrawDistance = mObjectDetail = mTerrainDetail = 0.5f;
    mDrawDust = mDrawClouds = 1;
    mCameraMode = 1;
    mVibration = 1.0f;
    mVibration2 = 0.5f;
    mEngineVibration = mMenuVibration = mRearBrakeLock = 1;
    mLeanSide = mLeanFront = 0.5f;
    mHudMask[0] = kHudFullDefault;
    mHudMask[1] = kHudSplitDefault;
    mHudMask[2] = kHudCleanDefault;
    for (int i = 0; i < kOpenTracksAtStart; ++i)
        mTrackOpen[i] = 1;
    // Item 0 of each kind is open because the cleared mChosen selects it.
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        mUnlocked[kind][0] = 1;
    mNextRace = 0;
    mPracticesLeft = kProfilePracticesPerTrack;
    mAutomatic = 1;
}

// Both records end up unmodified, so a Save of either straight afterwards writes nothing. A null
// or identical destination changes neither flag.
void Profile::CopyTo(Profile* dst)
{
    if (!dst || dst == this)
        return;
    *dst = *this;
    dst->mDirty = 0;
    mDirty = 0;
}

void Profile::Encode(uint8_t* out) const
{
    // Zeroing first gives the gaps between fields a fixed content; out must hold kProfileFileSize
    // bytes.
    memset(out, 0, kProfileFileSize);
    ImageWriter writer(out);
    TransferFields(writer, *this);
    Put32(out + kVersionOffset, kProfileVersion);
}

int Profile::Decode(const uint8_t* image)
{
    // Checked before any field is read, since the offsets hold for this version alone. A mismatch
    // leaves the profile as it was.
    int32_t version = static_cast<int32_t>(Get32(image + kVersionOffset));
    if (version != kProfileVersion)
    {
        SlLog(SL_LOG_WARNING, "Profile: version %i, not %i\n", version, kProfileVersion);
        return -1;
    }
    Profile loaded;
    ImageReader reader(image);
    TransferFields(reader, loaded);
    loaded.Validate();
    // The assignment below copies the flag as well, so the current one is carried over; Load
    // clears it once everything has succeeded.
    loaded.mDirty = mDirty;
    *this = loaded;
    return 0;
}

// Repairs values instead of rejecting the profile, so one bad field does not cost the player the
// rest.
void Profile::Validate()
{
    // Building a Profile here cannot recurse: the constructor calls SetDefaults, which does not
    // validate.
    const Profile defaults;
    // Text from a file may fill the whole array, and the string functions need a terminator.
    mName[kProfileNameSize - 1] = 0;
    // The racer count is settled first because it bounds the grid position: 3 racers with position
    // 7 gives position 2.
    mRacers = Clamp(mRacers, 1, kProfileMaxRacers);
    mGridPosition = Clamp(mGridPosition, 0, mRacers - 1);
    mLaps = Clamp(mLaps, 0, kProfileMaxLaps);
    float* units[] = {&mMusicVolume,  &mEffectsVolume, &mMasterVolume, &mSpareVolume,
                      &mEngineVolume, &mMenuVolume,    &mBrightness,   &mContrast,
                      &mGamma,        &mDrawDistance,  &mObjectDetail, &mTerrainDetail,
                      &mVibration,    &mVibration2,    &mLeanSide,     &mLeanFront};
    // Must list the same fields in the same order as units, since the loop pairs them by index.
    const float* unitDefaults[] = {
        &defaults.mMusicVolume,  &defaults.mEffectsVolume, &defaults.mMasterVolume, &defaults.mSpareVolume,
        &defaults.mEngineVolume, &defaults.mMenuVolume,    &defaults.mBrightness,   &defaults.mContrast,
        &defaults.mGamma,        &defaults.mDrawDistance,  &defaults.mObjectDetail, &defaults.mTerrainDetail,
        &defaults.mVibration,    &defaults.mVibration2,    &defaults.mLeanSide,     &defaults.mLeanFront};
    for (size_t i = 0; i < sizeof(units) / sizeof(units[0]); ++i)
        HoldUnit(units[i], *unitDefaults[i]);
    uint8_t* flags[] = {&mDrawDust,      &mDrawClouds,         &mEngineVibration, &mMenuVibration,
                        &mRearBrakeLock, &mDigitalSpeedometer, &mMetricUnits};
    for (uint8_t* flag : flags)
        HoldFlag(flag);
    // An unknown mode falls back to the default, because the nearest valid mode would be no better
    // a guess.
    if (mCameraMode < 0 || mCameraMode >= kProfileCameraModes)
        mCameraMode = defaults.mCameraMode;
    for (int i = 0; i < kProfileTrackCount; ++i)
    {
        HoldFlag(&mTrackOpen[i]);
        mTrophies[i] &= kTrophyBits;
        HoldTime(&mBestLap[i]);
        HoldTime(&mBestRace[i]);
    }
    for (auto& group : mUnlocked)
    {
        for (uint8_t& flag : group)
            HoldFlag(&flag);
    }
    // The lower bound is the season-over marker, so a finished season survives loading.
    mNextRace = Clamp(mNextRace, kProfileSeasonOver, kProfileTrackCount - 1);
    mPracticesLeft = Clamp(mPracticesLeft, 0, kProfilePracticesPerTrack);
    int32_t* counts[] = {&mSeasonPoints,     &mTrackPoints, &mFinalPoints,
                         &mBestSeasonPoints, &mBragsTotal,  &mBragsLeft};
    for (int32_t* count : counts)
        HoldCount(count);
    // This only keeps the index inside the unlock array; ClampToData narrows it to the items that
    // exist.
    for (int32_t& chosen : mChosen)
        chosen = Clamp(chosen, 0, kPartKindItemMax - 1);
    mAutomatic = mAutomatic ? 1 : 0;
}

// Fits the choices to the loaded catalogues and tracks. It leaves mDirty alone, so a correction by
// itself does not cause a save.
void Profile::ClampToData(const int partCounts[PART_KIND_COUNT], int trackCount)
{
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
    {
        // With 6 items a choice of 9 becomes 5; an empty catalogue gives 0. Counts above 20 are
        // cut to the number of unlock flags.
        int count = partCounts[kind] < kPartKindItemMax ? partCounts[kind] : kPartKindItemMax;
        mChosen[kind] = count > 0 ? Clamp(mChosen[kind], 0, count - 1) : 0;
    }
    // Only the upper end is tested: race 15 of 10 tracks becomes 9.
    if (mNextRace >= trackCount)
        mNextRace = trackCount > 0 ? trackCount - 1 : 0;
}

int Profile::SetName(const char16_t* name)
{
    // Raised even when the name is unchanged or the copy reports a failure.
    mDirty = 1;
    return Utf16Copy(mName, name, kProfileNameSize);
}

// Refuses when the folder found carries a differently spelled name; SaveOver takes that folder
// over and renames it.
int Profile::Save()
{
    return SaveInto(0);
}

int Profile::SaveOver()
{
    return SaveInto(1);
}

int Profile::SaveOrTell()
{
    if (Save() == 0)
        return 0;
    char name[SL_PATH_SIZE];
    char what[SL_PATH_SIZE + 96];
    snprintf(what, sizeof what, "The profile \"%s\" could not be saved; its last saved state is kept.",
             NameForLog(mName, name, sizeof name));
    // A profile whose folder is gone (or was never made) leaves the save folder itself to look at.
    char path[SL_PATH_SIZE];
    // Opened again only to find a path for the report, as SaveInto has already closed its own
    // container.
    SaveContainer* container = SaveContainerOpen(0, mName);
    if (SaveFilePath(container, kProfileFileName, path, sizeof path) != 0)
        SlStrCopy(path, SaveGetFolder(), sizeof path);
    SaveContainerClose(container);
    return DataProblemReportSave(what, path);
}

int Profile::SaveInto(int over)
{
    // Success here means there was nothing to write, or no name to write it under; it does not
    // prove that a file exists.
    if (!mDirty || !mName[0])
        return 0;
    char logName[SL_PATH_SIZE];
    NameForLog(mName, logName, sizeof(logName));
    SaveContainer* container = SaveContainerOpen(0, mName);
    // Remembers whether this call made the folder, so a failed write removes only a new one and
    // never an existing profile.
    int created = 0;
    if (!container)
        created = (container = SaveContainerCreate(0, mName)) != nullptr;
    if (!container)
    {
        SlLog(SL_LOG_GENERAL, "Profile: no save folder for %s\n", logName);
        return -1;
    }
    // Copied while the container is open, because the rename below needs the old name after it is
    // closed.
    char16_t onDisk[kSaveNameSize];
    Utf16Copy(onDisk, container->mName, kSaveNameSize);
    // With mName "Bob" and a folder "BOB", Save stops here, while SaveOver writes into the folder
    // and renames it afterwards.
    if (!over && Utf16Compare(onDisk, mName) != 0)
    {
        // The folder is that of a profile whose name differs only in case: it is not ours to overwrite.
        SlLog(SL_LOG_GENERAL, "Profile: %s is another profile's name, not saved\n", logName);
        SaveContainerClose(container);
        return -1;
    }
    uint8_t image[kProfileFileSize];
    Encode(image);
    int result = SaveWriteFile(container, kProfileFileName, image, kProfileFileSize);
    SaveContainerClose(container);
    // On failure mDirty stays set, so a later Save tries again.
    if (result != 0)
    {
        SlLog(SL_LOG_GENERAL, "Profile: could not save %s\n", logName);
        // An empty folder would be listed as a damaged profile.
        if (created && SaveContainerDelete(0, mName) != 0)
            SlLog(SL_LOG_GENERAL, "Profile: the new save folder of %s could not be removed\n", logName);
        return -1;
    }
    // A failed rename is only a warning, since the data is already written. A later Load would
    // take the folder's old spelling as the name.
    if (Utf16Compare(onDisk, mName) != 0 && SaveContainerRename(0, onDisk, mName) != 0)
        SlLog(SL_LOG_WARNING, "Profile: %s is saved under the folder of the name it replaced\n", logName);
    mDirty = 0;
    return 0;
}

// Every failure returns before the record is touched, so the current profile stays in place.
int Profile::Load(const char16_t* name)
{
    char logName[SL_PATH_SIZE];
    NameForLog(name, logName, sizeof(logName));
    SaveContainer* container = SaveContainerOpen(0, name);
    if (!container)
    {
        SlLog(SL_LOG_WARNING, "Profile: no profile %s\n", logName);
        return -1;
    }
    // The folder is the profile: a copied folder still holds the name of the one it was copied from.
    char16_t folderName[kProfileNameSize];
    // A save folder name can be longer than a profile name; a cut one would no longer lead back to
    // this folder.
    if (Utf16Copy(folderName, container->mName, kProfileNameSize) != 0)
    {
        SlLog(SL_LOG_WARNING, "Profile: the folder name %s is too long for a profile\n", logName);
        SaveContainerClose(container);
        return -1;
    }
    uint8_t image[kProfileFileSize];
    int result = SaveReadFile(container, kProfileFileName, image, kProfileFileSize);
    SaveContainerClose(container);
    // Decode runs only after a successful read, as the image is otherwise not filled in.
    if (result != 0 || Decode(image) != 0)
    {
        SlLog(SL_LOG_WARNING, "Profile: %s is damaged\n", logName);
        return -1;
    }
    // Must follow Decode, which has just overwritten mName with the name stored in the file.
    Utf16Copy(mName, folderName, kProfileNameSize);
    mDirty = 0;
    return 0;
}

void Profile::UnlockEverything()
{
    // Filling by memset works because these arrays have one-byte elements.
    memset(mTrackOpen, 1, sizeof(mTrackOpen));
    memset(mTrophies, kTrophyBits, sizeof(mTrophies));
    memset(mUnlocked, 1, sizeof(mUnlocked));
    // Tracks 1 to 18 by uuid.
    for (size_t i = 0; i < sizeof(kUnlockedBestLaps) / sizeof(kUnlockedBestLaps[0]); ++i)
        mBestLap[i + 1] = kUnlockedBestLaps[i];
    mBragsLeft = kUnlockedBragsLeft;
    mBragsTotal = kUnlockedBragsTotal;
    mFinalPoints = kUnlockedFinalPoints;
    mBestSeasonPoints = kUnlockedBestSeason;
    mSeasonPoints = kUnlockedSeasonPoints;
    mNextRace = kProfileSeasonOver;
    mPracticesLeft = kProfilePracticesPerTrack;
    // Nothing is written here; the next Save stores the result.
    mDirty = 1;
}

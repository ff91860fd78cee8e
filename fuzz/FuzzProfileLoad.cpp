// Profile files from the fuzzer: loaded through the save container, and decoded directly. A load that
// succeeds must give a record whose fields are all in range and whose image decodes to itself.
#include "Profile.h"
#include "SaveStorage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{

std::string gProfileFile;

// The folder under Saves has the name that is later passed to Load, so Load(u"Fuzz") finds the
// file written at gProfileFile.
void SetUpSaves()
{
    char pattern[] = "/tmp/tb-fuzz-profile-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    std::string saves = std::string(pattern) + "/Saves/";
    mkdir(saves.c_str(), 0755);
    mkdir((saves + "Fuzz").c_str(), 0755);
    SaveSetFolder(saves.c_str());
    gProfileFile = saves + "Fuzz/Profile.dat";
}

void Check(int ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckRanges(const Profile& p)
{
    // A zero in the last byte guarantees that the name ends inside its array.
    Check(p.mName[kProfileNameSize - 1] == 0);
    Check(p.mRacers >= 1 && p.mRacers <= kProfileMaxRacers);
    Check(p.mGridPosition >= 0 && p.mGridPosition < p.mRacers);
    Check(p.mLaps >= 0 && p.mLaps <= kProfileMaxLaps);
    Check(p.mCameraMode >= 0 && p.mCameraMode < kProfileCameraModes);
    Check(p.mNextRace >= kProfileSeasonOver && p.mNextRace < kProfileTrackCount);
    Check(p.mPracticesLeft >= 0 && p.mPracticesLeft <= kProfilePracticesPerTrack);
    for (int kind = 0; kind < PART_KIND_COUNT; ++kind)
        Check(p.mChosen[kind] >= 0 && p.mChosen[kind] < kPartKindItemMax);
    const float units[] = {p.mMusicVolume, p.mEffectsVolume, p.mMasterVolume, p.mEngineVolume, p.mMenuVolume,
                           p.mBrightness,  p.mContrast,      p.mGamma,        p.mVibration,    p.mLeanSide};
    // A NaN fails both comparisons, so it traps as well.
    for (float u : units)
        Check(u >= 0 && u <= 1);
    for (int i = 0; i < kProfileTrackCount; ++i)
        Check(std::isfinite(p.mBestLap[i]) && p.mBestLap[i] >= 0 && p.mTrackOpen[i] <= 1 && p.mTrophies[i] <= 7);
    Check(p.mBragsLeft >= 0 && p.mSeasonPoints >= 0);
}

// Encodes, decodes and encodes again, then compares the two images byte for byte. A field that
// Decode changes although Encode wrote it shows up as a difference.
void CheckStable(const Profile& p)
{
    uint8_t first[kProfileFileSize];
    uint8_t second[kProfileFileSize];
    p.Encode(first);
    Profile again;
    Check(again.Decode(first) == 0);
    again.Encode(second);
    Check(memcmp(first, second, kProfileFileSize) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The path is empty only before the first input, so the folders are made once per process.
    if (gProfileFile.empty())
        SetUpSaves();
    FILE* file = fopen(gProfileFile.c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);

    Profile loaded;
    if (loaded.Load(u"Fuzz") == 0)
    {
        // A file with missing or extra bytes must be refused, not cut or padded.
        Check(size == (size_t)kProfileFileSize);
        CheckRanges(loaded);
        CheckStable(loaded);
    }
    // Short inputs still reach the field checks: they are mixed into a valid image, version kept.
    uint8_t image[kProfileFileSize];
    Profile base;
    // Starting from an encoded default record gives the mixed bytes an image of the right form to
    // disturb.
    base.SetDefaults();
    base.Encode(image);
    // The last four bytes stay out of the mixing.
    const size_t body = kProfileFileSize - 4;
    // Neighbouring input bytes land 37 apart, modulo body: bytes 0, 1 and 2 change offsets 0, 37
    // and 74, so even a short input reaches distant fields. A zero byte changes nothing.
    for (size_t i = 0; i < size; ++i)
        image[(i * 37) % body] ^= data[i];
    Profile mixed;
    if (mixed.Decode(image) == 0)
    {
        CheckRanges(mixed);
        CheckStable(mixed);
    }
    // Decode is given no length, so only input that holds a full image may go to it directly.
    if (size >= (size_t)kProfileFileSize)
    {
        Profile decoded;
        if (decoded.Decode(data) == 0)
        {
            CheckRanges(decoded);
            CheckStable(decoded);
        }
    }
    return 0;
}

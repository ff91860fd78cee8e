// The tracks of "Maps\Tracks.ini": one record per track, kept in a singly linked list for the whole run.
#pragma once

#include "DataPath.h"
#include "SlSystem.h"

#include <cstdint>

constexpr const char* kTrackListFile = "Maps\\Tracks.ini";
constexpr const char* kTrackListSection = "TrackList";
constexpr int kTrackNameSize = 64;
constexpr int kTrackDescripSize = 256;
constexpr int kTrackFiles = 5;
// Track uuids index the profile's per-track arrays of this many entries.
constexpr int kTrackMaxUuid = 199;
// Section names carry three digits; numTracks beyond this is cut.
constexpr int kTrackListMaxSections = 1000;
constexpr uint32_t kTrackDefaultDustColor = 0xFF9B795A;
constexpr int kTrackDefaultPointsLaps = 1;

class TrackInfo
{
  public:
    // Reads the keys of section from the initialisation file path (loaded when not cached, and unloaded
    // again then). 0; -1 when the file or the section is missing, or (logged) when the uuid lies outside
    // 0..kTrackMaxUuid.
    int Load(const char* path, const char* section);
    // Every field but the list link, which dst gets as NULL.
    void CopyTo(TrackInfo* dst) const;
    // Entity file index 0..kTrackFiles - 1; NULL for an index out of range or an empty name.
    const char* File(int index) const;
    // out = dataFolder + File(index). 0; -1 when the entry is empty or (logged) when its name would leave
    // the data folder or does not fit.
    int FilePath(const DataPath& dataFolder, int index, DataPath* out) const;

    TrackInfo* next = nullptr;
    int32_t uuid = 0;
    char16_t name[kTrackNameSize] = u"Error";
    char16_t descrip[kTrackDescripSize] = {};
    char file0[SL_PATH_SIZE] = {};
    char file1[SL_PATH_SIZE] = {};
    char file2[SL_PATH_SIZE] = {};
    char file3[SL_PATH_SIZE] = {};
    char file4[SL_PATH_SIZE] = {};
    char script[SL_PATH_SIZE] = {};
    char thumb[SL_PATH_SIZE] = {};
    int32_t reserved = 0;
    // ARGB, bytes blue, green, red, alpha in memory.
    uint32_t dustColor = kTrackDefaultDustColor;
    int32_t pointsLaps = kTrackDefaultPointsLaps;
    int32_t lastInSeason = 0;

  private:
    void ReadKeys();
};

class TrackList
{
  public:
    TrackList() = default;
    ~TrackList();
    TrackList(const TrackList&) = delete;
    TrackList& operator=(const TrackList&) = delete;

    // Replaces the list with the tracks of path, in section order, skipping missing or refused sections.
    // -1 (logged) when the file cannot be loaded, has no "TrackList" section or numTracks is 0 or less.
    int Load(const char* path);
    // The index-th record from 0, or NULL.
    TrackInfo* Find(int index) const;
    void Free();
    int Count() const { return mCount; }

    TrackInfo* mHead = nullptr;
    int32_t mCount = 0;

  private:
    void Append(TrackInfo* track);
};

// The race music catalogue from the section "Music" of the mower data: file, album, title and artist of
// each track. The game core picks a track from it for every race.
#pragma once

constexpr int kMusicTextSize = 48;
constexpr const char* kMusicSection = "Music";
constexpr const char* kMusicFolder = "Music\\";
// More entries are logged and left out.
constexpr int kMusicMaxTracks = 1000;

struct MusicTrack
{
    char file[kMusicTextSize];
    char album[kMusicTextSize];
    char title[kMusicTextSize];
    char artist[kMusicTextSize];
};

class MusicList
{
  public:
    MusicList() = default;
    ~MusicList();
    MusicList(const MusicList&) = delete;
    MusicList& operator=(const MusicList&) = delete;

    // Replaces the list with the tracks of iniPath. 0; -1 (list empty) when the file cannot be read, has no
    // "Music" section or "numTracks" is 0 or less.
    int Load(const char* iniPath);
    void Free();
    // NULL outside 0 .. count - 1.
    const MusicTrack* GetTrack(int i) const;
    int Count() const { return count; }

    int count = 0;
    MusicTrack* tracks = nullptr;
};

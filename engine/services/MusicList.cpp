/*
 * Reads a numbered track list from an ini section into one zeroed heap block of fixed-size
 * records. Load drops the old list first, then takes the count and fetches the four texts of each
 * record by key. GetTrack hands out pointers into that block, so they are good only until the next
 * Load or Free.
 */
#include "MusicList.h"

#include "SlLog.h"
#include "SlMem.h"
#include "SlText.h"

#include <cstdio>
#include <cstring>

namespace
{
void ReadText(char* out, const char* key, int index)
{
    char name[32];
    // Indices start at 0 and are padded to two digits: "file" with index 7 reads "file.07", with
    // index 123 "file.123".
    snprintf(name, sizeof name, "%s.%02i", key, index);
    SlTextGetString(out, name, "", kMusicTextSize);
}

int ReadCount()
{
    int n = 0;
    if (SlTextSetSection(kMusicSection) != 0)
        return 0;
    SlTextGetInt(&n, "numTracks", 0);
    if (n > kMusicMaxTracks)
    {
        SlLog(SL_LOG_GENERAL, "MusicList: numTracks is %d, only the first %d tracks are kept\n", n,
              kMusicMaxTracks);
        n = kMusicMaxTracks;
    }
    return n;
}
} // namespace

MusicList::~MusicList()
{
    Free();
}

void MusicList::Free()
{
    SlFree(tracks);
    tracks = nullptr;
    count = 0;
}

int MusicList::Load(const char* iniPath)
{
    Free();
    int loaded = SlTextLoad(iniPath);
    if (loaded < 0)
        return -1;
    int n = ReadCount();
    if (n > 0)
        tracks = static_cast<MusicTrack*>(SlMalloc(sizeof(MusicTrack) * n));
    if (tracks)
    {
        memset(tracks, 0, sizeof(MusicTrack) * n);
        count = n;
        for (int i = 0; i < n; ++i)
        {
            ReadText(tracks[i].file, "file", i);
            ReadText(tracks[i].title, "title", i);
            ReadText(tracks[i].album, "album", i);
            ReadText(tracks[i].artist, "artist", i);
        }
    }
    // Only a SlTextLoad result of 0 is paired with an unload here; a positive result leaves the
    // text loaded.
    if (loaded == 0)
        SlTextUnload();
    return tracks ? 0 : -1;
}

const MusicTrack* MusicList::GetTrack(int i) const
{
    if (i < 0 || i >= count)
        return nullptr;
    return &tracks[i];
}

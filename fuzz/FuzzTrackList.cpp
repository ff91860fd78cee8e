// The track list ("Maps\Tracks.ini") over untrusted text: every track read has terminated names.
#include "FuzzIniFile.h"
#include "SlLog.h"
#include "TrackList.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    TrackList tracks;
    tracks.Load(kFuzzIniName);
    for (int i = 0; i < tracks.Count(); ++i)
    {
        const TrackInfo* track = tracks.Find(i);
        // Without a terminator strlen runs on past file0 and returns at least its size, which the
        // comparison catches.
        if (!track || track->name[kTrackNameSize - 1] != 0 || strlen(track->file0) >= sizeof track->file0)
            __builtin_trap();
        // The returned names are dropped; the calls only put the six indexes 0 to 5 through the
        // lookup.
        for (int f = 0; f < 6; ++f)
            track->File(f);
    }
    tracks.Free();
    SlTextUnload();
    return 0;
}

// The music list of "MowerData.ini" over untrusted text: every track's texts are terminated.
#include "FuzzIniFile.h"
#include "MusicList.h"
#include "SlLog.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    MusicList music;
    music.Load(kFuzzIniName);
    for (int i = 0; i < music.Count(); ++i)
    {
        const MusicTrack* track = music.GetTrack(i);
        if (!track || strlen(track->file) >= sizeof track->file ||
            strlen(track->artist) >= sizeof track->artist)
            __builtin_trap();
    }
    music.Free();
    SlTextUnload();
    return 0;
}

/*
 * Reads the tracks of a text file into a linked list that TrackList owns. TrackList::Load caches
 * the file, takes the number of tracks from the list section, then visits Track000, Track001 and
 * so on, letting TrackInfo::Load fill one entry from each. The SlText getters read from the
 * currently selected section, so a section must be selected before its keys are read. Whoever
 * first cached the file unloads it; a nested load leaves it in place.
 */
#include "TrackList.h"

#include "ScriptPath.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlText.h"
#include "Utf16Text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr int kTrackSectionSize = 16;
constexpr int kDustKeySize = 16;

struct DustChannel
{
    const char* suffix;
    int shift;
};

// The shifts place the channels as alpha, red, green, blue from the top byte down.
constexpr DustChannel kDustChannels[] = {{"a", 24}, {"r", 16}, {"g", 8}, {"b", 0}};

// A missing key keeps the default byte: the stored defaults are bytes, not the floats times 255.
uint32_t ReadDustChannel(uint32_t colour, const DustChannel& channel)
{
    char key[kDustKeySize];
    snprintf(key, sizeof key, "dustColor.%s", channel.suffix);
    float value = 0.0f;
    if (SlTextGetFloat(&value, key, 0.0f) != 0)
        return colour;
    // The negated test also turns NaN into 0. A red of 0.5 gives byte 127, and only bits 16 to 23
    // of the colour are replaced, with 0x7F.
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    uint32_t byte = (uint32_t)(value * 255.0f);
    return (colour & ~(0xFFu << channel.shift)) | byte << channel.shift;
}

void ReadWide(char16_t* out, size_t size, const char* key, const char16_t* def)
{
    char text[SL_TEXT_VALUE_SIZE];
    // The fallback is UTF-16 already, so it is copied directly instead of being passed as the
    // getter's byte string default.
    if (SlTextGetString(text, key, "", sizeof text) != 0)
    {
        Utf16Copy(out, def, size);
        return;
    }
    Utf16FromData(out, size, text);
}

// 1 when the call cached the file (so the caller unloads it), 0 when it was cached before, -1 on failure.
int CacheText(const char* path)
{
    int loaded = SlTextLoad(path);
    if (loaded < 0)
        return -1;
    return loaded == 0 ? 1 : 0;
}
} // namespace

int TrackInfo::Load(const char* path, const char* section)
{
    int cached = CacheText(path);
    if (cached < 0)
        return -1;
    int result = -1;
    if (SlTextSetSection(section) == 0)
    {
        ReadKeys();
        result = 0;
        // Checked after the keys are read, so a refused track has its fields filled; callers must
        // go by the result.
        if (uuid < 0 || uuid > kTrackMaxUuid)
        {
            SlLog(SL_LOG_GENERAL, "TrackInfo: [%s] uuid %i outside 0..%i, track refused\n", section, uuid,
                  kTrackMaxUuid);
            result = -1;
        }
    }
    // Reached on success and on refusal alike, so a file cached by this call does not stay loaded.
    if (cached)
        SlTextUnload();
    return result;
}

void TrackInfo::ReadKeys()
{
    SlTextGetInt(&uuid, "uuid", 0);
    ReadWide(name, kTrackNameSize, "name", u"Error");
    ReadWide(descrip, kTrackDescripSize, "descrip", u"");
    // The array lets the loop pair key "file0" with file0 and so on; each of these buffers must
    // hold SL_PATH_SIZE bytes.
    char* files[kTrackFiles] = {file0, file1, file2, file3, file4};
    for (int i = 0; i < kTrackFiles; ++i)
    {
        char key[8];
        snprintf(key, sizeof key, "file%i", i);
        SlTextGetString(files[i], key, "", SL_PATH_SIZE);
    }
    SlTextGetString(script, "script", "", SL_PATH_SIZE);
    SlTextGetString(thumb, "thumb", "", SL_PATH_SIZE);
    // Starts from the full default and replaces one byte per key found, so a section with only
    // dustColor.r keeps the default alpha, green and blue.
    dustColor = kTrackDefaultDustColor;
    for (const DustChannel& channel : kDustChannels)
        dustColor = ReadDustChannel(dustColor, channel);
    SlTextGetInt(&pointsLaps, "pointsLaps", kTrackDefaultPointsLaps);
    SlTextGetInt(&lastInSeason, "lastInSeason", 0);
}

void TrackInfo::CopyTo(TrackInfo* dst) const
{
    // Copying onto itself must stop here, because clearing next below would cut the list after
    // this track.
    if (!dst || dst == this)
        return;
    // The copy includes next, which is then cleared so that dst does not point into the source's
    // list.
    memcpy(static_cast<void*>(dst), static_cast<const void*>(this), sizeof *this);
    dst->next = nullptr;
}

const char* TrackInfo::File(int index) const
{
    const char* files[kTrackFiles] = {file0, file1, file2, file3, file4};
    // The range is tested before files[index] is read. An empty name counts as no file.
    if (index < 0 || index >= kTrackFiles || !files[index][0])
        return nullptr;
    return files[index];
}

int TrackInfo::FilePath(const DataPath& dataFolder, int index, DataPath* out) const
{
    const char* file = File(index);
    if (!file || !out)
        return -1;
    // The name comes from data, so it goes through the checks that keep it inside dataFolder.
    return ScriptPathBuild(dataFolder, file, out, "TrackInfo");
}

TrackList::~TrackList()
{
    Free();
}

int TrackList::Load(const char* path)
{
    // Emptied before the file is tried: after a failed load the list is empty, and pointers taken
    // from it earlier are no longer valid.
    Free();
    // Holding the file here spares a reload for each track, since TrackInfo::Load then finds it
    // cached and does not unload it.
    int cached = CacheText(path);
    if (cached < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "TrackList: cannot load %s\n", SlPathForMessage(path, shown, sizeof shown));
        return -1;
    }
    int count = 0;
    int found = SlTextSetSection(kTrackListSection) == 0;
    if (found)
        SlTextGetInt(&count, "numTracks", 0);
    if (count > kTrackListMaxSections)
    {
        SlLog(SL_LOG_WARNING, "TrackList: numTracks %i, only %i read\n", count, kTrackListMaxSections);
        count = kTrackListMaxSections;
    }
    for (int i = 0; i < count; ++i)
    {
        char section[kTrackSectionSize];
        snprintf(section, sizeof section, "Track%03i", i);
        // A missing section is skipped, so list positions can differ from section numbers: without
        // Track001, Find(1) returns Track002.
        if (SlTextSetSection(section) != 0)
            continue;
        TrackInfo* track = new (std::nothrow) TrackInfo();
        // Leaves the loop rather than the function, so the tracks read so far are kept and the
        // file is still unloaded.
        if (!track)
            break;
        // A refused track is not linked yet, so deleting it leaves the list as it was.
        if (track->Load(path, section) != 0)
        {
            delete track;
            continue;
        }
        Append(track);
    }
    if (cached)
        SlTextUnload();
    // Judged by the announced number, not by the tracks appended, so mCount can be lower than
    // numTracks on success.
    if (!found || count <= 0)
    {
        SlLog(SL_LOG_GENERAL, "TrackList: %s has no tracks\n", path);
        return -1;
    }
    return 0;
}

void TrackList::Append(TrackInfo* track)
{
    // link points at the pointer to be filled, mHead or some track's next, so an empty list needs
    // no special case. The walk to the end keeps the file's order.
    TrackInfo** link = &mHead;
    while (*link)
        link = &(*link)->next;
    *link = track;
    ++mCount;
}

TrackInfo* TrackList::Find(int index) const
{
    if (index < 0)
        return nullptr;
    TrackInfo* track = mHead;
    // The walk stops at the end of the list, so an index past the last track gives NULL.
    for (int i = 0; track && i < index; ++i)
        track = track->next;
    return track;
}

void TrackList::Free()
{
    while (mHead)
    {
        // next is saved first, because the node cannot be read once it is deleted.
        TrackInfo* next = mHead->next;
        delete mHead;
        mHead = next;
    }
    mCount = 0;
}

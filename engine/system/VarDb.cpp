/*
 * Keeps a table of named, typed fields and moves their values between a record and initialisation
 * files, text and memory snapshots. The VarDbAdd functions claim free entries through Declare;
 * loading, saving, snapshots and range checks then walk the table in order and find each field
 * with VarDbFieldAddress. Loading reads the selected SlText section, and saving writes through
 * SlIni, in one batch where possible. A snapshot holds values without names or types, so it has to
 * be restored with the same entries in the same order.
 */
#include "VarDb.h"

#include "SlIni.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlNumText.h"
#include "SlProfile.h"
#include "SlText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// About 1 / 255, so channel bytes from 0 to 255 map to roughly 0 to 1.
constexpr float kChannelScale = 0.003921569f;

// Copies at most size - 1 characters and terminates the result. It looks no further than that into
// src, so src itself need not be terminated. A size of 0 writes nothing.
void CopyBounded(char* dst, const char* src, size_t size)
{
    if (size == 0)
        return;
    size_t length = strnlen(src, size - 1);
    memcpy(dst, src, length);
    dst[length] = 0;
}

// Takes the first free entry; storing a type other than VAR_FREE is what claims it. Null when db
// is null or the table is full. A long name is cut, so names that differ only past the cut look
// the same to VarDbFind.
VarDbEntry* Declare(VarDb* db, const char* name, VarType type, intptr_t offset, int flags)
{
    VarDbEntry* entry = VarDbFindFree(db);
    if (!entry)
        return nullptr;
    memset(entry, 0, sizeof(*entry));
    CopyBounded(entry->name, name ? name : "", sizeof(entry->name));
    entry->type = type;
    entry->flags = flags;
    entry->offset = offset;
    return entry;
}

// base cut so that the two-character suffix always fits.
void ColorName(char* out, const char* base, const char* suffix)
{
    CopyBounded(out, base ? base : "", VAR_NAME_SIZE - VAR_COLOR_SUFFIX_SIZE);
    strcat(out, suffix);
}

// Declares one channel as an ordinary byte entry: def 0xFF804020 with shift 16 gives the default
// 0x80 = 128.
int DeclareColorByte(VarDb* db, const char* base, const char* suffix, intptr_t offset, uint32_t def,
                     int shift, int flags)
{
    char name[VAR_NAME_SIZE];
    ColorName(name, base, suffix);
    return VarDbAddByte(db, name, offset, (def >> shift) & 0xFF, 0, 255, flags);
}

int DeclareColorFloat(VarDb* db, const char* base, const char* suffix, intptr_t offset, float def, int flags)
{
    char name[VAR_NAME_SIZE];
    ColorName(name, base, suffix);
    return VarDbAddFloat(db, name, offset, def, 0.0f, 1.0f, flags);
}

float Channel(uint32_t argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFF) * kChannelScale;
}

// A string entry keeps its field size in max.i, not an upper limit; 0 or less means no room at
// all.
size_t StringFieldSize(const VarDbEntry* entry)
{
    return entry->max.i > 0 ? static_cast<size_t>(entry->max.i) : 0;
}

// Bytes a field takes in a snapshot; a string's length is read within its field.
size_t SnapshotSize(const VarDbEntry* entry, void* record)
{
    switch (entry->type)
    {
    case VAR_BYTE:
        return 1;
    case VAR_INT:
    case VAR_FLOAT:
    case VAR_BOOL:
        return 4;
    // The only type whose size depends on the record: "abc" in a 16-byte field takes 4 bytes,
    // terminator included.
    case VAR_STRING:
        return strnlen(static_cast<const char*>(VarDbFieldAddress(entry, record)), StringFieldSize(entry)) +
               1;
    case VAR_COLOR4F:
        return 16;
    case VAR_COLOR3F:
        return 12;
    // Buttons, labels and free entries have no field and take up nothing in a snapshot.
    default:
        return 0;
    }
}

// Room for a full entry name and a channel suffix.
constexpr int kKeySize = VAR_NAME_SIZE + 4;

// key must hold kKeySize bytes. It is returned so the call can stand as an argument, and the next
// call with the same buffer overwrites it.
const char* ChannelKey(char* key, const VarDbEntry* entry, const char* suffix)
{
    snprintf(key, kKeySize, "%s%s", entry->name, suffix);
    return key;
}

struct ColorChannel
{
    const char* suffix;
    int offset;
};

// Byte offsets into floats laid out r, g, b, a; the order of the table only sets the order in
// which keys are read and written. These serve entries that cover a whole colour, whereas
// VarDbAddColor4f declares a VAR_FLOAT entry per channel.
const ColorChannel kColor4fChannels[] = {{".a", 12}, {".r", 0}, {".g", 4}, {".b", 8}};
const ColorChannel kColor3fChannels[] = {{".r", 0}, {".g", 4}, {".b", 8}};

int ColorChannelCount(const VarDbEntry* entry)
{
    return entry->type == VAR_COLOR4F ? 4 : 3;
}

const ColorChannel* ColorChannels(const VarDbEntry* entry)
{
    return entry->type == VAR_COLOR4F ? kColor4fChannels : kColor3fChannels;
}

void LoadColor(const VarDbEntry* entry, char* field)
{
    char key[kKeySize];
    const ColorChannel* channels = ColorChannels(entry);
    for (int i = 0; i < ColorChannelCount(entry); ++i)
    {
        // A missing channel becomes 1.0; the entry's own def is not consulted for whole colours.
        float value = 1.0f;
        SlTextGetFloat(&value, ChannelKey(key, entry, channels[i].suffix), 1.0f);
        memcpy(field + channels[i].offset, &value, sizeof(value));
    }
}

void LoadEntry(const VarDbEntry* entry, void* record)
{
    char* field = static_cast<char*>(VarDbFieldAddress(entry, record));
    if (!field)
        return;
    int32_t i = 0;
    float f = 0.0f;
    switch (entry->type)
    {
    case VAR_BYTE:
        // The getter stores def when there is no value, so its result needs no check. Only the low
        // byte is kept: 300 becomes 44.
        SlTextGetInt(&i, entry->name, entry->def.i);
        *reinterpret_cast<uint8_t*>(field) = static_cast<uint8_t>(i & 0xFF);
        break;
    case VAR_INT:
    case VAR_BOOL:
        SlTextGetInt(&i, entry->name, entry->def.i);
        // memcpy makes no demand on the alignment of the field within the record.
        memcpy(field, &i, sizeof(i));
        break;
    case VAR_FLOAT:
        SlTextGetFloat(&f, entry->name, entry->def.f);
        memcpy(field, &f, sizeof(f));
        break;
    case VAR_STRING:
        // The getter terminates within max.i bytes, so a field without room must not reach it.
        if (entry->max.i > 0)
            SlTextGetString(field, entry->name, entry->def.text ? entry->def.text : "", entry->max.i);
        break;
    case VAR_COLOR4F:
    case VAR_COLOR3F:
        LoadColor(entry, field);
        break;
    default:
        break;
    }
}

int SaveColor(const VarDbEntry* entry, const char* section, const char* field)
{
    char key[kKeySize];
    const ColorChannel* channels = ColorChannels(entry);
    int result = 0;
    for (int i = 0; i < ColorChannelCount(entry); ++i)
    {
        float value;
        memcpy(&value, field + channels[i].offset, sizeof(value));
        // A failed channel does not keep the others from being written; the failure is reported at
        // the end.
        if (SlIniSetFloat(section, ChannelKey(key, entry, channels[i].suffix), value) != 0)
            result = -1;
    }
    return result;
}

int SaveString(const VarDbEntry* entry, const char* section, const char* field)
{
    // The field need not be terminated within its size.
    size_t size = StringFieldSize(entry);
    char* text = static_cast<char*>(SlMalloc(size + 1));
    if (!text)
        return -1;
    // Passing size + 1 lets a field filled to its last byte, with no terminator, come out whole.
    CopyBounded(text, field, size + 1);
    int result = SlIniSetString(section, entry->name, text);
    SlFree(text);
    return result;
}

int SaveEntry(const VarDbEntry* entry, const char* section, void* record)
{
    const char* field = static_cast<const char*>(VarDbFieldAddress(entry, record));
    // An entry without a field is nothing to save and not a failure, or VarDbSave would return -1
    // for any table with a label in it.
    if (!field)
        return 0;
    int32_t i = 0;
    float f = 0.0f;
    switch (entry->type)
    {
    case VAR_BYTE:
        return SlIniSetInt(section, entry->name, *reinterpret_cast<const uint8_t*>(field));
    case VAR_INT:
    case VAR_BOOL:
        memcpy(&i, field, sizeof(i));
        return SlIniSetInt(section, entry->name, i);
    case VAR_FLOAT:
        memcpy(&f, field, sizeof(f));
        return SlIniSetFloat(section, entry->name, f);
    case VAR_STRING:
        return SaveString(entry, section, field);
    case VAR_COLOR4F:
    case VAR_COLOR3F:
        return SaveColor(entry, section, field);
    default:
        return 0;
    }
}

// Stands at the front of a snapshot block; size counts the whole block, this header included.
struct SnapshotHeader
{
    size_t size;
};
} // namespace

// One allocation holds the VarDb and, right behind it, its entries, so VarDbFree releases both.
// Nothing here enlarges the table: count is the limit on declarations, and a colour may use up to
// four of them.
VarDb* VarDbCreate(int count)
{
    if (count < 0)
        return nullptr;
    size_t bytes = sizeof(VarDb) + sizeof(VarDbEntry) * static_cast<size_t>(count);
    VarDb* db = static_cast<VarDb*>(SlMallocTagged(bytes, "NumVars:", count));
    if (!db)
        return nullptr;
    // The zeroing has to leave every type equal to VAR_FREE, as that is what VarDbFindFree looks
    // for in a new table.
    memset(db, 0, bytes);
    db->count = count;
    db->entries = reinterpret_cast<VarDbEntry*>(db + 1);
    return db;
}

void VarDbFree(VarDb* db)
{
    SlFree(db);
}

// Case-sensitive, and the first of several equal names wins. Free entries are passed over so that
// an empty name does not match an unused one.
VarDbEntry* VarDbFind(VarDb* db, const char* name)
{
    if (!db || !name)
        return nullptr;
    for (int i = 0; i < db->count; ++i)
    {
        VarDbEntry* entry = &db->entries[i];
        if (entry->type != VAR_FREE && strcmp(entry->name, name) == 0)
            return entry;
    }
    return nullptr;
}

// The entry stays free until its type is set, so two calls in a row return the same one.
VarDbEntry* VarDbFindFree(VarDb* db)
{
    if (!db)
        return nullptr;
    for (int i = 0; i < db->count; ++i)
    {
        if (db->entries[i].type == VAR_FREE)
            return &db->entries[i];
    }
    return nullptr;
}

// The range is only recorded: loading does not apply it. VarDbHoldToRanges does, for entries
// flagged VAR_FLAG_HELD.
int VarDbAddInt(VarDb* db, const char* name, intptr_t offset, int def, int min, int max, int flags)
{
    VarDbEntry* entry = Declare(db, name, VAR_INT, offset, flags);
    if (!entry)
        return -1;
    entry->def.i = def;
    entry->min.i = min;
    entry->max.i = max;
    return 0;
}

int VarDbAddByte(VarDb* db, const char* name, intptr_t offset, int def, int min, int max, int flags)
{
    VarDbEntry* entry = Declare(db, name, VAR_BYTE, offset, flags);
    if (!entry)
        return -1;
    // The masks wrap rather than clamp: -1 becomes 255 and 256 becomes 0.
    entry->def.i = def & 0xFF;
    entry->min.i = min & 0xFF;
    entry->max.i = max & 0xFF;
    return 0;
}

int VarDbAddBool(VarDb* db, const char* name, intptr_t offset, int def, int flags)
{
    VarDbEntry* entry = Declare(db, name, VAR_BOOL, offset, flags);
    if (!entry)
        return -1;
    entry->def.i = def;
    return 0;
}

int VarDbAddFloat(VarDb* db, const char* name, intptr_t offset, float def, float min, float max, int flags)
{
    VarDbEntry* entry = Declare(db, name, VAR_FLOAT, offset, flags);
    if (!entry)
        return -1;
    entry->def.f = def;
    entry->min.f = min;
    entry->max.f = max;
    return 0;
}

int VarDbAddString(VarDb* db, const char* name, intptr_t offset, int size, const char* def, int flags)
{
    VarDbEntry* entry = Declare(db, name, VAR_STRING, offset, flags);
    if (!entry)
        return -1;
    entry->max.i = size;
    // The pointer is kept, not the text, so def must stay valid for as long as the entry is used.
    entry->def.text = def ? def : "";
    return 0;
}

// Declares four byte entries over one little-endian 32-bit colour: 0x80FF4020 gives ".a" 0x80 at
// offset + 3, ".r" 0xFF at + 2, ".g" 0x40 at + 1 and ".b" 0x20 at + 0.
int VarDbAddArgb(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags)
{
    DeclareColorByte(db, name, ".a", offset + 3, def, 24, flags);
    VarDbAddRgb(db, name, offset, def, flags);
    return 0;
}

int VarDbAddRgb(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags)
{
    DeclareColorByte(db, name, ".r", offset + 2, def, 16, flags);
    DeclareColorByte(db, name, ".g", offset + 1, def, 8, flags);
    DeclareColorByte(db, name, ".b", offset + 0, def, 0, flags);
    return 0;
}

// Splits the packed default into four float entries, each divided by 255: an alpha byte of 0x80
// becomes 128 / 255, about 0.502. Alpha is declared first but lies last in memory.
int VarDbAddColor4f(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags)
{
    DeclareColorFloat(db, name, ".a", offset + 12, static_cast<float>((def >> 24) & 0xFF) / 255.0f, flags);
    DeclareColorFloat(db, name, ".r", offset + 0, static_cast<float>((def >> 16) & 0xFF) / 255.0f, flags);
    DeclareColorFloat(db, name, ".g", offset + 4, static_cast<float>((def >> 8) & 0xFF) / 255.0f, flags);
    DeclareColorFloat(db, name, ".b", offset + 8, static_cast<float>(def & 0xFF) / 255.0f, flags);
    return 0;
}

// Uses three entries and ignores the top byte of def.
int VarDbAddColor3f(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags)
{
    DeclareColorFloat(db, name, ".r", offset + 0, Channel(def, 16), flags);
    DeclareColorFloat(db, name, ".g", offset + 4, Channel(def, 8), flags);
    DeclareColorFloat(db, name, ".b", offset + 8, Channel(def, 0), flags);
    return 0;
}

// The callback travels in the offset member, which is why VarDbFieldAddress must refuse buttons: a
// walk over the record would otherwise treat a function address as data.
int VarDbAddButton(VarDb* db, const char* label, VarDbButtonFn callback, int flags)
{
    return Declare(db, label, VAR_BUTTON, reinterpret_cast<intptr_t>(callback), flags) ? 0 : -1;
}

int VarDbAddLabel(VarDb* db, const char* text)
{
    return Declare(db, text, VAR_LABEL, 0, 0) ? 0 : -1;
}

// Fills the record from one section, with defaults for whatever is missing. A file that cannot be
// loaded is not an error here: the getters then return their defaults, and the record is still
// filled.
int VarDbLoad(VarDb* db, const char* path, const char* section, void* record)
{
    if (!db)
        return -1;
    // 1 stands for text this call did not load; without a path, whatever is cached is read. Only a
    // result of 0 makes the unload below this function's job, so a file that was already cached
    // stays cached.
    int loaded = path ? SlTextLoad(path) : 1;
    SlTextSetSection(section);
    db->record = record;
    for (int i = 0; i < db->count; ++i)
        LoadEntry(&db->entries[i], record);
    if (loaded == 0)
        SlTextUnload();
    return 0;
}

int VarDbSave(VarDb* db, const char* iniPath, const char* section, void* record)
{
    if (!db)
        return -1;
    // Must come before SlIniGetFile, so that the batch is opened on the file the entries go to.
    if (iniPath)
        SlIniSetFile(iniPath);
    db->record = record;
    // The whole table goes to disk in one replacement of the file.
    const char* file = SlIniGetFile();
    // If no batch can be started, the entries are still saved, one call after the other. Only a
    // batch begun here is ended here.
    int batched = file && file[0] && SlProfileBatchBegin(file) == 0;
    int result = 0;
    for (int i = 0; i < db->count; ++i)
    {
        if (SaveEntry(&db->entries[i], section, record) != 0)
            result = -1;
    }
    // Ending the batch can fail even when each entry was accepted, so it counts towards the
    // result.
    if (batched && SlProfileBatchEnd() != 0)
        result = -1;
    // Only a file set by this call is cleared; with a null iniPath the caller's choice stays in
    // force.
    if (iniPath)
        SlIniClearFile();
    return result;
}

void* VarDbFieldAddress(const VarDbEntry* entry, void* record)
{
    if (!entry || entry->type == VAR_BUTTON || entry->type == VAR_LABEL || entry->type == VAR_FREE)
        return nullptr;
    // Without a record the offset is itself the address, which lets an entry describe a variable
    // outside any record.
    if (!record)
        return reinterpret_cast<void*>(entry->offset);
    return static_cast<char*>(record) + entry->offset;
}

VarDbButtonFn VarDbGetButton(const VarDbEntry* entry)
{
    if (!entry || entry->type != VAR_BUTTON)
        return nullptr;
    return reinterpret_cast<VarDbButtonFn>(entry->offset);
}

char* VarDbToText(const VarDbEntry* entry, void* record, char* out, size_t size)
{
    // A button leaves out untouched, while a label or a free entry gives an empty string.
    if (!entry || !out || size == 0 || entry->type == VAR_BUTTON)
        return out;
    void* field = VarDbFieldAddress(entry, record);
    out[0] = 0;
    if (!field)
        return out;
    int32_t i = 0;
    float f = 0.0f;
    switch (entry->type)
    {
    case VAR_BYTE:
        snprintf(out, size, "%u", static_cast<unsigned>(*static_cast<uint8_t*>(field)));
        break;
    case VAR_INT:
    case VAR_BOOL:
        memcpy(&i, field, sizeof(i));
        snprintf(out, size, "%d", i);
        break;
    case VAR_FLOAT:
        memcpy(&f, field, sizeof(f));
        SlIniFormatFloat(out, static_cast<int>(std::min<size_t>(size, INT32_MAX)), f);
        break;
    case VAR_STRING:
        // Bounded by the output and by the field, which may lack a terminator. The + 1 lets a
        // completely full field show its last character.
        CopyBounded(out, static_cast<const char*>(field), std::min(size, StringFieldSize(entry) + 1));
        break;
    case VAR_COLOR4F:
        CopyBounded(out, "color4f value", size);
        break;
    case VAR_COLOR3F:
        CopyBounded(out, "color3f value", size);
        break;
    default:
        break;
    }
    return out;
}

int VarDbSetFromText(const VarDbEntry* entry, void* record, const char* text)
{
    if (!entry || !text)
        return 0;
    void* field = VarDbFieldAddress(entry, record);
    if (!field)
        return 0;
    int32_t i = 0;
    float f = 0.0f;
    switch (entry->type)
    {
    case VAR_BYTE:
        *static_cast<uint8_t*>(field) = static_cast<uint8_t>(SlNumTextToInt(text, nullptr) & 0xFF);
        break;
    case VAR_INT:
        i = SlNumTextToInt(text, nullptr);
        memcpy(field, &i, sizeof(i));
        break;
    case VAR_BOOL:
        // Any nonzero number becomes 1 here, unlike in LoadEntry, which stores the integer as
        // read.
        i = SlNumTextToInt(text, nullptr) != 0;
        memcpy(field, &i, sizeof(i));
        break;
    case VAR_FLOAT:
        f = static_cast<float>(SlNumTextToDouble(text, nullptr));
        memcpy(field, &f, sizeof(f));
        break;
    case VAR_STRING:
        // Text that is too long is cut and terminated within the field; a field of size 0 is not
        // written.
        CopyBounded(static_cast<char*>(field), text, StringFieldSize(entry));
        break;
    default:
        break;
    }
    return 0;
}

// Packs the fields back to back in table order behind the header: an int, a byte and the string
// "abc" take 4 + 1 + 4 bytes. SnapshotSize is asked once for the total and again for the copy, so
// the record must not change in between. The caller owns the SlMalloc block.
void* VarDbSnapshot(VarDb* db, void* record)
{
    if (!db)
        return nullptr;
    db->record = record;
    size_t total = sizeof(SnapshotHeader);
    for (int i = 0; i < db->count; ++i)
        total += SnapshotSize(&db->entries[i], record);
    char* block = static_cast<char*>(SlMalloc(total));
    if (!block)
        return nullptr;
    SnapshotHeader header = {total};
    memcpy(block, &header, sizeof(header));
    char* p = block + sizeof(header);
    for (int i = 0; i < db->count; ++i)
    {
        const VarDbEntry* entry = &db->entries[i];
        size_t n = SnapshotSize(entry, record);
        if (n == 0)
            continue;
        // For a string, n includes a terminator the field may not have, so n - 1 bytes are copied
        // and the zero is written separately.
        memcpy(p, VarDbFieldAddress(entry, record), entry->type == VAR_STRING ? n - 1 : n);
        if (entry->type == VAR_STRING)
            p[n - 1] = 0;
        p += n;
    }
    return block;
}

// Walks the current table over the block and checks each value against the block's end before
// copying it. A failure partway leaves the fields before it already restored.
int VarDbRestore(VarDb* db, void* record, const void* block)
{
    if (!db || !block)
        return -1;
    db->record = record;
    const char* start = static_cast<const char*>(block);
    SnapshotHeader header;
    memcpy(&header, start, sizeof(header));
    // A smaller size would put end before p, and the remaining length, taken as size_t, would wrap
    // to a huge number.
    if (header.size < sizeof(header))
        return -1;
    const char* p = start + sizeof(header);
    const char* end = start + header.size;
    for (int i = 0; i < db->count; ++i)
    {
        const VarDbEntry* entry = &db->entries[i];
        void* field = VarDbFieldAddress(entry, record);
        size_t n = 0;
        if (entry->type == VAR_STRING)
        {
            n = strnlen(p, static_cast<size_t>(end - p));
            // Reaching the limit means there is no terminator before the end of the block.
            if (n == static_cast<size_t>(end - p))
                return -1;
            CopyBounded(static_cast<char*>(field), p, StringFieldSize(entry));
            // Advances by the stored length, not the length copied, so the walk stays in step when
            // the text was cut to the field.
            p += n + 1;
            continue;
        }
        n = SnapshotSize(entry, record);
        if (n > static_cast<size_t>(end - p))
            return -1;
        if (n > 0)
            memcpy(field, p, n);
        p += n;
    }
    // Bytes left over mean the table is not the one the snapshot was taken with.
    return p == end ? 0 : -1;
}

// Moves held integer and byte fields to the nearer end of their range and returns how many it
// changed: with a range of 0 to 10, 15 becomes 10 and -5 becomes 0.
int VarDbHoldToRanges(VarDb* db, void* record, const char* owner)
{
    if (!db)
        return 0;
    int held = 0;
    for (int i = 0; i < db->count; ++i)
    {
        const VarDbEntry& e = db->entries[i];
        // min at or above max means the entry has no range, so it is left alone.
        if ((e.type != VAR_INT && e.type != VAR_BYTE) || !(e.flags & VAR_FLAG_HELD) || e.min.i >= e.max.i)
            continue;
        void* field = VarDbFieldAddress(&e, record);
        if (!field)
            continue;
        int32_t value = e.type == VAR_INT ? *static_cast<int32_t*>(field) : *static_cast<uint8_t*>(field);
        // The default is accepted even outside the range: an integer with default -1 and range 0
        // to 10 may stay at -1.
        if (value == e.def.i || (value >= e.min.i && value <= e.max.i))
            continue;
        int32_t kept = value < e.min.i ? e.min.i : e.max.i;
        SlLog(SL_LOG_WARNING, "VarDb: %s \"%s\" %i held to %i\n", owner ? owner : "", e.name, (int)value,
              (int)kept);
        if (e.type == VAR_INT)
            *static_cast<int32_t*>(field) = kept;
        else
            *static_cast<uint8_t*>(field) = (uint8_t)kept;
        ++held;
    }
    return held;
}

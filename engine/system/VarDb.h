// Variable tables: the named, typed fields of a record, loaded from and saved to initialisation files,
// converted to and from text, and packed into a byte block for undo.
#pragma once

#include <cstddef>
#include <cstdint>

enum VarType
{
    VAR_FREE = 0,
    VAR_BYTE = 1,
    VAR_INT = 2,
    VAR_FLOAT = 3,
    VAR_STRING = 4,
    VAR_BOOL = 5,
    VAR_COLOR4F = 9,
    VAR_COLOR3F = 10,
    VAR_BUTTON = 11,
    VAR_LABEL = 12,
};

// A flag of an entry whose loaders hold it to its declared range (VarDbHoldToRanges): the counts and
// indices that size or index something.
constexpr int VAR_FLAG_HELD = 0x100;

// Names are cut at 31 characters; the colour declarers cut the base name at 29 so that the suffixes stay.
constexpr int VAR_NAME_SIZE = 32;
constexpr int VAR_COLOR_SUFFIX_SIZE = 2;
// Big enough for the text of every type but VAR_STRING, whose text is the field itself.
constexpr int VAR_TEXT_SIZE = 64;

// Called by the editor with the edited record.
typedef void (*VarDbButtonFn)(void* record);

// Range and default encodings: i for VAR_INT, VAR_BOOL and VAR_BYTE (0..255), f for VAR_FLOAT.
union VarDbValue
{
    int32_t i;
    float f;
};

union VarDbDefault
{
    int32_t i;
    float f;
    // VAR_STRING: not copied, it must live as long as the table.
    const char* text;
};

struct VarDbEntry
{
    char name[VAR_NAME_SIZE];
    int32_t type;
    // Carried for tools; nothing here interprets it.
    int32_t flags;
    // The field's byte offset in the record, or its address when the record is NULL; VAR_BUTTON: the
    // callback.
    intptr_t offset;
    VarDbValue min;
    // VAR_STRING: the size of the character field.
    VarDbValue max;
    VarDbDefault def;
    float step;
};

struct VarDb
{
    int32_t count;
    // The record last bound by load, save, snapshot or restore.
    void* record;
    // count slots in the same block, in declaration order; a VAR_FREE slot is unused.
    VarDbEntry* entries;
};

// NULL for a negative count or without memory. VarDbFree accepts NULL.
VarDb* VarDbCreate(int count);
void VarDbFree(VarDb* db);
// Exact, case-sensitive name.
VarDbEntry* VarDbFind(VarDb* db, const char* name);
VarDbEntry* VarDbFindFree(VarDb* db);

// Each takes the first free slot: 0, or -1 when the table is full. The colour declarers return 0 whatever
// their single declarations gave.
int VarDbAddInt(VarDb* db, const char* name, intptr_t offset, int def, int min, int max, int flags);
int VarDbAddByte(VarDb* db, const char* name, intptr_t offset, int def, int min, int max, int flags);
int VarDbAddBool(VarDb* db, const char* name, intptr_t offset, int def, int flags);
int VarDbAddFloat(VarDb* db, const char* name, intptr_t offset, float def, float min, float max, int flags);
// size is the character field's size in bytes, terminator included.
int VarDbAddString(VarDb* db, const char* name, intptr_t offset, int size, const char* def, int flags);
// A little-endian 0xAARRGGBB word as four byte entries name.a, .r, .g, .b.
int VarDbAddArgb(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags);
int VarDbAddRgb(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags);
// Floats red, green, blue (alpha) as entries name.a (at + 12), .r, .g, .b; defaults channel / 255.
int VarDbAddColor4f(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags);
int VarDbAddColor3f(VarDb* db, const char* name, intptr_t offset, uint32_t def, int flags);
int VarDbAddButton(VarDb* db, const char* label, VarDbButtonFn callback, int flags);
int VarDbAddLabel(VarDb* db, const char* text);

// Every entry from section of the initialisation file path (NULL: the text reader's cached file); missing
// sections and keys take the declared defaults. A file that was not cached before is unloaded again.
// Binds the record. 0 (-1 only for a NULL table): a missing file is a section of defaults.
int VarDbLoad(VarDb* db, const char* path, const char* section, void* record);
// Holds every int and byte field flagged VAR_FLAG_HELD to its declared range (entries whose minimum is not
// below their maximum declare none), so that counts and indices read from a file are safe to use. A field at
// its declared default keeps it: a default may lie outside the range, and the owner handles it. Each field
// held is logged as a warning naming owner. Returns the number of fields held.
int VarDbHoldToRanges(VarDb* db, void* record, const char* owner);
// Writes every stored entry into section of iniPath (NULL: the profile layer's current file), keeping the
// file's other keys and sections. Binds the record. 0, or -1 when a key could not be written.
int VarDbSave(VarDb* db, const char* iniPath, const char* section, void* record);

// The field of entry in record (record NULL: the offset is the address); NULL for buttons and labels.
void* VarDbFieldAddress(const VarDbEntry* entry, void* record);
VarDbButtonFn VarDbGetButton(const VarDbEntry* entry);

// The text form of one field into out (size bytes, always terminated; a longer text is cut). Buttons leave
// out unchanged. Returns out.
char* VarDbToText(const VarDbEntry* entry, void* record, char* out, size_t size);
// Byte, int, float, string (cut at max - 1) and bool (folded to 0 or 1); other types are left alone.
int VarDbSetFromText(const VarDbEntry* entry, void* record, const char* text);

// A heap block (SlFree) with every stored field, or NULL without memory. Both bind the record.
void* VarDbSnapshot(VarDb* db, void* record);
// 0, or -1 for a NULL block or one that does not match the table (what fits is restored).
int VarDbRestore(VarDb* db, void* record, const void* block);

/*
 * Tests VarDb, a table whose entries describe the fields of a record by name, type, offset,
 * default and range. MakeTable declares entries for the local Record, and the tests send that
 * record through the table's ways in and out: text conversion, snapshot and restore, and loading
 * and saving ini sections. VarDbTest gives each test a fresh table and a zeroed record;
 * VarDbFileTest adds a temporary directory and empties the SlText cache, which loads share. Tests
 * with tables of their own cover full tables, long names, range holding and absolute addresses.
 */
#include "VarDb.h"

#include "SlIni.h"
#include "SlMem.h"
#include "SlText.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// The order matters: argb follows name without a gap, since name ends at offset 28, so a string
// read that runs past name picks up the bytes of argb. UnterminatedStringsSaveOnlyTheirField
// depends on this.
struct Record
{
    uint8_t level;
    int32_t count;
    int32_t enabled;
    float speed;
    char name[12];
    uint32_t argb;
    uint32_t rgb;
    float color4[4];
    float color3[3];
    float hand4[4];
    float hand3[3];
};

int gPressed;
void* gPressedRecord;

void Press(void* record)
{
    ++gPressed;
    gPressedRecord = record;
}

// One table with every type; the two colour types no declarer makes are written into free slots by hand.
VarDb* MakeTable()
{
    // Of the 24 slots 23 are used: 1 label, 5 single fields, 4 + 3 + 4 + 3 colour channels, 1
    // button and 2 filled by hand.
    VarDb* db = VarDbCreate(24);
    VarDbAddLabel(db, "Settings");
    VarDbAddByte(db, "level", offsetof(Record, level), 300, 0, 255, 3);
    VarDbAddInt(db, "count", offsetof(Record, count), -7, -100, 100, 3);
    VarDbAddBool(db, "enabled", offsetof(Record, enabled), 1, 3);
    VarDbAddFloat(db, "speed", offsetof(Record, speed), 2.5f, 0.0f, 10.0f, 3);
    VarDbAddString(db, "name", offsetof(Record, name), sizeof(Record::name), "!", 3);
    VarDbAddArgb(db, "dustColor", offsetof(Record, argb), 0x80FF4020u, 3);
    VarDbAddRgb(db, "tint", offsetof(Record, rgb), 0x102030u, 3);
    VarDbAddColor4f(db, "glow", offsetof(Record, color4), 0xFFFFFFFFu, 3);
    VarDbAddColor3f(db, "fog", offsetof(Record, color3), 0xFF8000u, 3);
    VarDbAddButton(db, "Press", Press, 3);
    // Filling the slot in claims it, so the second search returns another one. Flags, default and
    // range stay as VarDbCreate left them, yet a load is expected to give 1.0 in each of these
    // channels when the key is missing.
    VarDbEntry* e = VarDbFindFree(db);
    e->type = VAR_COLOR4F;
    strcpy(e->name, "hand4");
    e->offset = offsetof(Record, hand4);
    e = VarDbFindFree(db);
    e->type = VAR_COLOR3F;
    strcpy(e->name, "hand3");
    e->offset = offsetof(Record, hand3);
    return db;
}

class VarDbTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mDb = MakeTable();
        ASSERT_NE(nullptr, mDb);
        memset(&mRecord, 0, sizeof(mRecord));
    }
    void TearDown() override { VarDbFree(mDb); }

    // EXPECT is used because ASSERT can't return from a function that has a result. The caller
    // therefore still gets null for an unknown name.
    const VarDbEntry* Entry(const char* name)
    {
        const VarDbEntry* e = VarDbFind(mDb, name);
        EXPECT_NE(nullptr, e) << name;
        return e;
    }

    std::string Text(const char* name)
    {
        // Filled beforehand to expose a type that writes nothing: a label gives an empty string,
        // while a button leaves "unchanged".
        char out[VAR_TEXT_SIZE] = "unchanged";
        return VarDbToText(Entry(name), &mRecord, out, sizeof(out));
    }

    VarDb* mDb = nullptr;
    Record mRecord;
};

TEST_F(VarDbTest, DeclarersFillEntriesInOrder)
{
    struct Case
    {
        const char* name;
        int type;
        intptr_t offset;
        int32_t def;
    };
    // A packed colour becomes one byte entry per channel, placed for little-endian memory:
    // 0x80FF4020 gives a = 0x80 at +3, r = 0xFF at +2, g = 0x40 at +1 and b = 0x20 at +0. A byte
    // default keeps its low eight bits, so 300 becomes 44.
    const Case cases[] = {
        {"level", VAR_BYTE, offsetof(Record, level), 300 & 0xFF},
        {"count", VAR_INT, offsetof(Record, count), -7},
        {"enabled", VAR_BOOL, offsetof(Record, enabled), 1},
        {"dustColor.a", VAR_BYTE, offsetof(Record, argb) + 3, 128},
        {"dustColor.r", VAR_BYTE, offsetof(Record, argb) + 2, 255},
        {"dustColor.g", VAR_BYTE, offsetof(Record, argb) + 1, 64},
        {"dustColor.b", VAR_BYTE, offsetof(Record, argb) + 0, 32},
        {"tint.r", VAR_BYTE, offsetof(Record, rgb) + 2, 0x10},
        {"tint.g", VAR_BYTE, offsetof(Record, rgb) + 1, 0x20},
        {"tint.b", VAR_BYTE, offsetof(Record, rgb) + 0, 0x30},
    };
    for (const Case& c : cases)
    {
        const VarDbEntry* e = Entry(c.name);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.type, e->type) << c.name;
        EXPECT_EQ(c.offset, e->offset) << c.name;
        EXPECT_EQ(c.def, e->def.i) << c.name;
        EXPECT_EQ(3, e->flags) << c.name;
        EXPECT_EQ(0.0f, e->step) << c.name;
    }
    EXPECT_EQ(0, Entry("dustColor.a")->min.i);
    EXPECT_EQ(255, Entry("dustColor.a")->max.i);
    EXPECT_EQ(VAR_LABEL, mDb->entries[0].type);
    EXPECT_STREQ("Settings", mDb->entries[0].name);
    EXPECT_EQ(VAR_BYTE, mDb->entries[1].type);

    EXPECT_EQ(-100, Entry("count")->min.i);
    EXPECT_EQ(100, Entry("count")->max.i);
    EXPECT_EQ(2.5f, Entry("speed")->def.f);
    EXPECT_EQ(10.0f, Entry("speed")->max.f);
    // For a string, max holds the size of the field in bytes instead of a value limit.
    EXPECT_EQ(static_cast<int32_t>(sizeof(Record::name)), Entry("name")->max.i);
    EXPECT_STREQ("!", Entry("name")->def.text);

    const char* channels4[] = {"glow.a", "glow.r", "glow.g", "glow.b"};
    // The floats lie in memory as r, g, b, a, though the entries are declared in the order a, r,
    // g, b; hence alpha at byte 12.
    const intptr_t offsets4[] = {12, 0, 4, 8};
    for (int i = 0; i < 4; ++i)
    {
        const VarDbEntry* e = Entry(channels4[i]);
        EXPECT_EQ(VAR_FLOAT, e->type);
        EXPECT_EQ(static_cast<intptr_t>(offsetof(Record, color4)) + offsets4[i], e->offset);
        EXPECT_EQ(1.0f, e->def.f);
        EXPECT_EQ(0.0f, e->min.f);
        EXPECT_EQ(1.0f, e->max.f);
    }
    EXPECT_FLOAT_EQ(1.0f, Entry("fog.r")->def.f);
    EXPECT_NEAR(0.50196f, Entry("fog.g")->def.f, 1e-5);
    EXPECT_EQ(0.0f, Entry("fog.b")->def.f);
    EXPECT_EQ(static_cast<intptr_t>(offsetof(Record, color3)) + 8, Entry("fog.b")->offset);

    VarDbButtonFn fn = VarDbGetButton(Entry("Press"));
    ASSERT_EQ(Press, fn);
    EXPECT_EQ(nullptr, VarDbFieldAddress(Entry("Press"), &mRecord));
}

TEST(VarDb, FullTablesRefuseDeclarations)
{
    VarDb* empty = VarDbCreate(0);
    ASSERT_NE(nullptr, empty);
    // The declarers of a single entry report a full table with -1, but the colour declarer returns
    // 0 even when none of its channels fits.
    EXPECT_EQ(-1, VarDbAddInt(empty, "a", 0, 0, 0, 1, 3));
    EXPECT_EQ(-1, VarDbAddLabel(empty, "a"));
    EXPECT_EQ(-1, VarDbAddButton(empty, "a", Press, 3));
    EXPECT_EQ(0, VarDbAddArgb(empty, "c", 0, 0, 3));
    EXPECT_EQ(nullptr, VarDbFindFree(empty));
    Record r;
    void* block = VarDbSnapshot(empty, &r);
    // Null would mean a failed snapshot, so even a table without entries has to give a block that
    // can be restored.
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, VarDbRestore(empty, &r, block));
    SlFree(block);
    VarDbFree(empty);

    VarDb* two = VarDbCreate(2);
    EXPECT_EQ(0, VarDbAddFloat(two, "a", 0, 0, 0, 1, 3));
    // One slot is left, so "c.r" is stored and the other two channels are dropped, still with the
    // result 0.
    EXPECT_EQ(0, VarDbAddColor3f(two, "c", 0, 0, 3));
    EXPECT_EQ(-1, VarDbAddFloat(two, "b", 0, 0, 0, 1, 3));
    EXPECT_STREQ("c.r", two->entries[1].name);
    VarDbFree(two);

    EXPECT_EQ(nullptr, VarDbCreate(-1));
    VarDbFree(nullptr);
}

TEST(VarDb, LongNamesAreCutAndColourSuffixesKept)
{
    VarDb* db = VarDbCreate(5);
    const std::string longName(40, 'n');
    EXPECT_EQ(0, VarDbAddInt(db, longName.c_str(), 0, 0, 0, 1, 3));
    EXPECT_EQ(std::string(31, 'n'), db->entries[0].name);
    VarDbAddArgb(db, longName.c_str(), 0, 0, 3);
    // A name holds 31 characters. For a channel the base is cut to 29 first so that the
    // two-character suffix fits; cutting the joined name instead would leave four equal names.
    const std::string base(29, 'n');
    EXPECT_EQ(base + ".a", db->entries[1].name);
    EXPECT_EQ(base + ".r", db->entries[2].name);
    EXPECT_EQ(base + ".g", db->entries[3].name);
    EXPECT_EQ(base + ".b", db->entries[4].name);
    VarDbFree(db);
}

TEST_F(VarDbTest, FindIsExactAndCaseSensitive)
{
    EXPECT_NE(nullptr, VarDbFind(mDb, "name"));
    EXPECT_EQ(nullptr, VarDbFind(mDb, "Name"));
    EXPECT_EQ(nullptr, VarDbFind(mDb, "nam"));
    EXPECT_EQ(nullptr, VarDbFind(mDb, "dustColor"));
    EXPECT_EQ(nullptr, VarDbFind(nullptr, "name"));
}

TEST_F(VarDbTest, ToTextGivesEachTypesForm)
{
    mRecord.level = 200;
    mRecord.count = -42;
    mRecord.enabled = 7;
    strcpy(mRecord.name, "Mower");
    EXPECT_EQ("200", Text("level"));
    EXPECT_EQ("-42", Text("count"));
    EXPECT_EQ("7", Text("enabled"));
    EXPECT_EQ("Mower", Text("name"));
    EXPECT_EQ("color4f value", Text("hand4"));
    EXPECT_EQ("color3f value", Text("hand3"));
    EXPECT_EQ("", Text("Settings"));
    EXPECT_EQ("unchanged", Text("Press"));

    // Floats are written with six decimals and lose their trailing zeros, except for one after the
    // point: 3 gives "3.0", and 1.0e-7 rounds down to "0.0". 123.456 has no exact float value, so
    // its nearest neighbour shows as 123.456001.
    const struct
    {
        float value;
        const char* text;
    } floats[] = {{3.0f, "3.0"},   {0.1f, "0.1"},    {-2.5f, "-2.5"},
                  {0.25f, "0.25"}, {12.0f, "12.0"},  {100.0f, "100.0"},
                  {0.0f, "0.0"},   {1.0e-7f, "0.0"}, {123.456f, "123.456001"}};
    for (const auto& c : floats)
    {
        mRecord.speed = c.value;
        EXPECT_EQ(c.text, Text("speed")) << c.value;
    }
}

TEST_F(VarDbTest, ToTextStaysInsideItsOutputAndTheField)
{
    memset(mRecord.name, 'x', sizeof(mRecord.name));
    char out[VAR_TEXT_SIZE];
    EXPECT_EQ(std::string(sizeof(mRecord.name), 'x'), VarDbToText(Entry("name"), &mRecord, out, sizeof(out)));

    char small[5];
    memset(small, '#', sizeof(small));
    // Five bytes hold four characters and the terminator. Numbers are cut in the same way as
    // strings, so -123456 becomes "-123" and 1234.5 becomes "1234".
    EXPECT_STREQ("xxxx", VarDbToText(Entry("name"), &mRecord, small, sizeof(small)));
    mRecord.count = -123456;
    EXPECT_STREQ("-123", VarDbToText(Entry("count"), &mRecord, small, sizeof(small)));
    mRecord.speed = 1234.5f;
    EXPECT_STREQ("1234", VarDbToText(Entry("speed"), &mRecord, small, sizeof(small)));
    EXPECT_STREQ("colo", VarDbToText(Entry("hand4"), &mRecord, small, sizeof(small)));
}

TEST_F(VarDbTest, SetFromTextConvertsEachType)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expect;
    };
    // A number is read as far as it goes: "-12abc" is -12 and "x" is 0. A byte keeps its low eight
    // bits (300 - 256 = 44), a bool becomes 0 or 1, and a string is cut to 11 characters because
    // its 12-byte field also needs the terminator.
    const Case cases[] = {
        {"level", "300", "44"},
        {"level", "17", "17"},
        {"count", "-12abc", "-12"},
        {"count", "x", "0"},
        {"count", " +8", "8"},
        {"enabled", "7", "1"},
        {"enabled", "0", "0"},
        {"enabled", "abc", "0"},
        {"speed", "2.75", "2.75"},
        {"speed", "-0.5e1", "-5.0"},
        {"speed", "junk", "0.0"},
        {"name", "Short", "Short"},
        {"name", "ExactlyEleven", "ExactlyElev"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(0, VarDbSetFromText(Entry(c.name), &mRecord, c.text));
        EXPECT_EQ(c.expect, Text(c.name)) << c.name << " <- " << c.text;
    }
    // Whole-colour and label entries take the call with the result 0 but change nothing, which the
    // comparison of the full record shows.
    Record before = mRecord;
    EXPECT_EQ(0, VarDbSetFromText(Entry("hand4"), &mRecord, "1"));
    EXPECT_EQ(0, VarDbSetFromText(Entry("Settings"), &mRecord, "1"));
    EXPECT_EQ(0, memcmp(&before, &mRecord, sizeof(mRecord)));
}

// Ints and bytes flagged as held and outside their declared ranges are held to them; a value at its declared
// default, a field whose table declares no range, a field not flagged and the other types stay as they are.
TEST(VarDb, HoldToRangesKeepsFlaggedIntsAndBytesInTheirRanges)
{
    struct Record
    {
        int32_t count, index, bits, spare, free;
        uint8_t level;
        float scale;
    };
    constexpr int kHeld = VAR_FLAG_HELD | 3;
    VarDb* db = VarDbCreate(7);
    ASSERT_NE(db, nullptr);
    VarDbAddInt(db, "count", offsetof(Record, count), 0, 10, 500, kHeld);
    VarDbAddInt(db, "index", offsetof(Record, index), 0, -1, 7, kHeld);
    // Both 0..-1 here and 0..0 on the next line count as no declared range, so these values pass
    // through although the entries are flagged as held.
    VarDbAddInt(db, "bits", offsetof(Record, bits), 0, 0, -1, kHeld);
    VarDbAddInt(db, "spare", offsetof(Record, spare), 0, 0, 0, kHeld);
    VarDbAddInt(db, "free", offsetof(Record, free), 0, 256, 1024, 3);
    VarDbAddByte(db, "level", offsetof(Record, level), 5, 1, 9, kHeld);
    VarDbAddFloat(db, "scale", offsetof(Record, scale), 1, 0, 2, kHeld);
    // In the second row 2000000000, -9 and 200 move to 500, -1 and 9, which makes three held
    // values, while "free" and the float stay out of range. In the last row count is 0, below its
    // minimum of 10, but equals its default and stays.
    const struct
    {
        Record in, out;
        int held;
    } cases[] = {
        {{100, 3, -5, 99, 64, 4, 7.0f}, {100, 3, -5, 99, 64, 4, 7.0f}, 0},
        {{2000000000, -9, 12, -4, 5000, 200, -1.0f}, {500, -1, 12, -4, 5000, 9, -1.0f}, 3},
        {{-3, 8, 0, 0, 0, 0, 0.0f}, {10, 7, 0, 0, 0, 1, 0.0f}, 3},
        {{0, 0, 0, 0, 0, 5, 0.0f}, {0, 0, 0, 0, 0, 5, 0.0f}, 0},
    };
    for (const auto& c : cases)
    {
        Record r = c.in;
        EXPECT_EQ(VarDbHoldToRanges(db, &r, "Test"), c.held);
        EXPECT_EQ(r.count, c.out.count);
        EXPECT_EQ(r.index, c.out.index);
        EXPECT_EQ(r.bits, c.out.bits);
        EXPECT_EQ(r.spare, c.out.spare);
        EXPECT_EQ(r.free, c.out.free);
        EXPECT_EQ(r.level, c.out.level);
        EXPECT_FLOAT_EQ(r.scale, c.out.scale);
    }
    EXPECT_EQ(VarDbHoldToRanges(nullptr, nullptr, "Test"), 0);
    VarDbFree(db);
}

TEST(VarDb, NullRecordUsesAbsoluteAddresses)
{
    static float tuning = 1.5f;
    static char label[8] = "abc";
    VarDb* db = VarDbCreate(2);
    // With a null record the offset alone is the address, so an entry can reach a variable that
    // belongs to no record.
    VarDbAddFloat(db, "grip", reinterpret_cast<intptr_t>(&tuning), 0, 0, 1, 3);
    VarDbAddString(db, "label", reinterpret_cast<intptr_t>(label), sizeof(label), "", 3);
    char out[VAR_TEXT_SIZE];
    EXPECT_STREQ("1.5", VarDbToText(&db->entries[0], nullptr, out, sizeof(out)));
    VarDbSetFromText(&db->entries[0], nullptr, "0.75");
    EXPECT_EQ(0.75f, tuning);
    VarDbSetFromText(&db->entries[1], nullptr, "longer than eight");
    EXPECT_STREQ("longer ", label);
    VarDbFree(db);
}

TEST_F(VarDbTest, SnapshotAndRestoreBringEveryFieldBack)
{
    mRecord.level = 9;
    mRecord.count = 123456;
    // Neither 0 nor 1, so a snapshot that reduced the bool to one byte or to a truth value would
    // be noticed.
    mRecord.enabled = 0x101;
    mRecord.speed = 0.1f;
    strcpy(mRecord.name, "Front");
    mRecord.argb = 0x11223344;
    mRecord.rgb = 0x556677;
    for (int i = 0; i < 4; ++i)
        mRecord.color4[i] = mRecord.hand4[i] = 0.25f * i;
    for (int i = 0; i < 3; ++i)
        mRecord.color3[i] = mRecord.hand3[i] = 0.5f * i;
    const Record saved = mRecord;

    void* block = VarDbSnapshot(mDb, &mRecord);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(&mRecord, mDb->record);
    // The record is overwritten so that matching values afterwards must come from the block. The
    // name then gets a longer text, so the restore has to bring back the terminator too, or
    // "Front" would keep a tail. The top byte of rgb has no entry and keeps 0x5A, hence the mask
    // below.
    memset(&mRecord, 0x5A, sizeof(mRecord));
    strcpy(mRecord.name, "A longer");
    EXPECT_EQ(0, VarDbRestore(mDb, &mRecord, block));
    EXPECT_EQ(saved.level, mRecord.level);
    EXPECT_EQ(saved.count, mRecord.count);
    EXPECT_EQ(saved.enabled, mRecord.enabled);
    EXPECT_EQ(saved.speed, mRecord.speed);
    EXPECT_STREQ("Front", mRecord.name);
    EXPECT_EQ(saved.argb, mRecord.argb);
    EXPECT_EQ(saved.rgb, mRecord.rgb & 0xFFFFFF);
    EXPECT_EQ(0, memcmp(saved.color4, mRecord.color4, sizeof(saved.color4)));
    EXPECT_EQ(0, memcmp(saved.color3, mRecord.color3, sizeof(saved.color3)));
    EXPECT_EQ(0, memcmp(saved.hand4, mRecord.hand4, sizeof(saved.hand4)));
    EXPECT_EQ(0, memcmp(saved.hand3, mRecord.hand3, sizeof(saved.hand3)));
    SlFree(block);

    gPressed = 0;
    VarDbGetButton(Entry("Press"))(&mRecord);
    EXPECT_EQ(1, gPressed);
    EXPECT_EQ(&mRecord, gPressedRecord);
}

TEST_F(VarDbTest, RestoreRefusesABlockOfAnotherTable)
{
    EXPECT_EQ(-1, VarDbRestore(mDb, &mRecord, nullptr));
    VarDb* small = VarDbCreate(1);
    VarDbAddInt(small, "count", offsetof(Record, count), 0, 0, 1, 3);
    mRecord.count = 5;
    void* block = VarDbSnapshot(small, &mRecord);
    mRecord.count = 0;
    // A block fits only a table like the one it came from: the larger table refuses the one-entry
    // block here, and the small table refuses the larger block below.
    EXPECT_EQ(-1, VarDbRestore(mDb, &mRecord, block));
    SlFree(block);

    block = VarDbSnapshot(mDb, &mRecord);
    EXPECT_EQ(-1, VarDbRestore(small, &mRecord, block));
    SlFree(block);
    VarDbFree(small);
}
const std::string kTable = std::string(TB_FIXTURES) + "/vardb/Table.ini";

// Expects what a load leaves when no key is found. The caller fills the record with 0x5A
// beforehand, so rgb is compared without its top byte, which no entry covers.
void ExpectDefaults(const Record& r)
{
    EXPECT_EQ(300 & 0xFF, r.level);
    EXPECT_EQ(-7, r.count);
    EXPECT_EQ(1, r.enabled);
    EXPECT_EQ(2.5f, r.speed);
    EXPECT_STREQ("!", r.name);
    EXPECT_EQ(0x80FF4020u, r.argb);
    EXPECT_EQ(0x102030u, r.rgb & 0xFFFFFF);
    for (float c : r.color4)
        EXPECT_EQ(1.0f, c);
    EXPECT_FLOAT_EQ(1.0f, r.color3[0]);
    EXPECT_NEAR(0.50196f, r.color3[1], 1e-5);
    EXPECT_EQ(0.0f, r.color3[2]);
    for (float c : r.hand4)
        EXPECT_EQ(1.0f, c);
    for (float c : r.hand3)
        EXPECT_EQ(1.0f, c);
}

class VarDbFileTest : public VarDbTest
{
  protected:
    void SetUp() override
    {
        VarDbTest::SetUp();
        // The text cache is global and a load without a path reads from it, so each test has to
        // start with it empty.
        SlTextUnload();
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char dir[] = "/tmp/vardbXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        mDir = dir;
        mFile = mDir + "/Saved.ini";
    }
    void TearDown() override
    {
        SlTextUnload();
        // The file goes first, because rmdir removes only an empty directory.
        remove(mFile.c_str());
        rmdir(mDir.c_str());
        VarDbTest::TearDown();
    }

    std::string FileText() const
    {
        std::ifstream in(mFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void WriteFile(const std::string& text) const
    {
        std::ofstream out(mFile, std::ios::binary);
        out << text;
    }

    std::string mDir, mFile;
};

TEST_F(VarDbFileTest, MissingKeysSectionsAndFilesTakeTheDefaults)
{
    // Three ways to find nothing: a missing section, a missing file, and a null path, which stands
    // for the cached text while none is cached. The load still returns 0 and fills in the
    // defaults.
    const struct
    {
        const char* path;
        const char* section;
    } cases[] = {{kTable.c_str(), "Missing"}, {"/nonexistent/Table.ini", "Mower"}, {nullptr, "Mower"}};
    for (const auto& c : cases)
    {
        memset(&mRecord, 0x5A, sizeof(mRecord));
        EXPECT_EQ(0, VarDbLoad(mDb, c.path, c.section, &mRecord));
        EXPECT_EQ(&mRecord, mDb->record);
        ExpectDefaults(mRecord);
    }

    // "Other" sets count but neither speed nor name, so found values and defaults mix within one
    // load.
    memset(&mRecord, 0, sizeof(mRecord));
    VarDbLoad(mDb, kTable.c_str(), "Other", &mRecord);
    EXPECT_EQ(99, mRecord.count);
    EXPECT_EQ(2.5f, mRecord.speed);
    EXPECT_STREQ("!", mRecord.name);
}

TEST_F(VarDbFileTest, LoadReadsEveryTypeFromItsSection)
{
    EXPECT_EQ(0, VarDbLoad(mDb, kTable.c_str(), "Mower", &mRecord));
    EXPECT_EQ(31, mRecord.level);
    EXPECT_EQ(-12, mRecord.count);
    EXPECT_EQ(7, mRecord.enabled);
    EXPECT_EQ(0.1f, mRecord.speed);
    EXPECT_STREQ("Red Baron", mRecord.name);
    EXPECT_EQ(0x01020304u, mRecord.argb);
    EXPECT_EQ(0x10AA30u, mRecord.rgb & 0xFFFFFF);
    EXPECT_EQ(0.5f, mRecord.color4[3]);
    EXPECT_EQ(1.0f, mRecord.color4[0]);
    EXPECT_EQ(0.25f, mRecord.color4[2]);
    EXPECT_EQ(0.75f, mRecord.color3[0]);
    EXPECT_EQ(0.0f, mRecord.color3[2]);
    const float hand4[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hand4[i], mRecord.hand4[i]) << i;
    EXPECT_EQ(1.0f, mRecord.hand3[0]);
    EXPECT_EQ(0.6f, mRecord.hand3[2]);
    // The file was not cached before, so it is not cached after.
    EXPECT_EQ(-1, SlTextSetSection("Mower"));
}

TEST_F(VarDbFileTest, AFileAlreadyCachedStaysCached)
{
    // With the file cached beforehand, a load uses the cache and leaves it in place. That is why
    // the null path below can read "Mower" and the section "Other" can still be selected at the
    // end.
    ASSERT_EQ(0, SlTextLoad(kTable.c_str()));
    VarDbLoad(mDb, kTable.c_str(), "Other", &mRecord);
    EXPECT_EQ(99, mRecord.count);
    VarDbLoad(mDb, nullptr, "Mower", &mRecord);
    EXPECT_EQ(-12, mRecord.count);
    EXPECT_EQ(0, SlTextSetSection("Other"));
}

TEST_F(VarDbFileTest, EveryTypeSurvivesSaveAndLoad)
{
    // The key "extra" has no entry in the table and [Keep] is another section; the save must
    // preserve both while count gets its new value.
    WriteFile("[Keep]\na=1\n[Mower]\nextra=kept\ncount=1\n");
    mRecord.level = 254;
    mRecord.count = -2000000000;
    mRecord.enabled = 7;
    mRecord.speed = -2.5f;
    strcpy(mRecord.name, "Grass Cut");
    mRecord.argb = 0xFE010203;
    mRecord.rgb = 0x040506;
    const float c4[] = {0.125f, 0.5f, 0.75f, 0.0f};
    const float c3[] = {0.1f, 0.2f, 0.3f};
    memcpy(mRecord.color4, c4, sizeof(c4));
    memcpy(mRecord.hand4, c4, sizeof(c4));
    memcpy(mRecord.color3, c3, sizeof(c3));
    memcpy(mRecord.hand3, c3, sizeof(c3));
    const Record saved = mRecord;

    ASSERT_EQ(0, VarDbSave(mDb, mFile.c_str(), "Mower", &mRecord));
    // The save must not leave its path behind as SlIni's current file.
    EXPECT_STREQ("", SlIniGetFile());
    const std::string text = FileText();
    for (const char* line :
         {"a=1\n", "extra=kept\n", "count=-2000000000\n", "speed=-2.5\n", "name=Grass Cut\n", "level=254\n",
          "enabled=7\n", "dustColor.a=254\n", "glow.a=0.0\n", "glow.r=0.125\n", "fog.r=0.1\n",
          "hand4.a=0.0\n", "hand4.g=0.5\n", "hand3.b=0.3\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << " in\n" << text;
    // Labels and buttons have no value to store, so their names must not turn up as keys.
    EXPECT_EQ(std::string::npos, text.find("Settings")) << text;
    EXPECT_EQ(std::string::npos, text.find("Press")) << text;

    // Zeroed so that the values compared below have to come from the file. It also clears the top
    // byte of rgb, which is 0 in the saved record too, so rgb can be compared here without a mask.
    memset(&mRecord, 0, sizeof(mRecord));
    ASSERT_EQ(0, VarDbLoad(mDb, mFile.c_str(), "Mower", &mRecord));
    EXPECT_EQ(saved.level, mRecord.level);
    EXPECT_EQ(saved.count, mRecord.count);
    EXPECT_EQ(saved.enabled, mRecord.enabled);
    EXPECT_EQ(saved.speed, mRecord.speed);
    EXPECT_STREQ(saved.name, mRecord.name);
    EXPECT_EQ(saved.argb, mRecord.argb);
    EXPECT_EQ(saved.rgb, mRecord.rgb);
    EXPECT_EQ(0, memcmp(saved.color4, mRecord.color4, sizeof(saved.color4)));
    EXPECT_EQ(0, memcmp(saved.color3, mRecord.color3, sizeof(saved.color3)));
    EXPECT_EQ(0, memcmp(saved.hand4, mRecord.hand4, sizeof(saved.hand4)));
    EXPECT_EQ(0, memcmp(saved.hand3, mRecord.hand3, sizeof(saved.hand3)));
}

TEST_F(VarDbFileTest, ASecondSaveIsReadBackFromACachedFile)
{
    mRecord.count = 1;
    VarDbSave(mDb, mFile.c_str(), "Mower", &mRecord);
    // Caches the text with count=1. The second save has to make that cached text give way, or the
    // load below would return 1 instead of 2.
    ASSERT_EQ(0, SlTextLoad(mFile.c_str()));
    mRecord.count = 2;
    VarDbSave(mDb, mFile.c_str(), "Mower", &mRecord);
    mRecord.count = 0;
    VarDbLoad(mDb, mFile.c_str(), "Mower", &mRecord);
    EXPECT_EQ(2, mRecord.count);
}

TEST_F(VarDbFileTest, LineBreaksInValuesNeverSplitTheFile)
{
    // Written as it stands, this line break would start a section [Evil] in the file. The save
    // turns it into a space, so the value comes back as "a [Evil]", altered but on one line.
    strcpy(mRecord.name, "a\n[Evil]");
    VarDbSave(mDb, mFile.c_str(), "Mower", &mRecord);
    const std::string text = FileText();
    EXPECT_EQ(std::string::npos, text.find("\n[Evil]")) << text;
    EXPECT_NE(std::string::npos, text.find("name=a [Evil]\n")) << text;
    memset(mRecord.name, 0, sizeof(mRecord.name));
    VarDbLoad(mDb, mFile.c_str(), "Mower", &mRecord);
    EXPECT_STREQ("a [Evil]", mRecord.name);
    SlTextLoad(mFile.c_str());
    EXPECT_EQ(-1, SlTextSetSection("Evil"));
}

TEST_F(VarDbFileTest, UnterminatedStringsSaveOnlyTheirField)
{
    memset(mRecord.name, 'q', sizeof(mRecord.name));
    // These four bytes lie directly behind name and read as "AAAA", so a save that ran past the
    // field would show them after the q's.
    mRecord.argb = 0x41414141;
    VarDbSave(mDb, mFile.c_str(), "Mower", &mRecord);
    EXPECT_NE(std::string::npos, FileText().find("name=" + std::string(sizeof(mRecord.name), 'q') + "\n"));
    VarDbLoad(mDb, mFile.c_str(), "Mower", &mRecord);
    // The file holds 12 characters, but loading puts a terminator into the 12-byte field, so 11
    // come back.
    EXPECT_EQ(std::string(sizeof(mRecord.name) - 1, 'q'), mRecord.name);
}

TEST_F(VarDbFileTest, SaveWithoutAFileFails)
{
    SlIniClearFile();
    // With SlIni's current file cleared, a null path leaves the save without a target. An empty
    // table, by contrast, has nothing to write or read and succeeds.
    EXPECT_EQ(-1, VarDbSave(mDb, nullptr, "Mower", &mRecord));
    VarDb* empty = VarDbCreate(0);
    EXPECT_EQ(0, VarDbSave(empty, mFile.c_str(), "Mower", &mRecord));
    EXPECT_EQ(0, VarDbLoad(empty, kTable.c_str(), "Mower", &mRecord));
    VarDbFree(empty);
}
} // namespace

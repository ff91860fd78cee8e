// The XOR string table's file: strings back in the clear, and files whose count or offsets do not fit.
#include "XorStringTable.h"
#include "ToolScratch.h"

namespace
{

// A table file of these strings XORed with key; the last string's terminator can be left out.
std::string TableFile(const std::vector<std::string>& strings, int key, bool lastTerminated = true)
{
    std::string body;
    std::vector<int32_t> offsets;
    // Offsets count from the start of the file, past the count and the offset table. Three strings
    // begin at 4 + 4 * 3 = 16, so "Hello" is at 16, "" at 22 and "World" at 23.
    int32_t start = 4 + 4 * (int32_t)strings.size();
    for (size_t i = 0; i < strings.size(); i++)
    {
        offsets.push_back(start + (int32_t)body.size());
        body += strings[i];
        if (lastTerminated || i + 1 < strings.size())
            body += '\0';
    }
    std::vector<char> bytes(body.begin(), body.end());
    // Only the string bytes are XORed; the count and offsets stay plain. Zero bytes are left as
    // they are, so the terminators remain zero in the file.
    XorStringTable::XorBytes(bytes.data(), (unsigned)bytes.size(), key);
    std::string file;
    Put(&file, (int32_t)strings.size());
    for (int32_t o : offsets)
        Put(&file, o);
    file.append(bytes.begin(), bytes.end());
    return file;
}

} // namespace

using XorStringTableTest = ToolScratchTest;

TEST_F(XorStringTableTest, StringsComeBackInTheClear)
{
    testfiles::WriteFile(Path("t.bin"), TableFile({"Hello", "", "World"}, 0x15A, false));
    XorStringTable table(Path("t.bin").c_str(), 0x15A);
    ASSERT_EQ(table.mCount, 3);
    EXPECT_STREQ(table.String(0), "Hello");
    EXPECT_STREQ(table.String(1), "");
    EXPECT_STREQ(table.String(2), "World") << "an unterminated last string still ends";
    EXPECT_EQ(table.String(3), nullptr);
    EXPECT_EQ(table.String(-1), nullptr);
    // 'a' is 0x61, and 0x61 ^ 0x20 = 0x41 is 'A'.
    char buf[] = {'a', 0, 'b'};
    XorStringTable::XorBytes(buf, 3, 0x20);
    EXPECT_EQ(buf[0], 'A');
    EXPECT_EQ(buf[1], 0) << "zero bytes stay zero";
}

TEST_F(XorStringTableTest, FilesThatDoNotFitTheirTableAreRefused)
{
    // Eleven bytes: a count of 1, the offset 8 and three string bytes. Each variant below changes
    // one byte of it.
    std::string good = TableFile({"ab"}, 1);
    std::string offsetOut = good;
    // Byte 4 is the low byte of the offset: 100 points past the end, and 2 further down points
    // into the table itself.
    offsetOut[4] = 100;
    std::string offsetInTable = good;
    offsetInTable[4] = 2;
    std::string negativeCount = good;
    // Sets the sign bit of the count. The count of 50 below would need 204 bytes for the table
    // alone.
    negativeCount[3] = (char)0x80;
    std::string hugeCount = good;
    hugeCount[0] = 50;
    const std::string cases[] = {offsetOut, offsetInTable, negativeCount, hugeCount, "ab", ""};
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes.size());
        testfiles::WriteFile(Path("bad.bin"), bytes);
        XorStringTable table;
        EXPECT_EQ(table.Load(Path("bad.bin").c_str(), 1), -1);
        EXPECT_EQ(table.mCount, 0);
        EXPECT_EQ(table.mData, nullptr);
    }
    XorStringTable table;
    testfiles::WriteFile(Path("good.bin"), good);
    ASSERT_EQ(table.Load(Path("good.bin").c_str(), 1), 0);
    // The table still holds the good file here, so this shows that a failed load also drops what
    // was loaded before.
    EXPECT_EQ(table.Load(Path("missing.bin").c_str(), 1), -1);
    EXPECT_EQ(table.mCount, 0) << "a failed load leaves the table empty";
}

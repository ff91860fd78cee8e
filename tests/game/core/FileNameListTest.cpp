// Wildcard file-name searches.
#include "FileNameList.h"
#include "ToolScratch.h"

#include <vector>

using FileNameListTest = ToolScratchTest;

TEST_F(FileNameListTest, FindsMatchingNamesIgnoringCaseUpToCapacity)
{
    for (const char* name : {"b.INI", "a.ini", "c.txt", "d.ini"})
        testfiles::WriteFile(Path(name), "x");
    // A directory whose name matches the pattern is listed like a file.
    mkdir(Path("e.ini").c_str(), 0700);
    struct Case
    {
        const char* pattern;
        int capacity;
        std::vector<std::string> names;
    };
    // Names come back sorted without regard to case, and a capacity of 2 keeps the first two of
    // that order. A folder that does not exist gives an empty list, not an error.
    const Case cases[] = {
        {"*.ini", 10, {"a.ini", "b.INI", "d.ini", "e.ini"}},
        {"*.ini", 2, {"a.ini", "b.INI"}},
        {"?.TXT", 10, {"c.txt"}},
        {"*.none", 10, {}},
        {"missing\\*.ini", 10, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        FileNameList list(c.capacity);
        std::string pattern = mFolder + c.pattern;
        // The loop below indexes the expected names by the list's count, so a wrong count has to
        // stop the test here.
        ASSERT_EQ(list.Find(pattern.c_str()), (int)c.names.size());
        for (int i = 0; i < list.mCount; i++)
            EXPECT_EQ(list.Name(i), c.names[(size_t)i]);
    }
}

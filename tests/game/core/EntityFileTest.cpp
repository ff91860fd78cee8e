/*
 * Checks how one line of an entity file is split at blanks into a name, a class and an optional
 * parent, and how each line is classed as entity, skipped or bad.
 */
#include "EntityFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(EntityFileTest, LinesSplitIntoNameClassAndParentOrAreSkipped)
{
    struct Case
    {
        const char* line;
        int kind;
        const char* name;
        const char* className;
        const char* parent;
    };
    // A slash among the first two characters of the name skips the line, so "a/b" is skipped but
    // "ab/c" is an entity. Slashes in the class have no such effect, and a fourth word is ignored.
    const Case cases[] = {
        {"Crate WorldProbe", ENTITY_LINE_ENTITY, "Crate", "WorldProbe", ""},
        {"  Lamp\tWorldProbe   Crate extra\r", ENTITY_LINE_ENTITY, "Lamp", "WorldProbe", "Crate"},
        {"//x WorldProbe", ENTITY_LINE_SKIP, "", "", ""},
        {"a/b WorldProbe", ENTITY_LINE_SKIP, "", "", ""},
        {"/ WorldProbe", ENTITY_LINE_SKIP, "", "", ""},
        {"ab/c WorldProbe", ENTITY_LINE_ENTITY, "ab/c", "WorldProbe", ""},
        {"Crate //WorldProbe", ENTITY_LINE_ENTITY, "Crate", "//WorldProbe", ""},
        {"", ENTITY_LINE_SKIP, "", "", ""},
        {" \t \r", ENTITY_LINE_SKIP, "", "", ""},
        {"Lonely", ENTITY_LINE_BAD, "Lonely", "", ""},
    };
    for (const Case& c : cases)
    {
        EntityFileLine line;
        EXPECT_EQ(EntityFileParseLine(c.line, &line), c.kind) << c.line;
        // Skipped lines promise nothing about the fields. A bad line is still checked: "Lonely"
        // keeps its name, with class and parent empty.
        if (c.kind == ENTITY_LINE_SKIP)
            continue;
        EXPECT_STREQ(line.name, c.name) << c.line;
        EXPECT_STREQ(line.className, c.className) << c.line;
        EXPECT_STREQ(line.parent, c.parent) << c.line;
    }
}

TEST(EntityFileTest, OverLongTokensAreCutToTheFieldSizes)
{
    // Each token is cut to its field size less one, which leaves room for the terminating zero.
    std::string name(40, 'n');
    std::string cls(80, 'c');
    std::string parent(33, 'p');
    std::string text = name + " " + cls + " " + parent;
    EntityFileLine line;
    ASSERT_EQ(EntityFileParseLine(text.c_str(), &line), ENTITY_LINE_ENTITY);
    EXPECT_EQ(std::string(line.name), name.substr(0, kEntNameSize - 1));
    EXPECT_EQ(std::string(line.className), cls.substr(0, kEntClassNameSize - 1));
    EXPECT_EQ(std::string(line.parent), parent.substr(0, kEntNameSize - 1));
    EXPECT_EQ(EntityFileParseLine(nullptr, &line), ENTITY_LINE_SKIP);
}

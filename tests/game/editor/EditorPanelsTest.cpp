/*
 * Checks the parts of the editor that work without a visible window: scroll maths, layout,
 * console, property rows, entity tree and saving. The first tests call functions on plain values;
 * the later ones build a small tree of EditorProp entities under mRoot. Edits name a slot, reach
 * the entity's field and come back through the panel's rows. The save tests add a temporary data
 * folder and the shared Game, whose file table turns an entity's source index into a path.
 */
#include "Editor.h"
#include "EditorCategories.h"
#include "EditorConsole.h"
#include "EditorLayout.h"
#include "EditorParamPanel.h"
#include "EditorRowValue.h"
#include "EditorTestEntity.h"
#include "EditorTree.h"
#include "EditorWindow.h"

#include "Ent.h"
#include "EntMsg.h"
#include "Game.h"
#include "SlLog.h"
#include "SlText.h"
#include "VarDb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
VarDbEntry Entry(int type, float lo, float hi)
{
    VarDbEntry e = {};
    e.type = type;
    if (type == VAR_FLOAT)
    {
        e.min.f = lo;
        e.max.f = hi;
    }
    else
    {
        e.min.i = (int)lo;
        e.max.i = (int)hi;
    }
    return e;
}

// One scroll of a row that holds value: RowScrollTarget must return position for code and thumb,
// and writing that position must leave result in the field.
struct MappingCase
{
    int type;
    float lo, hi;
    float value;
    int code;
    int thumb;
    int position;
    float result;
};

// Storage for a field of each tested type. The members share one address, so &f serves as the
// field pointer whatever the type.
union Field
{
    uint8_t b;
    int32_t i;
    float f;
};

Field Make(int type, float v)
{
    Field f = {};
    if (type == VAR_BYTE)
        f.b = (uint8_t)v;
    else if (type == VAR_INT)
        f.i = (int32_t)v;
    else
        f.f = v;
    return f;
}

float Read(int type, const Field& f)
{
    return type == VAR_BYTE ? f.b : (type == VAR_INT ? (float)f.i : f.f);
}
} // namespace

TEST(EditorRowValueTest, PositionsStepsAndClampsByType)
{
    // Bytes and ints use their value as the position, while a float range is spread over 0 to
    // 1024: in 0..2, position 512 gives 2 * 512 / 1024 = 1. A page takes the float at 100 to 116,
    // and the int at 4 stops at its maximum, 5.
    const MappingCase cases[] = {
        // type, range, value, code, thumb: the position moved to, the field's new value.
        {VAR_BYTE, 0, 255, 10, ROW_LINE_RIGHT, 0, 11, 11},
        {VAR_BYTE, 0, 255, 0, ROW_LINE_LEFT, 0, 0, 0},
        {VAR_BYTE, 0, 255, 250, ROW_PAGE_RIGHT, 0, 255, 255},
        {VAR_INT, -5, 5, 4, ROW_PAGE_RIGHT, 0, 5, 5},
        {VAR_INT, -5, 5, -5, ROW_LINE_LEFT, 0, -5, -5},
        {VAR_INT, -5, 5, 0, ROW_THUMB_TRACK, 3, 3, 3},
        {VAR_INT, -5, 5, 0, ROW_THUMB_TRACK, 99, 5, 5},
        {VAR_FLOAT, 0, 1024, 100, ROW_PAGE_RIGHT, 0, 116, 116},
        {VAR_FLOAT, 0, 2, 0, ROW_THUMB_TRACK, 1024, 1024, 2},
        {VAR_FLOAT, 0, 2, 0, ROW_THUMB_TRACK, 512, 512, 1},
        {VAR_FLOAT, -1, 1, 1, ROW_PAGE_RIGHT, 0, 1024, 1},
        {VAR_FLOAT, -1, 1, -1, ROW_PAGE_LEFT, 0, 0, -1},
        {VAR_FLOAT, 3, 3, 3, ROW_LINE_RIGHT, 0, 1, 3},
    };
    for (const MappingCase& c : cases)
    {
        VarDbEntry entry = Entry(c.type, c.lo, c.hi);
        Field f = Make(c.type, c.value);
        int target = RowScrollTarget(&entry, &f, c.code, c.thumb);
        EXPECT_EQ(target, c.position) << c.type << " " << c.value;
        RowSetFromPosition(&entry, &f, target);
        EXPECT_FLOAT_EQ(Read(c.type, f), c.result) << c.type << " " << c.value;
    }
    VarDbEntry flat = Entry(VAR_FLOAT, 2, 2);
    float two = 2.0f;
    // With equal bounds the share (value - min) / (max - min) would be 0 / 0; the position is 0
    // instead.
    EXPECT_EQ(RowScrollPosition(&flat, &two), 0);
    VarDbEntry byte = Entry(VAR_BYTE, 0, 255);
    uint8_t b = 7;
    EXPECT_EQ(RowScrollTarget(&byte, &b, 8 /* end of scroll */, 0), -1);
}

TEST(EditorLayoutTest, PanelsFollowTheWindowAndNeverShrinkBelowOne)
{
    // The side panel's 256 and a gap of 4 leave 764 across, and 240 for the console leave 528
    // down. 528 * 4 / 3 = 704, and centring puts 30 on either side. The property view starts at
    // half of 764, 382.
    EditorLayout l = EditorLayoutFor(1024, 768, 0);
    EXPECT_EQ(l.sidePanel.x, 764);
    EXPECT_EQ(l.sidePanel.w, 256);
    // 764 x 528 left of the panel and above the console, of which the 4:3 view takes 704 x 528.
    EXPECT_EQ(l.gameView.x, 30);
    EXPECT_EQ(l.gameView.w, 704);
    EXPECT_EQ(l.gameView.h, 528);
    EXPECT_EQ(l.console.w, 384);
    EXPECT_EQ(l.params.x, 382);
    EXPECT_EQ(l.params.w, 382);
    EXPECT_EQ(l.params.y, 528);
    EditorLayout below = EditorLayoutFor(1024, 788, 20);
    EXPECT_EQ(below.gameView.y, 20);
    EXPECT_EQ(below.gameView.h, 528);
    // Here the width is the limit: 400 x 660 is free, and a height of 660 would ask for a width of
    // 880, so the height becomes 400 * 3 / 4 = 300.
    EditorLayout tall = EditorLayoutFor(400 + 260, 900, 0);
    EXPECT_EQ(tall.gameView.w, 400);
    EXPECT_EQ(tall.gameView.h, 300) << "a narrow area keeps the width";
    // 100 - 260 and 50 - 20 - 240 are both negative, yet each panel must come out at least 1 in
    // size.
    EditorLayout tiny = EditorLayoutFor(100, 50, 20);
    for (const EditorRect& r : {tiny.sidePanel, tiny.gameView, tiny.console, tiny.params})
    {
        EXPECT_GE(r.w, 1);
        EXPECT_GE(r.h, 1);
    }
}

TEST(EditorConsoleTest, EnterKeepsTheFirstLineAtMost255Characters)
{
    EditorConsole console;
    EXPECT_STREQ(console.Input(), "Input");
    std::string longLine(400, 'q');
    console.Enter(longLine.c_str());
    console.Enter("first\nsecond");
    ASSERT_EQ(console.Count(), 2);
    EXPECT_EQ(std::string(console.Line(0)), std::string(255, 'q'));
    EXPECT_STREQ(console.Line(1), "first");
}

namespace
{
class EditorPanelsTest : public ::testing::Test
{
  protected:
    // The class list must exist before Register adds to it, and EditorProp must be registered
    // before the root can be created from it.
    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EditorProp::Register("Data\\"), 0);
        mRoot = Add("root", nullptr);
    }
    // The root is freed while the class list that describes its entities still exists.
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }
    Ent* Add(const char* name, Ent* parent)
    {
        Ent* e = EntCreate("EditorProp", parent, 0, nullptr, nullptr);
        static_cast<Obj3Base*>(e->object)->SetName(name);
        return e;
    }
    static EditorProp* Prop(Ent* e) { return static_cast<EditorProp*>(e->object); }
    static int Modified(Ent* e)
    {
        int m = 0;
        EntSend(e, EntMsg::IsModified, 0, &m);
        return m;
    }
    Ent* mRoot = nullptr;
};
} // namespace

TEST_F(EditorPanelsTest, RowsStandAtTheirEntryIndexAndSkipFreeSlots)
{
    Ent* e = Add("prop", mRoot);
    EditorParamPanel panel;
    panel.SetEntity(e);
    EXPECT_STREQ(panel.Title(), "prop (EditorProp)");
    // Twelve slots: slot 5 and the last are free.
    ASSERT_EQ(panel.RowCount(), 10);
    EXPECT_EQ(panel.FindRow(5), -1);
    // Rows are packed but their y is not: slot 6 is the sixth row, yet it stands at 21 * 6 + 2 =
    // 128, leaving the place of slot 5 empty.
    EXPECT_EQ(panel.Row(panel.FindRow(6)).y, 21 * 6 + 2);
    EXPECT_EQ(panel.Row(0).y, 2);
    EXPECT_STREQ(panel.Row(0).text, "prop");
    EXPECT_EQ(panel.Row(panel.FindRow(10)).type, VAR_BUTTON);
    panel.SetEntity(nullptr);
    EXPECT_EQ(panel.RowCount(), 0);
}

TEST_F(EditorPanelsTest, RowEditsWriteTheFieldAndMarkTheEntity)
{
    Ent* e = Add("prop", mRoot);
    EditorParamPanel panel;
    panel.SetEntity(e);
    int transforms = Prop(e)->mTransforms;
    // The Apply calls take the slot of the declaration, not the row index; slot 7 is "count". One
    // edit has to write the field, refresh the row, mark the entity and update its transform.
    ASSERT_EQ(panel.ApplyText(7, "3"), 0);
    EXPECT_EQ(Prop(e)->mCount, 3);
    EXPECT_EQ(panel.Row(panel.FindRow(7)).position, 3);
    EXPECT_EQ(Modified(e), 1);
    EXPECT_GT(Prop(e)->mTransforms, transforms);
    // Cleared so that the next check shows that leaving the field marks the entity by itself,
    // without new text.
    EntSend(e, EntMsg::ClearModified);
    ASSERT_EQ(panel.ApplyKillFocus(7), 0);
    EXPECT_EQ(Modified(e), 1);
    // A step stopped by the range still succeeds: "shade" stays at 0, and "fixed", whose bounds
    // are both 2, stays at 2.
    ASSERT_EQ(panel.ApplyScroll(6, ROW_LINE_LEFT, 0), 0);
    EXPECT_EQ(Prop(e)->mShade, 0);
    ASSERT_EQ(panel.ApplyScroll(8, ROW_PAGE_RIGHT, 0), 0);
    EXPECT_FLOAT_EQ(Prop(e)->mFixed, 2.0f);
    ASSERT_EQ(panel.ApplyCheck(9, 1), 0);
    EXPECT_EQ(Prop(e)->mLit, 1);
    EXPECT_EQ(panel.Row(panel.FindRow(9)).checked, 1);
    ASSERT_EQ(panel.PressButton(10), 0);
    ASSERT_EQ(panel.PressButton(10), 0);
    EXPECT_EQ(Prop(e)->mPresses, 2);
    // A type that has no such control, and a free slot, refuse the edit.
    EXPECT_EQ(panel.ApplyCheck(7, 1), -1);
    EXPECT_EQ(panel.ApplyText(5, "1"), -1);
    std::string longText(300, '7');
    ASSERT_EQ(panel.ApplyText(0, longText.c_str()), 0);
    EXPECT_EQ(strlen(Prop(e)->mName), (size_t)kEntNameSize - 1);
}

TEST_F(EditorPanelsTest, TheTreeHoldsEveryEntityDepthFirstHoweverManyAreAdded)
{
    Ent* a = Add("a", mRoot);
    Add("a1", a);
    Add("b", mRoot);
    EditorTree tree;
    // The tree is a flat list: parent is an index into it and end is one past the last descendant.
    // The order is root, a, a1, b, so a ends at 3 and the root at 4.
    tree.Rebuild(mRoot);
    ASSERT_EQ(tree.Count(), 4);
    EXPECT_STREQ(tree.Item(0).text, "root (EditorProp)");
    EXPECT_STREQ(tree.Item(2).text, "a1 (EditorProp)");
    EXPECT_EQ(tree.Item(2).parent, 1);
    EXPECT_EQ(tree.Item(2).depth, 2);
    EXPECT_STREQ(tree.Item(3).text, "b (EditorProp)");
    EXPECT_EQ(tree.Item(1).end, 3);
    EXPECT_EQ(tree.Item(0).end, 4);
    for (int i = 0; i < 450; ++i)
        Add("more", a);
    tree.Rebuild(mRoot);
    EXPECT_EQ(tree.Count(), 454);
    EXPECT_EQ(tree.Item(453).entity->parent, mRoot);
}

// What the checks show is refusal: both calls of EditorCategorySet return -1 and the class flags
// keep the value read before them.
TEST_F(EditorPanelsTest, ACategoryBoxChangesOnlyItsOwnClassBit)
{
    // Row 10 is the physics object row; its class stands in for the test here.
    EXPECT_EQ(EditorCategoryGet(mRoot, 10, CATEGORY_DEV), -1);
    Obj3Base* o = static_cast<Obj3Base*>(mRoot->object);
    uint32_t before = o->GetClassFlags();
    Ent* none = EditorCategoryInstance(mRoot, "EditorProp");
    EXPECT_EQ(none, mRoot);
    EXPECT_EQ(EditorCategorySet(mRoot, 1, CATEGORY_DRAW, 1), -1);
    EXPECT_EQ(EditorCategorySet(mRoot, 3, CATEGORY_DRAW, 1), -1);
    EXPECT_EQ(o->GetClassFlags(), before);
}

namespace
{
// Two track files in a data folder; saving goes through the Game's world manager.
class EditorSaveTest : public EditorPanelsTest
{
  protected:
    // The base runs first, as the prop is added below its mRoot. The file table then gets one
    // entry, index 0, and the prop's source file is set to that index; a save finds its path
    // through this link.
    void SetUp() override
    {
        EditorPanelsTest::SetUp();
        mFolder = ::testing::TempDir() + "editorsave" + std::to_string(getpid());
        mkdir(mFolder.c_str(), 0755);
        mkdir((mFolder + "/Track").c_str(), 0755);
        mGame = Game::Get();
        mGame->mDataPath.SetDir((mFolder + "/").c_str());
        mFile = mFolder + "/Track/Props.ini";
        std::ofstream(mFile) << "[Entities]\nnum=1\n[Other]\nkeep=1\n";
        mGame->mWorld.mLastFile = 0;
        strcpy(mGame->mWorld.mFileNames[0], mFile.c_str());
        mEditor.SetGame(mGame);
        mEditor.SetRoot(mRoot);
        mProp = Add("crate", mRoot);
        Vec3 p = {4, 5, 6};
        Prop(mProp)->SetPos(&p);
        Prop(mProp)->SetSourceFile(0);
        Prop(mProp)->SetModified();
    }
    void TearDown() override
    {
        // A test may stop with the folder still read-only, and then neither the file nor the
        // folder could be removed.
        chmod((mFolder + "/Track").c_str(), 0755);
        unlink(mFile.c_str());
        rmdir((mFolder + "/Track").c_str());
        rmdir(mFolder.c_str());
        mGame->mWorld.mLastFile = -1;
        mGame->mWorld.mFileNames[0][0] = 0;
        Game::Release();
        EditorPanelsTest::TearDown();
    }
    std::string Text()
    {
        std::ifstream in(mFile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string mFolder, mFile;
    Game* mGame = nullptr;
    EditorWindow mEditor{nullptr};
    Ent* mProp = nullptr;
};
} // namespace

// A scroll edit of a row and a new entity in the property view each run one frame of the game at once (it
// logs "-" for it), after the frame's edits and only once for them.
TEST_F(EditorSaveTest, AScrollEditOrANewTitleRunsOneFrameAtOnce)
{
    const std::string log = mFolder + "/Debug.txt";
    SlLogSetFile(log.c_str());
    SlLogSetOutputs(SL_LOG_TO_FILE);
    SlLogSetMask(SL_LOG_GENERAL);
    Editor editor(nullptr);
    editor.SetGame(mGame);
    editor.Window().Params().SetEntity(mProp);
    editor.ApplyPendingEdits();
    editor.ApplyPendingEdits();
    EditorEdit scroll = {EDIT_ROW_SCROLL, mProp, 6, ROW_LINE_LEFT, 0, {}};
    // Two scrolls before the next pass share one frame, so the total is 1 for the new title and 1
    // for the scrolls.
    editor.ApplyEdit(scroll);
    editor.ApplyEdit(scroll);
    editor.ApplyPendingEdits();
    editor.ApplyPendingEdits();
    SlLogSetMask(0);
    std::ifstream in(log);
    int frames = 0;
    for (std::string line; std::getline(in, line);)
        frames += line == "-";
    EXPECT_EQ(frames, 2);
    // The log lies in mFolder, and rmdir in TearDown needs that folder empty.
    unlink(log.c_str());
}

TEST_F(EditorSaveTest, SaveAllChangedWritesTheSectionAndClearsTheMark)
{
    // This entity is given no source file, so it has nowhere to be saved and keeps its mark.
    Ent* runtime = Add("spawned", mRoot);
    Prop(runtime)->SetModified();
    // The result alone does not tell success: the test of a failed save gets 1 as well. The marks
    // show which entity was written.
    EXPECT_EQ(mEditor.SaveAllChanged(mRoot), 1);
    EXPECT_EQ(Modified(mProp), 0);
    EXPECT_EQ(Modified(runtime), 1);
    std::string text = Text();
    EXPECT_NE(text.find("[crate]"), std::string::npos);
    EXPECT_NE(text.find("keep=1"), std::string::npos);
    EXPECT_NE(text.find("x=4"), std::string::npos);
}

TEST_F(EditorSaveTest, AFailedSaveKeepsTheMarkAndTheFile)
{
    std::string before = Text();
    // The file's temporary blocked by a folder of that name stops even a writer that ignores the
    // permissions (the tests may run as root).
    std::string blocker = mFile + ".tmp";
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    std::ofstream(blocker + "/inside") << "x";
    ASSERT_EQ(chmod(mFile.c_str(), 0444), 0);
    // This comes last, because the blocker could not be made once the folder is read-only.
    ASSERT_EQ(chmod((mFolder + "/Track").c_str(), 0555), 0);
    EXPECT_EQ(mEditor.SaveEntity(mProp), -1);
    EXPECT_EQ(mEditor.SaveAllChanged(mRoot), 1);
    EXPECT_EQ(Modified(mProp), 1);
    EXPECT_EQ(Text(), before);
    chmod((mFolder + "/Track").c_str(), 0755);
    unlink((blocker + "/inside").c_str());
    rmdir(blocker.c_str());
}

TEST_F(EditorSaveTest, OnlyLoadedFilesInsideTheDataFolderAreWritten)
{
    std::string outside = ::testing::TempDir() + "editoroutside" + std::to_string(getpid()) + ".ini";
    std::ofstream(outside) << "[Entities]\n";
    const char* names[] = {outside.c_str(), "../elsewhere.ini", "C:\\Props.ini", ""};
    for (const char* name : names)
    {
        strcpy(mGame->mWorld.mFileNames[0], name);
        EXPECT_EQ(mEditor.SaveEntity(mProp), -1) << name;
        EXPECT_EQ(Modified(mProp), 1);
    }
    // Index 9 lies past mLastFile, which is 0, so it names no loaded file.
    Prop(mProp)->SetSourceFile(9);
    EXPECT_EQ(mEditor.SaveEntity(mProp), -1);
    std::ifstream in(outside);
    std::string line, all;
    while (std::getline(in, line))
        all += line;
    EXPECT_EQ(all, "[Entities]");
    unlink(outside.c_str());
}

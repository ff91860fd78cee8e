/*
 * Draws the editor's panels and turns clicks and typing into edit records appended to the caller's
 * list. Draw runs the side panel, the console, the property view and the menu in that order, the
 * first three placed by the window's layout. The values shown come from the window, its tree,
 * console and property rows, and the category table. The panels themselves keep view state, such
 * as the last tree selection shown, a pending order to open or close the tree, and the search and
 * jump texts. Typing goes straight into the text buffers of the rows and the console, while the
 * fields behind them wait for the edits.
 */
#include "EditorPanels.h"

#include "EditorCategories.h"
#include "EditorRowValue.h"
#include "EditorWindow.h"
#include "Game.h"
#include "SlStr.h"
#include "UiWidgets.h"
#include "VarDb.h"

#include <cstdio>
#include <cstring>

namespace
{
struct MenuEntry
{
    int id;
    const char* text;
};

// 0 stands for a separator; commands without behaviour answer -1 when chosen.
const MenuEntry kFileMenu[] = {{40025, "Save"}, {40014, "Exit"}};
const MenuEntry kEntityMenu[] = {{40027, "Save Selected Entity"},
                                 {40030, "Save All Changed Entities"},
                                 {40028, "Undo changes!"},
                                 {0, nullptr},
                                 {40008, "Environment..."},
                                 {40009, "Terrain..."},
                                 {40010, "Water..."},
                                 {40012, "Sky Dome..."},
                                 {40011, "Sky Box..."},
                                 {40013, "Sun..."},
                                 {0, nullptr},
                                 {40026, "Snap entity to view"}};
const MenuEntry kViewMenu[] = {{40015, "DevInfo"},    {40016, "EntDev"},   {40017, "Radar"},
                               {40018, "Map"},        {0, nullptr},        {40019, "Sky"},
                               {40020, "Terrain"},    {40021, "Water"},    {0, nullptr},
                               {40022, "Detail Map"}, {40023, "Wireframe"}};
const MenuEntry kOptionsMenu[] = {{40003, "1/4 Speed"}, {40002, "1/2 Speed"}, {40004, "Normal Speed"},
                                  {40005, "2X Speed"},  {40006, "4X Speed"},  {40007, "Pause"}};

const char* const kDragTabs[] = {"XZ", "Yaw", "Y"};
// The side panel's own controls above its pages.
constexpr int kSideHeaderHeight = 120;
// Row columns: label a quarter of the row, edit line a quarter, scroll bar half.
constexpr int kRowQuarter = 25;
constexpr int kRowHalf = 50;
// The room the four step buttons after a scroll bar take.
constexpr int kRowStepButtons = 136;

// The text starts zeroed. What a, b and c mean depends on the kind: ticking Dev in category row 3
// is a = 3, b = 1, c = 1.
EditorEdit Make(int kind, Ent* e = nullptr, int a = 0, int b = 0, int c = 0)
{
    EditorEdit edit = {kind, e, a, b, c, {}};
    return edit;
}

// N is deduced from the array, so an entry added to a menu table is drawn without a count to
// update.
template <size_t N>
void DrawMenuEntries(const char* title, const MenuEntry (&entries)[N], std::vector<EditorEdit>* edits)
{
    if (!UiBeginMenu(title))
        return;
    for (const MenuEntry& m : entries)
    {
        // The null text makes an entry a separator; the id is not looked at.
        if (!m.text)
            UiSeparator();
        else if (UiMenuItem(m.text))
            edits->push_back(Make(EDIT_MENU, nullptr, m.id));
    }
    UiEndMenu();
}

// Callback for UiLines; user must be the EditorConsole passed along with it, and i must be below
// its Count, since Line does no range check.
const char* ConsoleLine(int i, void* user)
{
    return static_cast<EditorConsole*>(user)->Line(i);
}
} // namespace

void EditorPanels::Draw(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    // Comparing with the last selection shown makes the tree scroll once per change, so the user
    // can scroll away afterwards. The request stays set until the Entities page is next drawn,
    // which is where it is cleared.
    if (editor->TreeSelection() != mShownTreeSelection)
    {
        mShownTreeSelection = editor->TreeSelection();
        mScrollToSelection = 1;
    }
    DrawSidePanel(editor, edits);
    DrawConsole(editor, edits);
    DrawProperties(editor, edits);
    // Last: a click on the menu bar first ends an edit line's typing, which would otherwise keep the
    // menu from seeing that click.
    DrawMenu(edits);
}

void EditorPanels::DrawMenu(std::vector<EditorEdit>* edits)
{
    if (!UiBeginMenuBar())
        return;
    DrawMenuEntries("File", kFileMenu, edits);
    DrawMenuEntries("Entity", kEntityMenu, edits);
    DrawMenuEntries("View", kViewMenu, edits);
    DrawMenuEntries("Options", kOptionsMenu, edits);
    UiEndMenuBar();
}

void EditorPanels::DrawSidePanel(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    const EditorRect& r = editor->GetLayout().sidePanel;
    UiBeginPanel("##side", r.x, r.y, r.w, r.h);
    if (UiBeginTabs("##drag"))
    {
        for (int i = 0; i < 3; ++i)
            if (UiTab(kDragTabs[i]))
            {
                // The 'Y' key writes the same mode without moving the tab: only a change of tab counts.
                if (i != mShownDragTab && mShownDragTab >= 0)
                    edits->push_back(Make(EDIT_DRAG_MODE, nullptr, i));
                // The remembered tab starts at -1, so the first one shown is only recorded. A
                // later change from XZ to Y queues EDIT_DRAG_MODE with a = 2.
                mShownDragTab = i;
                UiEndTab();
            }
        UiEndTabs();
    }
    // The box works on a copy. The editor's own lock is not touched here; the edit carries the new
    // state.
    int lock = editor->Lock();
    if (UiCheckbox("Lock Selection", &lock))
        edits->push_back(Make(EDIT_LOCK, nullptr, lock));
    if (UiButton("Snap Selection to Viewpoint"))
        edits->push_back(Make(EDIT_SNAP));
    if (UiButton("Eye In Selected Entity"))
        edits->push_back(Make(EDIT_EYE_SELECTED));
    if (UiButton("Eye In Observer"))
        edits->push_back(Make(EDIT_EYE_OBSERVER));
    if (UiBeginTabs("##pages"))
    {
        if (UiTab("Entities"))
        {
            DrawEntitiesPage(editor, edits);
            UiEndTab();
        }
        if (UiTab("Settings"))
        {
            DrawInertPage();
            UiEndTab();
        }
        if (UiTab("Params"))
        {
            DrawParamsPage(editor, edits);
            UiEndTab();
        }
        if (UiTab("Debug"))
        {
            DrawInertPage();
            UiEndTab();
        }
        UiEndTabs();
    }
    UiEndPanel();
}

void EditorPanels::DrawEntitiesPage(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    if (UiButton("Orbit Entity"))
        edits->push_back(Make(EDIT_ORBIT));
    UiSameLine();
    int orbit = editor->AutoMode() == AUTO_ORBIT;
    if (UiCheckbox("Auto Orbit", &orbit) && orbit)
        edits->push_back(Make(EDIT_AUTO_MODE, nullptr, AUTO_ORBIT));
    if (UiButton("Observe Entity"))
        edits->push_back(Make(EDIT_OBSERVE));
    // The panel is too narrow for the box beside the button.
    int observe = editor->AutoMode() == AUTO_OBSERVE;
    // Both directions queue an edit: ticking asks for AUTO_OBSERVE, clearing for AUTO_NONE.
    if (UiCheckbox("Auto Observe", &observe))
        edits->push_back(Make(EDIT_AUTO_MODE, nullptr, observe ? AUTO_OBSERVE : AUTO_NONE));
    // The order stored by the previous drawing is taken out before the buttons are drawn, because
    // a button pressed now stores its order for the next drawing.
    int open = mTreeOpen;
    mTreeOpen = -1;
    if (UiButton("Expand All"))
        mTreeOpen = 1;
    UiSameLine();
    if (UiButton("Collapse All"))
        mTreeOpen = 0;
    if (UiButton("Refresh"))
        edits->push_back(Make(EDIT_REFRESH));
    UiButton("Search:");
    UiSameLine();
    UiEditLine("##search", mSearch, sizeof mSearch, -1, nullptr);
    UiBeginChild("##tree", 0);
    // DrawTreeItem compares this index with each item's range to tell which items lie above the
    // selection.
    mSelectedItem = editor->Tree().Find(editor->TreeSelection());
    // DrawTreeItem reads the order from mTreeOpen, so the current one is swapped in while the tree
    // is drawn and the new one is put back afterwards.
    int saved = mTreeOpen;
    mTreeOpen = open;
    const EditorTree& tree = editor->Tree();
    // An item's end is the index just past its last descendant, so each step goes from one
    // top-level item to the next; DrawTreeItem handles what lies between.
    for (int i = 0; i < tree.Count(); i = tree.Item(i).end)
        DrawTreeItem(editor, i, edits);
    // "Collapse All" leaves the first item open.
    if (open == 0 && tree.Count() > 0)
        saved = 2;
    // "Collapse All" therefore takes three drawings: the press stores 0, the next asks the items
    // to close and stores 2, and the one after opens item 0 and falls back to -1.
    mTreeOpen = saved;
    mScrollToSelection = 0;
    UiEndChild();
}

// Draws one item and, when it is shown open, its descendants by recursion. The recursion goes as
// deep as the tree. For an item at index 4 with end 9, the descendants are 5 to 8, and a newly
// made selection at 6 forces the item open.
void EditorPanels::DrawTreeItem(EditorWindow* editor, int index, std::vector<EditorEdit>* edits)
{
    const EditorTreeItem& item = editor->Tree().Item(index);
    int leaf = item.end == index + 1;
    int open = mTreeOpen == 2 ? (index == 0 ? 1 : -1) : mTreeOpen;
    // A selection made in the view opens the items above it, so that it can be seen.
    if (mScrollToSelection && mSelectedItem > index && mSelectedItem < item.end)
        open = 1;
    int clicked = 0;
    int selected = item.entity == editor->TreeSelection();
    int shown = UiTreeItem(item.entity, item.text, selected, leaf, open, &clicked);
    if (selected && mScrollToSelection)
        UiScrollToLast();
    if (clicked)
        edits->push_back(Make(EDIT_TREE_SELECT, item.entity));
    // UiTreePop below is reached only when UiTreeItem answered non-zero, which keeps the two
    // paired.
    if (!shown)
        return;
    // Jumping to end visits direct children only: after a child at 5 with end 7 comes the child at
    // 7.
    for (int j = index + 1; j < item.end; j = editor->Tree().Item(j).end)
        DrawTreeItem(editor, j, edits);
    UiTreePop();
}

void EditorPanels::DrawParamsPage(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    UiText("Show By Category");
    const int columnX[CATEGORY_COLUMNS] = {96, 126, 156, 186};
    UiText("");
    for (int c = 0; c < CATEGORY_COLUMNS; ++c)
    {
        UiSameLineAt(columnX[c]);
        UiText(kEditorCategoryHeadings[c]);
    }
    Ent* root = editor->Root();
    for (int r = 0; r < kEditorCategoryCount; ++r)
    {
        const EditorCategory& cat = kEditorCategories[r];
        UiText(cat.text);
        for (int c = 0; c < CATEGORY_COLUMNS; ++c)
        {
            if (cat.boxes[c] == BOX_NONE)
                continue;
            UiSameLineAt(columnX[c]);
            char id[32];
            // Row and column make each box's id distinct: row 3, column 1 gives "##cat3_1".
            snprintf(id, sizeof id, "##cat%d_%d", r, c);
            int value = EditorCategoryGet(root, r, c);
            // A class without an instance answers -1. Its box is then drawn unticked and queues
            // nothing, like the boxes that are not active.
            if (cat.boxes[c] != BOX_ACTIVE || value < 0)
                UiCheckboxShown(id, value > 0);
            else if (UiCheckbox(id, &value))
                edits->push_back(Make(EDIT_CATEGORY, nullptr, r, c, value));
        }
    }
    Game* game = editor->GetGame();
    // The box has the opposite sense of mRunPhysics, and the edit carries the box's sense: 1 means
    // stopped. Without a game the box is unticked.
    int stopped = game && !game->mWorld.mRunPhysics;
    if (UiCheckbox("Don't Run Physics", &stopped))
        edits->push_back(Make(EDIT_PHYSICS, nullptr, stopped));
}

// The Settings and Debug pages both draw this, so they share the jump texts. The buttons' answers
// are dropped and no edit is queued.
void EditorPanels::DrawInertPage()
{
    UiText("Status Display");
    UiRadio("None", 1);
    UiRadio("Simple", 0);
    UiRadio("Verbose", 0);
    UiText("Jump To:");
    const char* axes[] = {"X:##jx", "Y:##jy", "Z:##jz"};
    for (int i = 0; i < 3; ++i)
        UiEditLine(axes[i], mJump[i], sizeof mJump[i], 80, nullptr);
    UiButton("Jump To");
    UiSameLine();
    UiButton("Grab Cur Pos");
}

void EditorPanels::DrawConsole(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    const EditorRect& r = editor->GetLayout().console;
    UiBeginPanel("##console", r.x, r.y, r.w, r.h);
    EditorConsole& console = editor->Console();
    UiText("Output");
    // The list takes what the input line and the "Enter" button under it leave.
    UiLines("##output", console.Count(), ConsoleLine, &console, -2 * UiFrameRowHeight());
    int entered = UiInputLine("##input", console.Input(), kEditorConsoleLineSize);
    // The button is called first on purpose: with the operands swapped, short-circuiting would
    // leave it undrawn in the frame in which the input line reports an entry.
    if (UiButton("Enter") || entered)
    {
        EditorEdit e = Make(EDIT_CONSOLE);
        SlStrCopy(e.text, console.Input(), sizeof e.text);
        edits->push_back(e);
    }
    UiEndPanel();
}

void EditorPanels::DrawProperties(EditorWindow* editor, std::vector<EditorEdit>* edits)
{
    const EditorRect& r = editor->GetLayout().params;
    UiBeginPanel("##params", r.x, r.y, r.w, r.h);
    EditorParamPanel& panel = editor->Params();
    UiText(panel.Entity() ? panel.Title() : "");
    UiBeginChild("##rows", 0);
    int top = 0;
    for (int i = 0; i < panel.RowCount(); ++i)
    {
        EditorParamRow& row = panel.Row(i);
        // Each row goes to its stored position instead of following the one before, so the gaps of
        // free table slots stay visible.
        UiSetCursorY(top + row.y);
        DrawRow(panel, row, r.w - 16, edits);
    }
    UiEndChild();
    UiEndPanel();
}

// The row's type decides the controls: a button alone, a name alone, a name with a box, or a name
// with an edit line and, where RowHasScroll allows, a scroll bar with step buttons. Edits name the
// entity and the table entry, not the row, because SetEntity clears the rows and a pointer to one
// would not outlive that.
void EditorPanels::DrawRow(EditorParamPanel& panel, EditorParamRow& row, int width,
                           std::vector<EditorEdit>* edits)
{
    const VarDbEntry* entry = panel.EntryOf(row);
    Ent* e = panel.Entity();
    int q = width * kRowQuarter / 100;
    char id[48];
    snprintf(id, sizeof id, "##row%d", row.entry);
    if (row.type == VAR_BUTTON)
    {
        // The entry number keeps the ids of two buttons with the same name apart.
        snprintf(id, sizeof id, "%s##row%d", entry->name, row.entry);
        if (UiButton(id))
            edits->push_back(Make(EDIT_ROW_BUTTON, e, row.entry));
        return;
    }
    UiText(entry->name);
    if (row.type == VAR_LABEL)
        return;
    UiSameLineAt(q);
    if (row.type == VAR_BOOL)
    {
        int on = row.checked;
        if (UiCheckbox(id, &on))
            edits->push_back(Make(EDIT_ROW_CHECK, e, row.entry, on));
        return;
    }
    int left = 0;
    // The line edits row.text in place, so the typed text is on show before the edit has reached
    // the field.
    if (UiEditLine(id, row.text, sizeof row.text, q, &left))
    {
        EditorEdit edit = Make(EDIT_ROW_TEXT, e, row.entry);
        SlStrCopy(edit.text, row.text, sizeof edit.text);
        edits->push_back(edit);
    }
    // Queued behind the text edit: in list order the typed text reaches the field before
    // ApplyKillFocus reads the field back into the line.
    if (left)
        edits->push_back(Make(EDIT_ROW_LEFT, e, row.entry));
    if (!RowHasScroll(entry))
        return;
    RowScrollRange range = RowScrollRangeOf(entry);
    int position = row.position;
    UiSameLineAt(2 * q);
    snprintf(id, sizeof id, "##scroll%d", row.entry);
    // In a client area 1024 wide the panel is 382 wide and the row 366. The edit line then gets
    // 366 * 25 / 100 = 91, and the bar 183 - 136 = 47, which leaves room for the step buttons.
    if (UiSlider(id, &position, range.min, range.max, width * kRowHalf / 100 - kRowStepButtons))
        edits->push_back(Make(EDIT_ROW_SCROLL, e, row.entry, ROW_THUMB_TRACK, position));
    const struct
    {
        const char* text;
        int code;
    } steps[] = {{"<", ROW_LINE_LEFT}, {">", ROW_LINE_RIGHT}, {"<<", ROW_PAGE_LEFT}, {">>", ROW_PAGE_RIGHT}};
    for (const auto& s : steps)
    {
        UiSameLine();
        snprintf(id, sizeof id, "%s##step%d_%d", s.text, row.entry, s.code);
        // A step sends its own code and a position of 0, whereas the bar sends ROW_THUMB_TRACK
        // with the position it was dragged to.
        if (UiButton(id))
            edits->push_back(Make(EDIT_ROW_SCROLL, e, row.entry, s.code, 0));
    }
}

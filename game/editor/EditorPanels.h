// The editor's panels round the game view: the menu bar, the side panel with its pages, the console and
// the property view. Drawing only reads the editor; what the user does comes back as edits, which the
// next normal frame applies (a panel never changes an entity while it is being drawn).
#pragma once

#include "EditorParamPanel.h"

#include <vector>

class EditorWindow;
struct Ent;

enum EditorEditKind
{
    EDIT_MENU = 0,
    EDIT_TREE_SELECT,
    EDIT_ROW_TEXT,
    EDIT_ROW_LEFT,
    EDIT_ROW_SCROLL,
    EDIT_ROW_CHECK,
    EDIT_ROW_BUTTON,
    EDIT_DRAG_MODE,
    EDIT_LOCK,
    EDIT_AUTO_MODE,
    EDIT_SNAP,
    EDIT_EYE_SELECTED,
    EDIT_EYE_OBSERVER,
    EDIT_OBSERVE,
    EDIT_ORBIT,
    EDIT_REFRESH,
    EDIT_CATEGORY,
    EDIT_PHYSICS,
    EDIT_CONSOLE,
};

struct EditorEdit
{
    int kind;
    Ent* entity;
    // The menu id, the table entry, the mode, the category row.
    int a;
    // The scroll code, the box's state, the category column.
    int b;
    int c;
    char text[kParamTextSize];
};

class EditorPanels
{
  public:
    // Draws every panel of the editor's layout and adds what the user did to edits.
    void Draw(EditorWindow* editor, std::vector<EditorEdit>* edits);

  private:
    void DrawMenu(std::vector<EditorEdit>* edits);
    void DrawSidePanel(EditorWindow* editor, std::vector<EditorEdit>* edits);
    void DrawEntitiesPage(EditorWindow* editor, std::vector<EditorEdit>* edits);
    void DrawTreeItem(EditorWindow* editor, int index, std::vector<EditorEdit>* edits);
    void DrawParamsPage(EditorWindow* editor, std::vector<EditorEdit>* edits);
    void DrawInertPage();
    void DrawConsole(EditorWindow* editor, std::vector<EditorEdit>* edits);
    void DrawProperties(EditorWindow* editor, std::vector<EditorEdit>* edits);
    void DrawRow(EditorParamPanel& panel, EditorParamRow& row, int width, std::vector<EditorEdit>* edits);

    // -1: the tree is left as the user left it; 0 / 1: every item is closed / opened this frame.
    int mTreeOpen = -1;
    const Ent* mShownTreeSelection = nullptr;
    int mScrollToSelection = 0;
    int mSelectedItem = -1;
    int mShownDragTab = -1;
    char mSearch[kParamTextSize] = {};
    char mJump[3][kParamTextSize] = {};
};

// The property view of the selected entity: one row per entry of its property table (free slots leave a
// gap), as many as the table holds.
#pragma once

#include "Ent.h"
#include "EntClass.h"

#include <cstddef>
#include <vector>

struct VarDb;
struct VarDbEntry;

// Rows stand this far apart, the first this far down, in pixels.
constexpr int kParamRowPitch = 21;
constexpr int kParamRowTop = 2;
// An edit line holds at most 127 characters.
constexpr int kParamTextSize = 128;
constexpr int kParamTitleSize = kEntNameSize + kEntClassNameSize + 4;

struct EditorParamRow
{
    int entry;
    int type;
    // Top of the row in the panel.
    int y;
    char text[kParamTextSize];
    int position;
    int checked;
};

class EditorParamPanel
{
  public:
    // Rows for e's table (none for NULL, for no table or a NULL record). Nothing when e is current already.
    void SetEntity(Ent* e);
    // The rows' texts, positions and boxes read again from the record.
    void Refresh();
    Ent* Entity() const { return mEntity; }
    const char* Title() const { return mTitle; }
    int RowCount() const { return (int)mRows.size(); }
    EditorParamRow& Row(int i) { return mRows[(size_t)i]; }
    const VarDbEntry* EntryOf(const EditorParamRow& row) const;
    // The row of a table entry, or -1.
    int FindRow(int entry) const;

    // Edits of the normal frame (never from inside a panel's drawing). Each writes the field, shows the
    // field's text again and sends the entity UpdateTransform and SetModified; -1 when the row cannot
    // take the edit.
    int ApplyText(int entry, const char* text);
    int ApplyScroll(int entry, int code, int thumb);
    int ApplyCheck(int entry, int on);
    // Calls the entry's button function with the record.
    int PressButton(int entry);
    // The row was left: its text shows the field again, and the entity is marked modified.
    int ApplyKillFocus(int entry);
    // 1 once after a scroll edit or a new title: the game then runs one frame at once, so that the change
    // shows while the scroll bar is still held.
    int TakeFrameRequest();

  private:
    void BuildRows();
    void ReadRow(EditorParamRow* row);
    EditorParamRow* RowFor(int entry);
    void Touch();

    Ent* mEntity = nullptr;
    VarDb* mTable = nullptr;
    void* mRecord = nullptr;
    char mTitle[kParamTitleSize] = {};
    std::vector<EditorParamRow> mRows;
    int mFrameRequest = 0;
};

/*
 * Shows an entity's property table as rows and writes edits back into its record. SetEntity asks
 * the entity by message for the table and the record, and BuildRows makes the rows from them; both
 * pointers stay in use until another entity is set. The Apply methods find their row by table
 * index, change or reread the field, bring the row up to date and notify the entity through Touch.
 * A new entity or a scroll also raises a frame request, which is handed out once.
 */
#include "EditorParamPanel.h"

#include "EditorRowValue.h"
#include "EditorTree.h"
#include "EntMsg.h"
#include "SlStr.h"
#include "VarDb.h"

#include <cstdint>
#include <cstring>

void EditorParamPanel::SetEntity(Ent* e)
{
    // Setting the current entity again keeps the rows, and with them a text that is still being
    // typed.
    if (e == mEntity)
        return;
    mRows.clear();
    mEntity = e;
    mTable = nullptr;
    mRecord = nullptr;
    mTitle[0] = 0;
    mFrameRequest = 1;
    if (!e)
        return;
    EditorTreeItemText(e, mTitle, sizeof mTitle);
    EntSend(e, EntMsg::GetPropertyTable, 0, &mTable, &mRecord);
    if (mTable && mRecord)
        BuildRows();
}

void EditorParamPanel::BuildRows()
{
    mTable->record = mRecord;
    for (int i = 0; i < mTable->count; ++i)
    {
        const VarDbEntry& entry = mTable->entries[i];
        if (entry.type == VAR_FREE)
            continue;
        // The height comes from the table index, not from the number of rows so far: entry 3 lies
        // at 21 * 3 + 2 = 65 even when entry 2 is free.
        EditorParamRow row = {i, entry.type, kParamRowPitch * i + kParamRowTop, {}, 0, 0};
        ReadRow(&row);
        mRows.push_back(row);
    }
}

void EditorParamPanel::ReadRow(EditorParamRow* row)
{
    const VarDbEntry* entry = &mTable->entries[row->entry];
    row->text[0] = 0;
    if (entry->type == VAR_BUTTON || entry->type == VAR_LABEL)
        SlStrCopy(row->text, entry->name, sizeof row->text);
    else
        VarDbToText(entry, mRecord, row->text, sizeof row->text);
    row->position = RowScrollPosition(entry, mRecord);
    void* field = VarDbFieldAddress(entry, mRecord);
    row->checked = entry->type == VAR_BOOL && field && *static_cast<int32_t*>(field) != 0;
}

void EditorParamPanel::Refresh()
{
    for (EditorParamRow& row : mRows)
        ReadRow(&row);
}

const VarDbEntry* EditorParamPanel::EntryOf(const EditorParamRow& row) const
{
    return mTable ? &mTable->entries[row.entry] : nullptr;
}

int EditorParamPanel::FindRow(int entry) const
{
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].entry == entry)
            return (int)i;
    return -1;
}

EditorParamRow* EditorParamPanel::RowFor(int entry)
{
    int i = FindRow(entry);
    // The pointer leads into mRows, so it must not be kept across a SetEntity that changes the
    // entity.
    return i < 0 || !mRecord ? nullptr : &mRows[(size_t)i];
}

void EditorParamPanel::Touch()
{
    EntSend(mEntity, EntMsg::UpdateTransform);
    EntSend(mEntity, EntMsg::SetModified);
}

int EditorParamPanel::ApplyText(int entry, const char* text)
{
    EditorParamRow* row = RowFor(entry);
    if (!row || !text)
        return -1;
    // The field and the line both take this bounded copy, so a text that is too long is cut alike
    // in both.
    char bounded[kParamTextSize];
    SlStrCopy(bounded, text, sizeof bounded);
    VarDbSetFromText(EntryOf(*row), mRecord, bounded);
    // The line keeps what is being typed; only the scroll bar and the box follow the field.
    SlStrCopy(row->text, bounded, sizeof row->text);
    row->position = RowScrollPosition(EntryOf(*row), mRecord);
    Touch();
    return 0;
}

int EditorParamPanel::ApplyKillFocus(int entry)
{
    EditorParamRow* row = RowFor(entry);
    if (!row)
        return -1;
    ReadRow(row);
    Touch();
    return 0;
}

int EditorParamPanel::ApplyScroll(int entry, int code, int thumb)
{
    EditorParamRow* row = RowFor(entry);
    if (!row || !RowHasScroll(EntryOf(*row)))
        return -1;
    int target = RowScrollTarget(EntryOf(*row), mRecord, code, thumb);
    // A negative target leaves the field unwritten, yet the row is still reread and the entity
    // still notified.
    if (target >= 0)
        RowSetFromPosition(EntryOf(*row), mRecord, target);
    ReadRow(row);
    Touch();
    mFrameRequest = 1;
    return 0;
}

int EditorParamPanel::TakeFrameRequest()
{
    int request = mFrameRequest;
    mFrameRequest = 0;
    return request;
}

int EditorParamPanel::ApplyCheck(int entry, int on)
{
    EditorParamRow* row = RowFor(entry);
    if (!row || row->type != VAR_BOOL)
        return -1;
    *static_cast<int32_t*>(VarDbFieldAddress(EntryOf(*row), mRecord)) = on ? 1 : 0;
    ReadRow(row);
    Touch();
    return 0;
}

int EditorParamPanel::PressButton(int entry)
{
    EditorParamRow* row = RowFor(entry);
    if (!row || row->type != VAR_BUTTON)
        return -1;
    VarDbButtonFn fn = VarDbGetButton(EntryOf(*row));
    // Nothing is reread and no message is sent here: what the function changes in the record shows
    // in the rows after the next Refresh.
    if (fn)
        fn(mRecord);
    return 0;
}

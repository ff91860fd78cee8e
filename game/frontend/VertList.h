// "VertList": a scrolling list of up to 64 lines with one selected line.
#pragma once

#include "Ctl3Base.h"
#include "StaticTextBox.h"

constexpr int kVertListCapacity = 64;
constexpr int kVertListItemSize = 128;

class VertList : public EntClassOf<VertList, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "VertList";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    VertList();
    ~VertList() override;

    int Start() override;
    int Update(float dt, int timeMs) override;
    // visible rows = the rows that fit the height, at least 1, at most the count.
    int UpdateTransform() override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;

    // The new index, or -1 when the list is full.
    int AddItem(const char16_t* text);
    int AddItem(const char* text);
    // Writes item index (127 characters); the count grows to index + 1. The last index, or -1 for an index
    // outside the capacity.
    int SetItem(int index, const char16_t* text);
    // "" for an index outside the list.
    const char16_t* GetItem(int index) const;
    const char16_t* GetSelectedItem() const;
    // Clamped to the items there are; scrolls it into view, posts {id, 2} and moves the underline.
    void SetSelected(int index);
    // Focus (state 2, {id, 1}) and the underline under the selected row.
    void UpdateHighlight();

    char16_t* mItems = nullptr;
    int mCount = 0;
    int mSelected = 0;
    int mFirst = 0;
    int mVisibleRows = 0;
    CtlLineXFunction mLineX = nullptr;
    uint8_t mWrap = 1;
    float mEllipsisWidth = 0.0f;

  private:
    float RowX(float rowY) const;
    void SelectionMoved();
    void MoveUp();
    void MoveDown();
};

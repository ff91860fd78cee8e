// The "Params" page: per-class display categories (the class flag bits Draw, Dev, Select and Move).
#pragma once

#include <cstdint>

struct Ent;

enum EditorCategoryColumn
{
    CATEGORY_DRAW = 0,
    CATEGORY_DEV = 1,
    CATEGORY_SELECT = 2,
    CATEGORY_MOVE = 3,
    CATEGORY_COLUMNS = 4,
};

enum EditorCategoryBox
{
    // The row has no box in this column.
    BOX_NONE = 0,
    // Ticking the box sets or clears the class bit.
    BOX_ACTIVE = 1,
    // The box shows the class bit and cannot be changed.
    BOX_DISPLAY = 2,
    // The box exists and does nothing.
    BOX_INERT = 3,
};

struct EditorCategory
{
    const char* text;
    // NULL: no class behind the row.
    const char* className;
    uint8_t boxes[CATEGORY_COLUMNS];
};

constexpr int kEditorCategoryCount = 11;
extern const EditorCategory kEditorCategories[kEditorCategoryCount];
extern const char* const kEditorCategoryHeadings[CATEGORY_COLUMNS];

// The class bit of a column: Draw 2, Dev 4, Select 1, Move 8.
uint32_t EditorCategoryBit(int column);
// The first entity of the class under root (case-insensitive class name), or NULL: the class flag word is
// reached through one of its instances.
Ent* EditorCategoryInstance(Ent* root, const char* className);
// 1 / 0 for the bit, -1 when no entity of the class exists under root.
int EditorCategoryGet(Ent* root, int row, int column);
// Sets or clears only that class's bit; -1 without an instance or for a box that changes nothing.
int EditorCategorySet(Ent* root, int row, int column, int on);

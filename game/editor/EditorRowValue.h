// The scroll bar of a byte, int or float property row: the value as a position, and back.
#pragma once

struct VarDbEntry;

// A float row's scroll range is 0 .. this many steps.
constexpr int kRowFloatSteps = 1024;
constexpr int kRowLineStep = 1;
constexpr int kRowPageStep = 16;

enum RowScrollCode
{
    ROW_LINE_LEFT = 0,
    ROW_LINE_RIGHT = 1,
    ROW_PAGE_LEFT = 2,
    ROW_PAGE_RIGHT = 3,
    ROW_THUMB_TRACK = 5,
};

struct RowScrollRange
{
    int min;
    int max;
};

// 1 for the types that have a scroll bar (byte, int, float).
int RowHasScroll(const VarDbEntry* entry);
// Byte and int: the entry's range (a range given upside down is turned round); float: 0 .. 1024.
RowScrollRange RowScrollRangeOf(const VarDbEntry* entry);
// The position of the field's value: the byte, the int, or the truncation of 1024 (value - min) / (max -
// min) for a float, clamped to the range; a float whose range has equal ends is at 0.
int RowScrollPosition(const VarDbEntry* entry, void* record);
// The position a scroll code moves to from the field's value (thumb: the thumb position), clamped to
// the range; -1 for a code that moves nothing.
int RowScrollTarget(const VarDbEntry* entry, void* record, int code, int thumb);
// The field takes the value of a position inside the range: byte and int the position, float
// min + (max - min) position / 1024.
void RowSetFromPosition(const VarDbEntry* entry, void* record, int position);

/*
 * Converts the field behind a byte, int or float property row into a scroll bar position and back.
 * RowScrollTarget works out the clamped position a scroll code leads to but writes nothing;
 * RowSetFromPosition stores a position in the record, so a scroll needs both, in that order. They
 * share the bounds of RowScrollRangeOf, which keeps the two directions in step.
 */
#include "EditorRowValue.h"

#include "VarDb.h"

#include <cstdint>

namespace
{
int Clamp(int v, const RowScrollRange& r)
{
    return v < r.min ? r.min : (v > r.max ? r.max : v);
}

int StepOf(int code)
{
    switch (code)
    {
    case ROW_LINE_LEFT:
        return -kRowLineStep;
    case ROW_LINE_RIGHT:
        return kRowLineStep;
    case ROW_PAGE_LEFT:
        return -kRowPageStep;
    case ROW_PAGE_RIGHT:
        return kRowPageStep;
    default:
        return 0;
    }
}

int FloatPosition(const VarDbEntry* entry, float value)
{
    float span = entry->max.f - entry->min.f;
    // Equal ends would divide by zero, and a NaN span fails both tests too. A downward range
    // passes: min 10, max 0 and value 2.5 give 1024 * -7.5 / -10 = 768.
    if (!(span > 0.0f || span < 0.0f))
        return 0;
    float t = (float)kRowFloatSteps * (value - entry->min.f) / span;
    // Negated so that a NaN lands at 0 together with values outside the min end.
    if (!(t > 0.0f))
        return 0;
    return t >= (float)kRowFloatSteps ? kRowFloatSteps : (int)t;
}
} // namespace

int RowHasScroll(const VarDbEntry* entry)
{
    return entry && (entry->type == VAR_BYTE || entry->type == VAR_INT || entry->type == VAR_FLOAT);
}

RowScrollRange RowScrollRangeOf(const VarDbEntry* entry)
{
    if (!entry || entry->type == VAR_FLOAT)
        return {0, kRowFloatSteps};
    RowScrollRange r = {entry->min.i, entry->max.i};
    if (r.min > r.max)
        r = {r.max, r.min};
    // A byte field holds 0 .. 255, so a range of -5 .. 300 is cut to that.
    if (entry->type == VAR_BYTE)
        r = {r.min < 0 ? 0 : r.min, r.max > 255 ? 255 : r.max};
    return r;
}

int RowScrollPosition(const VarDbEntry* entry, void* record)
{
    void* field = VarDbFieldAddress(entry, record);
    if (!field || !RowHasScroll(entry))
        return 0;
    RowScrollRange r = RowScrollRangeOf(entry);
    switch (entry->type)
    {
    case VAR_BYTE:
        return Clamp(*static_cast<uint8_t*>(field), r);
    case VAR_INT:
        return Clamp(*static_cast<int32_t*>(field), r);
    default:
        return FloatPosition(entry, *static_cast<float*>(field));
    }
}

int RowScrollTarget(const VarDbEntry* entry, void* record, int code, int thumb)
{
    if (!RowHasScroll(entry))
        return -1;
    RowScrollRange r = RowScrollRangeOf(entry);
    // The thumb position is absolute, so the field's present value plays no part.
    if (code == ROW_THUMB_TRACK)
        return Clamp(thumb, r);
    int step = StepOf(code);
    if (step == 0)
        return -1;
    return Clamp(RowScrollPosition(entry, record) + step, r);
}

void RowSetFromPosition(const VarDbEntry* entry, void* record, int position)
{
    void* field = VarDbFieldAddress(entry, record);
    if (!field || !RowHasScroll(entry))
        return;
    int p = Clamp(position, RowScrollRangeOf(entry));
    if (entry->type == VAR_BYTE)
        *static_cast<uint8_t*>(field) = (uint8_t)(p & 0xFF);
    else if (entry->type == VAR_INT)
        *static_cast<int32_t*>(field) = p;
    else
        *static_cast<float*>(field) =
            entry->min.f + (entry->max.f - entry->min.f) * (float)p / (float)kRowFloatSteps;
}

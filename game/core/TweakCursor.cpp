/*
 * Steps an index through a variable table and adds multiples of an entry's step to its float value
 * in place. The four increase and decrease calls go through Add, which gets the address from
 * Value, where index and type are checked. A missing table counts as empty.
 */
#include "TweakCursor.h"

#include "VarDb.h"

namespace
{
constexpr float kMoreSteps = 10.0f;
} // namespace

TweakCursor gTweakCursor;

TweakCursor::TweakCursor() : mIndex(0), mTable(nullptr), mTarget(nullptr) {}

TweakCursor::TweakCursor(VarDb* table, void* target) : mIndex(0), mTable(table), mTarget(target) {}

void TweakCursor::SetTable(VarDb* table)
{
    mTable = table;
    // A shorter table may end before the old index; an index still inside is kept.
    if (mIndex >= GetCount())
        mIndex = 0;
}

void TweakCursor::SetTarget(void* target)
{
    mTarget = target;
}

void TweakCursor::Next()
{
    int count = GetCount();
    if (count == 0)
        return;
    mIndex = (mIndex + 1) % count;
}

void TweakCursor::Prev()
{
    int count = GetCount();
    if (count == 0)
        return;
    // Adding count first keeps the sum from going negative: with 5 entries, index 0 gives (0 + 5 -
    // 1) % 5 = 4.
    mIndex = (mIndex + count - 1) % count;
}

void TweakCursor::Increase()
{
    Add(1.0f);
}

void TweakCursor::Decrease()
{
    Add(-1.0f);
}

void TweakCursor::IncreaseMore()
{
    Add(kMoreSteps);
}

void TweakCursor::DecreaseMore()
{
    Add(-kMoreSteps);
}

int TweakCursor::GetCount() const
{
    return mTable ? mTable->count : 0;
}

const char* TweakCursor::GetName(int i) const
{
    if (i < 0 || i >= GetCount())
        return "";
    return mTable->entries[i].name;
}

float TweakCursor::GetValue(int i) const
{
    float* value = Value(i);
    return value ? *value : 0.0f;
}

float* TweakCursor::Value(int i) const
{
    if (i < 0 || i >= GetCount() || mTable->entries[i].type != VAR_FLOAT)
        return nullptr;
    return static_cast<float*>(VarDbFieldAddress(&mTable->entries[i], mTarget));
}

void TweakCursor::Add(float steps)
{
    float* value = Value(mIndex);
    if (!value)
        return;
    *value += mTable->entries[mIndex].step * steps;
}

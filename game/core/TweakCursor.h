// The cursor with which the developer keys step through a variable table and tune its float values.
#pragma once

struct VarDb;

class TweakCursor
{
  public:
    TweakCursor();
    explicit TweakCursor(VarDb* table, void* target = nullptr);

    void SetTable(VarDb* table);
    // The record the entries' offsets refer to; NULL when they hold absolute addresses.
    void SetTarget(void* target);

    // Both wrap around; with an empty table nothing is selected.
    void Next();
    void Prev();
    // The selected value plus or minus its step (More: 10 steps), not held to its range. Only float
    // entries change.
    void Increase();
    void Decrease();
    void IncreaseMore();
    void DecreaseMore();

    int GetIndex() const { return mIndex; }
    int GetCount() const;
    // "" and 0 for an index outside the table.
    const char* GetName(int i) const;
    float GetValue(int i) const;

  private:
    float* Value(int i) const;
    void Add(float steps);

    int mIndex;
    VarDb* mTable;
    void* mTarget;
};

// The one cursor of the run.
extern TweakCursor gTweakCursor;

// "MultiState": a choice among up to ten labels, stepped with left and right.
#pragma once

#include "Ctl3Base.h"

constexpr int kMultiStateLabels = 10;
constexpr int kMultiStateLabelSize = 64;
// horizAlign value of the prefix mode: the label starts at x, the text ends there.
constexpr int kMultiStateAlignLabelAtX = 3;

class MultiState : public EntClassOf<MultiState, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "MultiState";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 0); }

    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;
    void Focus() override;

    // index 0..9: the text (63 characters), or NULL to clear that label. 0 for an index out of range.
    int SetLabel(int index, const char16_t* text);
    int SetLabel(int index, const char* text);
    // Clamped to the labels there are (0 without labels).
    void SetCurrent(int index);
    int Current() const;

    char16_t mLabels[kMultiStateLabels][kMultiStateLabelSize] = {};
    int mCurrentLabel = 0;
    int mCount = 0;
    int mPrefixMode = 0;

  private:
    void Step(int delta);
    // The string drawn (prefix and label, or the label) and its x.
    const char16_t* Shown(char16_t* buffer, int size, float* x) const;
};

// "StaticTextBox": a word-wrapped block of text that cross-fades to a new text, with an optional backdrop.
#pragma once

#include "Ctl3Base.h"

constexpr int kTextBoxSize = 1024;
constexpr uint32_t kTextBoxColor = 0x90FFFFFF;
constexpr uint32_t kTextBoxBackdropColor = 0x60404040;
constexpr float kTextBoxFadeTime = 0.5f;
// Lines drawn with a line x function start this far right of it.
constexpr float kTextBoxLineXOffset = 32.0f;

enum TextBoxFade
{
    TEXTBOX_FADING_OUT = 0,
    TEXTBOX_FADING_IN = 1,
    TEXTBOX_SHOWN = 2,
};

enum TextBoxBackdrop
{
    TEXTBOX_BACKDROP_NONE = 0,
    TEXTBOX_BACKDROP_WIDTH = 1,
    TEXTBOX_BACKDROP_SPAN = 2,
};

using CtlLineXFunction = float (*)(float y);

class StaticTextBox : public EntClassOf<StaticTextBox, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "StaticTextBox";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 1, 0); }

    ~StaticTextBox() override;

    int Update(float dt, int timeMs) override;
    int Render() override;
    int SetColor(void* p) override;
    void SetColor(uint32_t argb) { mColor = argb; }

    // Wraps text (NULL: empty; at most 1023 characters) into the back buffer at the wrapping width and fades
    // over to it.
    void SetBoxText(const char16_t* text);
    // Shows the back buffer at once.
    void Flip();
    // Line i (0-based) of the shown buffer, NULL past the last.
    const char16_t* Line(int buffer, int i) const;

    uint32_t mColor = kTextBoxColor;
    char16_t mBuffers[2][kTextBoxSize] = {};
    int mLineCounts[2] = {};
    int mCurrent = 0;
    float mFadeTime = kTextBoxFadeTime;
    int mBackdropMode = TEXTBOX_BACKDROP_NONE;
    uint32_t mBackdropColor = kTextBoxBackdropColor;
    float mBackdropLeft = 0, mBackdropTop = 0, mBackdropRight = 0, mBackdropBottom = 0;
    float mAlpha = 1.0f;
    CtlLineXFunction mLineX = nullptr;
    int mFade = TEXTBOX_FADING_IN;
    float mTimeLeft = 0.0f;

  private:
    int Wrap(const char16_t* text, char16_t* out) const;
    void DrawBackdrop(float blockHeight, float alpha) const;
};

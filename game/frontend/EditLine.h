// "EditLine": an editable 8-bit line with a blinking cursor, insert and overwrite modes.
#pragma once

#include "Ctl3Base.h"
#include "I3dTexTable.h"

constexpr int kEditLineSize = 256;
constexpr float kEditLineBoxWidth = 400.0f;
constexpr uint32_t kEditLineBoxColor = 0x80101080;
constexpr uint32_t kEditLineCursorColor = 0x7FFFFFFF;
// The cursor shows while this bit of the blink time in milliseconds is set: 512 ms on, 512 off.
constexpr int kEditLineBlinkBit = 0x200;

enum EditLineTexture
{
    EDITLINE_TEX_BOX = 0,
    EDITLINE_TEX_BOX2 = 1,
    EDITLINE_TEX_CURSOR = 2,
};

class EditLine : public EntClassOf<EditLine, Ctl3Base>
{
  public:
    static constexpr char kClassName[] = "EditLine";
    static constexpr int kPropertyCount = kCtlTextProperties;
    static void DeclareProperties(VarDb* db) { CtlDeclareTextProperties(db, 0, 1); }

    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int OnInput(SlInputEvent* e) override;

    // At most capacity - 1 characters; cursor at the end, insert mode, blink restarted.
    void SetString(const char* text);
    // The same from UTF-16; characters outside 8 bits become '?'.
    void SetWideString(const char16_t* text);
    // kind 0 or 1 the box, 2 the cursor; the texture comes from the class data folder. 0 / -1.
    int SetTexture(int kind, const char* file);
    const char* GetString() const { return mBuffer; }
    // A character (SL_CHAR) or edit key (SL_KEYDOWN) handed on by the screen, with or without the focus.
    void TakeEvent(const SlInputEvent* e);

    I3dTexture mBoxTexture = I3D_TEX_NONE;
    I3dTexture mCursorTexture = I3D_TEX_NONE;
    float mCursorWidth = 0.0f;
    int mLength = 0;
    int mCursor = 0;
    char mBuffer[kEditLineSize] = {};
    int mOverwrite = 0;
    int mCapacity = kEditLineSize;
    int mBlinkMs = 0;
    uint8_t mAllowLeadingBlank = 0;
    float mBoxWidth = kEditLineBoxWidth;

  private:
    int Limit() const;
    void TypeCharacter(int code);
    void EditKey(int code);
    void Erase(int at);
};

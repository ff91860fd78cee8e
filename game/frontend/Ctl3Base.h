// The base class of every control on a screen: identity, position in the 640 x 480 menu space, text and its
// layout, navigation links, focus state and hot keys.
#pragma once

#include "EntClassOf.h"
#include "Vec3.h"

#include <cstdint>

class Menu3Base;
class TextFont;

// The three buttons along the bottom of the standard page.
constexpr int MBTN_LEFT = 1000;
constexpr int MBTN_RIGHT = 1001;
constexpr int MBTN_CENTER = 1002;

constexpr int kCtlTextSize = 256;

enum CtlState
{
    CTL_DISABLED = 0,
    CTL_NORMAL = 1,
    CTL_FOCUSED = 2,
    CTL_PRESSED = 3,
};

// b of the SL_MENUCONTROL event a control posts.
enum CtlNotify
{
    CTL_ACTIVATED = 0,
    CTL_FOCUS = 1,
    CTL_VALUE = 2,
};

enum CtlLink
{
    CTL_LINK_UP,
    CTL_LINK_DOWN,
    CTL_LINK_LEFT,
    CTL_LINK_RIGHT,
    CTL_LINKS,
};

constexpr uint32_t kCtlColorDisabled = 0xFF404040;
constexpr uint32_t kCtlColorNormal = 0xFFD0D0D0;
constexpr uint32_t kCtlColorFocused = 0xFFF0F000;
constexpr uint32_t kCtlColorPressed = 0xFFF0F000;
constexpr uint32_t kCtlColorPlain = 0xFFF0F0F0;
constexpr int kCtlVertAlignNone = 8;
// Share of the line advance by which a pressed text moves right and down.
constexpr float kCtlPressedOffset = 0.08f;

class Ctl3Base : public Obj3Base
{
  public:
    Ctl3Base();

    int OnCreate(Ent* node) override;
    int Start() override;
    int Shutdown() override;
    // Frees the node at once; this object is gone afterwards.
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    int OnInput(SlInputEvent* e) override;
    void SetPos(const Vec3* pos) override;
    void GetPos(Vec3* pos) override;
    // Also the text, converted to UTF-16.
    void SetName(const char* name) override;
    int GetPropertyTable(VarDb** table, void** record) override;

    virtual void SetPosXY(float x, float y);
    virtual void SetFont(TextFont* font);
    // State 2 and SL_MENUCONTROL {id, 1}.
    virtual void Focus();
    virtual void Blur();
    virtual void SetLinks(Ctl3Base* up, Ctl3Base* down, Ctl3Base* left, Ctl3Base* right);
    // At most 255 characters; the name becomes the same text in 8 bits (31 characters).
    virtual void SetText(const char16_t* text);

    // 180..255 from the pulse phase.
    int PulseAlpha() const;
    int HitTest(float x, float y) const;
    int HasFocus() const;
    // The screen this control sits on, NULL when its parent is not a screen.
    Menu3Base* Screen() const;
    float ScreenAlpha() const;

    VarDb* mProperties = nullptr;
    int mId = -1;
    int mState = CTL_NORMAL;
    uint8_t mVisible = 1;
    float height = 0.1f;
    float width = 0.0f;
    float horizScale = 1.0f;
    float vertScale = 1.0f;
    float italic = 0.0f;
    int horizAlign = 0;
    int vertAlign = kCtlVertAlignNone;
    const char16_t* mHelpText = nullptr;
    Vec3 mPos = {0, 0, 0};
    TextFont* mFont = nullptr;
    uint8_t mMouseInside = 0;
    uint8_t mEnabled = 1;
    float mHitMaxX = 0, mHitMinX = 0, mHitMaxY = 0, mHitMinY = 0;
    Ctl3Base* mLinks[CTL_LINKS] = {};
    char16_t mText[kCtlTextSize] = {};
    const char16_t* mTextPointer = nullptr;
    float mPulsePhase = 0.0f;
    uint32_t mHotPadMask = 0;
    int mHotKey = 0;

  protected:
    // The font set up with this control's scale, alignment and slant; NULL without a font.
    TextFont* PrepareFont() const;
    // The colour of the state: disabled, normal, focused (pulsing when pulse), pressed.
    uint32_t StateColor(int pulse) const;
    void AdvancePulse(float dt);
    void Post(int b) const;
    // A navigation event moves the focus along its link when set: 1 for a navigation event.
    int Navigate(const SlInputEvent* e);
    // The hot key and hot pad bits (see TextButton): 1 when the event was one of them, with *answer set.
    int HotInput(SlInputEvent* e, int* answer);
    // Accept pressed / released on the focused control: sound, state, rumble; the release posts {id, 0}.
    void PressAccept();
    int ReleaseAccept(int nextState);
    // The left edge of a text of that width at x after horizontal alignment.
    float AlignedLeft(float x, float textWidth) const;
    // Underline under a text of that width drawn at (x, y).
    void UnderlineText(float x, float y, float textWidth) const;
    float LineAdvance() const;
    // The width of text in this control's font and scale; 0 without a font.
    float TextWidth(const char16_t* text) const;
    void Neutralise(SlInputEvent* e) const;
};

// Destroys every child control of node (next sibling read first).
void CtlDestroyChildren(Ent* node);

// The text controls' properties: "name", "x", "y", "z", "height", "horizScale", "italic", "horizAlign",
// "vertAlign", and "vertScale" when asked for. small gives x and y the range -2..2.
constexpr int kCtlTextProperties = 10;
void CtlDeclareTextProperties(VarDb* db, int withVertScale, int small);

/*
 * Supplies the shared behaviour that concrete controls build on: lifetime, text and name, focus
 * state, navigation, hot keys and font setup. Input helpers change mState and post SL_MENUCONTROL
 * events carrying mId, which is how a control reports what happened. Drawing helpers read mState
 * and the layout fields and configure the assigned font just before it is used. mState is kept
 * apart from the focused control that HasFocus asks about, so the two can differ.
 */
#include "Ctl3Base.h"

#include "EntWalk.h"
#include "Menu3Base.h"
#include "MenuFocus.h"
#include "MenuSound.h"
#include "SlController.h"
#include "SlInput.h"
#include "TextFont.h"
#include "Utf16Text.h"

#include "VarDb.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr int kPulseBase = 180;
constexpr float kPulseRange = 75.0f;
constexpr float kPulseRate = 0.5f;
constexpr float kTwoPi = 6.28318531f;

// The font knows left or top, centre and right or bottom; anything else (no vertical alignment, or the
// label-at-x mode of "MultiState") lays out from the pen.
TextAlign FontAlign(int align)
{
    return align == TEXT_ALIGN_CENTRE || align == TEXT_ALIGN_RIGHT ? (TextAlign)align : TEXT_ALIGN_LEFT;
}
} // namespace

void CtlDestroyChildren(Ent* node)
{
    if (!node)
        return;
    // The frame reads the next sibling before handing out a child, so a child may free its own
    // node during Destroy.
    EntWalkFrame frame(node);
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
        EntSend(child, EntMsg::Destroy);
}

void CtlDeclareTextProperties(VarDb* db, int withVertScale, int small)
{
    constexpr int kFlags = 3;
    // Offsets are relative to the control itself, so x, y and z add their place inside Vec3 to
    // that of mPos. GetPropertyTable hands out this object as the matching record.
    const intptr_t pos = EntFieldOffset(&Ctl3Base::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Ctl3Base::mName), kEntNameSize, "Unnamed", kFlags);
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, small ? -2 : -320, small ? 2 : 960, kFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, small ? -2 : -240, small ? 2 : 720, kFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&Ctl3Base::height), 0.02f, 0.01f, 1, kFlags);
    VarDbAddFloat(db, "horizScale", EntFieldOffset(&Ctl3Base::horizScale), 1, 0.1f, 5, kFlags);
    if (withVertScale)
        VarDbAddFloat(db, "vertScale", EntFieldOffset(&Ctl3Base::vertScale), 1, 0.1f, 5, kFlags);
    VarDbAddFloat(db, "italic", EntFieldOffset(&Ctl3Base::italic), 0, -0.4f, 0.4f, kFlags);
    VarDbAddInt(db, "horizAlign", EntFieldOffset(&Ctl3Base::horizAlign), 0, 0, 3, kFlags);
    VarDbAddInt(db, "vertAlign", EntFieldOffset(&Ctl3Base::vertAlign), 0, 0, 8, kFlags);
}

Ctl3Base::Ctl3Base()
{
    // The qualified call sets only the 8-bit name; mText stays empty until SetName or SetText.
    Obj3Base::SetName("Unnamed");
}

int Ctl3Base::OnCreate(Ent*)
{
    SetFocusHighlightSmoothTime(kFocusUnderlineSmoothTime);
    return 0;
}

int Ctl3Base::Start()
{
    return 0;
}

int Ctl3Base::Shutdown()
{
    Destroy();
    return 0;
}

// The order matters. Focus is dropped first so that it can't point at a deleted control, and
// children go while the node still exists. The node's object pointer is cleared before the node is
// freed, and the delete comes last, so nothing may touch a member afterwards. The control must
// have been created with new.
int Ctl3Base::Destroy()
{
    if (GetFocusedControl() == this)
        SetFocusedControl(nullptr);
    Ent* node = mNode;
    CtlDestroyChildren(node);
    if (node)
    {
        node->object = nullptr;
        EntFreeNode(node);
    }
    delete this;
    return 0;
}

int Ctl3Base::Update(float dt, int)
{
    UpdateFocusHighlight(dt);
    return 1;
}

int Ctl3Base::Render()
{
    return 1;
}

int Ctl3Base::UpdateTransform()
{
    return 0;
}

int Ctl3Base::OnInput(SlInputEvent*)
{
    return 1;
}

void Ctl3Base::SetPos(const Vec3* pos)
{
    if (pos)
        mPos = *pos;
}

void Ctl3Base::GetPos(Vec3* pos)
{
    if (pos)
        *pos = mPos;
}

void Ctl3Base::SetName(const char* name)
{
    Obj3Base::SetName(name);
    Utf16FromData(mText, kCtlTextSize, name ? name : "");
}

int Ctl3Base::GetPropertyTable(VarDb** table, void** record)
{
    if (table)
        *table = mProperties;
    if (record)
        *record = this;
    return mProperties ? 1 : 0;
}

void Ctl3Base::SetPosXY(float x, float y)
{
    // Unlike SetPos, this also puts z back to 0.
    mPos = {x, y, 0.0f};
}

void Ctl3Base::SetFont(TextFont* font)
{
    mFont = font;
}

void Ctl3Base::Focus()
{
    // Sets the state and reports it, but doesn't make this the focused control; HasFocus depends
    // on SetFocusedControl or MoveFocusToControl.
    mState = CTL_FOCUSED;
    Post(CTL_FOCUS);
}

void Ctl3Base::Blur()
{
    mState = CTL_NORMAL;
}

void Ctl3Base::SetLinks(Ctl3Base* up, Ctl3Base* down, Ctl3Base* left, Ctl3Base* right)
{
    mLinks[CTL_LINK_UP] = up;
    mLinks[CTL_LINK_DOWN] = down;
    mLinks[CTL_LINK_LEFT] = left;
    mLinks[CTL_LINK_RIGHT] = right;
}

void Ctl3Base::SetText(const char16_t* text)
{
    // The full text is kept here; the name below is a shortened 8-bit copy in which characters
    // from 0x100 up become '?'.
    Utf16Copy(mText, text ? text : u"", kCtlTextSize);
    char narrow[kEntNameSize];
    int i = 0;
    for (; i < kEntNameSize - 1 && mText[i]; ++i)
        narrow[i] = mText[i] < 0x100 ? (char)mText[i] : '?';
    narrow[i] = '\0';
    // Calling this class's own SetName would convert the shortened name back and overwrite mText.
    Obj3Base::SetName(narrow);
}

int Ctl3Base::PulseAlpha() const
{
    // The absolute sine gives 0 to 1: phase 0 yields 180, a quarter turn yields 180 + 75 = 255.
    return kPulseBase + (int)(kPulseRange * fabsf(sinf(mPulsePhase)));
}

int Ctl3Base::HitTest(float x, float y) const
{
    // The edges count as inside.
    return x >= mHitMinX && x <= mHitMaxX && y >= mHitMinY && y <= mHitMaxY;
}

int Ctl3Base::HasFocus() const
{
    return GetFocusedControl() == this;
}

Menu3Base* Ctl3Base::Screen() const
{
    if (!mNode || !mNode->parent || !mNode->parent->object)
        return nullptr;
    // The parent's object is taken as an Obj3Base, and the dynamic_cast then yields null if it
    // isn't a screen.
    return dynamic_cast<Menu3Base*>(static_cast<Obj3Base*>(mNode->parent->object));
}

float Ctl3Base::ScreenAlpha() const
{
    const Menu3Base* screen = Screen();
    // A control without a screen draws at full opacity.
    return screen ? screen->mAlpha : 1.0f;
}

// The settings are written into the font object itself, so call this before each measurement or
// drawing; another control using the same font may have left its own scale and alignment there.
TextFont* Ctl3Base::PrepareFont() const
{
    if (!mFont)
        return nullptr;
    mFont->SetScale(horizScale, vertScale);
    mFont->hAlign = FontAlign(horizAlign);
    mFont->vAlign = FontAlign(vertAlign);
    mFont->SetSpacing(italic);
    return mFont;
}

uint32_t Ctl3Base::StateColor(int pulse) const
{
    // Being switched off wins over whatever state is stored.
    if (!mEnabled)
        return kCtlColorDisabled;
    switch (mState)
    {
    case CTL_DISABLED:
        return kCtlColorDisabled;
    case CTL_FOCUSED:
        // Only the top byte, alpha, is replaced: a pulse of 180 (0xB4) turns 0xFFF0F000 into
        // 0xB4F0F000.
        return pulse ? (kCtlColorFocused & 0x00FFFFFFu) | ((uint32_t)PulseAlpha() << 24) : kCtlColorFocused;
    case CTL_PRESSED:
        return kCtlColorPressed;
    }
    return kCtlColorNormal;
}

void Ctl3Base::AdvancePulse(float dt)
{
    // Half a turn per second, so with the absolute sine the brightness peaks once a second.
    mPulsePhase += kPulseRate * dt * kTwoPi;
}

void Ctl3Base::Post(int b) const
{
    SlEventPost(SL_MENUCONTROL, mId, b);
}

int Ctl3Base::Navigate(const SlInputEvent* e)
{
    int link;
    switch (e->type)
    {
    case SL_MENUUP:
        link = CTL_LINK_UP;
        break;
    case SL_MENUDOWN:
        link = CTL_LINK_DOWN;
        break;
    case SL_MENULEFT:
        link = CTL_LINK_LEFT;
        break;
    case SL_MENURIGHT:
        link = CTL_LINK_RIGHT;
        break;
    default:
        return 0;
    }
    if (mLinks[link])
        MoveFocusToControl(mLinks[link]);
    // A direction without a link still counts as handled; the focus just stays put.
    return 1;
}

// The press only marks the state, and the release activates only if that mark is still there. A
// release without it is still used up, but posts nothing. Disabled controls react to neither key
// nor pad.
int Ctl3Base::HotInput(SlInputEvent* e, int* answer)
{
    if ((e->type == SL_KEYDOWN || e->type == SL_KEYUP) && mHotKey && e->a == mHotKey && mEnabled)
    {
        if (e->type == SL_KEYDOWN)
        {
            MenuPlaySound(MENU_SOUND_PRESS);
            mState = CTL_PRESSED;
        }
        else if (mState == CTL_PRESSED)
            ReleaseAccept(CTL_NORMAL);
        *answer = 0;
        return 1;
    }
    if (e->type != SL_PADSTATE || !mEnabled || !mHotPadMask)
        return 0;
    const SlController* pad = reinterpret_cast<const SlController*>(e->a);
    if (!pad)
        return 0;
    // Each bit of the mask must go down in the same event: with mask 0x300, a press of 0x100 alone
    // doesn't count.
    if ((pad->pressed & mHotPadMask) == mHotPadMask)
    {
        MenuPlaySound(MENU_SOUND_PRESS);
        mState = CTL_PRESSED;
        MenuRumblePress();
    }
    else if ((pad->released & mHotPadMask) == mHotPadMask)
    {
        if (mState == CTL_PRESSED)
            ReleaseAccept(CTL_NORMAL);
    }
    else
        return 0;
    *answer = 0;
    return 1;
}

void Ctl3Base::PressAccept()
{
    MenuPlaySound(MENU_SOUND_PRESS);
    mState = CTL_PRESSED;
    MenuRumblePress();
}

int Ctl3Base::ReleaseAccept(int nextState)
{
    MenuPlaySound(MENU_SOUND_RELEASE);
    mState = nextState;
    Post(CTL_ACTIVATED);
    MenuRumbleRelease();
    // 0 so that an input handler can return this call directly as its answer.
    return 0;
}

// For x = 320 and a width of 100, right alignment gives 220, centre 270, and anything else 320.
float Ctl3Base::AlignedLeft(float x, float textWidth) const
{
    if (horizAlign == TEXT_ALIGN_RIGHT)
        return x - textWidth;
    if (horizAlign == TEXT_ALIGN_CENTRE)
        return x - textWidth * 0.5f;
    return x;
}

void Ctl3Base::UnderlineText(float x, float y, float textWidth) const
{
    float left = AlignedLeft(x, textWidth);
    SetFocusHighlightTarget(left, y, left + textWidth, y + LineAdvance());
}

float Ctl3Base::LineAdvance() const
{
    return mFont ? mFont->lineAdvance * vertScale : 0.0f;
}

float Ctl3Base::TextWidth(const char16_t* text) const
{
    TextFont* font = PrepareFont();
    return font ? font->GetTextWidth(text) : 0.0f;
}

void Ctl3Base::Neutralise(SlInputEvent* e) const
{
    // Handlers that look at the same event afterwards see SL_VOID and find nothing to act on.
    e->type = SL_VOID;
}

/*
 * Draws a flat box and turns a press and release of the accept button into an activation event for
 * its screen. Navigation gets an event first, and only what it leaves can press or release the
 * box. The box has nothing to animate, so its look depends on the position, size, colour and
 * screen alpha at the time of drawing.
 */
#include "Frame.h"

#include "Menu3Base.h"
#include "MenuDraw.h"
#include "SlInput.h"
#include "VarDb.h"

#include <cstddef>
#include <cstring>

namespace
{
constexpr float kFrameDepth = 0.1f;
constexpr float kFrameDefaultWidth = 0.1f;
constexpr int kFlags = 3;
} // namespace

void Frame::DeclareProperties(VarDb* db)
{
    // Each component is reached as the offset of mPos in the object plus the component's offset in
    // Vec3.
    const intptr_t pos = EntFieldOffset(&Frame::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Frame::mName), kEntNameSize, "Unnamed", kFlags);
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&Frame::height), 0.1f, 0.01f, 3, kFlags);
    VarDbAddFloat(db, "width", EntFieldOffset(&Frame::width), kFrameDefaultWidth, 0.01f, 3, kFlags);
}

Frame::Frame()
{
    width = kFrameDefaultWidth;
}

int Frame::Update(float, int)
{
    return 1;
}

int Frame::UpdateTransform()
{
    return 0;
}

int Frame::SetColor(void* p)
{
    // Null leaves the colour as it was; otherwise p must point to at least four readable bytes.
    if (!p)
        return 0;
    memcpy(&mColor, p, sizeof(mColor));
    return 1;
}

int Frame::Render()
{
    if (!mVisible)
        return 0;
    // With x at 0.5 and a width of 0.1 the box spans 0.45 to 0.55.
    float halfW = width * 0.5f, halfH = height * 0.5f;
    MenuDrawBox(mPos.x - halfW, mPos.y - halfH, mPos.x + halfW, mPos.y + halfH, kFrameDepth,
                MenuScaleAlpha(mColor, ScreenAlpha()));
    return 1;
}

int Frame::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MOUSEMOVE || !HasFocus())
        return 0;
    if (Navigate(e))
        return 1;
    if (e->type == SL_MENUSELECT)
        mState = CTL_PRESSED;
    else if (e->type == SL_MENUSELECTUP)
    {
        // Set before the delivery, because the screen's handler may destroy this frame.
        mState = CTL_FOCUSED;
        SlInputEvent activated = {SL_MENUCONTROL, mId, CTL_ACTIVATED, 0};
        Menu3Base* screen = Screen();
        // A true answer means the screen and this frame are gone, so no member may be touched from
        // here on.
        if (screen && screen->DeliverDirect(&activated))
            return 0;
    }
    return 1;
}

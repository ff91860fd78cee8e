/*
 * Lists the racers' names in a panel, each at a height smoothed towards the racer's position.
 * RenderOverlay sets the targets from mSlots and Update moves the smoothers. mSlots and mCount are
 * filled from outside, and the slots are not freed here. SetFont has to come before Start, since
 * it builds the table of line offsets from which Start seeds the smoothers.
 */
#include "HudRacerList.h"

#include "Buggy1.h"
#include "Ent.h"
#include "HudCanvas.h"
#include "HudLayout.h"
#include "HudParts.h"
#include "TextFont.h"

namespace
{
TextFont* gFont = nullptr;
float gLineOffsets[kRacerSlots] = {};
constexpr float kLineTrim = 2.0f;
constexpr float kPanelWidth = 200.0f;
constexpr float kNameInset = 6.0f;

float LineHeight()
{
    return gFont ? gFont->lineAdvance - kLineTrim : 0.0f;
}
} // namespace

void HudRacerList::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudRacerList::mPos), kHudPanelDefaultX, kHudPanelDefaultY);
}

void HudRacerList::SetFont(TextFont* font)
{
    gFont = font;
    BuildLineTable();
}

void HudRacerList::BuildLineTable()
{
    for (int i = 0; i < kRacerSlots; ++i)
        gLineOffsets[i] = LineHeight() * (float)i + kHudListLineBase;
}

float HudRacerList::LineOffset(int i)
{
    return i >= 0 && i < kRacerSlots ? gLineOffsets[i] : 0.0f;
}

int HudRacerList::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudRacerList::Start()
{
    Ent3Base::Start();
    for (int i = 0; i < kRacerSlots; ++i)
    {
        mRows[i].SetSmoothTime(kHudListSmoothTime);
        // The seeds lie 300 or more below the panel's top while the targets begin at 0, so the
        // names slide in from below.
        mRows[i].Reset(LineOffset(i));
    }
    return 1;
}

int HudRacerList::Rows() const
{
    if (mCount < 0)
        return 0;
    return mCount < kRacerSlots ? mCount : kRacerSlots;
}

int HudRacerList::Update(float dt, int)
{
    for (int i = 0; i < Rows(); ++i)
        mRows[i].Update(dt);
    return 1;
}

Obj3Base* HudRacerList::Owner() const
{
    if (!mNode || !mNode->parent)
        return nullptr;
    // The cast is unchecked: an object on the parent node must be an Obj3Base.
    return static_cast<Obj3Base*>(mNode->parent->object);
}

const char16_t* HudRacerList::RacerName(int i) const
{
    if (!mSlots || i < 0 || i >= Rows() || !mSlots[i].entity)
        return nullptr;
    Buggy1* mower = Buggy1::FromNode(mSlots[i].entity->mNode);
    return mower ? mower->mRacerName : nullptr;
}

int HudRacerList::RenderOverlay()
{
    const int rows = Rows();
    if (!mVisible || !gFont || rows < 2)
        return 1;
    HudLayout l = HudCurrentLayout();
    HudCanvas* canvas = HudGetCanvas();
    canvas->PixelProjection(l.width, l.height);
    const float k = l.k;
    const float h = LineHeight() * (float)rows * k;
    const float top = (float)l.height - l.bottom - h;
    const float x = l.left;
    HudDrawPanel(x, top, x + kPanelWidth * k, top + h + 2, x + kHudBarWidth, kHudBarColour, kHudBandColour,
                 kHudClearColour);
    Obj3Base* owner = Owner();
    for (int i = 0; i < rows; ++i)
    {
        const char16_t* name = RacerName(i);
        // A name also proves that mSlots and the slot's entity are not null, which the lines below
        // rely on.
        if (!name)
            continue;
        // The smoother belongs to the slot and not to the position, which is what makes a name
        // travel when its position changes. Position 0 is the top row.
        mRows[i].SetTarget(k * LineHeight() * (float)mSlots[i].position);
        uint32_t colour = mSlots[i].entity == owner ? kHudListOwnColour : kHudListColour;
        canvas->Text(gFont, x + kNameInset, top + mRows[i].GetValue(), k, colour, TEXT_ALIGN_LEFT, name);
    }
    return 1;
}

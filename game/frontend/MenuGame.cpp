/*
 * Builds a grid of tick boxes in which each column stands for one HUD mask of the profile and each
 * row for one bit of it. OnCreate copies the masks aside and TickFromMasks fills the boxes; after
 * that, changed ticks live only in the boxes until accepting runs MasksFromBoxes. The reset is
 * different: it writes the masks at once and reloads the boxes, so going back has to restore the
 * copy taken at opening.
 */
#include "MenuGame.h"

#include "Checkbox.h"
#include "MenuFocus.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "OptionParts.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
constexpr int kBackText = 3;
constexpr int kResetText = 240;
constexpr int kAcceptId = 0;
constexpr float kTop = 125.0f;
constexpr float kAcceptRows = 6.0f;

const float kColumnX[kGameHudModes] = {390.0f, 440.0f, 490.0f};
const char16_t* const kColumnHeads[kGameHudModes] = {u"full", u"half", u"clean"};

struct HudRow
{
    const char16_t* label;
    uint32_t bit;
};

// The row index here is also the first index of mBoxes, and both mask methods look up the bit by
// it, so a row's label and bit must move together.
const HudRow kRows[kGameHudRows] = {
    {u"Speedometer:", kHudSpeedometer},
    {u"Lap Info:", kHudLapInfo},
    {u"Time Info:", kHudLapTimes},
    {u"Racer List:", kHudRacerList},
};

Checkbox* MakeBox(Ent* node, float x, float y, TextFont* font)
{
    Checkbox* box = MakeControl<Checkbox>(node);
    if (!box)
        return nullptr;
    box->SetText(u"");
    box->SetFont(font);
    box->horizAlign = TEXT_ALIGN_CENTRE;
    box->SetPosXY(x, y);
    box->Start();
    return box;
}

void DefaultMasks(uint32_t masks[kGameHudModes])
{
    masks[0] = kHudFullDefault;
    masks[1] = kHudSplitDefault;
    masks[2] = kHudCleanDefault;
}
} // namespace

int MenuGame::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(u"GAME OPTIONS", kMenuLeftImage, MenuOptionsRightImage(), kMenuOverlayImage,
                  UiText[kBackText], UiText[kResetText], nullptr, node);
    mProfile = OptionProfile();
    // The copy must be taken before any input arrives, because the reset overwrites the masks in
    // place.
    for (int m = 0; m < kGameHudModes; ++m)
        mOpenedMasks[m] = mProfile ? mProfile->mHudMask[m] : 0;
    TextFont* font = MenuFont14();
    float h = MenuLineAdvance(font);
    MakeText(node, u"HUD MODES:", MenuArcX(kTop), kTop, font, TEXT_ALIGN_RIGHT);
    for (int m = 0; m < kGameHudModes; ++m)
        MakeText(node, kColumnHeads[m], kColumnX[m], kTop, font, TEXT_ALIGN_CENTRE);
    for (int r = 0; r < kGameHudRows; ++r)
    {
        // Row 0 lies one line below the headings and row 3 four lines below; "Accept" at six lines
        // leaves one line empty.
        float y = kTop + (float)(r + 1) * h;
        MakeText(node, kRows[r].label, MenuArcX(y), y, font, TEXT_ALIGN_RIGHT);
        for (int m = 0; m < kGameHudModes; ++m)
            mBoxes[r][m] = MakeBox(node, kColumnX[m], y, font);
    }
    float acceptY = kTop + kAcceptRows * h;
    TextButton* accept =
        MakeButton(node, kAcceptId, u"Accept", MenuArcX(acceptY), acceptY, font, TEXT_ALIGN_RIGHT);
    // Linking comes after all the boxes exist, since it reads their neighbours out of mBoxes.
    LinkGrid(accept);
    TickFromMasks();
    SetFocusedControl(mBoxes[0][0]);
    SetName("GAME");
    return 0;
}

// Rows in rings left and right; columns up and down through "Accept", which leads to the first column.
void MenuGame::LinkGrid(Ctl3Base* accept)
{
    for (int r = 0; r < kGameHudRows; ++r)
        for (int m = 0; m < kGameHudModes; ++m)
        {
            Checkbox* box = mBoxes[r][m];
            if (!box)
                continue;
            Ctl3Base* up = r > 0 ? mBoxes[r - 1][m] : accept;
            Ctl3Base* down = r + 1 < kGameHudRows ? mBoxes[r + 1][m] : accept;
            // Adding kGameHudModes before the modulo keeps the left index from going negative:
            // column 0 gives (0 + 3 - 1) % 3 = 2, and right of column 2 is 0.
            box->SetLinks(up, down, mBoxes[r][(m + kGameHudModes - 1) % kGameHudModes],
                          mBoxes[r][(m + 1) % kGameHudModes]);
        }
    if (accept)
        accept->SetLinks(mBoxes[kGameHudRows - 1][0], mBoxes[0][0], nullptr, nullptr);
}

void MenuGame::TickFromMasks()
{
    for (int r = 0; r < kGameHudRows; ++r)
        for (int m = 0; m < kGameHudModes; ++m)
            if (mBoxes[r][m] && mProfile)
                mBoxes[r][m]->mTicked = (mProfile->mHudMask[m] & kRows[r].bit) != 0;
}

// Changes only the bits listed in kRows, so other bits of a mask survive, as does the bit of a box
// that could not be made. The caller must have checked mProfile.
void MenuGame::MasksFromBoxes()
{
    for (int m = 0; m < kGameHudModes; ++m)
        for (int r = 0; r < kGameHudRows; ++r)
        {
            if (!mBoxes[r][m])
                continue;
            if (mBoxes[r][m]->mTicked)
                mProfile->mHudMask[m] |= kRows[r].bit;
            else
                mProfile->mHudMask[m] &= ~kRows[r].bit;
        }
}

int MenuGame::OnInput(SlInputEvent* e)
{
    // Back comes before the profile test below, so the screen can be left even when there is no
    // profile.
    if (e->type == SL_MENUBACK)
    {
        for (int m = 0; m < kGameHudModes && mProfile; ++m)
            mProfile->mHudMask[m] = mOpenedMasks[m];
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED || !mProfile)
        return 1;
    if (e->a == kAcceptId)
    {
        MasksFromBoxes();
        // The profile is saved only when it has changes: without the mark the new masks could be lost.
        mProfile->MarkDirty();
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->a == MBTN_CENTER)
    {
        // Replaces the masks whole, then ticks the boxes from them, so that a later accept does
        // not write the old ticks back.
        DefaultMasks(mProfile->mHudMask);
        mProfile->MarkDirty();
        TickFromMasks();
    }
    return 1;
}

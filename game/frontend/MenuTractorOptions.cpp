/*
 * Edits four driving options of the profile that the tractor setup is working on. OnCreate copies
 * them into mSnapshot, builds two sliders and two choices, and shows the copy in them. Each
 * activated control writes its value to the profile at once through Changed, so select merely
 * leaves, while back writes the snapshot over the changes. Both return to the setup screen.
 */
#include "MenuTractorOptions.h"

#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuTractorSetup.h"
#include "MultiState.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "Slider.h"
#include "TextFont.h"
#include "UiText.h"
#include "Utf16Format.h"

#include <algorithm>

namespace
{
constexpr const char* kSetupMenu = "MenuTractorSetup";
constexpr int kTitleText = 264;
constexpr int kBackText = 3;
constexpr int kResetText = 240;
constexpr int kAcceptText = 1;
constexpr int kLeanFrontText = 143;
constexpr int kLeanSideText = 144;
constexpr int kTransmissionText = 145;
constexpr int kManualText = 146;
constexpr int kAutoText = 147;
constexpr int kRearBrakesText = 148;
constexpr int kNoText = 47;
constexpr int kYesText = 48;
constexpr int kTitleSize = 64;
constexpr float kFirstY = 132.0f;
constexpr float kRowGap = 7.0f;
constexpr float kSliderShift = 30.0f;
constexpr float kChoiceShift = 25.0f;
constexpr float kBarWidth = 200.0f;

// Returns nullptr when the control cannot be made; the users of the four members test for that
// before touching them.
Slider* MakeSlider(Ent* node, int id, int label, float y, float h)
{
    Slider* slider = MakeControl<Slider>(node);
    if (!slider)
        return nullptr;
    TextFont* font = MenuFont14();
    slider->mId = id;
    slider->SetText(UiText[label]);
    slider->SetFont(font);
    slider->SetPosXY(MenuArcX(y) + kSliderShift, y);
    slider->mBarWidth = kBarWidth;
    slider->mBarHeight = h;
    // The gap after the label is as wide as four spaces in the menu font, so it scales with the
    // font.
    slider->mLabelGap = font ? font->GetTextWidth(u"    ") : 0.0f;
    slider->Start();
    return slider;
}

// The label's index is the stored value: label0 stands for 0 and label1 for 1. Swapping the two
// texts in a call would turn the option's meaning round.
MultiState* MakeChoice(Ent* node, int id, int prefix, int label0, int label1, float y)
{
    MultiState* choice = MakeControl<MultiState>(node);
    if (!choice)
        return nullptr;
    choice->mId = id;
    choice->SetText(UiText[prefix]);
    choice->SetLabel(0, UiText[label0]);
    choice->SetLabel(1, UiText[label1]);
    choice->mPrefixMode = 1;
    choice->horizAlign = kMultiStateAlignLabelAtX;
    choice->SetFont(MenuFont14());
    choice->SetPosXY(MenuArcX(y) + kChoiceShift, y);
    choice->Start();
    return choice;
}
} // namespace

// Leans are held to 0..1 and the flags reduced to 0 or 1, because the flags go on to pick one of
// two labels. A stored lean of 1.4 gives 1.0, and an automatic flag of 5 gives 1.
TractorOptionValues TractorOptionsOf(const Profile& p)
{
    return {std::clamp(p.mLeanFront, 0.0f, 1.0f), std::clamp(p.mLeanSide, 0.0f, 1.0f),
            (uint8_t)(p.mAutomatic ? 1 : 0), (uint8_t)(p.mRearBrakeLock ? 1 : 0)};
}

void TractorOptionsApply(const TractorOptionValues& values, Profile* p)
{
    p->mLeanFront = values.leanFront;
    p->mLeanSide = values.leanSide;
    p->mAutomatic = values.automatic;
    p->mRearBrakeLock = values.rearBrakeLock;
}

int MenuTractorOptions::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    char16_t title[kTitleSize];
    // The player's number is only named with more than one local player. It counts from 0, so
    // player 1 reads as "PLAYER 2".
    if (MenuLocalPlayers() > 1)
        Utf16Format(title, kTitleSize, u"PLAYER %i %s", MenuSetupPlayer() + 1, UiText[kTitleText]);
    else
        Utf16Format(title, kTitleSize, u"%s", UiText[kTitleText]);
    BuildMenuPage(title, kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  UiText[kResetText], UiText[kAcceptText], node);
    mProfile = MenuSetupProfile();
    // The snapshot must be taken before any control can write to the profile, since back restores
    // from it. It also supplies the first values shown.
    if (mProfile)
        mSnapshot = TractorOptionsOf(*mProfile);
    MakeControls(node);
    Show(mSnapshot);
    SetFocusedControl(mLeanFront);
    SetName("TRACTOR OPTIONS");
    return 0;
}

void MenuTractorOptions::MakeControls(Ent* node)
{
    float h = MenuLineAdvance(MenuFont14());
    // The first row lies one line below kFirstY and each further row is h + kRowGap lower: with h
    // at 20 the rows are at 152, 179, 206 and 233.
    float y = h + kFirstY;
    mLeanFront = MakeSlider(node, TRACTOR_OPTION_LEAN_FRONT, kLeanFrontText, y, h);
    y += h + kRowGap;
    mLeanSide = MakeSlider(node, TRACTOR_OPTION_LEAN_SIDE, kLeanSideText, y, h);
    y += h + kRowGap;
    mTransmission =
        MakeChoice(node, TRACTOR_OPTION_TRANSMISSION, kTransmissionText, kManualText, kAutoText, y);
    y += h + kRowGap;
    mRearBrakes = MakeChoice(node, TRACTOR_OPTION_REAR_BRAKES, kRearBrakesText, kNoText, kYesText, y);
    Ctl3Base* ring[] = {mLeanFront, mLeanSide, mTransmission, mRearBrakes};
    constexpr int n = (int)(sizeof(ring) / sizeof(ring[0]));
    // Adding n - 1 in place of subtracting 1 keeps the index from going negative: for i = 0 up is
    // 3, and for i = 3 down is 4 % 4 = 0, which closes the ring.
    for (int i = 0; i < n; ++i)
        if (ring[i])
            ring[i]->SetLinks(ring[(i + n - 1) % n], ring[(i + 1) % n], nullptr, nullptr);
}

void MenuTractorOptions::Show(const TractorOptionValues& values)
{
    if (mLeanFront)
        mLeanFront->SetValue(values.leanFront);
    if (mLeanSide)
        mLeanSide->SetValue(values.leanSide);
    if (mTransmission)
        mTransmission->SetCurrent(values.automatic);
    if (mRearBrakes)
        mRearBrakes->SetCurrent(values.rearBrakeLock);
}

// Sets the profile and the controls from the same values, so they agree afterwards: both leans at
// the default, automatic on and rear brake lock on. Leaves the snapshot alone, so back can still
// undo a reset.
void MenuTractorOptions::Reset()
{
    const TractorOptionValues defaults = {kTractorDefaultLean, kTractorDefaultLean, 1, 1};
    TractorOptionsApply(defaults, mProfile);
    Show(defaults);
}

// Needs a profile, which OnInput checks before calling. Takes the value from the control itself,
// as the event only carries its id.
void MenuTractorOptions::Changed(int id)
{
    switch (id)
    {
    case TRACTOR_OPTION_LEAN_FRONT:
        if (mLeanFront)
            mProfile->mLeanFront = mLeanFront->mValue;
        break;
    case TRACTOR_OPTION_LEAN_SIDE:
        if (mLeanSide)
            mProfile->mLeanSide = mLeanSide->mValue;
        break;
    case TRACTOR_OPTION_TRANSMISSION:
        if (mTransmission)
            mProfile->mAutomatic = mTransmission->Current();
        break;
    case TRACTOR_OPTION_REAR_BRAKES:
        if (mRearBrakes)
            mProfile->mRearBrakeLock = mRearBrakes->Current() != 0;
        break;
    case MBTN_CENTER:
        Reset();
        break;
    default:
        // Returns before MarkDirty, so an id that belongs to no option does not mark the profile
        // as changed.
        return;
    }
    mProfile->MarkDirty();
}

int MenuTractorOptions::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        // Everything changed here is undone; the profile stays marked changed.
        if (mProfile)
            TractorOptionsApply(mSnapshot, mProfile);
        // If the lean was 0.5 on opening and the slider wrote 0.8, the profile holds 0.5 again by
        // the time the setup screen is asked for.
        GoToMenu(kSetupMenu);
        return 0;
    }
    if (e->type == SL_MENUSELECT)
    {
        GoToMenu(kSetupMenu);
        return 0;
    }
    // Without a profile the controls still move, but nothing is stored.
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED && mProfile)
        Changed((int)e->a);
    return 1;
}

/*
 * Edits the vibration settings live: a change goes into the profile as soon as a control reports
 * it, not when the screen closes. OnCreate therefore records the opening values, which Back writes
 * back, while accept simply leaves the changes in place. Intensity goes through
 * MenuControlsApplyIntensity and the menu switch through SetMenuVibration, because both have a
 * copy outside the profile, in the rumble code and the menus, that must stay in step with it.
 */
#include "MenuControls.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "MultiState.h"
#include "OptionParts.h"
#include "Profile.h"
#include "Rumble.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "Slider.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 138;
constexpr int kBackText = 3;
constexpr int kResetText = 240;
constexpr int kAcceptText = 1;
constexpr int kIntensityText = 140;
constexpr int kEngineText = 141;
constexpr int kMenuText = 142;
constexpr int kOffText = 49;
constexpr int kOnText = 50;
constexpr float kFirstRowTop = 132.0f;
constexpr float kRowGap = 7.0f;
constexpr float kDefaultIntensity = 1.0f;
constexpr float kDefaultSecond = 0.5f;

enum ControlsId
{
    CONTROLS_INTENSITY = 1,
    CONTROLS_ENGINE = 2,
    CONTROLS_MENU = 3,
};

// Profile 0 and the menu vibration switch the menus follow.
void SetMenuVibration(Profile* p, uint8_t on)
{
    p->mMenuVibration = on;
    MenuSetVibration(on);
}
} // namespace

void MenuControlsApplyIntensity(float v)
{
    Game* game = Game::Instance();
    if (!game)
        return;
    // Pads without a profile are skipped, and their rumble strength stays as it was.
    for (int pad = 0; pad < kGamePads; ++pad)
        if (Profile* p = game->mProfiles[pad])
        {
            p->mVibration = v;
            RumbleSetStrength(pad, p->mVibration);
        }
}

int MenuControls::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, MenuOptionsRightImage(), kMenuOverlayImage,
                  UiText[kBackText], UiText[kResetText], UiText[kAcceptText], node);
    mProfile = OptionProfile();
    // Recorded before the controls are made, because the same values are their starting positions.
    // With no profile the members keep their zero defaults and the controls show those.
    if (mProfile)
    {
        mOpenedIntensity = mProfile->mVibration;
        mOpenedSecond = mProfile->mVibration2;
        mOpenedEngine = mProfile->mEngineVibration;
        mOpenedMenu = mProfile->mMenuVibration;
    }
    TextFont* font = MenuFont14();
    float h = MenuLineAdvance(font);
    // Each row is one line advance plus the gap below the last: with an advance of 20 the rows are
    // at 152, 179 and 206.
    float y1 = h + kFirstRowTop, y2 = h + y1 + kRowGap, y3 = h + y2 + kRowGap;
    Ctl3Base* column[] = {
        MakeOptionSlider(node, CONTROLS_INTENSITY, UiText[kIntensityText], MenuArcX(y1) + kOptionSliderIndent,
                         y1, font, OptionLabelGap(font), mOpenedIntensity),
        MakeOptionSwitch(node, CONTROLS_ENGINE, UiText[kEngineText], UiText[kOffText], UiText[kOnText],
                         MenuArcX(y2) + kOptionSwitchIndent, y2, font, mOpenedEngine),
        MakeOptionSwitch(node, CONTROLS_MENU, UiText[kMenuText], UiText[kOffText], UiText[kOnText],
                         MenuArcX(y3) + kOptionSwitchIndent, y3, font, mOpenedMenu),
    };
    LinkColumn(column, (int)(sizeof(column) / sizeof(column[0])));
    SetFocusedControl(column[0]);
    SetName("CONTROLS");
    return 0;
}

// Needs mProfile to be set; OnInput tests it before calling. The casts rely on OnCreate having
// made a slider under the first id and switches under the other two.
void MenuControls::ShowValues()
{
    if (Slider* slider = static_cast<Slider*>(FindControl(CONTROLS_INTENSITY)))
        slider->SetValue(mProfile->mVibration);
    if (MultiState* engine = static_cast<MultiState*>(FindControl(CONTROLS_ENGINE)))
        engine->SetCurrent(mProfile->mEngineVibration);
    if (MultiState* menu = static_cast<MultiState*>(FindControl(CONTROLS_MENU)))
        menu->SetCurrent(mProfile->mMenuVibration);
}

int MenuControls::Update(float dt, int timeMs)
{
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuControls::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        if (mProfile)
        {
            // Everything Reset or the switches changed, the menus' own vibration switch included.
            mProfile->mVibration2 = mOpenedSecond;
            mProfile->mEngineVibration = mOpenedEngine;
            // Restored through the helper, as writing the field alone would leave the menus on the
            // changed setting.
            SetMenuVibration(mProfile, mOpenedMenu);
            MenuControlsApplyIntensity(mOpenedIntensity);
        }
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->type == SL_MENUSELECT)
    {
        // Nothing is copied here, since the profile already holds the new values. This is the path
        // that tells the Game the screen was closed.
        GoToMenu("MenuOptions");
        if (Game* game = Game::Instance())
            game->ControlsMenuClosed();
        return 0;
    }
    // Past this point mProfile is known to be set, which the cases below and ShowValues depend on.
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED || !mProfile)
        return 1;
    Ctl3Base* control = FindControl((int)e->a);
    switch (e->a)
    {
    case CONTROLS_INTENSITY:
        if (control)
            MenuControlsApplyIntensity(static_cast<Slider*>(control)->mValue);
        break;
    case CONTROLS_ENGINE:
        // State 0 is the Off text and state 1 the On text, so any nonzero state is stored as 1.
        if (control)
            mProfile->mEngineVibration = static_cast<MultiState*>(control)->Current() != 0;
        break;
    case CONTROLS_MENU:
        if (control)
            SetMenuVibration(mProfile, static_cast<MultiState*>(control)->Current() != 0);
        break;
    case MBTN_CENTER:
        // This value has no control on the screen, so Reset and Back are the two places here that
        // write it.
        mProfile->mVibration2 = kDefaultSecond;
        mProfile->mEngineVibration = 1;
        SetMenuVibration(mProfile, 1);
        MenuControlsApplyIntensity(kDefaultIntensity);
        // Changing the profile does not move the controls, so they are set from it once all the
        // defaults are in.
        ShowValues();
        break;
    default:
        // Leaves before MarkDirty, so an unrelated control does not mark the profile as changed.
        return 1;
    }
    mProfile->MarkDirty();
    return 1;
}

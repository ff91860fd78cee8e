/*
 * Offers a reset button and a way back, both of which end in the circuit menu. OnCreate keeps
 * profile 0 for HandleEvent, which hands it to the game when the button is activated.
 */
#include "MenuSeasonOver.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Format.h"

namespace
{
constexpr const char* kCircuitMenu = "MenuCircuit";
constexpr int kTitleText = 134;
constexpr int kBackText = 3;
constexpr int kSeasonOverText = 231;
constexpr int kResetText = 232;
constexpr int kResetId = 0;
constexpr float kTextX = 120.0f;
constexpr float kTextY = 120.0f;
constexpr float kResetY = 165.0f;
} // namespace

int MenuSeasonOver::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, nullptr, node);
    // The text is passed as an argument and not as the format, so percent signs in it stay plain
    // characters.
    Utf16Format(mText, kSeasonOverTextSize, u"%s", UiText[kSeasonOverText]);
    MakeText(node, mText, kTextX, kTextY, MenuFont14(), TEXT_ALIGN_LEFT);
    TextButton* reset = MakeButton(node, kResetId, UiText[kResetText], MenuArcX(kResetY), kResetY,
                                   MenuFont22(), TEXT_ALIGN_RIGHT);
    SetFocusedControl(reset);
    SetName("SEASON OVER");
    return 0;
}

int MenuSeasonOver::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kCircuitMenu);
        return 0;
    }
    // The season is restarted before the circuit menu is asked for, so that screen comes up after
    // the change. Without a game the reset is skipped but the screen still changes.
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED && e->a == kResetId)
    {
        if (Game* game = Game::Instance())
            game->StartNewSeason(mProfile);
        GoToMenu(kCircuitMenu);
        return 0;
    }
    return 1;
}

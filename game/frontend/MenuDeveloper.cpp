/*
 * Lays out a table of debugging switches as one column of text controls and writes to the Game
 * when one is activated. OnCreate turns each row of kChoiceRows into a MultiState whose id comes
 * back in e->a, so the table, CurrentOf and the switch in OnInput must agree on the ids. The
 * starting labels are read from the Game once, while the page is built. Without a Game the page is
 * still built, with a null font and the first labels, but OnInput then leaves every event alone.
 */
#include "MenuDeveloper.h"

#include "DevInfoOverlay.h"
#include "EntSearch.h"
#include "Frame.h"
#include "Game.h"
#include "MenuFocus.h"
#include "MenuManager.h"
#include "MultiState.h"
#include "OptionParts.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "TextFont.h"

namespace
{
constexpr uint32_t kFrameColor = 0x4F003000;
constexpr uint32_t kTitleColor = 0xFF00FFFF;
constexpr float kLeft = 30.0f;
constexpr float kTop = 30.0f;
// The status row fills all six places, so its label loop ends at this bound; shorter rows end at
// the null pointers that the initializer leaves behind their last label.
constexpr int kLabelsMax = 6;
constexpr int kChoices = 5;

// The ids tell the controls apart and do not follow the page order: the player count has id 2 but
// stands second, above the status display with id 1.
enum DeveloperId
{
    DEV_WIREFRAME = 0,
    DEV_STATUS = 1,
    DEV_PLAYERS = 2,
    DEV_HUD = 3,
    DEV_PLAYER_ENTITY = 4,
    DEV_DONE = 5,
};

struct DeveloperChoice
{
    int id;
    const char* prefix;
    const char* labels[kLabelsMax];
};

// In the order they stand on the page.
const DeveloperChoice kChoiceRows[kChoices] = {
    {DEV_WIREFRAME, "Wireframe: ", {"off", "on"}},
    {DEV_PLAYERS, "Num Players: ", {"1", "2", "3", "4"}},
    {DEV_STATUS, "Status Display: ", {"None", "Summary", "Game", "Graphics", "Audio", "Scripts"}},
    {DEV_HUD, "HUD:", {"Off", "On"}},
    {DEV_PLAYER_ENTITY, "Player1 Entity: ", {"Player0", "Observer"}},
};

// Turns the game's state into an index into the row's labels. Three local players give 3 - 1 = 2,
// which is the label "3"; a missing status overlay counts as page 0, "None".
int CurrentOf(const Game* game, int id)
{
    switch (id)
    {
    case DEV_WIREFRAME:
        return game->wireFrame;
    case DEV_PLAYERS:
        return game->mNumCurLocalPlayers - 1;
    case DEV_STATUS:
        return game->mDevInfo ? game->mDevInfo->Page() : 0;
    case DEV_HUD:
    case DEV_PLAYER_ENTITY:
        return game->mWorld.drawHud;
    }
    return 0;
}

MultiState* MakeChoice(Ent* node, const DeveloperChoice& c, float y, TextFont* font, const Game* game)
{
    MultiState* choice = MakeControl<MultiState>(node);
    if (!choice)
        return nullptr;
    choice->mId = c.id;
    choice->SetName(c.prefix);
    for (int i = 0; i < kLabelsMax && c.labels[i]; ++i)
        choice->SetLabel(i, c.labels[i]);
    choice->mPrefixMode = 1;
    choice->horizAlign = TEXT_ALIGN_LEFT;
    choice->height = MenuLineAdvance(font);
    choice->SetFont(font);
    choice->SetPosXY(kLeft, y);
    choice->SetCurrent(game ? CurrentOf(game, c.id) : 0);
    choice->Start();
    return choice;
}

// The entity named by the choice's first label becomes the player of viewport 0.
void FollowPlayerEntity(Game* game, const MultiState* choice)
{
    // The buffer starts zeroed and the loop stops one short of its end, so the name is terminated
    // even when the label fills it. Narrowing each character by a cast works because the labels
    // are plain ASCII.
    char name[kMultiStateLabelSize] = {};
    for (int i = 0; i + 1 < kMultiStateLabelSize && choice->mLabels[0][i]; ++i)
        name[i] = (char)choice->mLabels[0][i];
    // When the world has no entity of that name, viewport 0 keeps the player it had.
    if (Ent* e = EntFindName(game->mWorldNode, name))
        game->mWorld.SetPlayerEntity(0, e);
}
} // namespace

int MenuDeveloper::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    Game* game = Game::Instance();
    TextFont* font = game ? game->mFontDebug : nullptr;
    if (Frame* frame = MakeControl<Frame>(node, "Frame"))
    {
        frame->SetPosXY(320, 240);
        frame->width = 600;
        frame->height = 460;
        frame->mColor = kFrameColor;
        frame->mUntextured = 1;
        frame->Start();
    }
    if (StaticText* title = MakeText(node, u"DEVELOPER MENU", kLeft, kTop, font, TEXT_ALIGN_LEFT))
    {
        title->SetName("DEVELOPER MENU");
        title->SetColor(kTitleColor);
    }
    float h = MenuLineAdvance(font);
    // Row i stands i + 1 lines below the title. With a line advance of 20 the first choice is at
    // 30 + 20 = 50 and "Done" at 30 + 6 * 20 = 150. The extra element lets LinkColumn take "Done"
    // in as the last stop.
    Ctl3Base* column[kChoices + 1] = {};
    for (int i = 0; i < kChoices; ++i)
        column[i] = MakeChoice(node, kChoiceRows[i], kTop + (float)(i + 1) * h, font, game);
    column[kChoices] =
        MakeButton(node, DEV_DONE, u"Done", kLeft, kTop + (float)(kChoices + 1) * h, font, TEXT_ALIGN_LEFT);
    LinkColumn(column, kChoices + 1);
    SetFocusedControl(column[0]);
    SetName("Developer Menu");
    return 0;
}

int MenuDeveloper::OnInput(SlInputEvent* e)
{
    Game* game = Game::Instance();
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED || !game)
        return 1;
    switch (e->a)
    {
    case DEV_WIREFRAME:
        game->wireFrame = 0;
        break;
    case DEV_STATUS:
        if (game->mDevInfo)
            game->mDevInfo->SetPage(0);
        break;
    case DEV_PLAYERS:
        game->mNumCurLocalPlayers = 1;
        // Changed together with the player count so that the world does not keep viewports for
        // players that are gone.
        game->mWorld.mNumViewports = 1;
        break;
    case DEV_HUD:
        game->mWorld.drawHud = 0;
        break;
    case DEV_PLAYER_ENTITY:
        if (const MultiState* choice = static_cast<MultiState*>(FindControl(DEV_PLAYER_ENTITY)))
            FollowPlayerEntity(game, choice);
        break;
    // Clearing the overlay closes this menu and leaves the screen under it alone. It is the one
    // control that reports its event as handled.
    case DEV_DONE:
        if (MenuManager* manager = MenuManager::Instance())
            manager->SetOverlayMenu(nullptr);
        return 0;
    }
    return 1;
}

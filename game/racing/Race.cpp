/*
 * Runs the start countdown from accumulated frame time and then drives the per-frame lap and order
 * checks. Start clears the clock and the step bits, Update advances them, and Fire uses the bits
 * to send each countdown event once per start.
 */
#include "Race.h"

#include "Ent.h"
#include "EntMsg.h"
#include "EntWalk.h"
#include "Game.h"
#include "VarDb.h"

namespace
{
constexpr int kPropertyFlags = 3;
int gGameHeld = 0;

// The game of the class, held from ClsInit to ClsShutdown.
Game* ClassGame()
{
    return gGameHeld ? Game::Instance() : nullptr;
}
} // namespace

void Race::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Race::mName), kEntNameSize, "", kPropertyFlags);
}

int Race::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    // Repeated calls take only one game reference, matching the single release in ClsShutdown.
    if (!gGameHeld)
        Game::Get();
    gGameHeld = 1;
    return 0;
}

void Race::ClsShutdown()
{
    if (gGameHeld)
        Game::Release();
    gGameHeld = 0;
    EntClassOf::ClsShutdown();
}

int Race::OnCreate(Ent*)
{
    return 0;
}

int Race::Start()
{
    mElapsed = 0;
    mSteps = 0;
    return 1;
}

int Race::Destroy()
{
    if (mNode)
        EntSendChildren(mNode, EntMsg::Destroy, 0, nullptr, nullptr);
    return Ent3Base::Destroy();
}

int Race::Fire(int step, float time, int kind)
{
    // The time must be strictly passed: at 2.9 a frame of 0.2 gives 3.1 and fires the second beep.
    // One long frame can fire several steps, in order.
    if ((mSteps & step) || mElapsed <= time)
        return 0;
    mSteps |= step;
    EntSendTree(EntRoot(mNode), EntMsg::GameEvent, 0, EntArgFromInt(kind), EntArgFromInt(0));
    return 1;
}

int Race::Update(float dt, int)
{
    mElapsed += dt;
    Game* game = ClassGame();
    // Fire stands first in the condition so the event goes out even without a game; only the sound
    // is then skipped.
    if (Fire(RACE_STEP_BEEP1, kRaceBeep1Time, GE_COUNTDOWN_1) && game)
        game->PlayMenuSound(GAME_SOUND_BEEP_LOW, kRaceBeepVolume);
    if (Fire(RACE_STEP_BEEP2, kRaceBeep2Time, GE_COUNTDOWN_2) && game)
        game->PlayMenuSound(GAME_SOUND_BEEP_LOW, kRaceBeepVolume);
    // This has to precede the go step's Fire, which sets the bit tested here.
    if (!(mSteps & RACE_STEP_GO) && mElapsed > kRaceGoTime && game)
        game->PlayRandomMusic();
    if (Fire(RACE_STEP_GO, kRaceGoTime, GE_COUNTDOWN_GO) && game)
        game->PlayMenuSound(GAME_SOUND_BEEP_HIGH, kRaceBeepVolume);
    if (game)
    {
        game->CheckRacerLaps();
        game->UpdateRacerOrder();
    }
    return 1;
}

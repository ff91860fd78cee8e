/*
 * Stops and restarts the race for the menu screens, and keeps two settings that outlast the screen
 * that wrote them. RaceResumeWorld undoes RacePauseWorld, with the menu change in the middle.
 * Sound is handled separately: RaceSilence leaves the profile's volumes alone, which is what lets
 * RaceRestoreVolumes read them back.
 */
#include "RacePause.h"

#include "Game.h"
#include "MusicPlayer.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SoundSystem.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "TextAlign.h"

namespace
{
constexpr const char* kPauseTitleName = "RACE PAUSED";
constexpr float kPauseTitleHeight = 0.1f;

int gConfirmKind = RACE_CONFIRM_QUIT;
int gOptionsFromPause = 0;

WorldManager* World()
{
    Game* game = Game::Instance();
    return game ? &game->mWorld : nullptr;
}
} // namespace

void RacePauseWorld()
{
    WorldManager* world = World();
    if (!world)
        return;
    for (int i = 0; i < kWorldMaxPlayers; ++i)
        world->DetachPlayer(i);
    world->Pause();
    world->DimViews();
}

void RaceResumeWorld()
{
    WorldManager* world = World();
    if (world)
        for (int i = 0; i < kWorldMaxPlayers; ++i)
            world->AttachPlayer(i);
    // Done even without a world, so the calling screen is left in either case. That screen is shut
    // down here, so the lines below use only the world pointer fetched earlier.
    GoToMenu(kGameRunningMenu);
    if (!world)
        return;
    world->UndimViews();
    world->Unpause();
}

void RaceSilence()
{
    SndSetGroupVolume(SND_GROUP_ENGINE, 0.0f);
    SndSetGroupVolume(SND_GROUP_EFFECTS, 0.0f);
    MusicSetVolume(0.0f);
}

void RaceRestoreVolumes()
{
    Game* game = Game::Instance();
    const Profile* p = game ? game->mProfiles[0] : nullptr;
    // Without a profile the volumes stay as they are, silent if RaceSilence ran before.
    if (!p)
        return;
    SndSetGroupVolume(SND_GROUP_ENGINE, p->mEngineVolume);
    SndSetGroupVolume(SND_GROUP_EFFECTS, p->mEffectsVolume);
    MusicSetVolume(p->mMusicVolume);
}

StaticGraphic* MakePauseFrame(Ent* parent, float w, float h)
{
    return MakePicture(parent, "Frame", kPauseFrameTexture, kPauseFrameX, kPauseFrameY, w, h,
                       kPauseFrameUvRight, kPauseFrameUvBottom);
}

StaticText* MakePauseTitle(Ent* parent)
{
    StaticText* title =
        MakeText(parent, nullptr, kPauseFrameX, kPauseTitleY, MenuFont14(), TEXT_ALIGN_CENTRE);
    if (!title)
        return nullptr;
    title->SetName(kPauseTitleName);
    title->height = kPauseTitleHeight;
    return title;
}

void RaceSetConfirmKind(int kind)
{
    gConfirmKind = kind;
}

int RaceGetConfirmKind()
{
    return gConfirmKind;
}

void RaceSetOptionsFromPause(int on)
{
    // Any nonzero value is stored as 1, so readers get exactly 0 or 1.
    gOptionsFromPause = on ? 1 : 0;
}

int RaceOptionsFromPause()
{
    return gOptionsFromPause;
}

// The game's sound: start-up and shut-down of the sound system and music player, the menu and asset
// precache sounds, the listener and the music fade every frame, and the volumes of the main profile.
#include "Game.h"

#include "GameMenus.h"

#include "MusicPlayer.h"
#include "Profile.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "SoundSample.h"
#include "SoundSystem.h"

namespace
{
// Indexed by the GAME_SOUND values that MenuSound takes, so the order here must match them. A file
// listed twice is loaded once per slot.
constexpr const char* kMenuSoundFiles[GAME_MENU_SOUNDS] = {
    "Sound\\MenuPress.wav", "Sound\\MenuRelease.wav", "Sound\\MenuLocked.wav",   "Sound\\MenuItem.wav",
    "Sound\\MenuPress.wav", "Sound\\MenuRelease.wav", "Sound\\StartBeep220.wav", "Sound\\StartBeep440.wav"};
constexpr const char* kAssetSoundFiles[] = {"Sound\\Mixdown.wav", "Sound\\VsMetal1.wav",
                                            "Sound\\HitGround1.wav", "Sound\\ShiftUp.wav",
                                            "Sound\\ShiftDown.wav"};
constexpr float kListenerFallback = -1000.0f;

// Clears the pointer as well, so a second call does nothing.
void ReleaseSample(SoundSample** s)
{
    if (*s)
        (*s)->Release();
    *s = nullptr;
}
} // namespace

void Game::StartSound()
{
    DataPath filters = mDataPath;
    filters.SetFile(kGameSoundFilterFolder);
    SndStartup(filters.Path(), kGameSoundVoices);
    MusicInit();
}

// Music stops before the sound system goes down, the reverse of StartSound, and the voices end
// before SndShutdown.
void Game::StopSound()
{
    MusicStop();
    MusicShutdown();
    SndEndAllVoices();
    SndShutdown();
}

void Game::UpdateSound(float dt)
{
    // The listener counts as standing still in each update, whatever the camera does, so its
    // movement adds no pitch shift.
    SndSetListenerVelocityXYZ(0.0f, 0.0f, 0.0f);
    if (mWorld.mEnabled)
    {
        SndSetListenerPosition(&mWorld.mListenerPos);
        SndSetListenerMatrix(&mWorld.mListenerMatrix);
    }
    else
        SndSetListenerPositionXYZ(kListenerFallback, kListenerFallback, kListenerFallback);
    SndUpdate();
    MusicUpdate(dt);
}

SoundSample* Game::LoadDataSound(const char* file)
{
    DataPath path = mDataPath;
    path.SetFile(file);
    return SndLoadSample(path.Path());
}

// Releases the old samples first, so a repeated call does not leak them, then gives the menus the
// new pointers. A file that fails to load leaves its slot null.
void Game::MenuPrecacheSounds()
{
    ReleaseMenuSounds();
    for (int i = 0; i < GAME_MENU_SOUNDS; ++i)
        mMenuSounds[i] = LoadDataSound(kMenuSoundFiles[i]);
    HandMenuSounds();
}

// Must run after any change to mMenuSounds, because the menus are given plain sample pointers. The
// item sound fills both item parameters.
void Game::HandMenuSounds()
{
    const GameMenus* menus = GameGetMenus();
    if (!menus)
        return;
    menus->setSounds(MenuSound(GAME_SOUND_MENU_PRESS), MenuSound(GAME_SOUND_MENU_RELEASE),
                     MenuSound(GAME_SOUND_ITEM), MenuSound(GAME_SOUND_ITEM), MenuSound(GAME_SOUND_LOCKED));
}

void Game::ReleaseMenuSounds()
{
    // Voices end first, since one may still be playing a sample about to be released.
    SndEndAllVoices();
    for (SoundSample*& s : mMenuSounds)
        ReleaseSample(&s);
    // Hands over nulls now, so the menus drop their pointers to the released samples.
    HandMenuSounds();
}

// An index out of range gives null, the same as a sound that did not load.
SoundSample* Game::MenuSound(int which) const
{
    return which >= 0 && which < GAME_MENU_SOUNDS ? mMenuSounds[which] : nullptr;
}

void Game::PlayMenuSound(int which, float volume)
{
    SndPlay(SND_GROUP_MENU, MenuSound(which), 1, volume, 0.0f, 1.0f);
}

void Game::PrecacheSound(const char* file)
{
    SlProgress(1, file);
    // A full array drops the sound with a log line. A sound that does not load takes no slot, so
    // the stored entries stay contiguous.
    if (mNumPrecacheSounds >= kGamePrecacheSounds)
    {
        SlLog(SL_LOG_GENERAL, "Game: the sound precache is full, %s is left out\n", file);
        return;
    }
    if (SoundSample* s = LoadDataSound(file))
        mPrecacheSounds[mNumPrecacheSounds++] = s;
}

void Game::AssetPrecacheSounds()
{
    for (const char* file : kAssetSoundFiles)
        PrecacheSound(file);
}

// Ends all voices, those of menu and race sounds included, before the samples go.
void Game::ReleasePrecacheSounds()
{
    SndEndAllVoices();
    for (int i = 0; i < mNumPrecacheSounds; ++i)
        ReleaseSample(&mPrecacheSounds[i]);
    mNumPrecacheSounds = 0;
}

void Game::PlayDataMusic(const char* file)
{
    DataPath path = mDataPath;
    path.SetFile(file);
    MusicPlay(path.Path());
}

// Takes the volumes from profile 0 alone, also in split screen; without that profile the current
// volumes stay.
void Game::ApplyProfileVolumes()
{
    const Profile* p = mProfiles[0];
    if (!p)
        return;
    SndSetMasterVolume(p->mMasterVolume);
    SndSetGroupVolume(SND_GROUP_ENGINE, p->mEngineVolume);
    SndSetGroupVolume(SND_GROUP_EFFECTS, p->mEffectsVolume);
    SndSetGroupVolume(SND_GROUP_MENU, p->mMenuVolume);
    MusicSetVolume(p->mMusicVolume);
}

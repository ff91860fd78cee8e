// The menu sounds and the short pad rumble of button presses: every sound the front end plays goes through
// here.
#pragma once

class SoundSample;

enum MenuSoundKind
{
    MENU_SOUND_PRESS = 0,
    MENU_SOUND_RELEASE = 1,
    MENU_SOUND_ITEM = 2,
    MENU_SOUND_ITEM2 = 3,
    MENU_SOUND_LOCKED = 4,
};

constexpr int kMenuSoundGroup = 2;
constexpr float kMenuRumbleSeconds = 0.05f;

// Filled by the game's menu precache; NULL leaves that sound silent.
void MenuSetSounds(SoundSample* press, SoundSample* release, SoundSample* item, SoundSample* item2,
                   SoundSample* locked);
// The sample a kind plays: 1 release, 2 and 3 item, 4 locked, any other press.
SoundSample* MenuSoundFor(int kind);
// Plays the kind's sample once on the menu group at full volume, centred, at normal rate, when loaded.
void MenuPlaySound(int kind);
// How often MenuPlaySound was asked for each kind (0..4, other kinds count as press) since the last reset.
int MenuSoundRequests(int kind);
void MenuResetSoundRequests();

void MenuSetVibration(int on);
int MenuGetVibration();
// A 0.05 s pulse on the pad that last posted events, when menu vibration is on: press on the left motor,
// release on the right, each at full strength.
void MenuRumblePress();
void MenuRumbleRelease();

/*
 * Keeps one sample and one request counter per menu sound kind, and a switch for vibration, all in
 * file-level state shared by the functions here. Samples must be set before a kind can be heard.
 */
#include "MenuSound.h"

#include "Rumble.h"
#include "SlController.h"
#include "SoundSystem.h"

namespace
{
// Has to cover the highest MenuSoundKind, since kinds index both arrays directly.
constexpr int kKinds = 5;

SoundSample* gSounds[kKinds] = {};
int gRequests[kKinds] = {};
int gVibration = 1;

// Keeps each array index in range: a kind of -1 or 7 becomes 0, the press sound.
int KindIndex(int kind)
{
    return kind >= MENU_SOUND_RELEASE && kind <= MENU_SOUND_LOCKED ? kind : MENU_SOUND_PRESS;
}

// The one call into the sound system: a 2-D voice on the menu group, volume 1, pan centre, rate 1.
void StartMenuVoice(SoundSample* sample)
{
    SndPlay(SND_GROUP_MENU, sample, 1, 1.0f, 0.0f, 1.0f);
}

void Pulse(float left, float right)
{
    int pad = SlControllerGetLast();
    if (gVibration && pad >= 0)
        RumblePulse(pad, left, right, kMenuRumbleSeconds);
}
} // namespace

void MenuSetSounds(SoundSample* press, SoundSample* release, SoundSample* item, SoundSample* item2,
                   SoundSample* locked)
{
    gSounds[MENU_SOUND_PRESS] = press;
    gSounds[MENU_SOUND_RELEASE] = release;
    gSounds[MENU_SOUND_ITEM] = item;
    gSounds[MENU_SOUND_ITEM2] = item2;
    gSounds[MENU_SOUND_LOCKED] = locked;
}

SoundSample* MenuSoundFor(int kind)
{
    int i = KindIndex(kind);
    return gSounds[i];
}

void MenuPlaySound(int kind)
{
    // Counted before the sample is looked up, so a request for a silent kind counts too.
    ++gRequests[KindIndex(kind)];
    if (SoundSample* sample = MenuSoundFor(kind))
        StartMenuVoice(sample);
}

int MenuSoundRequests(int kind)
{
    return gRequests[KindIndex(kind)];
}

void MenuResetSoundRequests()
{
    for (int& n : gRequests)
        n = 0;
}

void MenuSetVibration(int on)
{
    gVibration = on ? 1 : 0;
}

int MenuGetVibration()
{
    return gVibration;
}

void MenuRumblePress()
{
    Pulse(1.0f, 0.0f);
}

void MenuRumbleRelease()
{
    Pulse(0.0f, 1.0f);
}

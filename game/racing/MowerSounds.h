// The mowers' six sounds, loaded once for the class (shared by name) and released with it.
#pragma once

#include "DriveTrain.h"

class SoundSample;

enum MowerSound
{
    MOWER_SOUND_ENGINE = 0,
    MOWER_SOUND_IMPACT,
    MOWER_SOUND_LANDING,
    MOWER_SOUND_SHIFT_UP,
    MOWER_SOUND_SHIFT_DOWN,
    MOWER_SOUND_CRANK,
    MOWER_SOUND_COUNT
};

constexpr const char* kMowerSoundFiles[MOWER_SOUND_COUNT] = {"Sound\\Mixdown.wav",
                                                             "Sound\\VsMetal1.wav",
                                                             "Sound\\HitGround1.wav",
                                                             kDriveSoundFiles[DRIVE_SOUND_SHIFT_UP],
                                                             kDriveSoundFiles[DRIVE_SOUND_SHIFT_DOWN],
                                                             "Sound\\Crank.wav"};

// Volumes and distances of the mower's own sounds.
constexpr float kMowerCrankVolume = 0.9f;
constexpr float kMowerCrankMinDist = 4.0f;
constexpr float kMowerCrankMaxDist = 80.0f;
constexpr float kMowerEngineVolume = 0.5f;
constexpr float kMowerEngineMinDist = 4.0f;
constexpr float kMowerEngineMaxDist = 300.0f;
constexpr float kMowerEffectMinDist = 4.0f;
constexpr float kMowerEffectMaxDist = 40.0f;

// Loads the sounds from the class's data folder; a missing one stays NULL.
void MowerSoundsLoad(const char* dataFolder);
void MowerSoundsRelease();
// NULL for a sound that did not load or an index outside the table.
SoundSample* MowerSoundGet(int sound);

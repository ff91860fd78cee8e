// One looping music stream at a time, cross-faded when the track changes: the new track rises from 0 to the
// target volume while the previous one falls from it, both at kMusicFadeRate.
#pragma once

constexpr float kMusicDefaultVolume = 0.5f;
// Volume units per second.
constexpr float kMusicFadeRate = 1.0f;

void MusicInit();
void MusicShutdown();
// Cross-fades to file (a data path); the track already playing (in any letter case) keeps playing. 0.
int MusicPlay(const char* file);
// 1 when file is already current, else 0: the current stream is closed at once and file opened, not started.
int MusicOpenTrack(const char* file);
void MusicFadeOut();
void MusicSetVolume(float v);
void MusicStop();
void MusicUpdate(float dt);
// For tests and the developer overlay: the streams and their volumes.
int MusicIsPlaying();
int MusicIsFading();
float MusicCurrentVolume();
float MusicFadingVolume();
// The volume the music is held at, set by MusicSetVolume.
float MusicTargetVolume();
const char* MusicCurrentName();

// What the in-race screens share: stopping the world with its views dimmed and the race's sounds silenced,
// and the way back; the pause frame picture; the kind of confirmation the pause menu asks for; the flag that
// tells the options menu it was opened from the pause menu.
#pragma once

struct Ent;
class StaticGraphic;
class StaticText;

constexpr const char* kGameRunningMenu = "MenuGameRunning";
constexpr const char* kInGameMenu = "MenuInGame";
constexpr const char* kPauseFrameTexture = "Menu\\MenuInGameFrame.dds";
// The frame is 184 x 187 texels of its 256 x 256 texture.
constexpr float kPauseFrameUvRight = 184.0f / 256.0f;
constexpr float kPauseFrameUvBottom = 187.0f / 256.0f;
constexpr float kPauseFrameX = 320.0f;
constexpr float kPauseFrameY = 200.0f;
constexpr float kPauseTitleY = 110.0f;

enum RaceConfirmKind
{
    RACE_CONFIRM_QUIT = 0,
    RACE_CONFIRM_RESTART = 1,
};

// The players of the four viewports give up their controllers, the world stops and its views dim.
void RacePauseWorld();
// The players take their controllers back, "MenuGameRunning" becomes current, the views brighten and the
// world runs again. The screen that calls it is shut down on the way.
void RaceResumeWorld();
// The engines, the other effects and the music fall silent.
void RaceSilence();
// Their volumes from the first player's profile.
void RaceRestoreVolumes();

// The pause frame, w x h, centred on the pause screens.
StaticGraphic* MakePauseFrame(Ent* parent, float w, float h);
// "RACE PAUSED" over the frame.
StaticText* MakePauseTitle(Ent* parent);

void RaceSetConfirmKind(int kind);
int RaceGetConfirmKind();

// Set when the options menu is opened from the pause menu: its way back then leads to "MenuInGame".
void RaceSetOptionsFromPause(int on);
int RaceOptionsFromPause();

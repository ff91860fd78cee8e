// "MenuTrophy", the trophy den: a small room loaded as the world, a trophy for every track the main
// profile has placed on, and a camera that glides from stop to stop under the pad with the track's name
// and place shown below.
#pragma once

#include "Menu3Base.h"
#include "TrophyRoom.h"

class Profile;
class SpringCameraTargets;
class StaticTextBox;

class MenuTrophy : public MenuClassOf<MenuTrophy>
{
  public:
    static constexpr char kClassName[] = "MenuTrophy";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    // Glides to stop k and shows its caption.
    void ShowStop(int k);

    int mStopCount = kTrophyStopCount;
    int mCurrentStop = 0;
    // NULL when the room has no "Camera".
    SpringCameraTargets* mCamera = nullptr;
    StaticTextBox* mCaptionBox = nullptr;
    char16_t mCaption[kTrophyCaptionSize] = {};
    Profile* mProfile = nullptr;

  private:
    void LoadRoom();
    void MakeCaptionBox();
    void StartCamera();
    void PlaceTrophies();
    void SetFov(float fov);
    void LeaveRoom();
};

/*
 * Loads a room as the game world, stands the profile's trophies in it and moves a spring camera
 * between the stops. OnCreate depends on its order: the room comes first because the camera and
 * the trophy group are found in it, and the caption box and profile come before StartCamera
 * because ShowStop uses both. OnInput then turns pad events into new spring targets and captions.
 * Back detaches and unloads the room before the menu changes.
 */
#include "MenuTrophy.h"

#include "Ent3Base.h"
#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SpringCameraTargets.h"
#include "SpringSmoother.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "UiText.h"
#include "VarDb.h"
#include "Vec3Spring.h"

namespace
{
constexpr const char* kCircuitMenu = "MenuCircuit";
constexpr const char* kModelKey = "modelFile";
constexpr int kTitleText = 29;
constexpr int kBackText = 3;
constexpr int kZoomText = 239;
constexpr float kCaptionX = 320.0f, kCaptionY = 400.0f, kCaptionWidth = 400.0f;

Obj3Base* RootObject(Game* game)
{
    return game && game->mRoot ? static_cast<Obj3Base*>(game->mRoot->object) : nullptr;
}

// The model file through the prop's own property table, as its entity file would set it.
int SetModelFile(Obj3Base* prop, const char* file)
{
    VarDb* table = nullptr;
    void* record = nullptr;
    // A prop without a table or without the key gives -1; the caller takes anything but 0 as
    // failure.
    if (!prop->GetPropertyTable(&table, &record) || !table)
        return -1;
    VarDbEntry* entry = VarDbFind(table, kModelKey);
    return entry ? VarDbSetFromText(entry, record, file) : -1;
}

void PlaceTrophy(Ent* group, int stop, const char* model)
{
    // An object of another class becomes null through the dynamic_cast and is reported like a
    // failed creation.
    Ent3Base* trophy = dynamic_cast<Ent3Base*>(static_cast<Obj3Base*>(EntCreateObject(kTrophyClass, group)));
    if (!trophy || SetModelFile(trophy, model) != 0)
    {
        SlLog(SL_LOG_GENERAL, "MenuTrophy: cannot place the trophy of stop %i\n", stop);
        return;
    }
    const TrophyStop& s = TrophyStopAt(stop);
    // The trophy stands at the stop's own look-at point. ShowStop aims the camera kTrophyLookLift
    // above it.
    trophy->SetPosXYZ(s.lookAt.x, s.lookAt.y, s.lookAt.z);
    trophy->SetYaw(EntArgFromFloat(s.yaw));
    trophy->Start();
}
} // namespace

int MenuTrophy::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], nullptr, nullptr, kMenuOverlayImage, UiText[kBackText], nullptr,
                  UiText[kZoomText], node);
    // The pad directions step the camera here, so no control holds the focus and the highlight is
    // off.
    SetFocusedControl(nullptr);
    EnableFocusHighlight(0);
    SetName("Trophy");
    LoadRoom();
    MakeCaptionBox();
    mCurrentStop = 0;
    mStopCount = kTrophyStopCount;
    Game* game = Game::Instance();
    mProfile = game ? game->mProfiles[0] : nullptr;
    StartCamera();
    PlaceTrophies();
    return 0;
}

void MenuTrophy::LoadRoom()
{
    Game* game = Game::Instance();
    if (!game)
        return;
    // A local path, so that SetFile does not redirect the Game's data path.
    DataPath room = game->mDataPath;
    room.SetFile(kTrophyRoomFile);
    // The room is built under the World node: unloading it must take only the room.
    if (game->mWorld.CreateWorld(room.Path(), game->mWorldNode) != 0)
        SlLog(SL_LOG_GENERAL, "MenuTrophy: the room from %s is not complete\n", room.Path());
    // A failed load is only logged. The world is enabled regardless, and LeaveRoom disables and
    // unloads it in the same way in both cases.
    game->mWorld.Enable();
    game->mWorld.mLoadFlag = 1;
}

void MenuTrophy::MakeCaptionBox()
{
    mCaptionBox = MakeTextBox(mNode, nullptr, kCaptionX, kCaptionY, kCaptionWidth, MenuFont14());
    if (!mCaptionBox)
        return;
    mCaptionBox->horizAlign = TEXT_ALIGN_CENTRE;
    mCaptionBox->vertAlign = TEXT_ALIGN_BOTTOM;
    mCaptionBox->mBackdropMode = TEXTBOX_BACKDROP_NONE;
    mCaption[0] = u'\0';
}

// Makes the view open with a glide: the springs are put at rest on stop 0, then aimed at
// kTrophyFirstStop. If the camera is missing, mCurrentStop stays 0 and no caption shows until the
// pad steps to a stop.
void MenuTrophy::StartCamera()
{
    Game* game = Game::Instance();
    Obj3Base* camera = EntFindNameObject(RootObject(game), kTrophyCameraName);
    mCamera = dynamic_cast<SpringCameraTargets*>(camera);
    if (!mCamera)
    {
        SlLog(SL_LOG_GENERAL, "MenuTrophy: the room has no spring camera \"%s\"\n", kTrophyCameraName);
        return;
    }
    ShowStop(0);
    mCamera->FovSpring()->Reset(kTrophyFov);
    // ShowStop sets targets only, so the current values are moved onto them here. Without this the
    // springs would start from wherever they were.
    mCamera->EyeSpring()->SetValue(mCamera->EyeSpring()->GetTarget());
    mCamera->LookAtSpring()->SetValue(mCamera->LookAtSpring()->GetTarget());
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    // Any speed left in the springs would carry the view off stop 0 before the glide.
    mCamera->EyeSpring()->SetVelocity(&still);
    mCamera->LookAtSpring()->SetVelocity(&still);
    mCurrentStop = kTrophyFirstStop;
    ShowStop(mCurrentStop);
    // Viewport 0 now looks through the room's camera, which LeaveRoom has to take back.
    game->mWorld.SetPlayerEntity(0, camera->mNode);
}

void MenuTrophy::PlaceTrophies()
{
    Game* game = Game::Instance();
    Ent* group = game && game->mWorld.mFirst ? game->mWorld.mFirst : nullptr;
    if (!group)
    {
        SlLog(SL_LOG_GENERAL, "MenuTrophy: the world has no \"%s\" group\n", kTrophyGroupName);
        return;
    }
    for (int stop = kTrophyFirstStop; stop < kTrophyStopCount; ++stop)
    {
        char model[SL_PATH_SIZE];
        // Any result but 0 leaves the stop bare, without a log line.
        if (TrophyModelName(TrophyBitsOf(mProfile, stop), stop, model, sizeof(model)) == 0)
            PlaceTrophy(group, stop, model);
    }
}

void MenuTrophy::ShowStop(int k)
{
    const TrophyStop& stop = TrophyStopAt(k);
    if (mCamera)
    {
        Vec3 look = stop.lookAt;
        // The lift goes onto a copy, so the stop's entry keeps its height for repeated visits.
        look.y += kTrophyLookLift;
        mCamera->LookAtSpring()->SetTarget(&look);
        mCamera->EyeSpring()->SetTarget(&stop.camera);
    }
    MenuPlaySound(MENU_SOUND_ITEM);
    // Stop 0 moves the camera and plays the sound but has no caption.
    if (k <= 0)
        return;
    Game* game = Game::Instance();
    TrophyCaption(game ? &game->mTracks : nullptr, mProfile, k, mCaption, kTrophyCaptionSize);
    if (mCaptionBox)
        mCaptionBox->SetBoxText(mCaption);
}

void MenuTrophy::SetFov(float fov)
{
    // Sets the target rather than the value, so the zoom eases in and out.
    if (mCamera)
        mCamera->FovSpring()->SetTarget(fov);
}

void MenuTrophy::LeaveRoom()
{
    Game* game = Game::Instance();
    if (!game)
        return;
    // Viewport 0 must not keep the room's camera once the room is gone.
    game->mWorld.SetPlayerEntity(0, nullptr);
    // The camera belongs to the room. Clearing the pointer before the unload keeps ShowStop and
    // SetFov from reaching a destroyed object.
    mCamera = nullptr;
    game->mWorld.Disable();
    game->mWorld.Unload();
}

int MenuTrophy::OnInput(SlInputEvent* e)
{
    switch (e->type)
    {
    // The zoom lasts while select is held: the press sets one field of view and the release sets
    // the normal one again.
    case SL_MENUSELECT:
        SetFov(kTrophyZoomFov);
        return 1;
    case SL_MENUSELECTUP:
        SetFov(kTrophyFov);
        return 1;
    case SL_MENUUP:
    case SL_MENURIGHT:
        mCurrentStop = TrophyStopBefore(mCurrentStop);
        ShowStop(mCurrentStop);
        return 1;
    case SL_MENUDOWN:
    case SL_MENULEFT:
        mCurrentStop = TrophyStopAfter(mCurrentStop);
        ShowStop(mCurrentStop);
        return 1;
    case SL_MENUBACK:
        LeaveRoom();
        GoToMenu(kCircuitMenu);
        return 0;
    }
    return 1;
}

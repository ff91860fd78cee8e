/*
 * Builds a black backdrop with one focused picture over it and names the loading screen as the
 * next menu in two places: the automatic change set up in OnCreate and the early exit in OnInput.
 */
#include "MenuWarning.h"

#include "Frame.h"
#include "MenuFocus.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticGraphic.h"

namespace
{
constexpr const char* kNextMenu = "MenuLoadingGame";
constexpr float kPictureSize = 512.0f;
} // namespace

int MenuWarning::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mAutoTime = kWarningSeconds;
    mAutoMenu = kNextMenu;
    mFadeTime = 0.0f;
    if (Frame* back = MakeControl<Frame>(node, "Background"))
    {
        back->SetPosXY(320, 240);
        back->width = 640;
        back->height = 480;
        back->mUntextured = 1;
        back->mColor = 0xFF000000;
        back->Start();
    }
    mPicture = MakePicture(node, "Warn", kWarningPicture, 320, 240, kPictureSize, kPictureSize, 1.0f, 1.0f);
    SetFocusedControl(mPicture);
    SetName("Warning");
    return 0;
}

int MenuWarning::OnInput(SlInputEvent* e)
{
    if (!mEnabled)
        return 0;
    // Other events return 1 and change nothing; a disabled menu returns 0 before looking at the
    // type.
    if (e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    GoToMenu(kNextMenu);
    return 0;
}

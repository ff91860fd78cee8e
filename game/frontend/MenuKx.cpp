/*
 * Plays the logo video and opens the next screen when it has ended or when start or select is
 * pressed.
 */
#include "MenuKx.h"

#include "MenuFocus.h"
#include "Movie.h"
#include "ScreenParts.h"
#include "SlInput.h"

#include <cstring>

namespace
{
constexpr const char* kNextMenu = "MenuWarning";
}

Movie* MakeScreenMovie(Ent* node, const char* file, float volume)
{
    Movie* movie = MakeControl<Movie>(node, "Movie");
    if (!movie)
        return nullptr;
    // The copy leaves the last byte of mFile untouched, so a name that is too long is cut.
    strncpy(movie->mFile, file, sizeof(movie->mFile) - 1);
    movie->mVolume = volume;
    movie->mFlag = 0;
    movie->SetPosXY(0, 0);
    movie->Start();
    movie->SetVolume(volume);
    return movie;
}

int MenuKx::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    SetName("KxTitle");
    mMovie = MakeScreenMovie(node, kLogoVideo, kLogoVolume);
    SetFocusedControl(nullptr);
    return 0;
}

int MenuKx::Update(float dt, int timeMs)
{
    // A video that never opened counts as finished, so the game goes on without it.
    if (!mMovie || mMovie->IsFinished())
    {
        GoToMenu(kNextMenu);
        return 0;
    }
    return Menu3Base::Update(dt, timeMs);
}

int MenuKx::OnInput(SlInputEvent* e)
{
    if (e->type != SL_MENUSTART && e->type != SL_MENUSELECT)
        return 1;
    // A press sets the fade time to zero before the change, which the normal end of the video in
    // Update does not do.
    mFadeTime = 0.0f;
    GoToMenu(kNextMenu);
    return 0;
}

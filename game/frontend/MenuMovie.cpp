/*
 * Plays one video full screen from a path kept in a file-wide buffer. The path has to be stored
 * before the screen is created, because OnCreate copies it into the movie control and starts
 * playback at once. After that, input pauses, resumes or restarts the movie, and back goes to the
 * screen named in mBackMenu.
 */
#include "MenuMovie.h"

#include "Ctl3Base.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "Movie.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlStr.h"
#include "SlSystem.h"
#include "UiText.h"

namespace
{
constexpr int kBackText = 3;
constexpr int kPauseText = 25;
constexpr int kRestartText = 26;

char gMovieFile[SL_PATH_SIZE] = {};

void CopyName(char (&out)[kMenuClassNameSize], const char* name)
{
    // The parameter is a reference to an array, so sizeof gives the full buffer size; with a plain
    // pointer it would give the pointer's size.
    SlStrCopy(out, name, sizeof(out));
}
} // namespace

void MenuMovieSetFile(const char* file)
{
    // A null path is stored as an empty one, so MenuMovieFile has a string to return in either
    // case.
    SlStrCopy(gMovieFile, file ? file : "", sizeof(gMovieFile));
}

const char* MenuMovieFile()
{
    return gMovieFile;
}

int MenuMovie::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    mMovie = MakeControl<Movie>(node, "Movie");
    if (mMovie)
    {
        mMovie->SetPosXY(0, 0);
        SlStrCopy(mMovie->mFile, gMovieFile, sizeof(mMovie->mFile));
        mMovie->mFlag = 1;
        mMovie->SetVolume(kMovieScreenVolume);
        mMovie->Start();
    }
    BuildMenuPage(nullptr, nullptr, nullptr, kMenuOverlayImage, UiText[kBackText], UiText[kPauseText],
                  UiText[kRestartText], node);
    EnableFocusHighlight(0);
    SetFocusedControl(nullptr);
    mPaused = 0;
    SetName("Movie Player");
    return 0;
}

int MenuMovie::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        char back[kMenuClassNameSize];
        // The name is copied to the stack first, so the string handed to GoToMenu does not live in
        // the screen being left.
        CopyName(back, mBackMenu);
        GoToMenu(back);
        return 0;
    }
    if (e->type == SL_MENUSELECT)
    {
        if (mMovie)
            mMovie->Restart();
        return 1;
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED && e->a == MBTN_CENTER)
    {
        if (mMovie && mPaused)
            mMovie->Resume();
        else if (mMovie)
            mMovie->Pause();
        mPaused = !mPaused;
        return 1;
    }
    return 1;
}

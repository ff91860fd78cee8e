/*
 * Lists the bonus videos and plays the chosen one. The row number ties the parts together: the
 * titles are added in the order of kVideos, so the list's selected row also picks the help text
 * and the file. Activating a row hands its path to the movie screen, which is told to come back
 * here.
 */
#include "MenuMowPedia.h"

#include "Ctl3Base.h"
#include "MenuFocus.h"
#include "MenuMovie.h"
#include "MenuPage.h"
#include "MusicPlayer.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "SlStr.h"
#include "TextAlign.h"
#include "UiText.h"
#include "VertList.h"

namespace
{
constexpr const char* kMainMenu = "MenuMain";
constexpr int kTitleText = 71;
constexpr int kBackText = 3;
constexpr int kSelectText = 37;
constexpr int kEmptyText = 54;
constexpr float kListY = 120.0f, kListHeight = 260.0f;

struct Video
{
    int title;
    int help;
    const char* file;
};

const Video kVideos[kMowPediaVideos] = {
    {171, 168, "Video\\Interview.bik"},
    {172, 169, "Video\\Tribute.bik"},
    {173, 170, "Video\\Credits.bik"},
};

int ValidRow(int row)
{
    return row >= 0 && row < kMowPediaVideos;
}
} // namespace

const char* MowPediaVideo(int row)
{
    return ValidRow(row) ? kVideos[row].file : nullptr;
}

int MenuMowPedia::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    PlayMenuMusic(kMenuMusic);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, kMenuRightImage, kMenuOverlayImage, UiText[kBackText],
                  nullptr, UiText[kSelectText], node);
    mList = MakeArcList(node, kMowPediaListId, kListY, kListHeight);
    if (mList)
    {
        // Adding in table order keeps rows and table in step: row 1 shows title 172, gets help
        // text 169 and plays Tribute.bik.
        for (const Video& v : kVideos)
            mList->AddItem(UiText[v.title]);
        mList->Start();
        mList->SetSelected(0);
    }
    SetFocusedControl(mList);
    SetName("MOWPEDIA");
    return 0;
}

void MenuMowPedia::PlayVideo(int row)
{
    MusicFadeOut();
    // The path is set before GoToMenu because the movie screen copies it in its OnCreate; set
    // later, the previous video would play.
    MenuMovieSetFile(MowPediaVideo(row));
    Menu3Base* movie = GoToMenu(MenuMovie::kClassName);
    if (!movie)
        return;
    // These names can be written only once GoToMenu has returned the new screen. The movie screen
    // reads mBackMenu when back is pressed.
    SlStrCopy(movie->mNextMenu, kClassName, sizeof(movie->mNextMenu));
    SlStrCopy(movie->mBackMenu, kClassName, sizeof(movie->mBackMenu));
}

int MenuMowPedia::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(kMainMenu);
        return 0;
    }
    if (e->type != SL_MENUCONTROL || e->a != kMowPediaListId || !mList)
        return 1;
    int row = mList->mSelected;
    if (e->b == CTL_VALUE)
    {
        // A row outside the table, such as -1, gets the empty-list text instead of indexing
        // kVideos.
        SetHelpText(UiText[ValidRow(row) ? kVideos[row].help : kEmptyText]);
        return 1;
    }
    if (e->b == CTL_ACTIVATED && ValidRow(row))
    {
        PlayVideo(row);
        return 0;
    }
    return 1;
}

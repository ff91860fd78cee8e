/*
 * Shows the first racer's result as one block of text. The text is put together once, in OnCreate,
 * by appending piece after piece to the screen's own buffer, and the text control is then pointed
 * at that buffer. The select event leads on to the finishing order.
 */
#include "MenuPostRace.h"

#include "Game.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "RaceTime.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "StaticText.h"
#include "TextAlign.h"
#include "UiText.h"
#include "Utf16Format.h"

#include <cstdarg>
#include <string>

namespace
{
constexpr const char* kFinishOrderMenu = "MenuFinishOrder";
constexpr const char* kResultsMusic = "Music\\MyDogBlue.mp3";
constexpr int kTitleText = 27;
constexpr int kContinueText = 28;
constexpr int kEmptyText = 54;
constexpr int kPlaceTexts[] = {202, 203, 204};
constexpr int kNiceTryText = 205;
constexpr int kFastestLapText = 206;
constexpr int kBestLapTimeText = 208;
constexpr int kPersonalRecordText = 209;
constexpr int kBragsText = 210;
constexpr float kResultY = 140.0f;

// Formats onto the end of what out holds; the text stays within size units.
void Append(char16_t* out, int size, const char16_t* format, ...)
{
    int used = (int)std::char_traits<char16_t>::length(out);
    // At size - 1 only the terminator still fits: with size 512 and 511 units used, nothing more
    // is added.
    if (used >= size - 1)
        return;
    va_list args;
    va_start(args, format);
    Utf16FormatV(out + used, (size_t)(size - used), format, args);
    va_end(args);
}

// Places count from 0, so 0, 1 and 2 pick texts 202, 203 and 204; a later or negative place gets
// the consolation text.
const char16_t* PlaceText(int place)
{
    if (place >= 0 && place < (int)(sizeof(kPlaceTexts) / sizeof(kPlaceTexts[0])))
        return UiText[kPlaceTexts[place]];
    return UiText[kNiceTryText];
}
} // namespace

void MenuPostRace::FormatResult(char16_t* out, int size, const RacerSlot& slot, int racers)
{
    if (!out || size <= 0)
        return;
    // Has to come first: it terminates the buffer, and Append looks for that end.
    Utf16Format(out, (size_t)size, u"%s", UiText[kEmptyText]);
    // A place means nothing when racing alone, so it is left out.
    if (racers > 1)
        Append(out, size, u"%s", PlaceText(slot.place));
    char16_t lap[kRaceTimeTextSize];
    RaceTimeFormat(lap, kRaceTimeTextSize, slot.bestLap);
    // The UI text is itself the format here and must take exactly one string, the lap time; the
    // brags text below must likewise take one integer.
    Append(out, size, UiText[kFastestLapText], lap);
    if (slot.fastestLap)
        Append(out, size, u"%s", UiText[kBestLapTimeText]);
    if (slot.newRecord)
        Append(out, size, u"%s", UiText[kPersonalRecordText]);
    Append(out, size, u"\n");
    if (slot.brags > 0)
        Append(out, size, UiText[kBragsText], slot.brags);
}

int MenuPostRace::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], nullptr, nullptr, kMenuOverlayImage, nullptr, nullptr,
                  UiText[kContinueText], node);
    // Undoes what BuildMenuPage turned on, as this screen has no control to focus.
    EnableFocusHighlight(0);
    Game* game = Game::Instance();
    mResult[0] = u'\0';
    if (game)
        FormatResult(mResult, kPostRaceTextSize, game->mRacers[0], game->mNumRacers);
    if (StaticText* text = MakeText(node, nullptr, 320.0f, kResultY, MenuFont22(), TEXT_ALIGN_CENTRE))
        text->mTextPointer = mResult;
    SetFocusedControl(nullptr);
    SetName("POSTRACE");
    PlayMenuMusic(kResultsMusic);
    return 0;
}

int MenuPostRace::HandleEvent(SlInputEvent* e)
{
    if (e->type != SL_MENUSELECT)
        return 1;
    GoToMenu(kFinishOrderMenu);
    return 0;
}

/*
 * Draws the results table anew on each Render from the racer slots of the Game, keeping no copy in
 * the screen. CollectRows puts the racers in order of place into a local array, and DrawHeadings
 * and DrawRows print it in fixed columns, with heights derived from the font's line advance. The
 * select event unloads the world and leaves for the menu of the game mode.
 */
#include "MenuFinishOrder.h"

#include "Game.h"
#include "MenuDraw.h"
#include "MenuFocus.h"
#include "MenuPage.h"
#include "RaceRacer.h"
#include "RaceTime.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextFont.h"
#include "TrackList.h"
#include "UiText.h"
#include "Utf16Format.h"
#include "Utf16Text.h"

#include <algorithm>

namespace
{
constexpr const char* kResultsMusic = "Music\\MyDogBlue.mp3";
constexpr int kTitleText = 27;
constexpr int kContinueText = 28;
constexpr int kNameText = 6;
constexpr int kTimeText = 7;
constexpr int kBestLapText = 8;
constexpr uint32_t kTrackNameColor = 0xFFF0F0F0;
constexpr uint32_t kHeadingColor = 0xFFFFFF00;
constexpr uint32_t kRowBoxColor = 0x700000FF;
constexpr float kTrackNameY = 106.0f;
constexpr float kHeadingGap = 18.0f;
constexpr float kFirstRowGap = 4.0f;
constexpr float kRowGap = 2.0f;
constexpr float kBoxLeft = 40.0f;
constexpr float kBoxRight = 600.0f;
constexpr float kPlaceX = 60.0f;
constexpr float kNameX = 100.0f;
constexpr float kTimeX = 425.0f;
constexpr float kBestLapX = 526.0f;
constexpr int kPlaceSize = 16;

// The font object keeps its scale, spacing, width limit and alignment between draws, so all of
// them are set each time instead of being inherited from the previous text.
void DrawAt(TextFont* font, float x, float y, TextAlign align, uint32_t color, const char16_t* text)
{
    font->SetScale(1.0f, 1.0f);
    font->SetSpacing(0.0f);
    font->maxWidth = 0.0f;
    font->hAlign = align;
    font->vAlign = TEXT_ALIGN_TOP;
    font->DrawTextColored(x, y, color, text);
}

void DrawTime(TextFont* font, float x, float y, uint32_t color, float seconds)
{
    char16_t text[kRaceTimeTextSize];
    RaceTimeFormat(text, kRaceTimeTextSize, seconds);
    DrawAt(font, x, y, TEXT_ALIGN_CENTRE, color, text);
}
} // namespace

int MenuFinishOrder::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], nullptr, nullptr, kMenuOverlayImage, nullptr, nullptr,
                  UiText[kContinueText], node);
    // The page has no control to focus, so the underline is switched off and the focus cleared.
    EnableFocusHighlight(0);
    SetFocusedControl(nullptr);
    SetName("POSTRACE");
    PlayMenuMusic(kResultsMusic);
    return 0;
}

// Orders without sorting: the zero-based place is used directly as the row index. Three racers
// with places 2, 0 and 1 land in rows 2, 0 and 1. If two slots carried the same place, the later
// slot would overwrite the earlier.
int MenuFinishOrder::CollectRows(FinishOrderRow* rows)
{
    Game* game = Game::Instance();
    if (!game)
        return 0;
    // The upper limit keeps every accepted place inside the caller's array, because the test below
    // compares places with this count.
    int count = std::clamp(game->mNumRacers, 0, kRacerSlots);
    // Clears all slots, so a place that no racer takes keeps filled at 0 for DrawRows to see.
    for (int i = 0; i < kRacerSlots; ++i)
        rows[i] = FinishOrderRow{};
    for (int i = 0; i < kRacerSlots; ++i)
    {
        const RacerSlot& slot = game->mRacers[i];
        RaceRacer* racer = game->RacerOf(i);
        if (!racer || slot.place < 0 || slot.place >= count)
            continue;
        FinishOrderRow& row = rows[slot.place];
        row.filled = 1;
        // A negative localPlayer marks a racer that is not a local player.
        row.local = slot.localPlayer >= 0;
        Utf16Copy(row.name, racer->RaceName(), kFinishOrderNameSize);
        row.raceTime = racer->RaceTotalTime();
        row.bestLap = racer->RaceBestLap();
    }
    return count;
}

int MenuFinishOrder::Render()
{
    Menu3Base::Render();
    Game* game = Game::Instance();
    TextFont* font = MenuFont14();
    if (!game || !font)
        return 1;
    // The track name needs both the large font and a track; without either the table is drawn
    // alone.
    if (TextFont* large = MenuFont22(); large && game->mTrack)
        DrawAt(large, 320.0f, kTrackNameY, TEXT_ALIGN_CENTRE, kTrackNameColor, game->mTrack->name);
    // The advance is cut to a whole number for the heading positions. With 20 the headings stand
    // at 20 + 18 + 106 = 144 and the first row at 144 + 20 + 4 = 168.
    float line = (float)(int)font->lineAdvance;
    float y0 = line + kHeadingGap + kTrackNameY;
    DrawHeadings(font, y0);
    FinishOrderRow rows[kRacerSlots];
    int count = CollectRows(rows);
    DrawRows(font, rows, count, y0 + line + kFirstRowGap);
    return 1;
}

void MenuFinishOrder::DrawHeadings(TextFont* font, float y) const
{
    DrawAt(font, kNameX, y, TEXT_ALIGN_LEFT, kHeadingColor, UiText[kNameText]);
    DrawAt(font, kTimeX, y, TEXT_ALIGN_CENTRE, kHeadingColor, UiText[kTimeText]);
    DrawAt(font, kBestLapX, y, TEXT_ALIGN_CENTRE, kHeadingColor, UiText[kBestLapText]);
}

void MenuFinishOrder::DrawRows(TextFont* font, const FinishOrderRow* rows, int count, float y1) const
{
    float line = font->lineAdvance;
    for (int i = 0; i < count; ++i)
    {
        // Rows are one line plus 2 units apart. With a line of 20, row 3 starts at 3 * 22 + 168 =
        // 234 and its box runs from 236 to 256; the next box begins at 258, which leaves a 2-unit
        // gap.
        float y = (line + kRowGap) * (float)i + y1;
        // The box is drawn before the texts because it would otherwise blend over them.
        MenuDrawBox(kBoxLeft, y + kRowGap, kBoxRight, y + line + kRowGap, 0.0f, kRowBoxColor);
        char16_t place[kPlaceSize];
        Utf16Format(place, kPlaceSize, u"%i:", i + 1);
        DrawAt(font, kPlaceX, y, TEXT_ALIGN_LEFT, kHeadingColor, place);
        const FinishOrderRow& row = rows[i];
        // Box and place number are already drawn, so an unfilled place still shows as a numbered,
        // empty row.
        if (!row.filled)
            continue;
        uint32_t color = row.local ? kFinishOrderLocalColor : kFinishOrderComputerColor;
        DrawAt(font, kNameX, y, TEXT_ALIGN_LEFT, color, row.name);
        DrawTime(font, kTimeX, y, color, row.raceTime);
        DrawTime(font, kBestLapX, y, color, row.bestLap);
    }
}

int MenuFinishOrder::HandleEvent(SlInputEvent* e)
{
    if (e->type != SL_MENUSELECT)
        return 1;
    if (Game* game = Game::Instance())
    {
        game->UnloadWorld();
        // The game mode and the saving flag are read after the world is unloaded, so UnloadWorld
        // has to leave both intact.
        ReturnToModeMenu(game->mGameMode, true, game->IsSavingEnabled());
    }
    return 0;
}

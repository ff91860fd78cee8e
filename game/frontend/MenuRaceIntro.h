// The page shown while the track's intro plays: a box of race facts that cycles page by page, until the
// intro is done or the player presses accept; then the race starts.
#pragma once

#include "Menu3Base.h"

class StaticTextBox;

constexpr int kRaceIntroTextSize = 514;
// The value that ends a page sequence and sends it back to its start.
constexpr int kRaceIntroSequenceEnd = 6;

enum RaceIntroPage
{
    INTRO_PAGE_PAUSE = 0,
    INTRO_PAGE_FACTS = 1,
    INTRO_PAGE_DESCRIPTION = 2,
    INTRO_PAGE_POINTS = 3,
    INTRO_PAGE_PRACTICE = 4,
    INTRO_PAGE_MULTI = 5,
    INTRO_PAGE_KINDS = 6,
};

class MenuRaceIntro : public MenuClassOf<MenuRaceIntro>
{
  public:
    static constexpr char kClassName[] = "MenuRaceIntro";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    // Events reach the screen also while it is disabled.
    int OnInput(SlInputEvent* e) override { return OnInputAlways(e); }
    int HandleEvent(SlInputEvent* e) override;

    // The game mode's page sequence, ended by kRaceIntroSequenceEnd; an unknown mode gets {0, end}.
    static const int* PageSequence(int gameMode);
    // The page kind shown now.
    int CurrentPage() const { return mSequence[mPageIndex]; }

    StaticTextBox* mBox = nullptr;
    char16_t mText[kRaceIntroTextSize] = {};
    int mPageIndex = 0;
    const int* mSequence = nullptr;
    float mPageTimeLeft = 0.0f;

  private:
    void ShowPage(int kind);
    void FormatPage(int kind);
};
